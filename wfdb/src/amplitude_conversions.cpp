// Amplitudes: aduphys, physadu, adumuv, muvadu, over the calibration of the
// open input signals (output signals are never consulted), one value at a
// time or a whole array at once (wfdb_convert_amplitudes).
#include "amplitude.hpp"
#include "cpu_features.hpp"
#include "instance.hpp"

#include <wfdb/wfdb.h>
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wfdb {

namespace {

// Round half away from zero into an int; NaN and values outside the int
// range give INT_MIN (what the library's C cast gives on x86).
inline int round_int(double x) {
    double r = x >= 0 ? x + 0.5 : x - 0.5;
    if (!(r > -2147483649.0 && r < 2147483648.0)) return INT_MIN;
    return static_cast<int>(r);
}

// int addition that wraps instead of overflowing.
inline int wrap_add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The conversions themselves, shared by the scalar and the array forms.
inline int to_adu(const Calibration &c, double v) { return wrap_add(round_int(v * c.gain), c.baseline); }
inline int to_muv(const Calibration &c, int a) { return round_int(static_cast<double>(a) * 1000 / c.gain); }
inline int from_muv(const Calibration &c, int v) { return round_int(c.gain * v * 0.001); }

// Signed 32-bit truncation of an array element; out of range, infinite or
// NaN gives INT_MIN (as the modules convert a value for the scalar calls).
inline int trunc_int(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
}

// aduphys over an array, four values a step where the processor has AVX:
// the same truncation (toward zero, +0 for -0.x, INT_MIN out of range or
// NaN), subtraction and division as the scalar call. Returns the values
// converted.
#if defined(__x86_64__)
__attribute__((target("avx"))) size_t to_phys4(const Calibration &c, const double *in, double *out, size_t n) {
    const __m256d low = _mm256_set1_pd(-2147483649.0), high = _mm256_set1_pd(2147483648.0);
    const __m256d out_of_range = _mm256_set1_pd(static_cast<double>(INT_MIN)), zero = _mm256_setzero_pd();
    const __m256d b = _mm256_set1_pd(c.baseline), g = _mm256_set1_pd(c.gain);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d x = _mm256_loadu_pd(in + i);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(x, low, _CMP_GT_OQ), _mm256_cmp_pd(x, high, _CMP_LT_OQ));
        // Adding +0 turns the -0 of a truncated -0.x into the +0 an int gives.
        const __m256d t = _mm256_add_pd(_mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), zero);
        const __m256d a = _mm256_blendv_pd(out_of_range, t, inside);
        _mm256_storeu_pd(out + i, _mm256_div_pd(_mm256_sub_pd(a, b), g));
    }
    return i;
}
#endif

size_t to_phys_array(const Calibration &c, const double *in, double *out, size_t n) {
#if defined(__x86_64__)
    if (cpu_has_avx()) return to_phys4(c, in, out, n);
#endif
    (void)c, (void)in, (void)out, (void)n;
    return 0;
}

}  // namespace

}  // namespace wfdb

using namespace wfdb;

WFDB_API double aduphys(WFDB_Signal s, WFDB_Sample a) {
    return guarded("aduphys", 0.0, [&] { return to_phys(calibration(s), a); });
}

WFDB_API WFDB_Sample physadu(WFDB_Signal s, double v) {
    return guarded("physadu", 0, [&] { return to_adu(calibration(s), v); });
}

WFDB_API int adumuv(WFDB_Signal s, WFDB_Sample a) {
    return guarded("adumuv", 0, [&] { return to_muv(calibration(s), a); });
}

WFDB_API WFDB_Sample muvadu(WFDB_Signal s, int v) {
    return guarded("muvadu", 0, [&] { return from_muv(calibration(s), v); });
}

// The four as this library defines them (hidden: a caller bound to another
// library's functions of the same names is told apart).
extern "C" double wfdb_own_aduphys(WFDB_Signal, WFDB_Sample) __attribute__((alias("aduphys"), visibility("hidden")));
extern "C" WFDB_Sample wfdb_own_physadu(WFDB_Signal, double) __attribute__((alias("physadu"), visibility("hidden")));
extern "C" int wfdb_own_adumuv(WFDB_Signal, WFDB_Sample) __attribute__((alias("adumuv"), visibility("hidden")));
extern "C" WFDB_Sample wfdb_own_muvadu(WFDB_Signal, int) __attribute__((alias("muvadu"), visibility("hidden")));

namespace {

int convert(const void *function, WFDB_Signal s, const double *in, double *out, size_t n) {
    const Calibration c = calibration(s);
    if (function == reinterpret_cast<const void *>(&wfdb_own_aduphys)) {
        for (size_t i = to_phys_array(c, in, out, n); i < n; ++i) out[i] = to_phys(c, trunc_int(in[i]));
    } else if (function == reinterpret_cast<const void *>(&wfdb_own_physadu)) {
        for (size_t i = 0; i < n; ++i) out[i] = to_adu(c, in[i]);
    } else if (function == reinterpret_cast<const void *>(&wfdb_own_adumuv)) {
        for (size_t i = 0; i < n; ++i) out[i] = to_muv(c, trunc_int(in[i]));
    } else if (function == reinterpret_cast<const void *>(&wfdb_own_muvadu)) {
        for (size_t i = 0; i < n; ++i) out[i] = from_muv(c, trunc_int(in[i]));
    } else {
        return -2;
    }
    return 0;
}

}  // namespace

// Extension of this library (wfdb/vord_extensions.h): converts n values for signal s with
// `function` (the caller's aduphys, physadu, adumuv or muvadu), the
// calibration looked up once. Each value goes in as the scalar call takes
// it (signed 32-bit truncation, INT_MIN where out of range or NaN, for the
// three that take an integer); each result comes back as a double. Returns
// 0, or -2 (nothing converted) when `function` is not one of this library's.
WFDB_API int wfdb_convert_amplitudes(const void *function, WFDB_Signal s, const double *in, double *out,
                                     size_t n) {
    return guarded("wfdb_convert_amplitudes", -1, [&] { return convert(function, s, in, out, n); });
}

