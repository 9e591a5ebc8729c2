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

// The value every reader returns for an invalid sample (WFDB_INVALID_SAMPLE).
constexpr int32_t kInvalidSample = -32768;

// The low `bits` bits of v as a two's-complement value (bits 1..32).
inline int32_t sign_extend(int32_t v, int bits) {
    if (bits >= 32) return v;
    const uint32_t m = 1u << (bits - 1);
    const uint32_t low = static_cast<uint32_t>(v) & ((m << 1) - 1u);
    return static_cast<int32_t>((low ^ m) - m);
}

// The codec of a fixed-size format (8, 16, 61, 80, 160, 212, 310, 311, 24,
// 32); null for format 0, the FLAC formats and unknown formats.
const SampleCodec *find_sample_codec(int format);

// Format 212's decoders: the portable loop and the vectorised one (x86-64
// with SSSE3 and SSE4.1; elsewhere the portable loop), which the codec uses
// where the processor has them. Same contract as SampleCodec::decode.
size_t decode212_portable(const uint8_t *bytes, size_t available, int32_t *samples, size_t count);
size_t decode212_vector(const uint8_t *bytes, size_t available, int32_t *samples, size_t count);
bool decode212_vector_available();

// Two-signal groups (one sample per signal a frame) of formats 212 and 16
// decoded straight into two columns of doubles: `frames` whole frames from
// `bytes` (pair_frame_bytes(format) bytes each), the first signal's samples
// to a[0..frames), the second's to c[0..frames), invalid codes read as
// kInvalidSample, and each column's stored values added to sums[0] and
// sums[1] (wrapping, as checksums do). The vectorised form (x86-64 with AVX2) is
// used where the processor has it; both give the codec's decode exactly.
bool pair_columns_format(int format);
size_t pair_frame_bytes(int format);
void decode_pair_columns(int format, const uint8_t *bytes, size_t frames, double *a, double *c, uint32_t sums[2]);
void decode_pair_columns_portable(int format, const uint8_t *bytes, size_t frames, double *a, double *c,
                                  uint32_t sums[2]);
void decode_pair_columns_vector(int format, const uint8_t *bytes, size_t frames, double *a, double *c,
                                uint32_t sums[2]);
bool pair_columns_vector_available();
// One-signal groups of the same formats into one column: `frames` frames
// (a whole number of units: one_column_unit_frames(format) frames in
// one_column_unit_bytes(format) bytes) to a[0..frames), the stored values
// added to sum. Same vector and portable forms.
size_t one_column_unit_frames(int format);
size_t one_column_unit_bytes(int format);
void decode_one_column(int format, const uint8_t *bytes, size_t frames, double *a, uint32_t &sum);
void decode_one_column_portable(int format, const uint8_t *bytes, size_t frames, double *a, uint32_t &sum);
void decode_one_column_vector(int format, const uint8_t *bytes, size_t frames, double *a, uint32_t &sum);

// Groups of formats 212 and 16 whose frames are 1, 2, 4 or 8 samples wide
// decoded into the interleaved stream (as the codec's decode does) with the
// invalid code read as kInvalidSample and the stored values summed in the
// same pass: `samples` samples (a whole number of units, even for 212) to
// out[0..samples), sample i of them added to lanes[i % 8] (wrapping, as
// checksums do), so that each lane holds one frame position. Same vector
// (AVX2) and portable forms, and a wider one (x86-64 with AVX-512 BW and
// VBMI; elsewhere the AVX2 or portable one) used where the processor has it.
bool summed_decode_format(int format);
void decode_summed(int format, const uint8_t *bytes, size_t samples, int32_t *out, uint32_t lanes[8]);
void decode_summed_portable(int format, const uint8_t *bytes, size_t samples, int32_t *out, uint32_t lanes[8]);
void decode_summed_vector(int format, const uint8_t *bytes, size_t samples, int32_t *out, uint32_t lanes[8]);
void decode_summed_wide(int format, const uint8_t *bytes, size_t samples, int32_t *out, uint32_t lanes[8]);
bool summed_wide_available();

// True for 508, 516 and 524.
bool is_flac_format(int format);

// Bytes needed for `count` samples of a fixed-size format, including the
// short form of a trailing partial unit.
size_t encoded_size(const SampleCodec &codec, size_t count);

// The value a reader gets back for `value` written in this format (before
// invalid codes are mapped): WFDB_INVALID_SAMPLE becomes the format's invalid
// code, then only the format's low bits are kept. Format 8 stores differences
// instead (format8_differences).
int32_t stored_value(const SampleCodec &codec, int32_t value);

// Replaces the format's invalid code by WFDB_INVALID_SAMPLE in decoded
// samples (nothing to do where the two are equal or the format has none).
void map_invalid(const SampleCodec &codec, int32_t *samples, size_t count);

// Format 8, shared by reader and writer. The stream starts at a frame
// boundary of a group of `nsig` signals with spf[s] samples per frame each
// (it may end inside a frame); `running`/`previous` hold one value per signal
// and are advanced over the block.
//
// Turns decoded first differences into sample values in place.
void format8_integrate(int32_t *samples, size_t count, const int *spf, size_t nsig,
                       int32_t *running);
// Computes the differences to store for `values`, each clamped to -128..127
// (the stored value then catches up over several samples). Returns true if
// any difference was clamped.
bool format8_differences(const int32_t *values, int32_t *differences, size_t count,
                         const int *spf, size_t nsig, int32_t *previous);

}  // namespace wfdb
