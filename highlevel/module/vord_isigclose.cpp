// vord_isigclose: closes the input signals, leaving output signals and
// annotators open. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) { isigclose(); }
