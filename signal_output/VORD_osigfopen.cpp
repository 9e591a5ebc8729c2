// VORD_osigfopen: opens output signals described by a signal description
// struct array; a description the library refuses is raised.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // No input, or one that is not a struct array, has no descriptions to
    // read: refused before the library is called.
    if (nrhs < 1) vord::raise("VORD_osigfopen needs a signal description struct array.");
    if (!mxIsStruct(prhs[0])) vord::raise("S must be a signal description struct array.");
    uint32_t n = vord::element_count(prhs[0]);
    // An empty struct array (which may have no fields at all) only closes.
    WFDB_Siginfo *si = n > 0 ? vord::struct_to_siginfo(prhs[0], n, false)
                             : static_cast<WFDB_Siginfo *>(mxCalloc(1, sizeof(WFDB_Siginfo)));
    int status = osigfopen(si, n);
    mxFree(si);
    // Nothing is open after a refusal: samples written next would be lost.
    if (status == -2) vord::raise_with_library_message("Failure: incorrect signal description");
    if (status == -3) vord::raise_with_library_message("Failure: unable to open output signal(s)");
    if (status == -4) {
        vord::raise_write_failure();
        vord::raise_with_library_message("Failure: write error while closing the output signals");
    }
    if (status < 0) vord::raise_unknown(status, "Unknown error");
}
