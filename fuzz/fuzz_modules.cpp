// Gateway modules fed arbitrary MATLAB values: the fuzz bytes are a sequence
// of calls, each naming a module, the number of outputs and the inputs, whose
// class, shape and contents are drawn from the bytes and built through the MEX
// stand-in. The modules are loaded from the build's mex/ folder like the host
// loads them, over our real library. Every call must return or raise; after
// it the host must have nothing left of it: no temporary, no array other than
// the output, no misuse of the MEX interface. Anything else aborts, which
// libFuzzer reports as a finding.
#include "fuzz_common.hpp"

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "mexstub.hpp"

#ifndef VORD_MEX_DIR
#error "VORD_MEX_DIR must name the build's mex/ folder"
#endif

namespace {

using Entry = void (*)(int, mxArray *[], int, const mxArray *[]);

const char *const kModules[] = {VORD_MODULE_LIST};
constexpr size_t kModuleCount = sizeof kModules / sizeof kModules[0];

[[noreturn]] void finding(const char *module, const std::string &what) {
    std::fprintf(stderr, "fuzz_modules: %s: %s\n", module, what.c_str());
    std::abort();
}

Entry entry_of(size_t i) {
    static std::vector<Entry> entries(kModuleCount, nullptr);
    if (!entries[i]) {
        std::string path = std::string(VORD_MEX_DIR) + "/" + kModules[i] + VORD_MEX_SUFFIX;
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!h) finding(kModules[i], std::string("cannot load: ") + dlerror());
        entries[i] = reinterpret_cast<Entry>(dlsym(h, "mexFunction"));
        if (!entries[i]) finding(kModules[i], "no mexFunction");
    }
    return entries[i];
}

// Reads the fuzz bytes front to back; zeros once they run out. `earlier`
// holds copies of the outputs of the sequence's earlier calls.
struct Bytes {
    const uint8_t *p, *end;
    const std::vector<mxArray *> *earlier = nullptr;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
};

// Values that matter at the modules' boundaries.
const double kNumbers[] = {0, 1, -1, 2, 3, 0.5, -0.5, 1.5, 16, 212, 360, 1000, 1e6, 1e9, 1e300, -1e300,
                           2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 4294967296.0,
                           9007199254740992.0, 9.3e18, -9.3e18, 32767, -32768, 65535, 1023, 1024,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 1e-300, 4.9e-324, -0.0};
// Texts that reach deeper: the record, annotator and file names of the
// working folder, format and time texts. Raw texts never hold '/', so no
// call can name a file outside the working folder.
const char *const kTexts[] = {"r", "r.hea", "atr", "out", "w", "r.dat", "w.dat", "16", "212",
                              "0:1", "1:00", "s10", "e", "[10:00:00 1/1/2000]", "12:00:00 25/12/2020",
                              "N", "V", "(AFIB", "+", "", "x\xff", "a b", "-1", "1e9", "fname",
                              "desc", "units", "gain", "time", "anntyp", "aux", "name", "stat"};
const char *const kFields[] = {"fname", "desc", "units", "gain", "initval", "group", "fmt",
                               "spf", "bsize", "adcres", "adczero", "baseline", "nsamp", "cksum",
                               "time", "anntyp", "subtyp", "chan", "num", "aux", "name", "stat",
                               "x"};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

double number(Bytes &b) {
    uint8_t k = b.byte();
    if (k < 200) return kNumbers[k % (sizeof kNumbers / sizeof kNumbers[0])];
    return static_cast<double>(static_cast<int8_t>(b.byte()));
}

std::string text(Bytes &b) {
    uint8_t k = b.byte();
    if (k < 160) return kTexts[k % (sizeof kTexts / sizeof kTexts[0])];
    std::string t;
    for (int n = k % 12; n > 0 && b.more(); --n) {
        char c = static_cast<char>(b.byte());
        t += c == '/' ? '_' : c;
    }
    return t;
}

size_t extent(Bytes &b) {
    uint8_t k = b.byte();
    if (k < 160) return k % 3;        // 0, 1, 2: the common shapes
    if (k < 250) return k % 6;        // up to 5
    return 1000 + (k - 250) * 10000;  // a few large ones
}

// A rows-by-cols shape of at most a million elements (one side may be long).
void shape(Bytes &b, size_t &m, size_t &n) {
    m = extent(b);
    n = extent(b);
    if (m > 5 && n > 5) n = 1;
}

