// F = VORD_sampfreq(RECORD) or VORD_sampfreq(): the sampling frequency of a
// record, or of the library's current record.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    char *record = nullptr;
    if (nrhs == 1) {
        if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
        record = vord::fetch_string(prhs[0]);
    }
    const WFDB_Frequency f = sampfreq(record);
    if (!(f < 0)) {
        plhs[0] = vord::make_scalar(f);
        return;
    }
    const int code = vord::trunc_int(f);
    if (code == -2) vord::raise("Failure: incorrect header file format");
    if (code == -1) vord::raise("Failure: unable to read header file");
    vord::raise_unknown(code, "Unknown error");
}
