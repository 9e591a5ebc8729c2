// VORD_iannsettime: moves the input annotators to a time.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    int status = iannsettime(vord::trunc_int(vord::read_scalar(prhs[0], "The time")));
    if (status >= 0) return;
    if (status == -1) vord::raise("Failure: EOF reached or improper seek");
    vord::raise("Unknown error code");
}
