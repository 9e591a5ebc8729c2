// VORD_wfdbflush: writes out the library's buffered output; a write failure
// is raised, naming the file. Inputs are ignored; nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int, const mxArray *[]) {
    wfdbflush();
    vord::raise_write_failure();
}
