// VORD_physadu: physical units to ADC units, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs < 2) vord::raise("VORD_physadu needs a signal number and an array of values.");
    if (!mxIsDouble(prhs[0])) vord::raise("The signal number must be a double.");
    if (!mxIsDouble(prhs[1])) vord::raise("The values must be a double array.");
    // A sparse array stores only its nonzeros: read as full it would run past them.
    if (mxIsSparse(prhs[1])) vord::raise("The values must not be sparse.");
    double signal = vord::read_scalar(prhs[0], "The signal number");
    const double *values = mxGetPr(prhs[1]);
    uint32_t n = vord::element_count(prhs[1]);
    plhs[0] = vord::make_matrix(mxGetM(prhs[1]), mxGetN(prhs[1]));
    if (n == 0) return;
    WFDB_Signal s = vord::trunc_uint(signal);
    double *out = mxGetPr(plhs[0]);
    for (uint32_t i = 0; i < n; ++i) out[i] = physadu(s, values[i]);
}
