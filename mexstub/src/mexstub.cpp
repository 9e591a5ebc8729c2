// The MEX stand-in. Semantics follow what Octave does as a MEX host:
// mexErrMsgTxt throws, mxGetString refuses non-char arrays and small buffers
// without touching the buffer, mxGetPr gives the raw data of any numeric
// array, cells and fields of a new array are null until set (the host shows
// them as []), and everything a call allocated and did not return is
// reclaimed when the call ends.
#include "mexstub.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Models host arrays on the heap and registers each in one shared Host, which also tracks
// temporary memory, printed text and misuse reports. Creation functions go through new_array,
// which marks an array when a call is running. Setters put arrays into cells or structs and record
// the container as parent, so freeing a container frees its contents. A caller brackets each
// module run with begin_call and end_call; the latter spares the returned arrays and frees the
// other parentless arrays of that call along with leftover temporaries. Misuse caught by the
// checks is mostly noted through fault and read later with take_faults.
struct mxArray_tag {
    mxClassID cls = mxDOUBLE_CLASS;
    bool complex = false;
    bool sparse = false;
    // Column-major sizes, first dimension fastest. new_array guarantees at least two entries,
    // which mxGetM and mxGetN rely on.
    std::vector<mwSize> dims{0, 0};
    // Raw bytes, with the imaginary part kept apart from the real part. Cells and structs leave
    // both empty and use items instead.
    std::vector<unsigned char> real, imag;  // numeric, logical and char data
    std::vector<std::string> fields;        // struct field names
    std::vector<mxArray *> items;           // cells, or struct values (element * nfields + field)
    // Null while no container holds this array. end_call frees only parentless arrays directly and
    // reaches the others through their container.
    mxArray *parent = nullptr;
    bool of_call = false;                   // created during the current call
};

