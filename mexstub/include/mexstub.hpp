// Controls of the MEX stand-in that only the tests use: calls, raised errors,
// captured output and the counts of live temporaries and arrays.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "mex.h"

namespace mexstub {

// What mexErrMsgTxt throws: the host's error, carrying the message unchanged.
class Raised : public std::runtime_error {
public:
    explicit Raised(const std::string &message) : std::runtime_error(message) {}
};

// One call of a module as the host makes it. Between begin_call and end_call,
// mxMalloc/mxCalloc memory is a temporary of the call and every array created
// belongs to the call. end_call frees every temporary left and destroys every
// array created in the call that is not held by output slots 0..kept-1 (nor
// contained in one); the arrays it keeps become the caller's.
void begin_call();
void end_call(mxArray **plhs, int kept);
bool in_call();

// RAII form of a call, for tests that run frame code outside a module.
class CallScope {
public:
    CallScope() { begin_call(); }
    ~CallScope() { end_call(nullptr, 0); }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;
};

// Counts for leak checks: temporaries not yet freed, and arrays alive (every
// array counts, also those held inside cells and structs).
std::size_t live_temporaries();
std::size_t live_arrays();
// Number of arrays in a (itself and everything it holds); 0 for null.
std::size_t array_count(const mxArray *a);
// Misuse the stand-in detected (mxFree of an unknown pointer, an array
// destroyed twice ...), as text; empty when none. Cleared by take_faults().
std::string take_faults();

// Text printed through mexPrintf (and warnings) since the last take.
std::string take_printed();
// Also write printed text to standard output (initially: whether
// VORD_MEXSTUB_ECHO is set to something other than 0).
void set_echo(bool echo);

// A rows-by-cols char array whose characters are given in column order
// (element (i, j) is text[i + j * rows]).
mxArray *make_char_matrix(std::size_t rows, std::size_t cols, const char *column_order_text);

}  // namespace mexstub
