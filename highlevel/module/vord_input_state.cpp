// INPUT = vord_input_state(): the caller's open input record, to be opened
// again after a layer function read another: {record name ('' when none, or
// when the library cannot tell), input position (strtim("i")), input
// frequency (getifreq), the record's own frequency (sampfreq)}.
// vord_input_state(INPUT) opens that record again, resampled as it was and
// at that position; nothing when the name is ''.
#include "vord_frame.h"

// Keeps the library a dependency of the module, so that the weak reference
// to wfdb_input_record resolves (see wfdb/vord_extensions.h).
__attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;

namespace {

const char *const kUsage = "INPUT must be what vord_input_state() returned.";

mxArray *get_input() {
    const char *name = wfdb_input_record ? wfdb_input_record() : nullptr;
    mxArray *state = mxCreateCellMatrix(1, 4);
    mxSetCell(state, 0, vord::make_string(name ? name : ""));
    char here[] = "i";
    mxSetCell(state, 1, vord::make_scalar(name ? static_cast<double>(strtim(here)) : 0));
    mxSetCell(state, 2, vord::make_scalar(name ? getifreq() : 0));
    mxSetCell(state, 3, vord::make_scalar(name ? sampfreq(nullptr) : 0));
    return state;
}

void set_input(const mxArray *state) {
    if (!mxIsCell(state) || mxGetNumberOfElements(state) != 4 || !mxGetCell(state, 0) ||
        !mxIsChar(mxGetCell(state, 0)))
        vord::raise(kUsage);
    char *name = vord::fetch_string(mxGetCell(state, 0));
    if (!*name) {
        mxFree(name);
        return;
    }
    const double at = vord::read_scalar(mxGetCell(state, 1), "INPUT");
    const double in_freq = vord::read_scalar(mxGetCell(state, 2), "INPUT");
    const double own_freq = vord::read_scalar(mxGetCell(state, 3), "INPUT");
    // strtim("i") gave a sample number: refused before anything is opened
    // where it is none (NaN, an infinity, beyond WFDB_Time's range).
    if (!(at >= 0 && at < 9223372036854775808.0))
        vord::raise_format("%s Its input position %g is not a sample number.", kUsage, at);
    // isigopen fills the descriptions with texts it allocates for the caller.
    const int n = isigopen(name, nullptr, 0);
    if (n > 0) {
        WFDB_Siginfo *si = static_cast<WFDB_Siginfo *>(mxCalloc(static_cast<size_t>(n), sizeof(WFDB_Siginfo)));
        const int m = isigopen(name, si, n);
        for (int i = 0; i < m && i < n; ++i) {
            std::free(si[i].fname);
            std::free(si[i].desc);
            std::free(si[i].units);
        }
        mxFree(si);
        if (m > 0) {
            if (in_freq > 0 && in_freq != own_freq) setifreq(in_freq);
            if (at > 0) isigsettime(static_cast<WFDB_Time>(at));
        }
    }
    mxFree(name);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs == 0) {
        plhs[0] = get_input();
        return;
    }
    if (nrhs != 1 || nlhs > 0) vord::raise("vord_input_state() or vord_input_state(INPUT).");
    set_input(prhs[0]);
}
