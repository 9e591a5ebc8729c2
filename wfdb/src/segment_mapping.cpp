// The vector step of the mapping of a segment group's frames onto the
// record's frame (see segment_mapping.hpp); multi_segment.cpp maps what it
// leaves, and everything where it is not available, sample by sample.
#include "segment_mapping.hpp"

#include <algorithm>

#include "cpu_features.hpp"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wfdb {

bool plan_group_frames(const SampleRoute *routes, size_t count, size_t group_frame, size_t record_frame,
                       GroupFramePlan &plan) {
    plan.frames = 0;
    if (group_frame == 0 || record_frame == 0 || group_frame > 16 || record_frame > 32) return false;
    // As many frames as one 16-sample load holds and two 16-sample stores
    // take; one or two frames a step would gain nothing.
    const size_t frames = std::min<size_t>(16 / group_frame, 32 / record_frame);
    if (frames < 3) return false;
    for (size_t i = 0; i < 16; ++i) {
        plan.factor[i] = 1;
        plan.shift[i] = 0;
    }
    for (size_t i = 0; i < 32; ++i) plan.source[i] = 16;
    for (size_t r = 0; r < count; ++r) {
        const SampleRoute &route = routes[r];
        if (route.from >= group_frame || route.to >= record_frame) return false;
        for (size_t f = 0; f < frames; ++f) {
            const size_t in = f * group_frame + route.from;
            plan.source[f * record_frame + route.to] = static_cast<int32_t>(in);
            if (route.scale) {
                plan.factor[in] = route.factor;
                plan.shift[in] = route.shift;
            }
        }
    }
    plan.frames = frames;
    plan.in_samples = frames * group_frame;
    plan.out_samples = frames * record_frame;
    return true;
}

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector as the merge source
// of their unmasked forms, which -Wmaybe-uninitialized takes for a read.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

// rescale() of eight samples: its sum in the same order of operations, each
// with its own rounding (explicit rounding keeps the compiler from fusing
// the product and sum), the floor, the clamp to the int range (a NaN gives
// INT_MIN, as rescale() does), invalid samples kept.
__attribute__((target("avx512f"))) inline __m256i rescale8(__m256i v, __m512d factor, __m512d shift) {
    constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512d d = _mm512_cvtepi32_pd(v);
    __m512d x = _mm512_mul_round_pd(d, factor, kNearest);
    x = _mm512_add_round_pd(x, shift, kNearest);
    x = _mm512_add_round_pd(x, _mm512_set1_pd(0.5), kNearest);
    x = _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    // Ordered so that a NaN ends as INT_MIN: max takes its second operand
    // where one is a NaN.
    x = _mm512_max_pd(x, _mm512_set1_pd(INT_MIN));
    x = _mm512_min_pd(x, _mm512_set1_pd(INT_MAX));
    return _mm512_cvttpd_epi32(x);
}

}  // namespace

__attribute__((target("avx512f"))) size_t map_group_frames_wide(const GroupFramePlan &plan, const int32_t *in,
                                                                size_t frames, int32_t *out) {
    const size_t step = plan.frames;
    if (step == 0 || !group_frames_wide_available()) return 0;
    const __mmask16 load = static_cast<__mmask16>((1u << plan.in_samples) - 1);
    const size_t first_store = plan.out_samples < 16 ? plan.out_samples : 16;
    const __mmask16 store0 = static_cast<__mmask16>((1u << first_store) - 1);
    const __mmask16 store1 = static_cast<__mmask16>((1u << (plan.out_samples - first_store)) - 1);
    const __m512i source0 = _mm512_load_si512(plan.source), source1 = _mm512_load_si512(plan.source + 16);
    const __m512d factor_lo = _mm512_load_pd(plan.factor), factor_hi = _mm512_load_pd(plan.factor + 8);
    const __m512d shift_lo = _mm512_load_pd(plan.shift), shift_hi = _mm512_load_pd(plan.shift + 8);
    const __m512i invalid = _mm512_set1_epi32(WFDB_INVALID_SAMPLE);
    const size_t in_step = plan.in_samples, out_step = plan.out_samples;
    size_t done = 0;
    for (; done + step <= frames; done += step, in += in_step, out += out_step) {
        const __m512i v = _mm512_maskz_loadu_epi32(load, in);
        const __m256i lo = rescale8(_mm512_castsi512_si256(v), factor_lo, shift_lo);
        const __m256i hi = rescale8(_mm512_extracti64x4_epi64(v, 1), factor_hi, shift_hi);
        __m512i r = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
        r = _mm512_mask_mov_epi32(r, _mm512_cmpeq_epi32_mask(v, invalid), invalid);
        _mm512_mask_storeu_epi32(out, store0, _mm512_permutex2var_epi32(r, source0, invalid));
        if (store1) _mm512_mask_storeu_epi32(out + 16, store1, _mm512_permutex2var_epi32(r, source1, invalid));
    }
    // Left dirty, the upper halves of the vector registers slow down every
    // SSE instruction the caller runs afterwards.
    _mm256_zeroupper();
    return done;
}

bool group_frames_wide_available() { return cpu_has_avx512f(); }
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
size_t map_group_frames_wide(const GroupFramePlan &, const int32_t *, size_t, int32_t *) { return 0; }
bool group_frames_wide_available() { return false; }
#endif

}  // namespace wfdb
