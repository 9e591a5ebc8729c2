// R = vord_annotation_resolution(AN): the time resolution (ticks per second)
// the file of input annotator AN states, 0 when it states none, -1 when AN
// is not open or the WFDB library cannot tell.
#include "vord_frame.h"

// Keeps the library a dependency of the module, so that the weak reference
// to wfdb_annotator_resolution resolves (see wfdb/vord_extensions.h).
__attribute__((used)) static FINT (*const vord_needs_wfdb)(char *, WFDB_Anninfo *, unsigned) = annopen;

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 1) vord::raise("One input: AN, an input annotator number.");
    const double an = vord::read_scalar(prhs[0], "AN");
    double r = -1;
    if (wfdb_annotator_resolution && an >= 0 && an < 4294967296.0 && an == static_cast<unsigned>(an))
        r = wfdb_annotator_resolution(static_cast<unsigned>(an));
    plhs[0] = vord::make_scalar(r);
}
