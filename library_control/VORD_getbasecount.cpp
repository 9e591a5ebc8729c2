// VORD_getbasecount: the counter value at sample 0. Inputs are ignored.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) { plhs[0] = vord::make_scalar(getbasecount()); }