namespace {

// State shared by the whole process. live holds the arrays from new_array that are not yet
// released; temporaries maps each block to its requested byte count. printed and faults grow until
// take_printed and take_faults empty them.
struct Host {
    std::unordered_set<mxArray *> live;
    std::unordered_map<void *, std::size_t> temporaries;
    bool calling = false;
    bool echo = false;
    std::string printed;
    std::string faults;
};

Host &host() {
    // VORD_MEXSTUB_ECHO=1 in the environment shows printed text while tests run.
    static Host h = [] {
        Host fresh;
        const char *echo = std::getenv("VORD_MEXSTUB_ECHO");
        // Unset, empty or exactly "0" leaves echo off; any other text turns it on, even "00". The
        // variable is read once, on the first use of host(), and set_echo can override the result
        // later.
        fresh.echo = echo && *echo && std::strcmp(echo, "0") != 0;
        return fresh;
    }();
    return h;
}

// Records the misuse and returns, so the caller must itself stop or carry on. Each report is one
// line.
void fault(const std::string &what) { host().faults += what + "\n"; }

// Bytes per element. A class not listed gets 0, so new_data_array gives it no storage and mxGetPr
// then returns null.
std::size_t element_size(mxClassID cls) {
    switch (cls) {
    case mxLOGICAL_CLASS: return sizeof(mxLogical);
    case mxCHAR_CLASS: return sizeof(mxChar);
    case mxDOUBLE_CLASS: return 8;
    case mxSINGLE_CLASS: return 4;
    case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxCELL_CLASS: case mxSTRUCT_CLASS: return sizeof(mxArray *);
    default: return 0;
    }
}

// Relies on the enumerators from double to uint64 being contiguous, with logical, char, cell and
// struct outside that range.
bool is_numeric_class(mxClassID cls) { return cls >= mxDOUBLE_CLASS && cls <= mxUINT64_CLASS; }

// Any zero dimension makes the product 0. An empty list would give 1, but new_array never leaves
// dims empty.
std::size_t count_of(const std::vector<mwSize> &dims) {
    std::size_t n = 1;
    for (mwSize d : dims) n *= d;
    return n;
}

// Missing dimensions are filled in first: no sizes become 0-by-1, and a single size 5 becomes
// 5-by-1. The array is registered in live here, so it must later go through release rather than a
// bare delete.
mxArray *new_array(mxClassID cls, std::vector<mwSize> dims) {
    while (dims.size() < 2) dims.push_back(dims.empty() ? 0 : 1);
    auto *a = new mxArray;
    a->cls = cls;
    a->dims = std::move(dims);
    a->of_call = host().calling;
    host().live.insert(a);
    return a;
}

mxArray *new_data_array(mxClassID cls, std::vector<mwSize> dims, bool complex) {
    mxArray *a = new_array(cls, std::move(dims));
    // Uses a->dims because the parameter has been moved from and new_array may have added
    // dimensions. A 2-by-3 int16 array takes 6 * 2 = 12 bytes, all zero.
    std::size_t bytes = count_of(a->dims) * element_size(cls);
    a->real.assign(bytes, 0);
    a->complex = complex;
    if (complex) a->imag.assign(bytes, 0);
    return a;
}

// Frees an array and, recursively, its items; unset slots are null and return at once. The pointer
// is looked up in live before it is dereferenced here, so an unknown one is reported instead of
// read.
void release(mxArray *a) {
    if (!a) return;
    if (!host().live.erase(a)) {
        fault("array destroyed that is not alive");
        return;
    }
    for (mxArray *item : a->items) release(item);
    delete a;
}

bool alive(const mxArray *a) { return a && host().live.count(const_cast<mxArray *>(a)); }

// Takes value over as a member of container, releasing what it replaces.
void adopt(mxArray *container, mxArray *&slot, mxArray *value) {
    // Setting the array a slot already holds must not free it. A null value empties the slot after
    // the old item is released.
    if (slot && slot != value) release(slot);
    slot = value;
    if (value) {
        // The fault does not stop the change: the newest container becomes the parent.
        if (value->parent && value->parent != container) fault("array set into two containers");
        value->parent = container;
    }
}

// Fields of one element lie side by side. With 3 fields, field 1 of element 2 is slot 2 * 3 + 1 =
// 7. Callers check both numbers first.
std::size_t field_slot(const mxArray *s, mwIndex index, int number) {
    return index * s->fields.size() + static_cast<std::size_t>(number);
}

// Gives the first match, or -1 for no match, a null name or an array that is not a struct. The
// by-number functions reject -1, so callers can pass the result straight on.
int field_number(const mxArray *s, const char *name) {
    if (!s || s->cls != mxSTRUCT_CLASS || !name) return -1;
    for (std::size_t i = 0; i < s->fields.size(); ++i)
        if (s->fields[i] == name) return static_cast<int>(i);
    return -1;
}

void print_text(const std::string &text) {
    host().printed += text;
    if (host().echo) std::cout << text << std::flush;
}

std::string vformat(const char *format, va_list args) {
    va_list copy;
    // vsnprintf consumes its argument list and is run twice, first to measure and then to write,
    // so the measuring run gets a copy.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // One extra byte holds the terminator and is cut off afterwards: "%d" with 42 measures 2, uses
    // 3 bytes and ends as a string of length 2.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

namespace mexstub {

// Arrays made before this point are unmarked, so end_call leaves them alone; inputs should be
// built first. Nesting is reported but the call still goes on.
void begin_call() {
    Host &h = host();
    if (h.calling) fault("call begun inside a call");
    h.calling = true;
}

// Clears the call mark through the whole tree, so nested items are kept along with the returned
// array.
static void keep(mxArray *a) {
    if (!a) return;
    a->of_call = false;
    for (mxArray *item : a->items) keep(item);
}

// Must also run after a module has thrown, since temporaries and marked arrays are still
// registered then. plhs may be null, and entries that are null or not alive are skipped.
void end_call(mxArray **plhs, int kept) {
    Host &h = host();
    for (int i = 0; plhs && i < kept; ++i)
        if (alive(plhs[i])) keep(plhs[i]);
    // Collected first, because release erases from live and would invalidate the loop over it.
    // Items with a parent are left out: their container releases them, and listing them too would
    // release them twice.
    std::vector<mxArray *> doomed;
    for (mxArray *a : h.live)
        if (a->of_call && !a->parent) doomed.push_back(a);
    for (mxArray *a : doomed) release(a);
    for (auto &t : h.temporaries) std::free(t.first);
    h.temporaries.clear();
    h.calling = false;
}

bool in_call() { return host().calling; }

std::size_t live_temporaries() { return host().temporaries.size(); }
std::size_t live_arrays() { return host().live.size(); }

// Counts the array and everything nested in it, the same unit as live_arrays. A 1-by-3 cell with
// two plain arrays set counts 3, as null slots add nothing.
std::size_t array_count(const mxArray *a) {
    if (!a) return 0;
    std::size_t n = 1;
    for (const mxArray *item : a->items) n += array_count(item);
    return n;
}

// Swapping hands over the text and leaves the store empty, so each report is seen once.
std::string take_faults() {
    std::string f;
    f.swap(host().faults);
    return f;
}

std::string take_printed() {
    std::string p;
    p.swap(host().printed);
    return p;
}

void set_echo(bool echo) { host().echo = echo; }

// The text must supply rows * cols bytes and needs no terminator. A null text leaves the matrix
// filled with zero bytes.
mxArray *make_char_matrix(std::size_t rows, std::size_t cols, const char *column_order_text) {
    mxArray *a = new_data_array(mxCHAR_CLASS, {rows, cols}, false);
    if (column_order_text && rows * cols != 0) std::memcpy(a->real.data(), column_order_text, rows * cols);
    return a;
}

}  // namespace mexstub

extern "C" {

// ---- temporaries ----

void *mxCalloc(size_t n, size_t size) {
    std::size_t bytes = n * size;
    // A request for 0 bytes still allocates one, so a null result can only mean failure, and that
    // throws. Callers therefore need no null check.
    void *p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) mexErrMsgTxt("out of memory");
    host().temporaries[p] = bytes;
    return p;
}

void *mxMalloc(size_t n) {
    void *p = std::malloc(n ? n : 1);
    if (!p) mexErrMsgTxt("out of memory");
    host().temporaries[p] = n;
    return p;
}

// A null pointer acts as mxMalloc. A block not in the table is reported and left untouched, with
// null returned.
void *mxRealloc(void *ptr, size_t n) {
    if (!ptr) return mxMalloc(n);
    auto it = host().temporaries.find(ptr);
    if (it == host().temporaries.end()) {
        fault("mxRealloc of memory not from mxMalloc/mxCalloc");
        return nullptr;
    }
    // Records are keyed by address and realloc may move the block, so the old key is dropped and
    // the new one entered.
    host().temporaries.erase(it);
    void *p = std::realloc(ptr, n ? n : 1);
    if (!p) mexErrMsgTxt("out of memory");
    host().temporaries[p] = n;
    return p;
}

// Memory that is not in the table is reported and not passed to free.
void mxFree(void *ptr) {
    if (!ptr) return;
    auto it = host().temporaries.find(ptr);
    if (it == host().temporaries.end()) {
        fault("mxFree of memory not from mxMalloc/mxCalloc");
        return;
    }
    host().temporaries.erase(it);
    std::free(ptr);
}

// ---- size and class ----

size_t mxGetM(const mxArray *a) { return a->dims[0]; }

// Folds all dimensions after the first: 2-by-3-by-4 gives M = 2 and N = 12, so M * N is still the
// element count.
size_t mxGetN(const mxArray *a) {
    std::size_t n = 1;
    for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
    return n;
}

size_t mxGetNumberOfElements(const mxArray *a) { return count_of(a->dims); }
mwSize mxGetNumberOfDimensions(const mxArray *a) { return a->dims.size(); }
const mwSize *mxGetDimensions(const mxArray *a) { return a->dims.data(); }
size_t mxGetElementSize(const mxArray *a) { return element_size(a->cls); }
mxClassID mxGetClassID(const mxArray *a) { return a->cls; }

const char *mxGetClassName(const mxArray *a) {
    switch (a->cls) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
    }
}

bool mxIsChar(const mxArray *a) { return a->cls == mxCHAR_CLASS; }
bool mxIsCell(const mxArray *a) { return a->cls == mxCELL_CLASS; }
bool mxIsStruct(const mxArray *a) { return a->cls == mxSTRUCT_CLASS; }
bool mxIsDouble(const mxArray *a) { return a->cls == mxDOUBLE_CLASS; }
bool mxIsSingle(const mxArray *a) { return a->cls == mxSINGLE_CLASS; }
bool mxIsInt32(const mxArray *a) { return a->cls == mxINT32_CLASS; }
bool mxIsLogical(const mxArray *a) { return a->cls == mxLOGICAL_CLASS; }
bool mxIsNumeric(const mxArray *a) { return is_numeric_class(a->cls); }
bool mxIsComplex(const mxArray *a) { return a->complex; }
bool mxIsEmpty(const mxArray *a) { return count_of(a->dims) == 0; }
bool mxIsSparse(const mxArray *a) { return a->sparse; }

// ---- data ----

double *mxGetPr(const mxArray *a) {
    // Like Octave: the raw data of any numeric, logical or char array, read
    // as doubles or not; no data for empty arrays.
    if (a->real.empty()) return nullptr;
    return reinterpret_cast<double *>(const_cast<unsigned char *>(a->real.data()));
}

double *mxGetPi(const mxArray *a) {
    if (!a->complex || a->imag.empty()) return nullptr;
    return reinterpret_cast<double *>(const_cast<unsigned char *>(a->imag.data()));
}

void *mxGetData(const mxArray *a) {
    if (a->cls == mxCELL_CLASS || a->cls == mxSTRUCT_CLASS) return nullptr;
    return a->real.empty() ? nullptr : const_cast<unsigned char *>(a->real.data());
}

void *mxGetImagData(const mxArray *a) { return mxGetPi(a); }

double mxGetScalar(const mxArray *a) {
    if (a->real.empty()) return 0.0;
    const void *p = a->real.data();
    switch (a->cls) {
    case mxDOUBLE_CLASS: return *static_cast<const double *>(p);
    case mxSINGLE_CLASS: return *static_cast<const float *>(p);
    case mxLOGICAL_CLASS: return *static_cast<const mxLogical *>(p) ? 1.0 : 0.0;
    // Read as unsigned, so a byte of 200 gives 200 and not -56 where char is signed.
    case mxCHAR_CLASS: return static_cast<unsigned char>(*static_cast<const char *>(p));
    case mxINT8_CLASS: return *static_cast<const signed char *>(p);
    case mxUINT8_CLASS: return *static_cast<const unsigned char *>(p);
    case mxINT16_CLASS: return *static_cast<const short *>(p);
    case mxUINT16_CLASS: return *static_cast<const unsigned short *>(p);
    case mxINT32_CLASS: return *static_cast<const int *>(p);
    case mxUINT32_CLASS: return *static_cast<const unsigned *>(p);
    case mxINT64_CLASS: return static_cast<double>(*static_cast<const long long *>(p));
    case mxUINT64_CLASS: return static_cast<double>(*static_cast<const unsigned long long *>(p));
    default: return 0.0;
    }
}

int mxGetString(const mxArray *a, char *buffer, mwSize size) {
    // Octave: 1 and the buffer untouched unless a is char and everything fits.
    if (!a || a->cls != mxCHAR_CLASS) return 1;
    std::size_t n = count_of(a->dims);
    // size includes the terminator: 5 characters need at least 6. Several rows are copied in
    // column order, so the rows "ab" and "cd" come out as "acbd".
    if (!buffer || size < n + 1) return 1;
    if (n) std::memcpy(buffer, a->real.data(), n);
    buffer[n] = '\0';
    return 0;
}

char *mxArrayToString(const mxArray *a) {
    if (!a || a->cls != mxCHAR_CLASS) return nullptr;
    std::size_t n = count_of(a->dims);
    // The zeroed extra byte is the terminator. The text is a temporary: mxFree releases it, or
    // end_call if the module does not.
    char *text = static_cast<char *>(mxCalloc(n + 1, 1));
    if (n) std::memcpy(text, a->real.data(), n);
    return text;
}

// ---- creation ----

mxArray *mxCreateDoubleScalar(double value) {
    mxArray *a = new_data_array(mxDOUBLE_CLASS, {1, 1}, false);
    std::memcpy(a->real.data(), &value, sizeof value);
    return a;
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
    return new_data_array(mxDOUBLE_CLASS, {m, n}, complexity == mxCOMPLEX);
}

mxArray *mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity) {
    return new_data_array(cls, {m, n}, complexity == mxCOMPLEX);
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID cls, mxComplexity complexity) {
    return new_data_array(cls, std::vector<mwSize>(dims, dims + ndim), complexity == mxCOMPLEX);
}

