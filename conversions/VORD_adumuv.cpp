// VORD_adumuv: ADC units to microvolts, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_adumuv", nrhs, plhs, prhs);
    for (uint32_t i = 0; i < c.count; ++i) c.out[i] = adumuv(c.signal, vord::trunc_int(c.values[i]));
}
