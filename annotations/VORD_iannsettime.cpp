// VORD_iannsettime: moves the input annotators to a time.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    // Whole, not clamped to 32 bits: annotations of long records lie beyond 2^31.
    int status = iannsettime(vord::trunc_time(vord::read_scalar(prhs[0], "The time"), "The time"));
    if (status >= 0) return;
    if (status == -1) vord::raise("Failure: EOF reached or improper seek");
    vord::raise("Unknown error code");
}
