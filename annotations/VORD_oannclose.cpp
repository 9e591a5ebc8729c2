// VORD_oannclose: closes one output annotator; a write failure is raised,
// naming the file.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input required");
    oannclose(vord::trunc_uint(vord::read_scalar(prhs[0], "The annotator number")));
    vord::raise_write_failure();
}
