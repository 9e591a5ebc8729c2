// VORD_wfdbverbose: lets the library print its messages again. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) { wfdbverbose(); }
