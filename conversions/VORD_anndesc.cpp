// VORD_anndesc: annotation codes as descriptions, one text per element.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsDouble(prhs[0])) vord::raise("The annotation codes must be a double array.");
    plhs[0] = vord::texts_for_codes(prhs[0], [](int code) { return anndesc(code); });
}
