// VORD_wfdbsetskew: sets the skew the next header writes for an output signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two input arguments required");
    WFDB_Signal s = vord::trunc_uint(vord::read_scalar(prhs[0], "S"));
    wfdbsetskew(s, vord::trunc_int(vord::read_scalar(prhs[1], "K")));
}
