// Amplitudes: aduphys, physadu, adumuv, muvadu, over the calibration of the
// open input signals (output signals are never consulted).
#include "instance.hpp"

#include <wfdb/wfdb.h>

#include <climits>
#include <cstdint>

namespace wfdb {

namespace {

// Gain (0 means the default) and baseline of input signal s; the defaults
// when s is not an open input signal.
void calibration(WFDB_Signal s, double &gain, int &baseline) {
    gain = WFDB_DEFGAIN;
    baseline = 0;
    if (s < input_signal_count() && input_signal_calibration(s, gain, baseline)) {
        if (gain == 0) gain = WFDB_DEFGAIN;
    } else {
        gain = WFDB_DEFGAIN;
        baseline = 0;
    }
}

// Round half away from zero into an int; NaN and values outside the int
// range give INT_MIN (what the library's C cast gives on x86).
int round_int(double x) {
    double r = x >= 0 ? x + 0.5 : x - 0.5;
    if (!(r > -2147483649.0 && r < 2147483648.0)) return INT_MIN;
    return static_cast<int>(r);
}

// int addition that wraps instead of overflowing.
int wrap_add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

}  // namespace wfdb

using namespace wfdb;

WFDB_API double aduphys(WFDB_Signal s, WFDB_Sample a) {
    return guarded("aduphys", 0.0, [&] {
        double gain;
        int baseline;
        calibration(s, gain, baseline);
        return (static_cast<double>(a) - baseline) / gain;
    });
}

WFDB_API WFDB_Sample physadu(WFDB_Signal s, double v) {
    return guarded("physadu", 0, [&] {
        double gain;
        int baseline;
        calibration(s, gain, baseline);
        return wrap_add(round_int(v * gain), baseline);
    });
}

WFDB_API int adumuv(WFDB_Signal s, WFDB_Sample a) {
    return guarded("adumuv", 0, [&] {
        double gain;
        int baseline;
        calibration(s, gain, baseline);
        return round_int(static_cast<double>(a) * 1000 / gain);
    });
}

WFDB_API WFDB_Sample muvadu(WFDB_Signal s, int v) {
    return guarded("muvadu", 0, [&] {
        double gain;
        int baseline;
        calibration(s, gain, baseline);
        return round_int(gain * v * 0.001);
    });
}
