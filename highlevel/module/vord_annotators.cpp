// N = vord_annotators(): [inputs outputs], the numbers of open input and
// output annotators, or [-1 -1] over a WFDB library that cannot tell.
#include "vord_frame.h"

// Our library's extension; null with another WFDB library.
extern "C" int wfdb_annotator_count(int output) __attribute__((weak));

// A weak reference alone does not make the module need the library (the
// linker drops it as unneeded), and the extension would then resolve only
// when another module had loaded the library first. This strong reference
// keeps the library a dependency of the module.
__attribute__((used)) static FINT (*const vord_needs_wfdb)(char *, WFDB_Anninfo *, unsigned) = annopen;

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) {
    plhs[0] = vord::make_filled_matrix(1, 2);
    double *out = mxGetPr(plhs[0]);
    out[0] = wfdb_annotator_count ? wfdb_annotator_count(0) : -1;
    out[1] = wfdb_annotator_count ? wfdb_annotator_count(1) : -1;
}
