// VORD_strdat: a date text as a Julian day number.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsChar(prhs[0])) vord::raise("Input must be a string");
    char *text = vord::fetch_string(prhs[0]);
    plhs[0] = vord::make_scalar(static_cast<double>(strdat(text)));
}
