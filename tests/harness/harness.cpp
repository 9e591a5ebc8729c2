/*
 * Loads MEX modules as shared libraries, runs them against the MEX stub as a host would, and gives
 * tests builders for inputs and readers for outputs. A test builds arrays, hands them to call(),
 * which wraps the module's entry in begin_call and end_call and turns misuse into test failures,
 * and then reads the Result. Builders return owning handles, and a cell or struct takes over the
 * arrays put into it. The stub's counters and logs are shared state, so call() checks, clears or
 * records them before the module runs, and calls must not nest.
 */
#include "harness.hpp"

#include <dlfcn.h>

#include <cstring>
#include <map>

#ifndef VORD_MEX_DIR
#error "VORD_MEX_DIR must name the build's mex/ folder"
#endif
#ifndef VORD_MEX_SUFFIX
// Used only if the build does not set a suffix of its own.
#define VORD_MEX_SUFFIX ".mex"
#endif

namespace vordtest {

std::string module_path(const std::string &name) { return std::string(VORD_MEX_DIR) + "/" + name + VORD_MEX_SUFFIX; }

Entry load_module(const std::string &name) {
    // Modules stay loaded until the process ends, so the cached entry pointers remain valid. A
    // module that cannot be opened is not cached and is tried again at the next request.
    static std::map<std::string, Entry> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    // Global symbols, as Octave loads modules; their WFDB calls bind to the
    // first definition in the process (the scripted library, where linked).
    void *handle = dlopen(module_path(name).c_str(), RTLD_NOW | RTLD_GLOBAL);
    // RTLD_NOW resolves functions at load time, so an undefined one is reported here with its name
    // and not in the middle of a call.
    if (!handle) {
        ADD_FAILURE() << "cannot load " << name << ": " << dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "mexFunction"));
    if (!entry) ADD_FAILURE() << name << " has no mexFunction";
    loaded[name] = entry;
    return entry;
}

Result call(Entry entry, std::vector<const mxArray *> inputs, int nlhs) {
    Result result;
    // The failure to load has already been recorded by load_module. Marking the result as raised
    // keeps a test from taking it for a successful call.
    if (!entry) {
        result.raised = true;
        result.message = "(module not loaded)";
        return result;
    }
    EXPECT_FALSE(mexstub::in_call());
    EXPECT_EQ(mexstub::live_temporaries(), 0u) << "temporaries alive before the call";
    // Whatever earlier code printed or did wrong is thrown away, so that the reports below belong
    // to this call alone.
    mexstub::take_printed();
    mexstub::take_faults();
    // The inputs already exist and are part of this count, so a module that destroys one leaves
    // the total too low.
    std::size_t arrays_before = mexstub::live_arrays();

    // The host always gives at least one usable output slot.
    constexpr int kSlots = 8;
    mxArray *plhs[kSlots] = {};
    // The number of slots checked is kept between 1 and kSlots: 0 gives 1, 2 gives 2, 20 gives 8.
    // The module itself still receives nlhs unchanged.
    int slots = nlhs < 1 ? 1 : (nlhs > kSlots ? kSlots : nlhs);
    mexstub::begin_call();
    try {
        entry(nlhs, plhs, static_cast<int>(inputs.size()), inputs.data());
    } catch (const mexstub::Raised &e) {
        // A raise is the module's regular way to report an error, so it is recorded without
        // failing the test. Its handler stands first, ahead of the general one.
        result.raised = true;
        result.message = e.what();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "a C++ exception escaped the module (the host would abort): " << e.what();
        result.raised = true;
        result.message = e.what();
    } catch (...) {
        ADD_FAILURE() << "an unknown exception escaped the module (the host would abort)";
        result.raised = true;
    }
    // Runs before end_call, while the arrays in the slots still exist.
    for (int i = 1; i < slots; ++i)
        EXPECT_EQ(plhs[i], nullptr) << "the module filled output slot " << i + 1;
    // After a raise the host drops whatever the module stored.
    mexstub::end_call(plhs, result.raised ? 0 : 1);
    // end_call has kept the first output alive, and the Result now becomes its owner.
    if (!result.raised) result.out.reset(plhs[0]);
    result.printed = mexstub::take_printed();

    EXPECT_EQ(mexstub::live_temporaries(), 0u);
    // The call may add exactly the arrays held by its output: a cell with one string in it adds 2.
    // After a raise there is no output, and the count must be back where it started.
    EXPECT_EQ(mexstub::live_arrays(), arrays_before + mexstub::array_count(result.out.get()))
        << "arrays leaked or inputs destroyed by the call";
    std::string faults = mexstub::take_faults();
    EXPECT_EQ(faults, "") << "misuse of the MEX interface";
    return result;
}

