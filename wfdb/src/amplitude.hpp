// The calibration of an input signal and the conversion of its samples to
// physical units, shared by aduphys (amplitude_conversions.cpp) and the bulk
// reads that store rows in physical units (vector_conversions.cpp), so that both
// give the same bits.
#pragma once

#include "instance.hpp"

#include <wfdb/wfdb.h>

namespace wfdb {

// Gain (0 means the default) and baseline of input signal s; the defaults
// when s is not an open input signal. Read straight from the input state.
struct Calibration {
    double gain = WFDB_DEFGAIN;
    int baseline = 0;
};

inline Calibration calibration(WFDB_Signal s) {
    Calibration c;
    const InputState &st = instance().input;
    if (s < st.signals.size()) {
        const SignalSpec &p = st.signals[s].params;
        if (p.gain != 0) c.gain = p.gain;
        c.baseline = p.baseline;
    }
    return c;
}

inline double to_phys(const Calibration &c, int a) { return (static_cast<double>(a) - c.baseline) / c.gain; }

}  // namespace wfdb
