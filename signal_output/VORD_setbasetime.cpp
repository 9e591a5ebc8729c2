// VORD_setbasetime: sets the base time (and date) of the record, from a text
// or, with no input, from the current time.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs > 1) vord::raise("One or no input argument");
    int status;
    if (nrhs == 1) {
        if (!mxIsChar(prhs[0])) vord::raise("BASETIME must be a string.");
        char *text = vord::fetch_string(prhs[0]);
        status = setbasetime(text);
        mxFree(text);
    } else {
        status = setbasetime(nullptr);
    }
    if (status == -1) vord::raise("Failure: incorrect string format");
    if (status < 0) vord::raise("Unknown error");
}
