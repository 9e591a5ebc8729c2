// Byte-aligned formats: one sample per 1, 2, 3 or 4 bytes (8, 16, 61, 80,
// 160, 24, 32). Every decoder is a plain loop the compiler can vectorise.
#include "codec.hpp"

namespace wfdb {

namespace {

// Converts between packed bytes and 32-bit samples for formats whose samples each fill whole
// bytes. Each format has a decode and encode pair, published as function pointers in the
// SampleCodec rows at the end. Decoders stop at the bytes available or the samples wanted,
// whichever comes first, and return samples; encoders write all count samples and return bytes, so
// the caller must provide room. Bytes are combined by shifts, which makes the result independent
// of the host's byte order. Invalid codes pass through as ordinary values.
template <size_t Bytes>
size_t samples_held(size_t available, size_t count) {
    // The division drops a trailing partial sample: 7 bytes of a 2-byte format hold 3 samples.
    const size_t n = available / Bytes;
    return n < count ? n : count;
}

// Format 8: raw signed differences (the reader integrates them).
size_t decode8(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<1>(available, count);
    // The int8_t cast restores the sign: byte 0xFF becomes -1.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int8_t>(b[i]);
    return n;
}
// Keeps only the low 8 bits: 200 would read back as -56. Differences must already lie in
// -128..127, as format8_differences leaves them.
size_t encode8(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(s[i]);
    return count;
}

// Low byte first. Going through 16 bits restores the sign: FE FF gives 0xFFFE, which is -2.
size_t decode16(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<2>(available, count);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8));
    return n;
}
size_t encode16(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(s[i]);
        b[2 * i] = static_cast<uint8_t>(v);
        b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return 2 * count;
}

// Format 16 with the high byte first: here FF FE is -2.
size_t decode61(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<2>(available, count);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]));
    return n;
}
size_t encode61(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(s[i]);
        b[2 * i] = static_cast<uint8_t>(v >> 8);
        b[2 * i + 1] = static_cast<uint8_t>(v);
    }
    return 2 * count;
}

// Offset binary: stored = value + 128 (mod 256).
size_t decode80(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<1>(available, count);
    // Byte 0 gives -128, the invalid code, 128 gives 0 and 255 gives 127.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int32_t>(b[i]) - 128;
    return n;
}
size_t encode80(const int32_t *s, size_t count, uint8_t *b) {
    // Unsigned addition makes the wrap well defined. 127 becomes 255, but 128 wraps to byte 0 and
    // reads back as -128, the invalid code.
    for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(s[i]) + 128u);
    return count;
}

// Offset binary, low byte first: stored = value + 32768 (mod 65536).
size_t decode160(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<2>(available, count);
    // Subtracting the offset yields the sign, so no narrowing cast is needed: bytes 00 80 are
    // 32768 and give 0.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int32_t>(b[2 * i] | b[2 * i + 1] << 8) - 32768;
    return n;
}
size_t encode160(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) {
        // For -1 the sum is 32767, stored as FF 7F.
        const uint32_t v = static_cast<uint32_t>(s[i]) + 32768u;
        b[2 * i] = static_cast<uint8_t>(v);
        b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return 2 * count;
}

size_t decode24(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<3>(available, count);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = static_cast<uint32_t>(b[3 * i]) | static_cast<uint32_t>(b[3 * i + 1]) << 8 |
                           static_cast<uint32_t>(b[3 * i + 2]) << 16;
        // With no 24-bit type to cast through, flipping and then subtracting bit 23 extends the
        // sign: 0xFFFFFF becomes 0x7FFFFF, and taking away 0x800000 leaves -1.
        s[i] = static_cast<int32_t>((w ^ 0x800000u) - 0x800000u);
    }
    return n;
}
// Drops the top byte, so values outside the signed 24-bit range do not survive; -2 is stored as FE
// FF FF.
size_t encode24(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(s[i]);
        b[3 * i] = static_cast<uint8_t>(v);
        b[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        b[3 * i + 2] = static_cast<uint8_t>(v >> 16);
    }
    return 3 * count;
}

// Each byte is widened to uint32_t before shifting, because a byte promoted to int could overflow
// into the sign bit when shifted by 24.
size_t decode32(const uint8_t *b, size_t available, int32_t *s, size_t count) {
    const size_t n = samples_held<4>(available, count);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int32_t>(static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
                                    static_cast<uint32_t>(b[4 * i + 2]) << 16 |
                                    static_cast<uint32_t>(b[4 * i + 3]) << 24);
    return n;
}
// Keeps all 32 bits, so every value reads back unchanged.
size_t encode32(const int32_t *s, size_t count, uint8_t *b) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(s[i]);
        b[4 * i] = static_cast<uint8_t>(v);
        b[4 * i + 1] = static_cast<uint8_t>(v >> 8);
        b[4 * i + 2] = static_cast<uint8_t>(v >> 16);
        b[4 * i + 3] = static_cast<uint8_t>(v >> 24);
    }
    return 4 * count;
}

}  // namespace

//                                  fmt  unit  bytes bits invalid     has_invalid differential
extern const SampleCodec codec_format8 = {8, 1, 1, 8, 0, false, true, decode8, encode8};
// Without extern, a const object at namespace scope would be visible only inside this source file.
extern const SampleCodec codec_format16 = {16, 1, 2, 16, -32768, true, false, decode16, encode16};
extern const SampleCodec codec_format61 = {61, 1, 2, 16, -32768, true, false, decode61, encode61};
// The invalid code is given as a decoded value, after the offset is removed; in the file it is
// byte 0.
extern const SampleCodec codec_format80 = {80, 1, 1, 8, -128, true, false, decode80, encode80};
extern const SampleCodec codec_format160 = {160, 1, 2, 16, -32768, true, false, decode160, encode160};
// The lowest 24-bit value, which differs from kInvalidSample, so map_invalid has to replace it
// after decoding.
extern const SampleCodec codec_format24 = {24, 1, 3, 24, -8388608, true, false, decode24, encode24};
extern const SampleCodec codec_format32 = {32, 1, 4, 32, INT32_MIN, true, false, decode32, encode32};

}  // namespace wfdb