Result call(const std::string &module, std::vector<const mxArray *> inputs, int nlhs) {
    return call(load_module(module), std::move(inputs), nlhs);
}

// ---- inputs ----

Arr num(double v) { return Arr(mxCreateDoubleScalar(v)); }

// The values are in column order, because they are copied straight into the array's storage.
Arr nums(std::size_t rows, std::size_t cols, const std::vector<double> &values) {
    EXPECT_EQ(values.size(), rows * cols);
    Arr a(mxCreateDoubleMatrix(rows, cols, mxREAL));
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!values.empty()) std::memcpy(mxGetPr(a.get()), values.data(), values.size() * sizeof(double));
    return a;
}

Arr empty() { return Arr(mxCreateDoubleMatrix(0, 0, mxREAL)); }

// The empty string becomes 0-by-0, like '' in a script. For 1-by-0 text use chars(1, 0, "").
Arr str(const std::string &s) { return Arr(mexstub::make_char_matrix(s.empty() ? 0 : 1, s.size(), s.data())); }

Arr chars(std::size_t rows, std::size_t cols, const std::string &values) {
    EXPECT_EQ(values.size(), rows * cols);
    return Arr(mexstub::make_char_matrix(rows, cols, values.data()));
}

Arr int32s(std::size_t rows, std::size_t cols, const std::vector<int> &values) {
    EXPECT_EQ(values.size(), rows * cols);
    Arr a(mxCreateNumericMatrix(rows, cols, mxINT32_CLASS, mxREAL));
    // Copies raw bytes, which relies on int having the 32 bits of the array's class.
    if (!values.empty()) std::memcpy(mxGetData(a.get()), values.data(), values.size() * sizeof(int));
    return a;
}

Arr singles(std::size_t rows, std::size_t cols, const std::vector<float> &values) {
    EXPECT_EQ(values.size(), rows * cols);
    Arr a(mxCreateNumericMatrix(rows, cols, mxSINGLE_CLASS, mxREAL));
    if (!values.empty()) std::memcpy(mxGetData(a.get()), values.data(), values.size() * sizeof(float));
    return a;
}

Arr logical(bool v) { return Arr(mxCreateLogicalScalar(v)); }

// Places without a value, or with a null one, get []. release() passes ownership to the cell, so
// each array has one owner only.
Arr cell(std::size_t rows, std::size_t cols, std::vector<Arr> values) {
    if (!values.empty()) EXPECT_EQ(values.size(), rows * cols);
    Arr c(mxCreateCellMatrix(rows, cols));
    for (std::size_t i = 0; i < rows * cols; ++i)
        mxSetCell(c.get(), i, i < values.size() && values[i] ? values[i].release() : empty().release());
    return c;
}

Arr structs(std::size_t rows, std::size_t cols, const std::vector<std::string> &fields,
            std::vector<std::vector<Arr>> values) {
    if (!values.empty()) EXPECT_EQ(values.size(), rows * cols);
    std::vector<const char *> names;
    // The pointers refer to the strings in fields, which outlive the create call below.
    for (const auto &f : fields) names.push_back(f.c_str());
    Arr s(mxCreateStructMatrix(rows, cols, static_cast<int>(names.size()), names.data()));
    for (std::size_t i = 0; i < rows * cols; ++i) {
        // An element may list fewer values than there are fields, but not more.
        if (i < values.size()) EXPECT_LE(values[i].size(), fields.size());
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // False for a missing element, a short list or a null handle. The field then gets [],
            // so no field is left unset.
            bool given = i < values.size() && f < values[i].size() && values[i][f];
            mxSetField(s.get(), i, fields[f].c_str(), given ? values[i][f].release() : empty().release());
        }
    }
    return s;
}

