// VORD_getcfreq: the counter frequency. Inputs are ignored.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) { plhs[0] = vord::make_scalar(getcfreq()); }
