// VORD_wfdbquit: closes everything the library has open and resets it. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) { wfdbquit(); }