mxArray *mxCreateLogicalScalar(mxLogical value) {
    mxArray *a = new_data_array(mxLOGICAL_CLASS, {1, 1}, false);
    a->real[0] = value ? 1 : 0;
    return a;
}

mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity) {
    mxArray *a = new_array(mxDOUBLE_CLASS, {m, n});
    a->sparse = true;
    a->complex = complexity == mxCOMPLEX;
    // Storage follows nzmax, not m * n, so the element count does not measure the data here. At
    // least one value is allocated, which keeps mxGetPr from returning null.
    std::size_t bytes = (nzmax ? nzmax : 1) * sizeof(double);
    a->real.assign(bytes, 0);
    if (a->complex) a->imag.assign(bytes, 0);
    return a;
}

mxArray *mxCreateString(const char *text) {
    std::size_t n = text ? std::strlen(text) : 0;
    // Null or empty text gives a 0-by-0 array, not 1-by-0; "abc" gives 1-by-3.
    mxArray *a = new_data_array(mxCHAR_CLASS, {n ? 1u : 0u, n}, false);
    if (n) std::memcpy(a->real.data(), text, n);
    return a;
}

mxArray *mxCreateCharArray(mwSize ndim, const mwSize *dims) {
    return new_data_array(mxCHAR_CLASS, std::vector<mwSize>(dims, dims + ndim), false);
}

