// VORD_mstimstr: a time as text with milliseconds.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsDouble(prhs[0])) vord::raise("The time must be a double.");
    double value = vord::read_scalar(prhs[0], "The time");
    plhs[0] = vord::make_string(mstimstr(vord::trunc_time(value, "The time")));  // 64-bit, as the library's
}
