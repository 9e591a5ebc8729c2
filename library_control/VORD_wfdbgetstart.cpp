// VORD_wfdbgetstart: byte offset of an open input signal in its file.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    WFDB_Signal s = vord::trunc_uint(vord::read_scalar(prhs[0], "S"));
    // The library's long result is taken as the signed 32-bit value the
    // interface describes.
    plhs[0] = vord::make_scalar(static_cast<int>(wfdbgetstart(s)));
}
