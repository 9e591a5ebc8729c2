// A = VORD_getvec(NSIG [, COUNT [, TIME]]): COUNT sample vectors (all of them
// with one input) as a COUNT-by-NSIG matrix, one row per getvec call.
#include "read_rows.h"

void mexFunction(int /*nlhs*/, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord_input::read_rows(plhs, nrhs, prhs, "NSIG", getvec, false);
}
