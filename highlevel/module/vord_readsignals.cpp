// [X, DONE, FAILURE] = vord_readsignals(SIGNALS, FROM, TO, PHYSICAL [, LENGTH]): rows
// FROM up to TO (-1: the end of the data) of the open input signals SIGNALS
// (numbers from 0), read straight into the matrix in physical or ADC units,
// over our library's bulk reads, in one pass. DONE is 1 with the rows; -1
// when the library has no bulk reads (nothing read: the caller reads with
// VORD_getvec). FAILURE is '' when X holds every row asked for (up to the
// end of the data, where the headers state no length); otherwise X holds the
// rows before the read that failed and FAILURE says what is wrong: the
// library's message of that read, or that the data end before the length
// the headers state (LENGTH, where the caller gives one: the record line's
// length, which the library keeps only where the signals have checksums).
#include <cmath>
#include <string>
#include <vector>

#include "signal_rows.h"

// Keeps the library a dependency of the module, so that the weak references
// to the extensions resolve (see wfdb/vord_extensions.h).
__attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;

namespace {

// DONE and FAILURE only where the caller asks for them: the host's output
// list holds max(nlhs, 1) slots.
void finish(int nlhs, mxArray *plhs[], mxArray *x, double done, const std::string &failure) {
    plhs[0] = x ? x : vord::make_matrix(0, 0);
    if (nlhs > 1) plhs[1] = vord::make_scalar(done);
    if (nlhs > 2) plhs[2] = vord::make_string(failure.c_str());
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 4 && nrhs != 5) vord::raise("Four or five input arguments: SIGNALS, FROM, TO, PHYSICAL [, LENGTH].");
    if (!vord_layer::has_bulk_reads()) return finish(nlhs, plhs, nullptr, -1, "");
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
    if (from >= 4e18) return finish(nlhs, plhs, nullptr, -1, "");  // beyond any sample number

    long long length = -1;  // the headers' own
    if (nrhs == 5) {
        const double given = vord::read_scalar(prhs[4], "LENGTH");
        if (given >= 0 && given < 9e18) length = static_cast<long long>(given);
    }
    std::string failure;
    mxArray *x = nullptr;
    vord_layer::read_signal_rows(cols, static_cast<unsigned long long>(from), to, physical != 0, length, &x, &failure);
    finish(nlhs, plhs, x, 1, failure);
}
