// Module test harness: loads a built VORD_ module from the build's mex/
// folder, calls its mexFunction the way the host does (through the MEX
// stand-in) and hands back what the caller would see. Every call is checked
// for leaked temporaries and arrays and for misuse of the MEX interface.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "mexstub.hpp"

namespace vordtest {

// Owns an array made by a test (an input, or a call's output).
struct ArrayDeleter {
    void operator()(mxArray *a) const { mxDestroyArray(a); }
};
using Arr = std::unique_ptr<mxArray, ArrayDeleter>;

using Entry = void (*)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

// The mexFunction of module `name` (e.g. "VORD_isigopen"), loaded once from
// the mex/ folder of the build; null (with a test failure) when it cannot be
// loaded.
Entry load_module(const std::string &name);
// Full path of the module's file.
std::string module_path(const std::string &name);

// What the caller of a module sees.
struct Result {
    Arr out;              // output slot 1, or null (always null after a raise)
    bool raised = false;  // the module raised an error
    std::string message;  // the raised message
    std::string printed;  // everything printed through mexPrintf during the call
};

// Calls a module (or any entry) with the inputs, nlhs outputs requested
// (0 = none, as in `f(x);`). Checks that nothing leaked and that only
// output slot 1 was filled.
Result call(Entry entry, std::vector<const mxArray *> inputs, int nlhs = 1);
Result call(const std::string &module, std::vector<const mxArray *> inputs, int nlhs = 1);

// ---- making inputs ----
Arr num(double v);
// A rows-by-cols double matrix from values in column order.
Arr nums(std::size_t rows, std::size_t cols, const std::vector<double> &column_order);
Arr empty();  // [] (0-by-0 double)
Arr str(const std::string &text);  // 1-by-n char row ('' is 0-by-0)
Arr chars(std::size_t rows, std::size_t cols, const std::string &column_order);
Arr int32s(std::size_t rows, std::size_t cols, const std::vector<int> &column_order);
Arr singles(std::size_t rows, std::size_t cols, const std::vector<float> &column_order);
Arr logical(bool v);
// A rows-by-cols cell array that takes the values over (column order; a null
// value, or no values at all, gives [] in that cell, as in an array the host
// made).
Arr cell(std::size_t rows, std::size_t cols, std::vector<Arr> values = {});
// A rows-by-cols struct array with the fields; values[element][field]
// (column order of elements; a null value, or no values at all, gives []).
Arr structs(std::size_t rows, std::size_t cols, const std::vector<std::string> &fields,
            std::vector<std::vector<Arr>> values = {});

// One signal description (all 14 fields) as plain values, and the struct
// array made of a list of them.
struct Sig {
    std::string fname, desc, units;
    double gain = 200, initval = 0, group = 0, fmt = 16, spf = 1, bsize = 0, adcres = 12, adczero = 0,
           baseline = 0, nsamp = 0, cksum = 0;
};
Arr sig_struct(const std::vector<Sig> &sigs, std::size_t rows = 0 /* 0: a column */);

// ---- reading outputs ----
std::string text(const mxArray *a);  // a char array's characters in column order
double number(const mxArray *a, std::size_t i = 0);
const mxArray *field(const mxArray *s, std::size_t i, const char *name);  // fails the test when missing
double field_number(const mxArray *s, std::size_t i, const char *name);
std::string field_text(const mxArray *s, std::size_t i, const char *name);
std::vector<std::string> field_names(const mxArray *s);
std::vector<std::string> cell_texts(const mxArray *c);  // every cell's text, column order

}  // namespace vordtest
