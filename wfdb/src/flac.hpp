// FLAC signal files (formats 508, 516, 524) through libFLAC.
//
// One FLAC stream holds one signal group: channel c carries signal c of the
// group, bits per sample = format - 500. All signals of a FLAC group have the
// same spf k, and each WFDB frame contributes k FLAC samples per channel, so
// the group's stream order (a0..a(k-1) b0..b(k-1) per frame) differs from
// FLAC's interleaving (a0 b0 a1 b1 ...) when k > 1: the *_frames calls
// convert, the *_samples calls do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace wfdb {

class InputFile;
class OutputFile;

// Bits of a FLAC format (8, 16, 24), 0 for other formats.
int flac_bits(int format);
// The stored code of an invalid sample in a FLAC format (-128, -32768, -8388608).
int32_t flac_invalid_code(int format);

class FlacReader {
public:
    // Starts decoding the stream in `file` (which must outlive the reader),
    // expecting `channels` channels of `bits` bits. Returns null, with the
    // reason in `error`, if the stream cannot be decoded or does not match.
    static std::unique_ptr<FlacReader> open(InputFile &file, unsigned channels, int bits, unsigned spf,
                                            std::string &error);
    ~FlacReader();
    FlacReader(const FlacReader &) = delete;
    FlacReader &operator=(const FlacReader &) = delete;

    // Reads up to `count` FLAC samples (each one value per channel) into
    // `interleaved` (count * channels values). Returns the number read:
    // fewer at the end of the stream or on an error (failed() then tells).
    size_t read_samples(int32_t *interleaved, size_t count);
    // Reads up to `frames` WFDB frames (spf FLAC samples per channel each) in
    // the group's stream order. A stream ending inside a frame is an error.
    size_t read_frames(int32_t *stream, size_t frames);
    // Positions at FLAC sample `sample` (positions at or past the end are
    // accepted: reads then return 0). False on an error.
    bool seek(uint64_t sample);
    bool seek_frame(uint64_t frame) { return seek(frame * spf_); }

    bool failed() const { return failed_; }
    const std::string &error() const { return error_; }
    unsigned channels() const { return channels_; }
    // Total samples per channel from STREAMINFO (0 when the stream does not say).
    uint64_t total_samples() const { return total_; }
    // Whether the stream's last block is decoded, or would be by the first
    // block's read-ahead (a stream of one block).
    bool end_in_reach() const { return total_ > 0 && (decoded_end_ >= total_ || total_ <= max_block_); }
    uint64_t position() const { return position_; }

    struct Callbacks;  // the libFLAC callbacks (flac.cpp)

private:
    FlacReader(InputFile &file, unsigned channels, int bits, unsigned spf);
    // Decodes one more FLAC frame: into the read in progress (direct_) and
    // the buffer. False once the stream ended or failed; `idle` counts the
    // calls that decoded nothing after the bytes ran out.
    bool decode_block(int &idle);
    bool fill();                       // decodes until the buffer holds samples
    bool restart_and_skip(uint64_t sample);
    bool skip_to(uint64_t sample);     // decodes forward to `sample`
    void fail(const std::string &why);

    InputFile *file_;
    void *decoder_ = nullptr;          // FLAC__StreamDecoder
    unsigned channels_, spf_;
    int bits_;
    uint64_t total_ = 0;
    uint64_t max_block_ = 0;           // STREAMINFO's largest block size
    uint64_t byte_position_ = 0;       // in the file
    uint64_t length_ = 0;
    bool length_known_ = false, eof_ = false;
    bool have_info_ = false;
    std::vector<int32_t> buffer_;      // of the last decoded frame what no read took, interleaved
    size_t buffer_pos_ = 0, buffer_end_ = 0;  // in FLAC samples
    int32_t *direct_ = nullptr;        // the read in progress: room for direct_room_ samples
    size_t direct_room_ = 0, direct_got_ = 0;
    uint64_t position_ = 0;            // FLAC sample of the next value returned
    uint64_t decoded_end_ = 0;         // FLAC sample after the last decoded frame
    bool ended_ = false, failed_ = false;
    std::string error_;
    std::vector<int32_t> scratch_;     // read_frames reordering
};

class FlacWriter {
public:
    // Starts a stream of `channels` channels of `bits` bits in `file` (which
    // must outlive the writer) after `file_offset` bytes already written to
    // it. Sample rate 96000, compression level 5 or WFDB_FLAC_COMPRESSION_LEVEL.
    static std::unique_ptr<FlacWriter> create(OutputFile &file, unsigned channels, int bits, unsigned spf,
                                              std::string &error, uint64_t file_offset = 0);
    ~FlacWriter();  // without finish(): the stream is abandoned, nothing more is written
    FlacWriter(const FlacWriter &) = delete;
    FlacWriter &operator=(const FlacWriter &) = delete;

    // Writes `count` FLAC samples (count * channels values, FLAC-interleaved).
    // WFDB_INVALID_SAMPLE becomes the format's invalid code and every value is
    // truncated to the width. False on a write error.
    bool write_samples(const int32_t *interleaved, size_t count);
    // Writes `frames` WFDB frames given in the group's stream order.
    bool write_frames(const int32_t *stream, size_t frames);
    // Encodes what is pending, completes STREAMINFO where the file allows it,
    // and ends the stream. False if anything could not be written.
    bool finish();

    bool failed() const { return failed_; }
    const std::string &error() const { return error_; }
    uint64_t samples_written() const { return samples_; }
    // What the file holds of the stream: the FLAC samples (per channel) in
    // whole FLAC frames the system has taken, rounded down to whole WFDB
    // frames, and per channel the sum of their stored values.
    uint64_t durable_samples(std::vector<int64_t> &sums) const;
    // After a failure: cuts the file back to the end of the last whole FLAC
    // frame it holds, so that what remains is a valid stream (its STREAMINFO
    // is never completed after a failure: totals unknown). False if it cannot.
    bool cut_to_whole_frames();

    struct Callbacks;

private:
    FlacWriter(OutputFile &file, unsigned channels, int bits, unsigned spf, uint64_t file_offset);
    bool encode(const int32_t *interleaved, size_t count);
    void fail(const std::string &why);

    OutputFile *file_;
    void *encoder_ = nullptr;          // FLAC__StreamEncoder
    unsigned channels_, spf_;
    int bits_;
    uint64_t base_;                    // file bytes before the stream
    uint64_t size_ = 0, at_ = 0;       // stream bytes written, encoder's position
    uint64_t samples_ = 0;
    bool finished_ = false, failed_ = false;
    std::string error_;
    std::vector<int32_t> scratch_;     // truncated, FLAC-interleaved values
    // Durability: where each FLAC frame not yet known to be on disk ends
    // (stream bytes, samples), and the per-channel sums at each block
    // boundary from the last durable frame on.
    struct FrameEnd {
        uint64_t bytes, samples;
    };
    struct BlockSums {
        uint64_t samples;
        std::vector<int64_t> sums;
    };
    void note_durable();
    uint32_t blocksize_ = 0;
    uint64_t encoded_samples_ = 0;     // samples per channel that reached frames so far
    uint64_t frames_from_ = 0;         // stream bytes before the first frame (metadata)
    uint64_t durable_end_ = 0;         // stream bytes up to the last frame known durable
    std::deque<FrameEnd> frame_ends_;
    std::deque<BlockSums> block_sums_;
    std::vector<int64_t> running_;     // sums over every value handed to the encoder
    BlockSums durable_{0, {}};         // the last frame end known durable
};

}  // namespace wfdb
