// VORD_adumuv: ADC units to microvolts, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_adumuv", nrhs, plhs, prhs);
    vord::convert_values(c, reinterpret_cast<const void *>(&adumuv),
                         [&](double v) -> double { return adumuv(c.signal, vord::trunc_int(v)); });
}
