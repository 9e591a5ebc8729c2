// VORD_getwfdb: the library's database path. Inputs are ignored.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int, const mxArray *[]) { plhs[0] = vord::make_string(getwfdb()); }
