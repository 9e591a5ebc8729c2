// S = bench_struct_floor(N [, 'columns']): an N-by-1 struct with the fields
// VORD_getann returns (time, anntyp, subtyp, chan, num: scalars; aux: a
// string, one in 50 non-empty), filled with made-up values and nothing else.
// Its time is what the host itself spends making and returning such a
// struct: the floor beside which the benchmark shows VORD_getann. Element by
// element (mxSetFieldByNumber) by default; with 'columns' the way VORD_getann
// builds it (the frame's struct_from_columns).
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs < 1 || !mxIsDouble(prhs[0]) || mxGetNumberOfElements(prhs[0]) != 1)
        mexErrMsgTxt("bench_struct_floor(N [, 'columns']) needs a number.");
    double v = mxGetScalar(prhs[0]);
    const mwSize n = v > 0 && v < 1e8 ? static_cast<mwSize>(v) : 0;
    const char *fields[6] = {"time", "anntyp", "subtyp", "chan", "num", "aux"};
    if (nrhs >= 2) {
        vord::FieldColumn columns[6];
        for (int f = 0; f < 6; ++f)
            columns[f] = {fields[f], f < 5 ? vord::make_matrix(n, 1) : vord::make_cell_column(n), f == 5};
        for (mwSize i = 0; i < n; ++i) {
            mxGetPr(columns[0].values)[i] = static_cast<double>(i) * 288;
            mxGetPr(columns[1].values)[i] = i % 50 == 0 ? 28 : 1;
            if (i % 50 == 0) mxSetCell(columns[5].values, i, mxCreateString("(N"));
        }
        plhs[0] = vord::struct_from_columns(n, columns, 6);
        return;
    }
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