// The width is that of the longest row, and shorter rows are padded with spaces. The rows "ab" and
// "c" give 2-by-2, stored by column as a, c, b, space.
mxArray *mxCreateCharMatrixFromStrings(mwSize m, const char **rows) {
    std::size_t cols = 0;
    for (mwSize i = 0; i < m; ++i) cols = std::max(cols, std::strlen(rows[i]));
    mxArray *a = new_data_array(mxCHAR_CLASS, {m, cols}, false);
    for (mwSize i = 0; i < m; ++i) {
        std::size_t len = std::strlen(rows[i]);
        for (std::size_t j = 0; j < cols; ++j) a->real[i + j * m] = j < len ? rows[i][j] : ' ';
    }
    return a;
}

mxArray *mxCreateCellMatrix(mwSize m, mwSize n) {
    mxArray *a = new_array(mxCELL_CLASS, {m, n});
    a->items.assign(m * n, nullptr);
    return a;
}

mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames) {
    mxArray *a = new_array(mxSTRUCT_CLASS, {m, n});
    for (int i = 0; i < nfields; ++i) a->fields.emplace_back(fieldnames[i] ? fieldnames[i] : "");
    // One slot per element and field: 2-by-1 with 3 fields makes 6. A negative field count is
    // treated as none.
    a->items.assign(m * n * static_cast<std::size_t>(std::max(nfields, 0)), nullptr);
    return a;
}

