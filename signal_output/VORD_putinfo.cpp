// VORD_putinfo: hands the library info texts for the open output header (or
// info file), one putinfo call per text; a text not written is raised.
#include "vord_frame.h"

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    // Without an input there is no text to read: refused before the library.
    if (nrhs < 1) vord::raise("VORD_putinfo needs an info text or a cell array of texts.");
    vord::for_each_text(prhs[0], [](char *text) {
        if (putinfo(text) < 0) vord::raise_with_library_message("Failure: info text not written");
    });
}
