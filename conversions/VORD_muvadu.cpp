// VORD_muvadu: microvolts to ADC units, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_muvadu", nrhs, plhs, prhs);
    for (uint32_t i = 0; i < c.count; ++i) c.out[i] = muvadu(c.signal, vord::trunc_int(c.values[i]));
}