void fill_numeric(mxArray *a, Bytes &b) {
    size_t n = mxGetNumberOfElements(a);
    size_t shown = n < 64 ? n : 64;  // the rest keeps its zeros
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: {
        double *d = mxGetPr(a);
        for (size_t i = 0; i < shown; ++i) d[i] = number(b);
        if (double *im = mxGetPi(a))
            for (size_t i = 0; i < shown; ++i) im[i] = number(b);
        break;
    }
    case mxSINGLE_CLASS: {
        float *f = static_cast<float *>(mxGetData(a));
        for (size_t i = 0; i < shown; ++i) f[i] = static_cast<float>(number(b));
        break;
    }
    default: {
        unsigned char *raw = static_cast<unsigned char *>(mxGetData(a));
        size_t bytes = shown * mxGetElementSize(a);
        for (size_t i = 0; i < bytes; ++i) raw[i] = b.byte();
    }
    }
}

mxArray *value(Bytes &b, int depth);

// A copy of an earlier call's output, as a module that takes back what it
// gave (vord_libstate's STATE, vord_input_state's INPUT, a description
// struct) sees it: whole, or with one element (of a cell, a struct field or
// a double array) replaced by a drawn value.
mxArray *earlier_output(Bytes &b) {
    const std::vector<mxArray *> &pool = *b.earlier;
    mxArray *a = mxDuplicateArray(pool[b.byte() % pool.size()]);
    const size_t n = mxGetNumberOfElements(a);
    const uint8_t change = b.byte();
    if (change % 4 == 0 || n == 0) return a;
    const size_t i = b.byte() % n;
    if (mxIsCell(a)) {
        if (mxArray *old = mxGetCell(a, i)) mxDestroyArray(old);
        mxSetCell(a, i, value(b, 1));
    } else if (mxIsStruct(a) && mxGetNumberOfFields(a) > 0) {
        const int f = b.byte() % mxGetNumberOfFields(a);
        if (mxArray *old = mxGetFieldByNumber(a, i, f)) mxDestroyArray(old);
        mxSetFieldByNumber(a, i, f, value(b, 1));
    } else if (mxIsDouble(a) && !mxIsSparse(a)) {
        mxGetPr(a)[i] = number(b);
    }
    return a;
}

mxArray *value(Bytes &b, int depth) {
    uint8_t kind = b.byte() % (depth < 2 ? 14 : 11);
    switch (kind) {
    case 0: return mxCreateDoubleScalar(number(b));
    case 1: return mxCreateString(text(b).c_str());
    case 2: return mxCreateDoubleMatrix(0, 0, mxREAL);
    case 3: {
        size_t m, n;
        shape(b, m, n);
        mxArray *a = mxCreateDoubleMatrix(m, n, (b.byte() & 7) == 0 ? mxCOMPLEX : mxREAL);
        fill_numeric(a, b);
        return a;
    }
    case 4: {
        static const mxClassID classes[] = {mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,
                                            mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,
                                            mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS};
        mxClassID c = classes[b.byte() % 9];
        size_t m, n;
        shape(b, m, n);
        mxArray *a = mxCreateNumericMatrix(m, n, c, mxREAL);
        fill_numeric(a, b);
        return a;
    }
    case 5: return mxCreateLogicalScalar(b.byte() & 1);
    case 6: {  // a char matrix, several rows
        size_t m = extent(b) % 4, n = extent(b) % 8;
        std::string t;
        for (size_t i = 0; i < m * n; ++i) t += static_cast<char>('a' + b.byte() % 26);
        return mexstub::make_char_matrix(m, n, t.data());
    }
    case 7: {
        mwSize dims[3] = {1u + b.byte() % 2u, 1u + b.byte() % 2u, 1u + b.byte() % 2u};
        mxArray *a = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
        fill_numeric(a, b);
        return a;
    }
    case 8: {
        size_t m, n;
        shape(b, m, n);
        return mxCreateSparse(m, n, 1, mxREAL);
    }
    case 9:
        if (depth == 0 && b.earlier && !b.earlier->empty()) return earlier_output(b);
        return mxCreateDoubleScalar(number(b));
    case 10: return mxCreateString(text(b).c_str());
    case 11: {  // a cell array of values
        size_t m = extent(b) % 4, n = extent(b) % 4;
        mxArray *c = mxCreateCellMatrix(m, n);
        for (size_t i = 0; i < m * n; ++i)
            if (b.byte() & 1) mxSetCell(c, i, value(b, depth + 1));
        return c;
    }
    default: {  // a struct array with fields from the modules' field names
        size_t m = extent(b) % 4, n = 1 + extent(b) % 2;
        int nf = b.byte() % 16;
        std::vector<const char *> names;
        for (int f = 0; f < nf; ++f) {
            const char *name = kFields[b.byte() % kFieldCount];
            bool dup = false;
            for (const char *x : names) dup = dup || std::strcmp(x, name) == 0;
            if (!dup) names.push_back(name);
        }
        mxArray *s = mxCreateStructMatrix(m, n, static_cast<int>(names.size()), names.data());
        for (size_t i = 0; i < m * n; ++i)
            for (const char *name : names)
                if (b.byte() & 3) mxSetField(s, i, name, value(b, depth + 1));
        return s;
    }
    }
}

