// One- and two-signal groups of formats 212 and 16 (the layouts of most long
// ECG recordings) decoded straight into columns of doubles: a read into a
// matrix then skips the frame buffer and its passes (decode, checksums,
// invalid codes, store) and makes one pass over the file's bytes instead.
// The frame buffer of the same groups (and of 4 or 8 samples a frame) is
// filled in one such pass too: decode, sums and invalid codes together.
#include "codec.hpp"
#include "cpu_features.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wfdb {

namespace {

inline int32_t sx12(uint32_t v) { return static_cast<int32_t>(((v & 0xFFFu) ^ 0x800u) - 0x800u); }

// The value a 212 sample reads as: its invalid code becomes the readers'
// (checksums add the stored value).
inline int32_t valid212(int32_t v) { return v == -2048 ? kInvalidSample : v; }

#if defined(__x86_64__)
// Eight 32-bit samples with 212's invalid code read as the readers'.
__attribute__((target("avx2"))) inline __m256i valid212x8(__m256i x) {
    return _mm256_blendv_epi8(x, _mm256_set1_epi32(kInvalidSample), _mm256_cmpeq_epi32(x, _mm256_set1_epi32(-2048)));
}

// Eight 32-bit samples stored as doubles.
__attribute__((target("avx2"))) inline void store_doubles(__m256i x, double *out) {
    _mm256_storeu_pd(out, _mm256_cvtepi32_pd(_mm256_castsi256_si128(x)));
    _mm256_storeu_pd(out + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1)));
}

// Eight frames as 16-bit samples, four to a 128-bit lane (a0 b0 a1 b1 a2 b2
// a3 b3): a shuffle and a permutation gather the first signal's eight
// samples and the second's, which are widened, summed as 32-bit values (the
// checksums wrap as the format's do) and stored as doubles, 212's invalid
// code read as the readers' where `map212`.
__attribute__((target("avx2"))) inline void store_pair(__m256i v, double *a, double *c, __m256i &sum_a,
                                                       __m256i &sum_c, bool map212) {
    const __m256i split = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15,
                                           0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, split), 0xD8);  // a0-a7 | c0-c7
    __m256i x = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    __m256i y = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    sum_a = _mm256_add_epi32(sum_a, x);
    sum_c = _mm256_add_epi32(sum_c, y);
    if (map212) {
        x = valid212x8(x);
        y = valid212x8(y);
    }
    store_doubles(x, a);
    store_doubles(y, c);
}

// Sixteen consecutive samples of one signal as 16-bit lanes, in order:
// widened, summed, 212's invalid code mapped where `map212`, stored.
__attribute__((target("avx2"))) inline void store_single(__m256i v, double *a, __m256i &sum, bool map212) {
    __m256i x = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    __m256i y = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    sum = _mm256_add_epi32(sum, _mm256_add_epi32(x, y));
    if (map212) {
        x = valid212x8(x);
        y = valid212x8(y);
    }
    store_doubles(x, a);
    store_doubles(y, a + 8);
}

// Sixteen consecutive samples of the stream as 16-bit lanes, in order:
// widened, summed into the lane of their position modulo 8, 212's invalid
// code mapped where `map212`, stored as 32-bit samples.
__attribute__((target("avx2"))) inline void store_stream(__m256i v, int32_t *out, __m256i &lanes, bool map212) {
    __m256i x = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    __m256i y = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    lanes = _mm256_add_epi32(lanes, _mm256_add_epi32(x, y));
    if (map212) {
        x = valid212x8(x);
        y = valid212x8(y);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), x);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8), y);
}

// Eight 212 units (24 bytes from b, 28 read) as sixteen 16-bit samples in
// order: each unit's bytes B0 B1 B2 B1 put B0 B1 in the first sample's lane
// and B2 B1 in the second's. Shifted up by 4, the first lane holds its 12
// bits at the top; the second takes its top nibble (B1's high one) from
// before the shift and the rest (B2) from after; an arithmetic shift down
// by 4 then sign-extends both.
__attribute__((target("avx2"))) inline __m256i unpack212(const uint8_t *b) {
    const __m256i order = _mm256_setr_epi8(0, 1, 2, 1, 3, 4, 5, 4, 6, 7, 8, 7, 9, 10, 11, 10,
                                           0, 1, 2, 1, 3, 4, 5, 4, 6, 7, 8, 7, 9, 10, 11, 10);
    const __m256i shifted_bits = _mm256_set1_epi32(0x0FFFFFFF);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 12));
    const __m256i x = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), order);
    const __m256i up = _mm256_and_si256(_mm256_slli_epi16(x, 4), shifted_bits);
    return _mm256_srai_epi16(_mm256_or_si256(up, _mm256_andnot_si256(shifted_bits, x)), 4);
}
#endif

}  // namespace

