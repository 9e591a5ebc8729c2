// S = VORD_isigopen(RECORD): opens the record's input signals and describes
// them. The library is asked twice: for the number of signals, then to open
// them and fill that many records.
#include <cstdlib>

#include "vord_frame.h"

// Negative isigopen statuses; used for both calls.
static void fail_on_status(int status) {
    if (status == -2) vord::raise("Failure: incorrect header file format");
    if (status == -1) vord::raise("Failure: unable to read header file");
    vord::raise_unknown(status, "Unknown error");
}

void mexFunction(int /*nlhs*/, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    char *record = vord::fetch_string(prhs[0]);

    int n = isigopen(record, nullptr, 0);
    if (n < 0) fail_on_status(n);

    // Filled by the library, so not zeroed.
    WFDB_Siginfo *si = static_cast<WFDB_Siginfo *>(mxMalloc(static_cast<size_t>(n) * sizeof(WFDB_Siginfo)));
    int m = isigopen(record, si, n);
    if (m < 0) fail_on_status(m);
    // Never describe more records than there is room for.
    if (m > n) m = n;

    plhs[0] = vord::siginfo_to_struct(si, static_cast<unsigned>(m));
    // The library hands over the texts of the records it opened (allocated
    // for the caller, never freed by it); the struct holds copies now.
    for (int i = 0; i < m; ++i) {
        std::free(si[i].fname);
        std::free(si[i].desc);
        std::free(si[i].units);
    }
}
