// [X, DONE] = vord_readsignals(SIGNALS, FROM, TO, PHYSICAL): rows FROM up to
// TO (-1: the end) of the open input signals SIGNALS (numbers from 0), read
// straight into the matrix in physical or ADC units, over our library's
// bulk reads. DONE is 1 with the rows; 0 where the rows cannot be known
// without the whole-record read of VORD_getvec (nothing returned: the caller
// makes that read); -1 when the library has no bulk reads (nothing read).
#include <algorithm>
#include <cmath>
#include <vector>

#include "vord_frame.h"

// Keeps the library a dependency of the module, so that the weak references
// to the extensions resolve (see wfdb/vord_extensions.h).
__attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;

namespace {

constexpr double kLimit = 2147483648.0;  // elements of a matrix VORD_getvec makes

// DONE only where the caller asks for it: the host's output list holds
// max(nlhs, 1) slots.
void finish(int nlhs, mxArray *plhs[], mxArray *x, double done) {
    plhs[0] = x ? x : vord::make_matrix(0, 0);
    if (nlhs > 1) plhs[1] = vord::make_scalar(done);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 4) vord::raise("Four input arguments: SIGNALS, FROM, TO, PHYSICAL.");
    if (!wfdb_input_vector_size || !wfdb_rows_left || !wfdb_read_columns ||
        wfdb_rows_left(getvec, nullptr, nullptr, nullptr) == -2)
        return finish(nlhs, plhs, nullptr, -1);
    const unsigned nsig = static_cast<unsigned>(wfdb_input_vector_size());
    if (nsig == 0) vord::raise("No input signals are open.");
    const mxArray *sa = prhs[0];
    if (!vord::has_numbers(sa) || !vord::is_full(sa)) vord::raise("SIGNALS must be signal numbers.");
    std::vector<unsigned> cols(vord::element_count(sa));
    for (size_t i = 0; i < cols.size(); ++i) {
        const double v = vord::value_at(sa, i);
        if (!(v >= 0 && v < nsig && v == static_cast<unsigned>(v)))
            vord::raise_format("SIGNALS: %g is not an open input signal (0 to %u).", v, nsig - 1);
        cols[i] = static_cast<unsigned>(v);
    }
    const double from = vord::read_scalar(prhs[1], "FROM"), to = vord::read_scalar(prhs[2], "TO");
    const int physical = vord::read_scalar(prhs[3], "PHYSICAL") != 0;
    if (!(from >= 0 && std::isfinite(from) && from == std::floor(from)) || !(to == -1 || (to >= from && to < 9e15)))
        vord::raise("FROM must be a sample number, TO one at or after it (or -1).");
    if (from >= kLimit) return finish(nlhs, plhs, nullptr, -1);  // beyond a TIME of VORD_getvec

    WFDB_Sample *buffer = static_cast<WFDB_Sample *>(mxCalloc(nsig, sizeof(WFDB_Sample)));
    const unsigned ncols = static_cast<unsigned>(cols.size());
    int status = 1;
    // The counted read VORD_getvec(NSIG, TO - FROM, FROM) makes, where it
    // would make its matrix.
    const double count = to - from;
    if (to >= 0 && count < kLimit && count * nsig < kLimit) {
        isigsettime(static_cast<WFDB_Time>(from));
        int end = 0;
        long long certain = 0;
        const long long n = wfdb_rows_left(getvec, &end, &certain, nullptr);
        const unsigned long long rows = static_cast<unsigned long long>(count);
        if (n >= 0 && end < 0 && rows > static_cast<unsigned long long>(n)) {
            // It fails: the same reads, none kept.
            wfdb_read_columns(getvec, buffer, nullptr, 0, cols.data(), ncols, 0, rows, 0, &status);
        } else {
            mxArray *x = vord::make_filled_matrix(rows, ncols);
            if (wfdb_read_columns(getvec, buffer, mxGetPr(x), rows, cols.data(), ncols, physical, rows, 0,
                                  &status) == static_cast<long long>(rows))
                return finish(nlhs, plhs, x, 1);
            mxDestroyArray(x);
        }
    }
    // The whole-record read, where its length is known and its end is clean.
    isigsettime(0);
    int end = 0;
    long long certain = 0, stated = -1;
    const long long n = wfdb_rows_left(getvec, &end, &certain, &stated);
    if (n < 0 || (end != 0 && end != -1) || static_cast<double>(n) * nsig >= kLimit)
        return finish(nlhs, plhs, nullptr, 0);
    const unsigned long long total = static_cast<unsigned long long>(n);
    const unsigned long long skip = std::min(static_cast<unsigned long long>(from), total);
    const unsigned long long last = to >= 0 ? std::min(static_cast<unsigned long long>(to), total) : total;
    const unsigned long long rows = last > skip ? last - skip : 0;
    if (skip && wfdb_read_columns(getvec, buffer, nullptr, 0, cols.data(), ncols, 0, skip, 1, &status) <
                    static_cast<long long>(skip))
        return finish(nlhs, plhs, nullptr, 0);
    mxArray *x = vord::make_filled_matrix(rows, ncols);
    if (wfdb_read_columns(getvec, buffer, mxGetPr(x), rows, cols.data(), ncols, physical, rows, 1, &status) <
        static_cast<long long>(rows)) {
        mxDestroyArray(x);
        return finish(nlhs, plhs, nullptr, 0);
    }
    finish(nlhs, plhs, x, 1);
}
