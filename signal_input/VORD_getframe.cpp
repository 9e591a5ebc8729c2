// A = VORD_getframe(FRAMESIZE [, COUNT [, TIME]]): COUNT frames (all of them
// with one input, counted with getframe) as a COUNT-by-FRAMESIZE matrix, one
// row per getframe call.
#include "read_rows.h"

void mexFunction(int /*nlhs*/, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord_input::read_rows(plhs, nrhs, prhs, "FRAMESIZE", getframe, true);
}