// Deep copy: every nested item gets its own copy whose parent is the new container. The copies
// come from new_array, so they belong to the running call whatever the source's mark was.
static mxArray *duplicate(const mxArray *a, mxArray *parent) {
    mxArray *d = new_array(a->cls, a->dims);
    d->complex = a->complex;
    d->sparse = a->sparse;
    d->real = a->real;
    d->imag = a->imag;
    d->fields = a->fields;
    d->parent = parent;
    d->items.reserve(a->items.size());
    for (const mxArray *item : a->items) d->items.push_back(item ? duplicate(item, d) : nullptr);
    return d;
}

mxArray *mxDuplicateArray(const mxArray *a) { return a ? duplicate(a, nullptr) : nullptr; }

void mxDestroyArray(mxArray *a) {
    if (!a) return;
    if (a->parent && alive(a->parent)) {
        // Detach it from its container, which would otherwise release it again.
        for (auto &item : a->parent->items)
            if (item == a) item = nullptr;
    }
    release(a);
}

// ---- cells and structs ----

mxArray *mxGetCell(const mxArray *cell, mwIndex index) {
    if (cell->cls != mxCELL_CLASS || index >= cell->items.size()) return nullptr;
    return cell->items[index];
}

// On a bad index the value is not taken over; it keeps its parent, if any, and stays the caller's
// to release.
void mxSetCell(mxArray *cell, mwIndex index, mxArray *value) {
    if (cell->cls != mxCELL_CLASS || index >= cell->items.size()) {
        fault("mxSetCell outside the cell array");
        return;
    }
    adopt(cell, cell->items[index], value);
}