// A number as the modules take a count: its low 32 bits, 0 when out of range.
double as_uint32(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    return static_cast<double>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v))));
}

// Deep equality of two arrays: class, shape and every byte of their contents.
bool same(const mxArray *a, const mxArray *b) {
    if (!a || !b) return a == b;
    if (mxGetClassID(a) != mxGetClassID(b) || mxGetNumberOfDimensions(a) != mxGetNumberOfDimensions(b) ||
        mxIsComplex(a) != mxIsComplex(b) || mxIsSparse(a) != mxIsSparse(b))
        return false;
    mwSize nd = mxGetNumberOfDimensions(a);
    if (std::memcmp(mxGetDimensions(a), mxGetDimensions(b), nd * sizeof(mwSize)) != 0) return false;
    size_t n = mxGetNumberOfElements(a);
    if (mxIsCell(a)) {
        for (size_t i = 0; i < n; ++i)
            if (!same(mxGetCell(a, i), mxGetCell(b, i))) return false;
        return true;
    }
    if (mxIsStruct(a)) {
        int nf = mxGetNumberOfFields(a);
        if (nf != mxGetNumberOfFields(b)) return false;
        for (int f = 0; f < nf; ++f) {
            if (std::strcmp(mxGetFieldNameByNumber(a, f), mxGetFieldNameByNumber(b, f)) != 0) return false;
            for (size_t i = 0; i < n; ++i)
                if (!same(mxGetFieldByNumber(a, i, f), mxGetFieldByNumber(b, i, f))) return false;
        }
        return true;
    }
    if (mxIsSparse(a)) return true;  // contents not built here
    size_t bytes = n * mxGetElementSize(a);
    if (bytes && std::memcmp(mxGetData(a), mxGetData(b), bytes) != 0) return false;
    if (mxIsComplex(a) && bytes && std::memcmp(mxGetImagData(a), mxGetImagData(b), bytes) != 0) return false;
    return true;
}

// A small record, an annotation file, a segment record and a record of an
// absurd length for the calls to find.
void write_fixtures() {
    static const char hea[] = "r 2 360 20 10:00:00 1/1/2000\nr.dat 16 200 12 0 0 0 0 a\nr.dat 16 200 12 0 0 0 0 b\n";
    fuzz::write_file("r.hea", hea, sizeof hea - 1);
    unsigned char dat[80];
    for (int i = 0; i < 80; ++i) dat[i] = static_cast<unsigned char>(i * 7);
    fuzz::write_file("r.dat", dat, sizeof dat);
    // N at 10, V at 20 with an aux text "ab", end.
    static const unsigned char atr[] = {10, 0x04, 10, 0x14, 2, 0xfc, 'a', 'b', 0, 0};
    fuzz::write_file("r.atr", atr, sizeof atr);
    static const char mhea[] = "m/2 2 360 40\nr 20\nr 20\n";
    fuzz::write_file("m.hea", mhea, sizeof mhea - 1);
    // A length that, times its samples per frame, passes 2^63.
    static const char bighea[] = "big 1 10 999999999999999\nbig.dat 16x1000000 200 12 0 0 0 0 a\n";
    fuzz::write_file("big.hea", bighea, sizeof bighea - 1);
    fuzz::write_file("big.dat", dat, 4);
}

