// The registry of sample codecs: every fixed-size format is listed here once.
#include "codec.hpp"

namespace wfdb {

// Defined by the format families (codec_linear.cpp, codec_packed.cpp).
extern const SampleCodec codec_format8, codec_format16, codec_format61, codec_format80,
    codec_format160, codec_format24, codec_format32;
extern const SampleCodec codec_format212, codec_format310, codec_format311;

namespace {

// Each format number should appear once, since find_sample_codec returns the first entry that
// matches.
const SampleCodec *const registry[] = {
    &codec_format8,   &codec_format16,  &codec_format61,  &codec_format80,  &codec_format160,
    &codec_format212, &codec_format310, &codec_format311, &codec_format24,  &codec_format32,
};

}  // namespace

// The result points at a codec object with static lifetime, so callers don't free it. Null means
// the format has no entry here.
const SampleCodec *find_sample_codec(int format) {
    for (const SampleCodec *c : registry)
        if (c->format == format) return c;
    return nullptr;
}

bool is_flac_format(int format) {
    return format == 508 || format == 516 || format == 524;
}

// The total has to equal what the codec's encoder writes. Five samples in 212 give two whole units
// (6 bytes) plus 2 for the leftover, 8 in all, and encode212 returns the same count.
size_t encoded_size(const SampleCodec &codec, size_t count) {
    const size_t unit = static_cast<size_t>(codec.unit_samples);
    const size_t whole = count / unit, rest = count % unit;
    size_t bytes = whole * static_cast<size_t>(codec.unit_bytes);
    // Short forms of a trailing partial unit: one 16-bit word per leftover in
    // 310 (the second completes a full unit); 212 and 311 write 2 bytes for
    // one leftover, 311 a whole word for two.
    if (rest > 0) {
        switch (codec.format) {
        case 212: bytes += 2; break;
        case 310: case 311: bytes += rest == 1 ? 2 : 4; break;
        default: bytes += rest * static_cast<size_t>(codec.unit_bytes); break;
        }
    }
    return bytes;
}

// The invalid marker is replaced before the narrowing to codec.bits, so the codec's own code is
// what gets narrowed.
int32_t stored_value(const SampleCodec &codec, int32_t value) {
    if (value == kInvalidSample && codec.has_invalid) value = codec.invalid_code;
    return sign_extend(value, codec.bits);
}

// The reverse of the replacement in stored_value. A real sample that equals the code, such as
// -2048 in format 212, becomes invalid too, because the stored data can't tell them apart.
void map_invalid(const SampleCodec &codec, int32_t *samples, size_t count) {
    if (!codec.has_invalid || codec.invalid_code == kInvalidSample) return;
    const int32_t code = codec.invalid_code;
    for (size_t i = 0; i < count; ++i)
        if (samples[i] == code) samples[i] = kInvalidSample;
}

namespace {

// Entries of zero or less add nothing, which matches the loops below, where such a signal takes no
// samples.
size_t frame_size(const int *spf, size_t nsig) {
    size_t n = 0;
    for (size_t s = 0; s < nsig; ++s)
        if (spf[s] > 0) n += static_cast<size_t>(spf[s]);
    return n;
}

}  // namespace

void format8_integrate(int32_t *samples, size_t count, const int *spf, size_t nsig,
                       int32_t *running) {
    // With an empty frame the inner loop would never advance i and the outer loop would not end.
    if (frame_size(spf, nsig) == 0) return;
    size_t i = 0;
    while (i < count) {
        // Every call starts at signal 0, so a buffer continued in a later call must end on a frame
        // boundary. With spf {2, 1}, running {10, 0} and samples 1, 2, 5, the output is 11, 13, 5
        // and running becomes {13, 5}.
        for (size_t s = 0; s < nsig && i < count; ++s) {
            int32_t v = running[s];
            for (int k = 0; k < spf[s] && i < count; ++k, ++i) {
                // Wraps like the reader's int arithmetic instead of overflowing.
                v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(samples[i]));
                samples[i] = v;
            }
            running[s] = v;
        }
    }
}

bool format8_differences(const int32_t *values, int32_t *differences, size_t count,
                         const int *spf, size_t nsig, int32_t *previous) {
    bool clamped = false;
    if (frame_size(spf, nsig) == 0) return false;
    size_t i = 0;
    while (i < count) {
        for (size_t s = 0; s < nsig && i < count; ++s) {
            int32_t prev = previous[s];
            for (int k = 0; k < spf[s] && i < count; ++k, ++i) {
                // The subtraction is done in 64 bits because two distant 32-bit values could
                // overflow an int32_t.
                int64_t d = static_cast<int64_t>(values[i]) - prev;
                if (d > 127) { d = 127; clamped = true; }
                else if (d < -128) { d = -128; clamped = true; }
                differences[i] = static_cast<int32_t>(d);
                // prev follows what a reader will rebuild, not the input, so a clamped step is
                // made up later: from 0, the values 200, 200 give differences 127 and 73.
                prev += static_cast<int32_t>(d);
            }
            previous[s] = prev;
        }
    }
    return clamped;
}

}  // namespace wfdb