int mxGetNumberOfFields(const mxArray *s) {
    return s->cls == mxSTRUCT_CLASS ? static_cast<int>(s->fields.size()) : 0;
}

// The text belongs to the struct and is valid only while the struct lives.
const char *mxGetFieldNameByNumber(const mxArray *s, int number) {
    if (s->cls != mxSTRUCT_CLASS || number < 0 || static_cast<std::size_t>(number) >= s->fields.size())
        return nullptr;
    return s->fields[static_cast<std::size_t>(number)].c_str();
}

int mxGetFieldNumber(const mxArray *s, const char *name) { return field_number(s, name); }

mxArray *mxGetFieldByNumber(const mxArray *s, mwIndex index, int number) {
    if (s->cls != mxSTRUCT_CLASS || number < 0 || static_cast<std::size_t>(number) >= s->fields.size() ||
        index >= count_of(s->dims))
        return nullptr;
    return s->items[field_slot(s, index, number)];
}

mxArray *mxGetField(const mxArray *s, mwIndex index, const char *name) {
    return mxGetFieldByNumber(s, index, field_number(s, name));
}

void mxSetFieldByNumber(mxArray *s, mwIndex index, int number, mxArray *value) {
    if (s->cls != mxSTRUCT_CLASS || number < 0 || static_cast<std::size_t>(number) >= s->fields.size() ||
        index >= count_of(s->dims)) {
        fault("mxSetField outside the struct array or of a missing field");
        return;
    }
    adopt(s, s->items[field_slot(s, index, number)], value);
}

// A missing field is not added: field_number gives -1, which ends as a fault with the struct
// unchanged.
void mxSetField(mxArray *s, mwIndex index, const char *name, mxArray *value) {
    mxSetFieldByNumber(s, index, field_number(s, name), value);
}

// ---- MEX ----

void mexErrMsgTxt(const char *message) { throw mexstub::Raised(message ? message : ""); }

// The identifier is dropped and only the formatted text is thrown. va_end comes before the throw,
// which would otherwise skip it.
void mexErrMsgIdAndTxt(const char * /*id*/, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    throw mexstub::Raised(text);
}

void mexWarnMsgTxt(const char *message) { print_text(std::string("warning: ") + (message ? message : "") + "\n"); }

int mexPrintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    print_text(text);
    // The number of characters printed, or 0 if formatting failed, as vformat then returns an
    // empty string.
    return static_cast<int>(text.size());
}

}  // extern "C"
