// VORD_annstr: annotation codes as mnemonics, one text per element.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input argument required.");
    // Codes of another class would be read as doubles past their data: refused.
    // Without elements nothing is read, and the result is an empty cell column.
    if (!mxIsDouble(prhs[0]) && vord::element_count(prhs[0]) > 0)
        vord::raise("The annotation codes must be a double array.");
    plhs[0] = vord::texts_for_codes(prhs[0], [](int code) { return annstr(code); });
}
