// The gateway frame: the procedures every VORD_ module is written with
// (argument fetches, truncating conversions, raising, output construction)
// and the conversions between WFDB_Siginfo records and the signal
// description struct.
//
// Header-only and host-neutral: it builds against the MEX stand-in and
// against Octave's mex.h (which has no matrix.h), and uses only the standard
// MEX names.
#pragma once

#include <mex.h>
#include <wfdb/vord_extensions.h>
#include <wfdb/wfdb.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace vord {

// ---- raising ----

// Raises a host error with the message; never returns. Whatever the module
// already stored in an output slot is dropped by the host.
[[noreturn]] inline void raise(const char *message) {
    mexErrMsgTxt(message);
    std::abort();  // not reached: the host never returns from mexErrMsgTxt
}

// Prints an unmapped library status, then raises the module's message.
[[noreturn]] inline void raise_unknown(int status, const char *message) {
    mexPrintf("Error code: %d\n", status);
    raise(message);
}

// Raises a formatted message (our own checks, which name what is wrong).
template <class... Args>
[[noreturn]] inline void raise_format(const char *format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    raise(text);
}

// Raises "<what>: <the library's last message>", the message without its
// line end (the library's message names the file or the signal).
[[noreturn]] inline void raise_with_library_message(const char *what) {
    const char *m = wfdberror();
    char text[512];
    if (m && *m) std::snprintf(text, sizeof text, "%s: %s", what, m);
    else std::snprintf(text, sizeof text, "%s.", what);
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
    raise(text);
}

// At a point that must make written data durable: raises the write failure
// the library kept (one that no status reported), naming the file.
inline void raise_write_failure() {
    if (!wfdb_write_failure) return;
    const char *m = wfdb_write_failure();
    if (m) raise_format("Failure: %s", m);
}

// ---- sizes ----

// rows * columns as an unsigned 32-bit product (the count every walk over an
// input is compared against). Taken from the element count, the same product
// modulo 2^32: Octave 7's mxGetN on an input allocates a dimension list that
// it never frees, a leak on every call.
inline uint32_t element_count(const mxArray *a) {
    return static_cast<uint32_t>(mxGetNumberOfElements(a));
}

// ---- truncating conversions ----
// Casts from double truncate toward zero whatever the rounding mode; the
// range tests come first so that no cast is ever out of range (NaN fails
// every comparison).

// Signed 32-bit truncation; out of range, infinite or NaN gives INT_MIN.
inline int trunc_int(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
}

// 64-bit truncation keeping the low 32 bits; out of range or NaN gives 0.
inline unsigned trunc_uint(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0u;
    return static_cast<unsigned>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

// The same for a signed target: the low 32 bits read as signed.
inline int trunc_int_low32(double v) {
    unsigned low = trunc_uint(v);
    return low <= static_cast<unsigned>(INT_MAX) ? static_cast<int>(low)
                                                  : static_cast<int>(low - 2147483648u) + INT_MIN;
}

// 16-bit truncation keeping the low 8 bits; out of range or NaN gives 0.
inline unsigned char trunc_byte(double v) {
    if (!(v > -32769.0 && v < 32768.0)) return 0;
    return static_cast<unsigned char>(static_cast<uint16_t>(static_cast<int16_t>(v)));
}

// A sample number for the library's WFDB_Time, truncated toward zero. Where
// WFDB_Time has 64 bits (ours: long) every value below 2^63 in magnitude
// passes whole, so that times at and beyond 2^31 reach the library (2^31
// samples are 25 days at 1 kHz); where it has 32 bits the values outside its
// range are refused. Either way a value the type cannot hold (an infinity,
// NaN) raises instead of being wrapped or clamped; `what` names the input.
inline WFDB_Time trunc_time(double v, const char *what) {
    constexpr bool wide = sizeof(WFDB_Time) >= 8;
    const double below = wide ? -9223372036854775808.0 : -2147483649.0;  // exclusive for 32 bits
    const double above = wide ? 9223372036854775808.0 : 2147483648.0;
    if (!((wide ? v >= below : v > below) && v < above))
        raise_format("%s is out of range: %g is not a sample number of this WFDB library (%d-bit times).", what, v,
                     static_cast<int>(8 * sizeof(WFDB_Time)));
    return static_cast<WFDB_Time>(static_cast<int64_t>(v));
}

// ---- reading inputs ----

// True for the arrays whose elements are numbers (numeric, logical, char).
inline bool has_numbers(const mxArray *a) {
    return mxIsNumeric(a) || mxIsLogical(a) || mxIsChar(a);
}

// A sparse array's data holds its nonzeros only, not its elements in order.
inline bool is_full(const mxArray *a) { return !mxIsSparse(a); }

// Element i of an array that has numbers, as a double, read by its class
// (the real part of a complex array). Reading a non-double array's data as
// doubles would give garbage or read past its end.
inline double value_at(const mxArray *a, std::size_t i) {
    const void *data = mxGetData(a);
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return static_cast<const double *>(data)[i];
    case mxSINGLE_CLASS: return static_cast<const float *>(data)[i];
    case mxINT8_CLASS: return static_cast<const int8_t *>(data)[i];
    case mxUINT8_CLASS: return static_cast<const uint8_t *>(data)[i];
    case mxINT16_CLASS: return static_cast<const int16_t *>(data)[i];
    case mxUINT16_CLASS: return static_cast<const uint16_t *>(data)[i];
    case mxINT32_CLASS: return static_cast<const int32_t *>(data)[i];
    case mxUINT32_CLASS: return static_cast<const uint32_t *>(data)[i];
    case mxINT64_CLASS: return static_cast<double>(static_cast<const int64_t *>(data)[i]);
    case mxUINT64_CLASS: return static_cast<double>(static_cast<const uint64_t *>(data)[i]);
    case mxLOGICAL_CLASS: return static_cast<const mxLogical *>(data)[i] ? 1.0 : 0.0;
    case mxCHAR_CLASS:
        if (mxGetElementSize(a) == 1) return static_cast<const unsigned char *>(data)[i];
        return static_cast<const uint16_t *>(data)[i];
    default: raise("A numeric value was expected.");
    }
}

