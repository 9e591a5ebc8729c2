// Sample codecs: the byte layouts of the signal file formats.
//
// A signal file stores the interleaved sample stream of one group (frame by
// frame, signal by signal, spf samples each). Fixed-size formats pack that
// stream in units of `unit_samples` samples taking `unit_bytes` bytes; the
// group reader and writer call decode/encode over whole blocks of the stream.
// Each format family lives in a codec_<family>.cpp file and is listed once in
// the registry (codec_registry.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wfdb {

class InputFile;
class OutputFile;

struct SampleCodec {
    int format;
    int unit_samples;      // samples in one packing unit (1, 2 for 212, 3 for 310/311)
    int unit_bytes;        // bytes in one packing unit
    int bits;              // width of a stored value
    int32_t invalid_code;  // stored value that means "invalid"
    bool has_invalid;      // false where the format cannot mark invalid samples (8)
    bool differential;     // format 8: values are first differences per signal

    // Decodes `count` consecutive samples of the stream from `bytes`, which
    // holds `available` bytes starting at a unit boundary. Returns the number
    // of samples decoded: fewer than `count` when the bytes run out (a
    // trailing partial unit decodes the samples it completely holds).
    size_t (*decode)(const uint8_t *bytes, size_t available, int32_t *samples, size_t count);

    // Encodes `count` samples (starting at a unit boundary) into `bytes`,
    // keeping only the format's low bits; a trailing partial unit is written
    // in the format's short form. Returns the number of bytes written.
    size_t (*encode)(const int32_t *samples, size_t count, uint8_t *bytes);
};

// The codec of a fixed-size format (8, 16, 61, 80, 160, 212, 310, 311, 24,
// 32); null for format 0, the FLAC formats and unknown formats.
const SampleCodec *find_sample_codec(int format);

// True for 508, 516 and 524.
bool is_flac_format(int format);

// Bytes needed for `count` samples of a fixed-size format, including the
// short form of a trailing partial unit.
size_t encoded_size(const SampleCodec &codec, size_t count);

}  // namespace wfdb
