// VORD_physadu: physical units to ADC units, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_physadu", nrhs, plhs, prhs);
    vord::convert_values(c, reinterpret_cast<const void *>(&physadu),
                         [&](double v) -> double { return physadu(c.signal, v); });
}