// Scalar read: the first element of a numeric argument. An empty array, a
// cell or a struct has no first number, and a sparse array's data is not in
// element order; those raise (naming the argument).
inline double read_scalar(const mxArray *a, const char *what) {
    if (!a) raise_format("%s is missing.", what);
    if (!has_numbers(a)) raise_format("%s must be numeric.", what);
    if (mxIsEmpty(a)) raise_format("%s must not be empty.", what);
    if (!is_full(a)) raise_format("%s must not be sparse.", what);
    return value_at(a, 0);
}

inline double read_scalar(const mxArray *a) { return read_scalar(a, "The numeric argument"); }

// String fetch: rows * columns + 1 zero-filled bytes from the host allocator,
// filled with the characters in column order. A non-char array (or none)
// gives the empty text.
inline char *fetch_string(const mxArray *a) {
    if (!a) return static_cast<char *>(mxCalloc(1, 1));
    uint32_t n = element_count(a) + 1u;
    if (n == 0) raise("The text argument is too long.");
    char *text = static_cast<char *>(mxCalloc(n, 1));
    mxGetString(a, text, n);
    return text;
}

// Cell-or-string input: use(text) for every cell of a cell array, in
// element order, or once for any other array. A missing cell gives the empty
// text, as an empty one does.
template <class F>
inline void for_each_text(const mxArray *a, F &&use) {
    if (mxIsCell(a)) {
        uint32_t n = element_count(a);
        for (uint32_t i = 0; i < n; ++i) use(fetch_string(mxGetCell(a, i)));
    } else {
        use(fetch_string(a));
    }
}

// Raises unless s is a struct array that has every one of the fields.
inline void require_struct_fields(const mxArray *s, const char *const *fields, int nfields, const char *what) {
    if (!s || !mxIsStruct(s)) raise_format("%s must be a struct array.", what);
    for (int f = 0; f < nfields; ++f)
        if (mxGetFieldNumber(s, fields[f]) < 0) raise_format("%s has no field '%s'.", what, fields[f]);
}

// ---- building outputs ----

inline mxArray *make_scalar(double v) { return mxCreateDoubleScalar(v); }

inline mxArray *make_string(const char *text) { return mxCreateString(text ? text : ""); }

inline mxArray *make_matrix(std::size_t rows, std::size_t cols) {
    return mxCreateDoubleMatrix(rows, cols, mxREAL);
}