void reset_library() {
    wfdbquit();
    setgvmode(0);
    setsampfreq(0);
    char zero[] = "";
    setbasetime(zero);
    wfdbquiet();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzz::init_once();
        write_fixtures();
        ready = true;
    }
    std::vector<mxArray *> earlier;  // the last outputs, newest last
    Bytes b{data, data + size, &earlier};
    for (int call = 0; call < 8 && b.more(); ++call) {
        size_t m = b.byte() % kModuleCount;
        Entry entry = entry_of(m);
        uint8_t shape = b.byte();
        int nlhs = shape % 3;
        int nrhs = (shape >> 2) % 6;
        // The shape byte names up to five inputs and two outputs; the layer's
        // readers take more: vord_readannotations six inputs, both three
        // outputs (where two are named and the byte's high half is set: no
        // byte more is read, so the corpora keep their meaning).
        const bool reads_annotations = std::strcmp(kModules[m], "vord_readannotations") == 0;
        if (reads_annotations && nrhs == 5) nrhs = 6;
        if ((reads_annotations || std::strcmp(kModules[m], "vord_readsignals") == 0) && nlhs == 2 && shape >= 128)
            nlhs = 3;
        std::vector<mxArray *> owned;
        for (int i = 0; i < nrhs; ++i) owned.push_back(value(b, 0));
        // The row count and width of the sample readers size their result
        // matrix, up to 2^31 elements: beyond what this process may hold the
        // host would raise its out-of-memory error, so such counts are cut
        // here to 100000 elements (or reads).
        const bool reader = std::strcmp(kModules[m], "VORD_getvec") == 0 ||
                            std::strcmp(kModules[m], "VORD_getframe") == 0;
        if (reader && nrhs >= 2 && !mxIsDouble(owned[1]) &&
            (mxIsNumeric(owned[1]) || mxIsLogical(owned[1]) || mxIsChar(owned[1]))) {
            mxDestroyArray(owned[1]);  // counts of other classes (chars too): a small double instead
            owned[1] = mxCreateDoubleScalar(3);
        }
        if (reader && nrhs >= 2 && mxIsDouble(owned[1]) && mxGetNumberOfElements(owned[1]) >= 1 &&
            !mxIsSparse(owned[1])) {
            double &count = mxGetPr(owned[1])[0];
            double width = 1;
            if ((mxIsNumeric(owned[0]) || mxIsLogical(owned[0])) && !mxIsSparse(owned[0]) &&
                mxGetNumberOfElements(owned[0]) >= 1)
                width = as_uint32(mxGetScalar(owned[0]));
            if (width < 1) width = 1;  // no columns: still one read per row
            if (as_uint32(count) * width > 1e5) count = std::floor(1e5 / width);
        }
        std::vector<const mxArray *> inputs(owned.begin(), owned.end());
        // VORD_FUZZ_TRACE=1 names each call, to turn a finding into a test.
        static const bool trace = std::getenv("VORD_FUZZ_TRACE") != nullptr;
        if (trace) {
            std::fprintf(stderr, "call %s nlhs=%d:", kModules[m], nlhs);
            for (mxArray *a : owned)
                std::fprintf(stderr, " %s[%zux%zu]%s", mxGetClassName(a), mxGetM(a), mxGetN(a),
                             mxIsDouble(a) && mxGetNumberOfElements(a) && !mxIsSparse(a)
                                 ? (" " + std::to_string(mxGetPr(a)[0])).c_str() : "");
            std::fprintf(stderr, "\n");
        }
        std::vector<mxArray *> copies;  // to see that no input is changed
        for (mxArray *a : owned) copies.push_back(mxDuplicateArray(a));
        size_t arrays_with_copies = mexstub::live_arrays();

        size_t arrays_before = arrays_with_copies;
        mexstub::take_faults();
        mxArray *plhs[4] = {};
        bool raised = false;
        mexstub::begin_call();
        try {
            entry(nlhs, plhs, nrhs, inputs.data());
        } catch (const mexstub::Raised &) {
            raised = true;
        } catch (const std::exception &e) {
            finding(kModules[m], std::string("exception escaped: ") + e.what());
        } catch (...) {
            finding(kModules[m], "unknown exception escaped");
        }
        // The host's output list holds max(nlhs, 1) slots.
        const int slots = std::max(nlhs, 1);
        for (int i = slots; i < 4; ++i)
            if (plhs[i]) finding(kModules[m], "filled an output slot beyond those asked for");
        const int kept = raised ? 0 : slots;
        mexstub::end_call(plhs, kept);
        size_t outputs = 0;
        for (int i = 0; i < kept; ++i) outputs += mexstub::array_count(plhs[i]);
        if (mexstub::live_temporaries() != 0) finding(kModules[m], "temporaries left after the call");
        if (mexstub::live_arrays() != arrays_before + outputs)
            finding(kModules[m], "arrays leaked or inputs destroyed");
        std::string faults = mexstub::take_faults();
        if (!faults.empty()) finding(kModules[m], "misuse of the MEX interface: " + faults);
        mexstub::take_printed();
        for (size_t i = 0; i < owned.size(); ++i)
            if (!same(owned[i], copies[i])) finding(kModules[m], "changed an input");
        for (int i = 0; i < kept; ++i) {
            if (!plhs[i]) continue;
            earlier.push_back(plhs[i]);  // kept as the copy itself
            if (earlier.size() > 4) {
                mxDestroyArray(earlier.front());
                earlier.erase(earlier.begin());
            }
        }
        for (mxArray *a : owned) mxDestroyArray(a);
        for (mxArray *a : copies) mxDestroyArray(a);
    }
    for (mxArray *a : earlier) mxDestroyArray(a);
    reset_library();
    return 0;
}
