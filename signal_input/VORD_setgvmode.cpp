// VORD_setgvmode(MODE): selects 'WFDB_LOWRES' or 'WFDB_HIGHRES' sample reading.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray * /*plhs*/[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input required");
    if (!mxIsChar(prhs[0])) vord::raise("MODE must be a string");
    char *mode = vord::fetch_string(prhs[0]);
    // Exact comparisons: case and length count.
    int value;
    if (std::strcmp(mode, "WFDB_LOWRES") == 0) {
        value = WFDB_LOWRES;
    } else if (std::strcmp(mode, "WFDB_HIGHRES") == 0) {
        value = WFDB_HIGHRES;
    } else {
        mexPrintf("MODE: %s unknown.\n", mode);
        vord::raise("Use WFDB_LOWRES or WFDB_HIGHRES");
    }
    setgvmode(value);
    mxFree(mode);
}
