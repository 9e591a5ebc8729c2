// VORD_wfdbsetstart: sets the byte offset the next header writes for a signal file.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two input arguments required");
    WFDB_Signal s = vord::trunc_uint(vord::read_scalar(prhs[0], "S"));
    wfdbsetstart(s, vord::trunc_int(vord::read_scalar(prhs[1], "N")));
}
