// VORD_isgsettime(GROUP, TIME): positions the signals of signal group GROUP
// (counted from 1) at sample TIME.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray * /*plhs*/[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two inputs required");
    const double time = vord::read_scalar(prhs[1], "TIME");
    const double group = vord::read_scalar(prhs[0], "GROUP");
    // The library counts groups from 0; the subtraction comes first, so any
    // value above 0 and below 2 is group 0.
    const WFDB_Group g = vord::trunc_uint(group - 1.0);
    const WFDB_Time t = vord::trunc_time(time, "TIME");  // whole, as in VORD_isigsettime
    const int status = isgsettime(g, t);
    if (status >= 0) return;
    if (status == -2) vord::raise("Failure: incorrect signal group number specified");
    if (status == -1) vord::raise("Failure: EOF reached or improper seek");
    vord::raise("Unknown error");
}
