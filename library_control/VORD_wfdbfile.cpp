// VORD_wfdbfile: locates a file of a record through the database path.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs < 1 || nrhs > 2) vord::raise("One or two arguments required");
    char *type = vord::fetch_string(prhs[0]);
    // The one-input form passes no record name at all, not an empty one.
    char *record = nrhs == 2 ? vord::fetch_string(prhs[1]) : nullptr;
    plhs[0] = vord::make_string(wfdbfile(type, record));
    if (record) mxFree(record);
    mxFree(type);
}
