// INFO = VORD_getinfo(RECORD): the info strings of a record as an N-by-1 cell
// array of strings, or '' when it has none.
#include "vord_frame.h"

void mexFunction(int /*nlhs*/, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    char *record = vord::fetch_string(prhs[0]);

    // Counting pass.
    if (!getinfo(record)) {
        plhs[0] = vord::make_string("");
        return;
    }
    uint32_t count = 1;
    while (getinfo(nullptr) && count < 0xffffffffu) ++count;

    plhs[0] = vord::make_cell_column(count);
    // Reading pass: the same strings again; should the library stop early,
    // the remaining cells stay empty.
    const char *text = getinfo(record);
    for (uint32_t i = 0; i < count && text; ++i) {
        mxSetCell(plhs[0], i, vord::make_string(text));
        text = getinfo(nullptr);
    }
}
