// Bit-packed formats: two 12-bit samples in 3 bytes (212), three 10-bit
// samples in two 16-bit words (310) or in one 32-bit word (311). Whole units
// decode in a branch-free loop; only a trailing partial unit is special.
#include "codec.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wfdb {

namespace {

inline int32_t sx12(uint32_t v) { return static_cast<int32_t>(((v & 0xFFFu) ^ 0x800u) - 0x800u); }
inline int32_t sx10(uint32_t v) { return static_cast<int32_t>(((v & 0x3FFu) ^ 0x200u) - 0x200u); }
inline uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// ---- 212
}  // namespace

size_t decode212_portable(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t units = available / 3, pairs = count / 2;
    const size_t whole = units < pairs ? units : pairs;
    for (size_t k = 0; k < whole; ++k) {
        const uint8_t *p = b + 3 * k;
        s[2 * k] = sx12(p[0] | (p[1] & 0x0Fu) << 8);
        s[2 * k + 1] = sx12(p[2] | (p[1] & 0xF0u) << 4);
    }
    size_t n = 2 * whole;
    if (n >= count) return n;
    const uint8_t *p = b + 3 * whole;
    const size_t left = available - 3 * whole;
    if (left >= 2) {  // the first sample of a unit needs only B0 B1
        s[n++] = sx12(p[0] | (p[1] & 0x0Fu) << 8);
        if (n < count && left >= 3) s[n++] = sx12(p[2] | (p[1] & 0xF0u) << 4);
    }
    return n;
}

#if defined(__x86_64__)
// Four units (12 bytes) per step: one shuffle puts each sample's two bytes
// in a 16-bit lane (B0 B1 for the first sample of a unit, B2 B1 for the
// second), masks move the nibbles into place, and the 12-bit values are
// sign-extended and widened to 32 bits. Loads read 16 bytes, so the last
// steps and a partial unit are left to the portable loop.
__attribute__((target("ssse3,sse4.1"))) size_t decode212_vector(const uint8_t *b, size_t available, int32_t *s,
                                                                  size_t count) {
    const size_t units = available / 3, pairs = count / 2;
    const size_t whole = units < pairs ? units : pairs;
    const __m128i order = _mm_setr_epi8(0, 1, 2, 1, 3, 4, 5, 4, 6, 7, 8, 7, 9, 10, 11, 10);
    const __m128i low12 = _mm_set1_epi32(0x00000FFF);          // first sample of a unit: B0 | B1 low nibble
    const __m128i byte2 = _mm_set1_epi32(0x00FF0000);          // second: B2 ...
    const __m128i nibble = _mm_set1_epi32(0x0F000000);         // ... and B1's high nibble above it
    const __m128i sign = _mm_set1_epi16(0x0800);
    size_t k = 0;
    // 16 bytes must be readable from b + 3k.
    for (; k + 4 <= whole && 3 * k + 16 <= available; k += 4) {
        __m128i x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 3 * k)), order);
        __m128i v = _mm_or_si128(_mm_and_si128(x, low12),
                                 _mm_or_si128(_mm_and_si128(x, byte2), _mm_and_si128(_mm_srli_epi32(x, 4), nibble)));
        v = _mm_sub_epi16(_mm_xor_si128(v, sign), sign);  // 12 -> 16 bits, per 16-bit lane
        _mm_storeu_si128(reinterpret_cast<__m128i *>(s + 2 * k), _mm_cvtepi16_epi32(v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(s + 2 * k + 4), _mm_cvtepi16_epi32(_mm_srli_si128(v, 8)));
    }
    return 2 * k + decode212_portable(b + 3 * k, available - 3 * k, s + 2 * k, count - 2 * k);
}

bool decode212_vector_available() {
    static const bool yes = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    return yes;
}
#else
size_t decode212_vector(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    return decode212_portable(b, available, s, count);
}
bool decode212_vector_available() { return false; }
#endif