bool pair_columns_format(int format) { return format == 212 || format == 16; }

size_t pair_frame_bytes(int format) { return format == 212 ? 3 : 4; }

void decode_pair_columns_portable(int format, const uint8_t *b, size_t frames, double *a, double *c,
                                  uint32_t sums[2]) {
    uint32_t sa = sums[0], sc = sums[1];
    if (format == 212) {
        for (size_t k = 0; k < frames; ++k) {
            const uint8_t *p = b + 3 * k;
            const int32_t x = sx12(p[0] | (p[1] & 0x0Fu) << 8);
            const int32_t y = sx12(p[2] | (p[1] & 0xF0u) << 4);
            sa += static_cast<uint32_t>(x);
            sc += static_cast<uint32_t>(y);
            a[k] = valid212(x);
            c[k] = valid212(y);
        }
    } else {
        for (size_t k = 0; k < frames; ++k) {
            const uint8_t *p = b + 4 * k;
            const int32_t x = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
            const int32_t y = static_cast<int16_t>(static_cast<uint16_t>(p[2] | p[3] << 8));
            sa += static_cast<uint32_t>(x);
            sc += static_cast<uint32_t>(y);
            a[k] = x;
            c[k] = y;
        }
    }
    sums[0] = sa;
    sums[1] = sc;
}

size_t one_column_unit_frames(int format) { return format == 212 ? 2 : 1; }

size_t one_column_unit_bytes(int format) { return format == 212 ? 3 : 2; }

void decode_one_column_portable(int format, const uint8_t *b, size_t frames, double *a, uint32_t &sum) {
    uint32_t s = sum;
    if (format == 212) {
        for (size_t k = 0; k + 1 < frames; k += 2) {
            const uint8_t *p = b + 3 * k / 2;
            const int32_t x = sx12(p[0] | (p[1] & 0x0Fu) << 8);
            const int32_t y = sx12(p[2] | (p[1] & 0xF0u) << 4);
            s += static_cast<uint32_t>(x) + static_cast<uint32_t>(y);
            a[k] = valid212(x);
            a[k + 1] = valid212(y);
        }
    } else {
        for (size_t k = 0; k < frames; ++k) {
            const int32_t x = static_cast<int16_t>(static_cast<uint16_t>(b[2 * k] | b[2 * k + 1] << 8));
            s += static_cast<uint32_t>(x);
            a[k] = x;
        }
    }
    sum = s;
}

bool summed_decode_format(int format) { return format == 212 || format == 16; }

void decode_summed_portable(int format, const uint8_t *b, size_t samples, int32_t *out, uint32_t lanes[8]) {
    uint32_t l[8];
    for (int j = 0; j < 8; ++j) l[j] = lanes[j];
    if (format == 212) {
        for (size_t i = 0; i + 1 < samples; i += 2) {
            const uint8_t *p = b + 3 * i / 2;
            const int32_t x = sx12(p[0] | (p[1] & 0x0Fu) << 8);
            const int32_t y = sx12(p[2] | (p[1] & 0xF0u) << 4);
            l[i & 7] += static_cast<uint32_t>(x);
            l[(i + 1) & 7] += static_cast<uint32_t>(y);
            out[i] = valid212(x);
            out[i + 1] = valid212(y);
        }
    } else {
        for (size_t i = 0; i < samples; ++i) {
            const int32_t x = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8));
            l[i & 7] += static_cast<uint32_t>(x);
            out[i] = x;
        }
    }
    for (int j = 0; j < 8; ++j) lanes[j] = l[j];
}