// A rows-by-cols double matrix that the caller fills in full. Octave copies a
// matrix made with mxCreateDoubleMatrix into an array of its own when the call
// returns, so a whole-record read would need twice the matrix at its peak; a
// matrix made by Octave's own zeros already is such an array and goes back as
// it is. Small matrices, and other hosts, take the plain way.
inline mxArray *make_filled_matrix(std::size_t rows, std::size_t cols) {
#if defined(octave_mex_h)
    if (rows * cols >= (std::size_t{1} << 16)) {
        mxArray *in[3] = {mxCreateString("zeros"), mxCreateDoubleScalar(static_cast<double>(rows)),
                          mxCreateDoubleScalar(static_cast<double>(cols))};
        mxArray *out = nullptr;
        // builtin: a user's own zeros on the path is not called.
        int rc = mexCallMATLAB(1, &out, 3, in, "builtin");
        for (mxArray *a : in) mxDestroyArray(a);
        // The element count, not mxGetM/mxGetN: on such an array Octave 7
        // keeps a dimension list that it never frees.
        if (rc == 0 && out && mxIsDouble(out) && !mxIsComplex(out) && !mxIsSparse(out) &&
            mxGetNumberOfElements(out) == rows * cols && mxGetPr(out))
            return out;
        if (out) mxDestroyArray(out);
    }
#endif
    return make_matrix(rows, cols);
}

inline mxArray *make_cell_column(std::size_t n) { return mxCreateCellMatrix(n, 1); }

// A struct column of n elements with the fields in the given order; the
// field-name list is a zero-filled temporary.
inline mxArray *make_struct_column(std::size_t n, const char *const *fields, int nfields) {
    const char **names = static_cast<const char **>(mxCalloc(static_cast<std::size_t>(nfields), sizeof(char *)));
    for (int f = 0; f < nfields; ++f) names[f] = fields[f];
    return mxCreateStructMatrix(n, 1, nfields, names);
}

// One field of a struct column given whole (see struct_from_columns): a
// numeric field as an n-by-1 double matrix, a text field as an n-by-1 cell in
// which an unset entry stands for ''.
struct FieldColumn {
    const char *name;
    mxArray *values;
    bool text;
};

#if defined(octave_mex_h)
// Octave's builtin `function` of the arguments (which it takes over); a user's
// function of the same name on the path is not called.
inline mxArray *call_builtin(const char *function, std::initializer_list<mxArray *> args) {
    mxArray *in[16];
    int n = 0;
    in[n++] = mxCreateString(function);
    for (mxArray *a : args) in[n++] = a;
    mxArray *out = nullptr;
    int rc = mexCallMATLAB(1, &out, n, in, "builtin");
    for (int i = 0; i < n; ++i) mxDestroyArray(in[i]);
    if (rc != 0 || !out) raise("The host could not build the result.");
    return out;
}
#endif

// An n-by-1 struct column from whole field columns, which it takes over. Octave
// turns every field of every element of a struct made element by element into
// a value of its own when the call returns (about 6 us per element of six
// fields: 1.3 s for 200000); given whole columns, its own num2cell and struct
// build the same struct more than ten times faster. Other hosts: element by
// element.
inline mxArray *struct_from_columns(std::size_t n, FieldColumn *columns, int ncolumns) {
#if defined(octave_mex_h)
    if (ncolumns <= 7) {
        mxArray *args[14];
        for (int f = 0; f < ncolumns; ++f) {
            mxArray *v = columns[f].values;
            args[2 * f] = mxCreateString(columns[f].name);
            if (!columns[f].text) {
                args[2 * f + 1] = call_builtin("num2cell", {v});
                continue;
            }
            // '' everywhere, then the entries that are set.
            mxArray *texts = call_builtin("cellstr", {call_builtin("char", {mxCreateDoubleMatrix(n, 0, mxREAL)})});
            std::size_t m = 0;
            for (std::size_t i = 0; i < n; ++i) m += mxGetCell(v, i) != nullptr;
            if (m > 0) {
                mxArray *at = mxCreateDoubleMatrix(m, 1, mxREAL);
                mxArray *set = mxCreateCellMatrix(m, 1);
                double *index = mxGetPr(at);
                for (std::size_t i = 0, k = 0; i < n; ++i) {
                    const mxArray *e = mxGetCell(v, i);
                    if (!e) continue;
                    index[k] = static_cast<double>(i + 1);
                    mxSetCell(set, k++, mxDuplicateArray(e));
                }
                const char *subs_fields[2] = {"type", "subs"};
                mxArray *subs = mxCreateStructMatrix(1, 1, 2, subs_fields);
                mxArray *where = mxCreateCellMatrix(1, 1);
                mxSetCell(where, 0, at);
                mxSetFieldByNumber(subs, 0, 0, mxCreateString("()"));
                mxSetFieldByNumber(subs, 0, 1, where);
                texts = call_builtin("subsasgn", {texts, subs, set});
            }
            mxDestroyArray(v);
            args[2 * f + 1] = texts;
        }
        mxArray *in[15];
        in[0] = mxCreateString("struct");
        for (int i = 0; i < 2 * ncolumns; ++i) in[i + 1] = args[i];
        mxArray *out = nullptr;
        int rc = mexCallMATLAB(1, &out, 2 * ncolumns + 1, in, "builtin");
        for (int i = 0; i <= 2 * ncolumns; ++i) mxDestroyArray(in[i]);
        if (rc != 0 || !out) raise("The host could not build the result.");
        return out;
    }
#endif
    const char *names[64];
    if (ncolumns > 64) raise("Too many fields.");
    for (int f = 0; f < ncolumns; ++f) names[f] = columns[f].name;
    mxArray *s = make_struct_column(n, names, ncolumns);
    for (int f = 0; f < ncolumns; ++f) {
        mxArray *v = columns[f].values;
        for (std::size_t i = 0; i < n; ++i) {
            mxArray *e;
            if (columns[f].text) {
                const mxArray *t = mxGetCell(v, i);
                e = t ? mxDuplicateArray(t) : make_string("");
            } else {
                e = make_scalar(mxGetPr(v)[i]);
            }
            mxSetFieldByNumber(s, i, f, e);
        }
        mxDestroyArray(v);
    }
    return s;
}

