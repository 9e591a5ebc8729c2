// VORD_setbasecount: sets the counter value at sample 0; the double is passed bit for bit.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    setbasecount(vord::read_scalar(prhs[0], "COUNT"));
}
