// N = vord_signal_count(RECORD): the number of signals RECORD's header
// lists (isigopen with no room for any: the header is read, no signal file
// is opened), or -1 when the header cannot be read. vord_read asks it where
// no signal of a record it could not read itself (a remote header) opened.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1 || !mxIsChar(prhs[0])) vord::raise("RECORD must be a record name.");
    char *record = vord::fetch_string(prhs[0]);
    const int n = isigopen(record, nullptr, 0);
    mxFree(record);
    plhs[0] = vord::make_scalar(n < 0 ? -1 : n);
}
