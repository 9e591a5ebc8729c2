// VORD_setsampfreq: sets the sampling (frame) frequency of the records the
// library writes and of time conversions.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    const mxArray *f = prhs[0];
    if (!mxIsDouble(f) || mxIsComplex(f) || vord::element_count(f) != 1)
        vord::raise("SAMPFREQ must be a non-complex scalar double");
    // A sparse scalar passes the tests above but its data are not read as
    // plain doubles: refused by the scalar read, naming SAMPFREQ.
    int status = setsampfreq(vord::read_scalar(f, "SAMPFREQ"));
    if (status == -1) vord::raise("Failure: illegal sampling frequency specified");
    if (status < 0) vord::raise("Unknown error");
}
