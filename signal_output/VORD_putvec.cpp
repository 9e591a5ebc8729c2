// VORD_putvec: writes the rows of a matrix as sample vectors to the open
// output signals, one putvec call per row (over our library, the whole matrix
// in one call that does the same).
//
// Without our library's extensions (another WFDB library) the frame check is
// skipped and the rows go one putvec call each.
#include "vord_frame.h"

namespace {
void check_status(int status) {
    if (status == -1) vord::raise("Failure: write error");
    if (status < 0) vord::raise("Unknown error");
}
}  // namespace

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // Without an input there is no DATA to read: refused before the library.
    if (nrhs < 1) vord::raise("VORD_putvec needs a matrix of samples.");
    const mxArray *data = prhs[0];
    // A sparse matrix holds only its nonzeros: reading it as full would run past them.
    if (!mxIsDouble(data) || mxIsComplex(data) || mxIsSparse(data))
        vord::raise("DATA must be a real double matrix.");
    const size_t rows = mxGetM(data);
    // Columns from the element count where there are rows: Octave 7 keeps a
    // dimension list for mxGetN of a range input (1:5) and never frees it.
    const uint32_t m = static_cast<uint32_t>(rows);
    const uint32_t n = static_cast<uint32_t>(rows ? mxGetNumberOfElements(data) / rows : mxGetN(data));
    if (n > m) vord::raise("Input signals must be stored in columns");
    if (m > 0 && wfdb_output_frame_size) {
        const int need = wfdb_output_frame_size();
        // With no output signals open the library takes the rows and writes
        // them nowhere.
        if (need == 0) vord::raise("No output signals are open: the samples would be lost.");
        if (need > 0 && n < static_cast<uint32_t>(need))
            vord::raise("DATA has fewer columns than the samples the open output signals take per row.");
    }
    const double *x = mxGetPr(data);
    if (m > 0 && wfdb_putvec_columns) {
        unsigned long done = 0;
        check_status(wfdb_putvec_columns(x, m, n, &done));
        return;
    }
    WFDB_Sample *v = static_cast<WFDB_Sample *>(mxMalloc(sizeof(WFDB_Sample) * (n > 0 ? n : 1)));
    for (uint32_t i = 0; i < m; ++i) {
        for (uint32_t k = 0; k < n; ++k) v[k] = vord::trunc_int(x[i + static_cast<size_t>(k) * m]);
        check_status(putvec(v));
    }
    mxFree(v);
}
