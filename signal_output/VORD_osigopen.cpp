// VORD_osigopen: opens output signals described by a template record's header
// and returns their descriptions.
#include "vord_frame.h"

// Far above any real record; keeps the record array a sane size.
static const int kMaxSignals = 1 << 20;

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two input arguments required.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    char *record = vord::fetch_string(prhs[0]);
    int nsig = vord::trunc_int(vord::read_scalar(prhs[1], "NSIG"));
    if (nsig < 0 || nsig > kMaxSignals) vord::raise("NSIG must be a number of signals from 0 to 1048576.");
    WFDB_Siginfo *si = static_cast<WFDB_Siginfo *>(mxMalloc(sizeof(WFDB_Siginfo) * (nsig > 0 ? nsig : 1)));
    int status = osigopen(record, si, static_cast<unsigned>(nsig));
    if (status == -2) vord::raise("Failure: incorrect header file format");
    if (status == -1) vord::raise("Failure: unable to read header file");
    if (status == -3) vord::raise("Failure: unable to open output signal(s)");
    if (status < 0) vord::raise_unknown(status, "Unknown error");
    if (status != nsig) vord::raise("Number of outputs does not match NSIG");
    plhs[0] = vord::siginfo_to_struct(si, static_cast<unsigned>(nsig));
}
