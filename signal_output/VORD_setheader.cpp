// VORD_setheader: writes a record's header from a signal description struct
// array; a failure to write it, or a failure of earlier writes, is raised.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // Every one of the three inputs is read: fewer are refused before the library.
    if (nrhs < 3) vord::raise("VORD_setheader needs RECORD, S and NSIG.");
    unsigned nsig = vord::trunc_uint(vord::read_scalar(prhs[2], "NSIG"));
    if (vord::element_count(prhs[1]) < nsig) vord::raise("NSIG must be <= length(S)");
    // No signals: nothing of S is read (it may be an empty struct without fields).
    WFDB_Siginfo *si = nsig > 0 ? vord::struct_to_siginfo(prhs[1], nsig, true)
                                : static_cast<WFDB_Siginfo *>(mxCalloc(1, sizeof(WFDB_Siginfo)));
    // A header of frequency 0 is one that no reader accepts.
    if (!(sampfreq(nullptr) > 0))
        vord::raise("No sampling frequency is set: call VORD_setsampfreq before writing a header.");
    char *record = vord::fetch_string(prhs[0]);
    int status = setheader(record, si, nsig);
    mxFree(si);
    mxFree(record);
    if (status < 0) vord::raise_with_library_message("Failure: the header was not written");
    vord::raise_write_failure();
}
