// VORD_wfdbquit: closes everything the library has open and resets it; a
// write failure is raised (after everything is closed), naming the file.
// Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) {
    wfdbquit();
    vord::raise_write_failure();
}