namespace {

size_t decode212(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    return decode212_vector_available() ? decode212_vector(b, available, s, count)
                                        : decode212_portable(b, available, s, count);
}

size_t encode212(const int32_t *s, size_t count, uint8_t *b) {
    const size_t pairs = count / 2;
    for (size_t k = 0; k < pairs; ++k) {
        const uint32_t s0 = u(s[2 * k]), s1 = u(s[2 * k + 1]);
        uint8_t *p = b + 3 * k;
        p[0] = static_cast<uint8_t>(s0);
        p[1] = static_cast<uint8_t>(((s0 >> 8) & 0x0Fu) | ((s1 >> 8) & 0x0Fu) << 4);
        p[2] = static_cast<uint8_t>(s1);
    }
    size_t n = 3 * pairs;
    if (count % 2) {  // a single leftover: B0 B1 with the high nibble 0
        const uint32_t s0 = u(s[count - 1]);
        b[n++] = static_cast<uint8_t>(s0);
        b[n++] = static_cast<uint8_t>((s0 >> 8) & 0x0Fu);
    }
    return n;
}

// ---- 310
inline uint32_t word(const uint8_t *p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline void put_word(uint8_t *p, uint32_t w) {
    p[0] = static_cast<uint8_t>(w);
    p[1] = static_cast<uint8_t>(w >> 8);
}

size_t decode310(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t units = available / 4, triples = count / 3;
    const size_t whole = units < triples ? units : triples;
    for (size_t k = 0; k < whole; ++k) {
        const uint32_t w0 = word(b + 4 * k), w1 = word(b + 4 * k + 2);
        s[3 * k] = sx10(w0 >> 1);
        s[3 * k + 1] = sx10(w1 >> 1);
        s[3 * k + 2] = sx10(((w0 >> 11) & 0x1Fu) | ((w1 >> 11) & 0x1Fu) << 5);
    }
    size_t n = 3 * whole;
    if (n >= count) return n;
    const uint8_t *p = b + 4 * whole;
    const size_t left = available - 4 * whole;
    if (left >= 2) {
        const uint32_t w0 = word(p);
        s[n++] = sx10(w0 >> 1);
        if (left >= 4 && n < count) {  // s2 needs both words
            const uint32_t w1 = word(p + 2);
            s[n++] = sx10(w1 >> 1);
            if (n < count) s[n++] = sx10(((w0 >> 11) & 0x1Fu) | ((w1 >> 11) & 0x1Fu) << 5);
        }
    }
    return n;
}
size_t encode310(const int32_t *s, size_t count, uint8_t *b) {
    const size_t triples = count / 3;
    for (size_t k = 0; k < triples; ++k) {
        const uint32_t s0 = u(s[3 * k]), s1 = u(s[3 * k + 1]), s2 = u(s[3 * k + 2]);
        put_word(b + 4 * k, (s0 & 0x3FFu) << 1 | (s2 & 0x1Fu) << 11);
        put_word(b + 4 * k + 2, (s1 & 0x3FFu) << 1 | ((s2 >> 5) & 0x1Fu) << 11);
    }
    size_t n = 4 * triples;
    const size_t rest = count % 3;
    if (rest >= 1) { put_word(b + n, (u(s[3 * triples]) & 0x3FFu) << 1); n += 2; }
    if (rest == 2) { put_word(b + n, (u(s[3 * triples + 1]) & 0x3FFu) << 1); n += 2; }
    return n;
}

// ---- 311
size_t decode311(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t units = available / 4, triples = count / 3;
    const size_t whole = units < triples ? units : triples;
    for (size_t k = 0; k < whole; ++k) {
        const uint8_t *p = b + 4 * k;
        const uint32_t w = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                           static_cast<uint32_t>(p[3]) << 24;
        s[3 * k] = sx10(w);
        s[3 * k + 1] = sx10(w >> 10);
        s[3 * k + 2] = sx10(w >> 20);
    }
    size_t n = 3 * whole;
    if (n >= count) return n;
    // A partial unit: bytes 0-1 hold s0, byte 2 completes s1, byte 3 s2.
    const uint8_t *p = b + 4 * whole;
    const size_t left = available - 4 * whole;
    uint32_t w = 0;
    for (size_t i = 0; i < left && i < 4; ++i) w |= static_cast<uint32_t>(p[i]) << (8 * i);
    if (left >= 2) s[n++] = sx10(w);
    if (left >= 3 && n < count) s[n++] = sx10(w >> 10);
    if (left >= 4 && n < count) s[n++] = sx10(w >> 20);
    return n;
}
size_t encode311(const int32_t *s, size_t count, uint8_t *b) {
    const size_t triples = count / 3;
    auto put = [](uint8_t *p, uint32_t w, int bytes) {
        for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(w >> (8 * i));
    };
    for (size_t k = 0; k < triples; ++k)
        put(b + 4 * k,
            (u(s[3 * k]) & 0x3FFu) | (u(s[3 * k + 1]) & 0x3FFu) << 10 | (u(s[3 * k + 2]) & 0x3FFu) << 20, 4);
    size_t n = 4 * triples;
    const size_t rest = count % 3;
    if (rest == 1) {
        put(b + n, u(s[3 * triples]) & 0x3FFu, 2);
        n += 2;
    } else if (rest == 2) {
        put(b + n, (u(s[3 * triples]) & 0x3FFu) | (u(s[3 * triples + 1]) & 0x3FFu) << 10, 4);
        n += 4;
    }
    return n;
}

}  // namespace

//                                    fmt  unit bytes bits invalid has_invalid differential
extern const SampleCodec codec_format212 = {212, 2, 3, 12, -2048, true, false, decode212, encode212};
extern const SampleCodec codec_format310 = {310, 3, 4, 10, -512, true, false, decode310, encode310};
extern const SampleCodec codec_format311 = {311, 3, 4, 10, -512, true, false, decode311, encode311};

}  // namespace wfdb
