// VORD_getspf: samples per frame delivered by getvec. Inputs are ignored.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) { plhs[0] = vord::make_scalar(getspf()); }