#if defined(__x86_64__)
// Sixteen samples a step; the rest (a multiple of 16 further on, so in the
// same lanes) to the portable loop.
__attribute__((target("avx2"))) void decode_summed_vector(int format, const uint8_t *b, size_t samples, int32_t *out,
                                                          uint32_t lanes[8]) {
    __m256i acc = _mm256_setzero_si256();
    size_t i = 0;
    if (format == 212) {
        // Sample i starts at byte 3i / 2; the last load ends 4 bytes past the step.
        for (; i + 20 <= samples; i += 16) store_stream(unpack212(b + 3 * i / 2), out + i, acc, true);
    } else {
        for (; i + 16 <= samples; i += 16)
            store_stream(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 2 * i)), out + i, acc, false);
    }
    alignas(32) uint32_t l[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(l), acc);
    for (int j = 0; j < 8; ++j) lanes[j] += l[j];
    _mm256_zeroupper();  // as in decode_pair_columns_vector
    decode_summed_portable(format, b + (format == 212 ? 3 * i / 2 : 2 * i), samples - i, out + i, lanes);
}

// Thirty-two samples a step, where the processor has AVX-512 (BW and VBMI):
// one byte permutation puts each 212 sample's two bytes in its 16-bit lane
// (B0 B1 and B2 B1 as in unpack212) and one bit selection joins the shifted
// and unshifted bits; masked loads read exactly the step's bytes. The rest
// (from a multiple of 32, so in the same lanes) to the AVX2 loop.
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) void decode_summed_wide(int format, const uint8_t *b,
                                                                                   size_t samples, int32_t *out,
                                                                                   uint32_t lanes[8]) {
    alignas(64) static constexpr uint8_t order[64] = {
        0,  1,  2,  1,  3,  4,  5,  4,  6,  7,  8,  7,  9,  10, 11, 10, 12, 13, 14, 13, 15, 16,
        17, 16, 18, 19, 20, 19, 21, 22, 23, 22, 24, 25, 26, 25, 27, 28, 29, 28, 30, 31, 32, 31,
        33, 34, 35, 34, 36, 37, 38, 37, 39, 40, 41, 40, 42, 43, 44, 43, 45, 46, 47, 46};
    const __m512i permutation = _mm512_load_si512(order);
    const __m512i shifted_bits = _mm512_set1_epi32(0x0FFFFFFF);
    const __m512i invalid = _mm512_set1_epi32(-2048), replacement = _mm512_set1_epi32(kInvalidSample);
    __m512i acc = _mm512_setzero_si512();
    size_t i = 0;
    for (; i + 32 <= samples; i += 32) {
        __m512i v;
        if (format == 212) {
            const __m512i x = _mm512_maskz_permutexvar_epi8(~0ull, permutation, _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, b + 3 * i / 2));
            // (shifted_bits ? x << 4 : x), bit by bit.
            v = _mm512_srai_epi16(_mm512_ternarylogic_epi32(_mm512_slli_epi16(x, 4), x, shifted_bits, 0xE4), 4);
        } else {
            v = _mm512_loadu_si512(b + 2 * i);
        }
        // The masked forms of these extractions and conversions: the plain
        // ones trip a false "may be used uninitialized" in GCC 12's headers.
        __m512i lo = _mm512_maskz_cvtepi16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 0));
        __m512i hi = _mm512_maskz_cvtepi16_epi32(0xFFFF, _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
        acc = _mm512_add_epi32(acc, _mm512_add_epi32(lo, hi));
        if (format == 212) {
            lo = _mm512_mask_mov_epi32(lo, _mm512_cmpeq_epi32_mask(lo, invalid), replacement);
            hi = _mm512_mask_mov_epi32(hi, _mm512_cmpeq_epi32_mask(hi, invalid), replacement);
        }
        _mm512_storeu_si512(out + i, lo);
        _mm512_storeu_si512(out + i + 16, hi);
    }
    alignas(64) uint32_t l[16];
    _mm512_store_si512(l, acc);
    for (int j = 0; j < 16; ++j) lanes[j % 8] += l[j];
    _mm256_zeroupper();  // as in decode_pair_columns_vector
    decode_summed_vector(format, b + (format == 212 ? 3 * i / 2 : 2 * i), samples - i, out + i, lanes);
}

bool summed_wide_available() { return cpu_has_avx512_bw_vbmi(); }

