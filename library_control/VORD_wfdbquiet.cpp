// VORD_wfdbquiet: stops the library printing its messages. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) { wfdbquiet(); }