// Scalar-or-column output: one string for a one-element input, else a cell
// column with the string of every element in element order. Each element is
// a code taken by signed 32-bit truncation; text_of_code(int) gives the text
// (null gives "").
template <class F>
inline mxArray *texts_for_codes(const mxArray *codes, F &&text_of_code) {
    uint32_t n = element_count(codes);
    if (n > 0 && !has_numbers(codes)) raise("The codes must be numeric.");
    if (n > 0 && !is_full(codes)) raise("The codes must not be sparse.");
    if (n == 1) return make_string(text_of_code(trunc_int(value_at(codes, 0))));
    mxArray *cell = make_cell_column(n);
    for (uint32_t i = 0; i < n; ++i) mxSetCell(cell, i, make_string(text_of_code(trunc_int(value_at(codes, i)))));
    return cell;
}

// ---- signal description records ----

// The signal description struct's fields, in WFDB_Siginfo member order.
inline const char *const siginfo_fields[14] = {"fname",  "desc",    "units",    "gain",  "initval",
                                               "group",  "fmt",     "spf",      "bsize", "adcres",
                                               "adczero", "baseline", "nsamp", "cksum"};

// Record-to-struct: an n-by-1 struct with the 14 fields, copied from the
// records (which stay the caller's). A null text gives "".
inline mxArray *siginfo_to_struct(const WFDB_Siginfo *si, unsigned n) {
    if (!si) n = 0;
    mxArray *s = make_struct_column(n, siginfo_fields, 14);
    for (unsigned i = 0; i < n; ++i) {
        const WFDB_Siginfo &r = si[i];
        mxSetField(s, i, "fname", make_string(r.fname));
        mxSetField(s, i, "desc", make_string(r.desc));
        mxSetField(s, i, "units", make_string(r.units));
        mxSetField(s, i, "gain", make_scalar(r.gain));
        mxSetField(s, i, "initval", make_scalar(r.initval));
        mxSetField(s, i, "group", make_scalar(r.group));
        mxSetField(s, i, "fmt", make_scalar(r.fmt));
        mxSetField(s, i, "spf", make_scalar(r.spf));
        mxSetField(s, i, "bsize", make_scalar(r.bsize));
        mxSetField(s, i, "adcres", make_scalar(r.adcres));
        mxSetField(s, i, "adczero", make_scalar(r.adczero));
        mxSetField(s, i, "baseline", make_scalar(static_cast<double>(r.baseline)));
        mxSetField(s, i, "nsamp", make_scalar(static_cast<double>(r.nsamp)));
        mxSetField(s, i, "cksum", make_scalar(r.cksum));
    }
    return s;
}

