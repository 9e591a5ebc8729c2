// vord_clear_basetime(): the library's base time and date become none (0),
// what a record without base time needs before time-of-day texts are read or
// a header is written. The library has no call for it: setbasetime clears
// both when given a text it refuses, and reports that; the report is
// expected here and kept quiet, and the caller's message setting stays.
#include "libstate.h"

void mexFunction(int nlhs, mxArray *[], int nrhs, const mxArray *[]) {
    if (nrhs != 0 || nlhs > 0) vord::raise("vord_clear_basetime() takes no arguments and returns nothing.");
    const char *t = mstimstr(0);
    if (!t || !std::strchr(t, '[')) return;  // none set
    const vord_layer::QuietMessages quiet;
    char refused[] = "-";
    setbasetime(refused);
}
