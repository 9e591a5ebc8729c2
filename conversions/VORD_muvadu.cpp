// VORD_muvadu: microvolts to ADC units, element by element, for one signal.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    vord::ElementwiseCall c = vord::signal_and_values("VORD_muvadu", nrhs, plhs, prhs);
    vord::convert_values(c, reinterpret_cast<const void *>(&muvadu),
                         [&](double v) -> double { return muvadu(c.signal, vord::trunc_int(v)); });
}
