// VORD_strann: mnemonics as annotation codes, one code per text.
#include "vord_frame.h"

// Turns a cell array into a column of codes; any other input counts as one text.
void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsCell(prhs[0])) {
        plhs[0] = vord::make_scalar(strann(vord::fetch_string(prhs[0])));
        return;
    }
    plhs[0] = vord::make_matrix(vord::element_count(prhs[0]), 1);
    double *out = mxGetPr(plhs[0]);
    uint32_t i = 0;
    // Both counts come from element_count, so i stays within out.
    vord::for_each_text(prhs[0], [&](char *text) { out[i++] = strann(text); });
}
