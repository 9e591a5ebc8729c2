// VORD_datstr: a Julian day number as a date text.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsDouble(prhs[0])) vord::raise("The date must be a double.");
    double value = vord::read_scalar(prhs[0], "The date");
    plhs[0] = vord::make_string(datstr(vord::trunc_int(value)));
}