// Eight frames a step.
__attribute__((target("avx2"))) void decode_pair_columns_vector(int format, const uint8_t *b, size_t frames,
                                                                double *a, double *c, uint32_t sums[2]) {
    __m256i sum_a = _mm256_setzero_si256(), sum_c = _mm256_setzero_si256();
    size_t k = 0;
    if (format == 212) {
        // The second lane's 16-byte load ends at byte 3k + 28.
        for (; k + 10 <= frames; k += 8) store_pair(unpack212(b + 3 * k), a + k, c + k, sum_a, sum_c, true);
    } else {
        for (; k + 8 <= frames; k += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 4 * k));
            store_pair(v, a + k, c + k, sum_a, sum_c, false);
        }
    }
    alignas(32) uint32_t la[8], lc[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(la), sum_a);
    _mm256_store_si256(reinterpret_cast<__m256i *>(lc), sum_c);
    for (int i = 0; i < 8; ++i) {
        sums[0] += la[i];
        sums[1] += lc[i];
    }
    // Left dirty, the upper halves of the vector registers slow down every
    // SSE instruction the host runs afterwards (Octave's own arithmetic: 3
    // times); the compiler leaves them so before a tail call.
    _mm256_zeroupper();
    decode_pair_columns_portable(format, b + pair_frame_bytes(format) * k, frames - k, a + k, c + k, sums);
}

// Sixteen frames a step.
__attribute__((target("avx2"))) void decode_one_column_vector(int format, const uint8_t *b, size_t frames,
                                                              double *a, uint32_t &sum) {
    __m256i lanes = _mm256_setzero_si256();
    size_t k = 0;
    if (format == 212) {
        // Frame k starts at byte 3k / 2; the last load ends 4 bytes past the step.
        for (; k + 20 <= frames; k += 16) store_single(unpack212(b + 3 * k / 2), a + k, lanes, true);
    } else {
        for (; k + 16 <= frames; k += 16)
            store_single(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 2 * k)), a + k, lanes, false);
    }
    alignas(32) uint32_t l[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(l), lanes);
    for (int i = 0; i < 8; ++i) sum += l[i];
    _mm256_zeroupper();  // as in decode_pair_columns_vector
    decode_one_column_portable(format, b + (format == 212 ? 3 * k / 2 : 2 * k), frames - k, a + k, sum);
}

bool pair_columns_vector_available() { return cpu_has_avx2(); }
#else
void decode_summed_wide(int format, const uint8_t *b, size_t samples, int32_t *out, uint32_t lanes[8]) {
    decode_summed_portable(format, b, samples, out, lanes);
}
bool summed_wide_available() { return false; }
void decode_summed_vector(int format, const uint8_t *b, size_t samples, int32_t *out, uint32_t lanes[8]) {
    decode_summed_portable(format, b, samples, out, lanes);
}
void decode_one_column_vector(int format, const uint8_t *b, size_t frames, double *a, uint32_t &sum) {
    decode_one_column_portable(format, b, frames, a, sum);
}
void decode_pair_columns_vector(int format, const uint8_t *b, size_t frames, double *a, double *c,
                                uint32_t sums[2]) {
    decode_pair_columns_portable(format, b, frames, a, c, sums);
}
bool pair_columns_vector_available() { return false; }
#endif

void decode_pair_columns(int format, const uint8_t *bytes, size_t frames, double *a, double *c, uint32_t sums[2]) {
    if (pair_columns_vector_available()) decode_pair_columns_vector(format, bytes, frames, a, c, sums);
    else decode_pair_columns_portable(format, bytes, frames, a, c, sums);
}

void decode_one_column(int format, const uint8_t *bytes, size_t frames, double *a, uint32_t &sum) {
    if (pair_columns_vector_available()) decode_one_column_vector(format, bytes, frames, a, sum);
    else decode_one_column_portable(format, bytes, frames, a, sum);
}

void decode_summed(int format, const uint8_t *bytes, size_t samples, int32_t *out, uint32_t lanes[8]) {
    if (summed_wide_available()) decode_summed_wide(format, bytes, samples, out, lanes);
    else if (pair_columns_vector_available()) decode_summed_vector(format, bytes, samples, out, lanes);
    else decode_summed_portable(format, bytes, samples, out, lanes);
}

}  // namespace wfdb