Arr sig_struct(const std::vector<Sig> &sigs, std::size_t rows) {
    static const std::vector<std::string> fields = {"fname",  "desc",   "units", "gain",    "initval",
                                                    "group",  "fmt",    "spf",   "bsize",   "adcres",
                                                    "adczero", "baseline", "nsamp", "cksum"};
    std::size_t n = sigs.size();
    // Zero rows asks for a column. No signals then give 0-by-1, and 4 signals with 2 rows give
    // 2-by-2. With 5 signals and 2 rows the division drops one, and the expectation below reports
    // it.
    if (rows == 0) rows = n;
    std::size_t cols = rows ? n / rows : 1;
    EXPECT_EQ(rows * cols, n);
    std::vector<std::vector<Arr>> values;
    for (const Sig &g : sigs) {
        std::vector<Arr> v;
        v.push_back(str(g.fname));
        v.push_back(str(g.desc));
        v.push_back(str(g.units));
        // The order must match the names in fields from gain onwards, since values are paired with
        // names by position.
        for (double d : {g.gain, g.initval, g.group, g.fmt, g.spf, g.bsize, g.adcres, g.adczero, g.baseline,
                         g.nsamp, g.cksum})
            v.push_back(num(d));
        values.push_back(std::move(v));
    }
    return structs(rows, cols, fields, std::move(values));
}

// ---- outputs ----

std::string text(const mxArray *a) {
    // The readers record a failure and return a neutral value, so the test goes on and can report
    // its other mismatches.
    if (!a) {
        ADD_FAILURE() << "no array";
        return "";
    }
    EXPECT_TRUE(mxIsChar(a)) << "not a char array but " << mxGetClassName(a);
    if (!mxIsChar(a)) return "";
    std::size_t n = mxGetNumberOfElements(a);
    const char *data = static_cast<const char *>(mxGetData(a));
    // Built from pointer and length, since array text carries no terminator to rely on. Text with
    // several rows comes out in column order.
    return n ? std::string(data, n) : std::string();
}

double number(const mxArray *a, std::size_t i) {
    if (!a) {
        ADD_FAILURE() << "no array";
        return 0;
    }
    EXPECT_TRUE(mxIsDouble(a)) << "not a double array but " << mxGetClassName(a);
    EXPECT_LT(i, mxGetNumberOfElements(a));
    // The expectations above only record a failure and do not return, so the same conditions are
    // needed again to keep the read in bounds.
    if (!mxIsDouble(a) || i >= mxGetNumberOfElements(a)) return 0;
    return mxGetPr(a)[i];
}

const mxArray *field(const mxArray *s, std::size_t i, const char *name) {
    // A null array, a non-struct, an unknown name and an unset value all end in the same failure.
    const mxArray *v = s && mxIsStruct(s) ? mxGetField(s, i, name) : nullptr;
    if (!v) ADD_FAILURE() << "no field " << name << " in element " << i;
    return v;
}

double field_number(const mxArray *s, std::size_t i, const char *name) {
    const mxArray *v = field(s, i, name);
    // number() would accept a longer array and read its first element, so the size is checked
    // here.
    if (v) EXPECT_EQ(mxGetNumberOfElements(v), 1u) << "field " << name;
    return v ? number(v) : 0;
}

std::string field_text(const mxArray *s, std::size_t i, const char *name) {
    const mxArray *v = field(s, i, name);
    return v ? text(v) : "";
}

std::vector<std::string> field_names(const mxArray *s) {
    std::vector<std::string> names;
    // No failure is recorded for a non-struct: the empty list fails the caller's comparison.
    if (!s || !mxIsStruct(s)) return names;
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) names.emplace_back(mxGetFieldNameByNumber(s, f));
    return names;
}

std::vector<std::string> cell_texts(const mxArray *c) {
    std::vector<std::string> texts;
    if (!c || !mxIsCell(c)) {
        ADD_FAILURE() << "not a cell array";
        return texts;
    }
    // Goes through text(), so an unset place or one without text is reported and still adds "",
    // which keeps the positions aligned.
    for (std::size_t i = 0; i < mxGetNumberOfElements(c); ++i) texts.push_back(text(mxGetCell(c, i)));
    return texts;
}

}  // namespace vordtest
