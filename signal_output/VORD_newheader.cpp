// VORD_newheader: writes the header of a record for the open output signals,
// after their buffered samples; a failure of either is raised, naming the file.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // Without an input there is no RECORD to test: refused before the library.
    if (nrhs < 1) vord::raise("VORD_newheader needs a record name.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    // A header of frequency 0 is one that no reader accepts.
    if (!(sampfreq(nullptr) > 0))
        vord::raise("No sampling frequency is set: call VORD_setsampfreq before writing a header.");
    char *record = vord::fetch_string(prhs[0]);
    int status = newheader(record);
    mxFree(record);
    if (status < 0) vord::raise_with_library_message("Failure: the header was not written");
    vord::raise_write_failure();
}
