// S = bench_struct_floor(N): an N-by-1 struct with the fields VORD_getann
// returns (time, anntyp, subtyp, chan, num: scalars; aux: a string), filled
// with made-up values and nothing else. Its time is what the host itself
// spends making and returning such a struct: the floor beside which the
// benchmark shows VORD_getann.
#include <mex.h>

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1 || !mxIsDouble(prhs[0]) || mxGetNumberOfElements(prhs[0]) != 1)
        mexErrMsgTxt("bench_struct_floor(N) needs one number.");
    double v = mxGetScalar(prhs[0]);
    const mwSize n = v > 0 && v < 1e8 ? static_cast<mwSize>(v) : 0;
    const char *fields[6] = {"time", "anntyp", "subtyp", "chan", "num", "aux"};
    plhs[0] = mxCreateStructMatrix(n, 1, 6, fields);
    for (mwSize i = 0; i < n; ++i) {
        mxSetFieldByNumber(plhs[0], i, 0, mxCreateDoubleScalar(static_cast<double>(i) * 288));
        mxSetFieldByNumber(plhs[0], i, 1, mxCreateDoubleScalar(i % 50 == 0 ? 28 : 1));
        mxSetFieldByNumber(plhs[0], i, 2, mxCreateDoubleScalar(0));
        mxSetFieldByNumber(plhs[0], i, 3, mxCreateDoubleScalar(0));
        mxSetFieldByNumber(plhs[0], i, 4, mxCreateDoubleScalar(0));
        mxSetFieldByNumber(plhs[0], i, 5, mxCreateString(i % 50 == 0 ? "(N" : ""));
    }
}
