// VORD_iannclose: closes one input annotator.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input required");
    iannclose(vord::trunc_uint(vord::read_scalar(prhs[0], "The annotator number")));
}
