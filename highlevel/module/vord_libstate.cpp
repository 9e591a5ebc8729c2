// STATE = vord_libstate(): the library settings a layer function changes on
// its way and restores: {[frame frequency, counter frequency, base count,
// getvec mode, annotation frequency], base time text ('' for none)}.
// vord_libstate(STATE) sets them again. The input record's own settings
// (its resampling frequency) end with it and are not part of STATE.
#include "libstate.h"

namespace {

const char *const kUsage = "STATE must be what vord_libstate() returned.";

mxArray *get_state() {
    const vord_layer::LibState s = vord_layer::save_libstate();
    mxArray *numbers = vord::make_filled_matrix(1, 5);
    for (int i = 0; i < 5; ++i) mxGetPr(numbers)[i] = s.numbers[i];
    mxArray *state = mxCreateCellMatrix(1, 2);
    mxSetCell(state, 0, numbers);
    mxSetCell(state, 1, vord::make_string(s.base.c_str()));
    return state;
}

void set_state(const mxArray *state) {
    if (!mxIsCell(state) || mxGetNumberOfElements(state) != 2) vord::raise(kUsage);
    const mxArray *numbers = mxGetCell(state, 0), *base = mxGetCell(state, 1);
    // A sparse array's data holds only its nonzeros, not five numbers.
    if (!numbers || !vord::has_numbers(numbers) || !vord::is_full(numbers) || vord::element_count(numbers) != 5 ||
        !base || !mxIsChar(base))
        vord::raise(kUsage);
    double v[5];
    for (int i = 0; i < 5; ++i) v[i] = vord::value_at(numbers, i);
    // getgvmode gives a whole number of mode bits; anything else (NaN, a
    // value beyond int, a negative one, which setgvmode would take as "the
    // environment's mode") is no mode it gave.
    if (!(v[3] >= 0 && v[3] <= INT_MAX && v[3] == static_cast<int>(v[3])))
        vord::raise_format("%s Its getvec mode %g is not one.", kUsage, v[3]);
    char *text = vord::fetch_string(base);
    vord_layer::restore_libstate(v, text);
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
