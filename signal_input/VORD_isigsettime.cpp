// VORD_isigsettime(TIME): positions every input signal at sample TIME.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray * /*plhs*/[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    const WFDB_Time t = vord::trunc_int(vord::read_scalar(prhs[0], "TIME"));
    const int status = isigsettime(t);
    if (status >= 0) return;
    if (status == -1) vord::raise("Failure: EOF reached or improper seek");
    vord::raise("Unknown error code");
}
