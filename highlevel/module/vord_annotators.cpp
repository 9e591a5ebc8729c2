// N = vord_annotators(): [inputs outputs], the numbers of open input and
// output annotators, or [-1 -1] over a WFDB library that cannot tell.
#include "vord_frame.h"

// Keeps the library a dependency of the module, so that the weak reference
// to wfdb_annotator_count resolves (see wfdb/vord_extensions.h).
__attribute__((used)) static FINT (*const vord_needs_wfdb)(char *, WFDB_Anninfo *, unsigned) = annopen;

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) {
    plhs[0] = vord::make_filled_matrix(1, 2);
    double *out = mxGetPr(plhs[0]);
    out[0] = wfdb_annotator_count ? wfdb_annotator_count(0) : -1;
    out[1] = wfdb_annotator_count ? wfdb_annotator_count(1) : -1;
}
