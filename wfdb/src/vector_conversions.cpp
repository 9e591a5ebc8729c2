// Sample vectors into the columns of a column-major double matrix, in ADC
// or physical units: two frames a step where SSE2 allows, four values a step
// with AVX, the same bits as aduphys.
#include "vector_conversions.hpp"

#include "cpu_features.hpp"

#include <algorithm>
#include <limits>

#include <wfdb/wfdb.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wfdb {
namespace {

// A sample in physical units as aduphys gives it, invalid ones as NaN.
inline double physical(const Calibration &c, int32_t v) {
    return v == WFDB_INVALID_SAMPLE ? std::numeric_limits<double>::quiet_NaN() : to_phys(c, v);
}

#if defined(__SSE2__)
// Two samples (as doubles) in physical units: the same subtraction and
// division as to_phys, invalid ones as NaN.
inline __m128d physical2(__m128d x, __m128d baseline, __m128d gain) {
    const __m128d invalid = _mm_cmpeq_pd(x, _mm_set1_pd(WFDB_INVALID_SAMPLE));
    const __m128d v = _mm_div_pd(_mm_sub_pd(x, baseline), gain);
    return _mm_or_pd(_mm_andnot_pd(invalid, v),
                     _mm_and_pd(invalid, _mm_set1_pd(std::numeric_limits<double>::quiet_NaN())));
}
#endif

#if defined(__x86_64__)
// Four values a step.
__attribute__((target("avx"))) size_t to_physical_in_place4(double *o, size_t count, const Calibration &cal) {
    const __m256d b = _mm256_set1_pd(cal.baseline), g = _mm256_set1_pd(cal.gain);
    const __m256d invalid = _mm256_set1_pd(WFDB_INVALID_SAMPLE);
    const __m256d nan = _mm256_set1_pd(std::numeric_limits<double>::quiet_NaN());
    size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d x = _mm256_loadu_pd(o + j);
        const __m256d v = _mm256_div_pd(_mm256_sub_pd(x, b), g);
        _mm256_storeu_pd(o + j, _mm256_blendv_pd(v, nan, _mm256_cmp_pd(x, invalid, _CMP_EQ_OQ)));
    }
    return j;
}
#endif

}  // namespace

// Sample values (as doubles) converted in place to physical units as
// physical() converts them.
void to_physical_in_place(double *o, size_t count, const Calibration &cal) {
    size_t j = 0;
#if defined(__x86_64__)
    if (cpu_has_avx()) j = to_physical_in_place4(o, count, cal);
#endif
#if defined(__SSE2__)
    const __m128d b = _mm_set1_pd(cal.baseline), g = _mm_set1_pd(cal.gain);
    for (; j + 2 <= count; j += 2) _mm_storeu_pd(o + j, physical2(_mm_loadu_pd(o + j), b, g));
#endif
    for (; j < count; ++j) o[j] = physical(cal, static_cast<int32_t>(o[j]));
}

// Stores `count` frames of `fs` samples as rows of a column-major double
// matrix, picked and converted as `c` says.
void store_picked(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c) {
#if defined(__SSE2__)
    if (c.cal && fs == 2 && c.width == 2 && c.pick[0] == 0 && c.pick[1] == 1) {
        // Two frames a step, as store_frames does, then converted.
        double *a = out, *b = out + ld;
        const __m128d ba = _mm_set1_pd(c.cal[0].baseline), ga = _mm_set1_pd(c.cal[0].gain);
        const __m128d bb = _mm_set1_pd(c.cal[1].baseline), gb = _mm_set1_pd(c.cal[1].gain);
        size_t j = 0;
        for (; j + 2 <= count; j += 2) {
            __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * j)),
                                          _MM_SHUFFLE(3, 1, 2, 0));
            _mm_storeu_pd(a + j, physical2(_mm_cvtepi32_pd(x), ba, ga));
            _mm_storeu_pd(b + j, physical2(_mm_cvtepi32_pd(_mm_srli_si128(x, 8)), bb, gb));
        }
        for (; j < count; ++j) {
            a[j] = physical(c.cal[0], p[2 * j]);
            b[j] = physical(c.cal[1], p[2 * j + 1]);
        }
        return;
    }
#endif
    for (unsigned i = 0; i < c.width; ++i) {
        const int32_t *q = p + c.pick[i];
        double *o = out + static_cast<size_t>(i) * ld;
        if (!c.cal) {
            for (size_t j = 0; j < count; ++j) o[j] = q[j * fs];
            continue;
        }
        const Calibration cal = c.cal[i];
        size_t j = 0;
#if defined(__SSE2__)
        const __m128d b = _mm_set1_pd(cal.baseline), g = _mm_set1_pd(cal.gain);
        for (; j + 2 <= count; j += 2)
            _mm_storeu_pd(o + j, physical2(_mm_set_pd(q[(j + 1) * fs], q[j * fs]), b, g));
#endif
        for (; j < count; ++j) o[j] = physical(cal, q[j * fs]);
    }
}

// Stores `count` frames of `fs` samples (width of them) as rows row0.. of a
// column-major double matrix.
void store_frames(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c) {
    if (c.pick) {
        store_picked(p, count, fs, out, ld, c);
        return;
    }
    const unsigned width = c.width;
    if (width == 2 && fs == 2) {
        double *a = out, *b = out + ld;
        size_t j = 0;
#if defined(__SSE2__)
        // Two frames a step: (a0 b0 a1 b1) -> (a0 a1) and (b0 b1) as doubles.
        for (; j + 2 <= count; j += 2) {
            __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * j)),
                                          _MM_SHUFFLE(3, 1, 2, 0));
            _mm_storeu_pd(a + j, _mm_cvtepi32_pd(x));
            _mm_storeu_pd(b + j, _mm_cvtepi32_pd(_mm_srli_si128(x, 8)));
        }
#endif
        for (; j < count; ++j) {
            a[j] = p[2 * j];
            b[j] = p[2 * j + 1];
        }
        return;
    }
    // A few columns at a time: each pass reads the frames once and writes
    // the columns sequentially.
    for (unsigned k0 = 0; k0 < width; k0 += 4) {
        const unsigned kn = std::min(width - k0, 4u);
        double *c0 = out + static_cast<size_t>(k0) * ld;
        const int32_t *q = p + k0;
        switch (kn) {
        case 4:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
                c0[j + 2 * ld] = q[2];
                c0[j + 3 * ld] = q[3];
            }
            break;
        case 3:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
                c0[j + 2 * ld] = q[2];
            }
            break;
        case 2:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
            }
            break;
        default:
            for (size_t j = 0; j < count; ++j, q += fs) c0[j] = q[0];
        }
    }
}

}  // namespace wfdb