// The number of a numeric field of element i, raising (before any library
// call) when it holds none.
inline double siginfo_number(const mxArray *s, unsigned i, const char *field) {
    const mxArray *v = mxGetField(s, i, field);
    if (!v || !has_numbers(v) || mxIsEmpty(v) || !is_full(v))
        raise_format("Field '%s' of element %u of the signal description must hold a number.", field, i + 1);
    return value_at(v, 0);
}

// Struct-to-record: n zero-filled records (a temporary) filled from elements
// 0..n-1 of s in element order, fields found by name. The 12-field form
// leaves nsamp and cksum 0. Texts are fetched into temporaries of their own;
// a text field that holds no char array gives "".
inline WFDB_Siginfo *struct_to_siginfo(const mxArray *s, unsigned n, bool all14) {
    require_struct_fields(s, siginfo_fields, all14 ? 14 : 12, "The signal description");
    if (n > element_count(s)) raise("The signal description has fewer elements than signals.");
    WFDB_Siginfo *si = static_cast<WFDB_Siginfo *>(mxCalloc(n ? n : 1, sizeof(WFDB_Siginfo)));
    for (unsigned i = 0; i < n; ++i) {
        WFDB_Siginfo &r = si[i];
        r.fname = fetch_string(mxGetField(s, i, "fname"));
        r.desc = fetch_string(mxGetField(s, i, "desc"));
        r.units = fetch_string(mxGetField(s, i, "units"));
        r.gain = siginfo_number(s, i, "gain");
        r.initval = trunc_int(siginfo_number(s, i, "initval"));
        r.group = trunc_uint(siginfo_number(s, i, "group"));
        r.fmt = trunc_int(siginfo_number(s, i, "fmt"));
        r.spf = trunc_int(siginfo_number(s, i, "spf"));
        r.bsize = trunc_int(siginfo_number(s, i, "bsize"));
        r.adcres = trunc_int(siginfo_number(s, i, "adcres"));
        r.adczero = trunc_int(siginfo_number(s, i, "adczero"));
        r.baseline = trunc_int(siginfo_number(s, i, "baseline"));
        if (all14) {
            r.nsamp = trunc_int(siginfo_number(s, i, "nsamp"));
            r.cksum = trunc_int(siginfo_number(s, i, "cksum"));
        }
    }
    return si;
}

// The inputs of the element-by-element converters (signal number, array of
// values), tested before the library is called: both doubles, the values full.
// The output, a double array of the values' shape, is made and stored in slot 1.
struct ElementwiseCall {
    WFDB_Signal signal;
    const double *values;
    double *out;
    uint32_t count;
};

inline ElementwiseCall signal_and_values(const char *module, int nrhs, mxArray *plhs[], const mxArray *prhs[]) {
    if (nrhs < 2) raise_format("%s needs a signal number and an array of values.", module);
    if (!mxIsDouble(prhs[0])) raise("The signal number must be a double.");
    if (!mxIsDouble(prhs[1])) raise("The values must be a double array.");
    // A sparse array stores only its nonzeros: read as full it would run past them.
    if (mxIsSparse(prhs[1])) raise("The values must not be sparse.");
    double signal = read_scalar(prhs[0], "The signal number");
    // Columns from the element count where there are rows: Octave 7 keeps a
    // dimension list for mxGetN of a range input (1:5) and never frees it.
    const size_t rows = mxGetM(prhs[1]);
    const size_t cols = rows ? mxGetNumberOfElements(prhs[1]) / rows : mxGetN(prhs[1]);
    // Every element is written: a large result goes back to Octave uncopied.
    plhs[0] = make_filled_matrix(rows, cols);
    return ElementwiseCall{trunc_uint(signal), mxGetPr(prhs[1]), mxGetPr(plhs[0]), element_count(prhs[1])};
}

// Converts every value of the call with `function` (aduphys, physadu,
// adumuv or muvadu, as the module is bound to it); `element` converts one
// value the way the module passes it, for libraries without the array form.
template <class Element>
inline void convert_values(const ElementwiseCall &c, const void *function, Element element) {
    if (c.count == 0) return;  // nothing to convert: the library is not called
    if (wfdb_convert_amplitudes && wfdb_convert_amplitudes(function, c.signal, c.values, c.out, c.count) == 0)
        return;
    for (uint32_t i = 0; i < c.count; ++i) c.out[i] = element(c.values[i]);
}

}  // namespace vord
