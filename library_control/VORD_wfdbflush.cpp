// VORD_wfdbflush: writes out the library's buffered output. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) { wfdbflush(); }
