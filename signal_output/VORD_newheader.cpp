// VORD_newheader: writes the header of a record for the open output signals.
// The library's answer is not reported.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // Without an input there is no RECORD to test: refused before the library.
    if (nrhs < 1) vord::raise("VORD_newheader needs a record name.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    char *record = vord::fetch_string(prhs[0]);
    newheader(record);
    mxFree(record);
}
