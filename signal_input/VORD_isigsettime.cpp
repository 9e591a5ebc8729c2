// VORD_isigsettime(TIME): positions every input signal at sample TIME.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray * /*plhs*/[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    // Whole, not clamped to 32 bits: times reach 2^31 in long recordings.
    const WFDB_Time t = vord::trunc_time(vord::read_scalar(prhs[0], "TIME"), "TIME");
    const int status = isigsettime(t);
    if (status >= 0) return;
    if (status == -1) vord::raise("Failure: EOF reached or improper seek");
    vord::raise("Unknown error code");
}
