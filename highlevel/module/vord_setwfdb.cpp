// vord_setwfdb(PATH): sets the library's database path (setwfdb), for the
// layer's reads of a record named by its folder. Nothing is returned.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1 || !mxIsChar(prhs[0])) vord::raise("PATH must be a text.");
    char *path = vord::fetch_string(prhs[0]);
    setwfdb(path);
    mxFree(path);
}
