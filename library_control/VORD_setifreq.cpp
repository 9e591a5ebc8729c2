// VORD_setifreq: sets the input (resampling) frequency; the double is passed
// bit for bit. A frequency the library refuses (no open record, not positive,
// or one it cannot resample to) raises, with the library's reason.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required");
    if (setifreq(vord::read_scalar(prhs[0], "FREQ")) < 0) {
        const char *why = wfdberror();
        std::size_t n = why ? std::strlen(why) : 0;
        while (n > 0 && (why[n - 1] == '\n' || why[n - 1] == '\r')) --n;
        vord::raise_format("The input frequency was refused: %.*s", static_cast<int>(n), n ? why : "");
    }
}
