// STATE = vord_libstate(): the library settings a layer function changes on
// its way and restores: {[frame frequency, counter frequency, base count,
// getvec mode, annotation frequency], base time text ('' for none)}.
// vord_libstate(STATE) sets them again. The input record's own settings
// (its resampling frequency) end with it and are not part of STATE.
#include <string>

#include "vord_frame.h"

namespace {

const char *const kUsage = "STATE must be what vord_libstate() returned.";

mxArray *get_state() {
    mxArray *numbers = vord::make_filled_matrix(1, 5);
    double *v = mxGetPr(numbers);
    const int mode = getgvmode();
    const int spf = getspf();
    v[0] = sampfreq(nullptr) / (spf > 1 ? spf : 1);
    v[1] = getcfreq();
    v[2] = getbasecount();
    v[3] = mode;
    v[4] = getafreq();
    // The base time as mstimstr(0) gives it: "[hh:mm:ss.sss dd/mm/yyyy]"
    // where one is set, an elapsed time otherwise.
    std::string base;
    const char *t = mstimstr(0);
    if (t) {
        const std::string s(t);
        const size_t open = s.find('['), close = s.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            base = s.substr(open + 1, close - open - 1);
    }
    mxArray *state = mxCreateCellMatrix(1, 2);
    mxSetCell(state, 0, numbers);
    mxSetCell(state, 1, vord::make_string(base.c_str()));
    return state;
}

void set_state(const mxArray *state) {
    if (!mxIsCell(state) || mxGetNumberOfElements(state) != 2) vord::raise(kUsage);
    const mxArray *numbers = mxGetCell(state, 0), *base = mxGetCell(state, 1);
    if (!numbers || !vord::has_numbers(numbers) || vord::element_count(numbers) != 5 || !base || !mxIsChar(base))
        vord::raise(kUsage);
    setgvmode(static_cast<int>(vord::value_at(numbers, 3)));
    setsampfreq(vord::value_at(numbers, 0));
    setcfreq(vord::value_at(numbers, 1));
    setbasecount(vord::value_at(numbers, 2));
    setafreq(vord::value_at(numbers, 4));
    char *text = vord::fetch_string(base);
    if (*text) {
        setbasetime(text);
    } else {
        // setbasetime clears the base time and date when it refuses a text;
        // that refusal is expected here and kept quiet.
        wfdbquiet();
        char refused[] = "-";
        setbasetime(refused);
        wfdbverbose();
    }
    mxFree(text);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs == 0) {
        plhs[0] = get_state();
        return;
    }
    if (nrhs != 1 || nlhs > 0) vord::raise("vord_libstate() or vord_libstate(STATE).");
    set_state(prhs[0]);
}
