// VORD_aduphys: ADC units to physical units, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_aduphys", nrhs, plhs, prhs);
    vord::convert_values(c, reinterpret_cast<const void *>(&aduphys),
                         [&](double v) -> double { return aduphys(c.signal, vord::trunc_int(v)); });
}
