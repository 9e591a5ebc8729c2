// VORD_setifreq: sets the input (resampling) frequency; the double is passed bit for bit.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    setifreq(vord::read_scalar(prhs[0], "FREQ"));
}
