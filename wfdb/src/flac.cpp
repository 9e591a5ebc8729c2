// FLAC streams through libFLAC's stream interfaces, over the library's own
// InputFile/OutputFile so local and remote files work alike.
#include "flac.hpp"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec.hpp"
#include "files.hpp"

namespace wfdb {

namespace {

// open() and create() refuse more channels than this, which is what lets interleave() treat any
// count outside 1 to 7 as exactly 8.
constexpr unsigned kMaxChannels = 8;   // what the FLAC format allows
// This is also the target size of a round when whole WFDB frames are reordered: with 3 samples per
// signal and frame, a round takes 4096 / 3 = 1365 frames, or 4095 samples.
constexpr size_t kChunk = 4096;        // FLAC samples encoded per call
constexpr uint64_t kSkipAhead = 1 << 16;  // forward seeks up to this are decoded through

FLAC__StreamDecoder *dec(void *p) { return static_cast<FLAC__StreamDecoder *>(p); }
FLAC__StreamEncoder *enc(void *p) { return static_cast<FLAC__StreamEncoder *>(p); }

// Samples [from, from + n) of each channel, FLAC-interleaved into `out`.
// The width is a template argument so that the compiler turns the inner
// loop into whole-register shuffles.
template <unsigned N>
void interleave_fixed(const FLAC__int32 *const channel[], size_t from, size_t n, int32_t *out) {
    // The channel pointers are advanced by `from` once and held locally, so the loop below counts
    // from 0 whatever the starting sample.
    const FLAC__int32 *in[N];
    for (unsigned c = 0; c < N; ++c) in[c] = channel[c] + from;
    for (size_t i = 0; i < n; ++i)
        for (unsigned c = 0; c < N; ++c) out[i * N + c] = in[c][i];
}

// Sample i of channel c lands at out[i * channels + c], so `out` needs room for n * channels
// values. `from` lets one block be split between two destinations.
void interleave(const FLAC__int32 *const channel[], unsigned channels, size_t from, size_t n, int32_t *out) {
    switch (channels) {
    // With a single channel the interleaved and the separate layout are the same, so a plain copy
    // does.
    case 1: std::memcpy(out, channel[0] + from, n * sizeof(int32_t)); break;
    case 2: interleave_fixed<2>(channel, from, n, out); break;
    case 3: interleave_fixed<3>(channel, from, n, out); break;
    case 4: interleave_fixed<4>(channel, from, n, out); break;
    case 5: interleave_fixed<5>(channel, from, n, out); break;
    case 6: interleave_fixed<6>(channel, from, n, out); break;
    case 7: interleave_fixed<7>(channel, from, n, out); break;
    default: interleave_fixed<8>(channel, from, n, out); break;
    }
}

// Level 5 stands in whenever the variable is unset, empty, not entirely a number or outside 0 to
// 8, so "9", "-1" and "3x" all give 5. A bad setting never stops a write.
int compression_level() {
    const char *text = std::getenv("WFDB_FLAC_COMPRESSION_LEVEL");
    if (!text || !*text) return 5;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Trailing characters show up at *end. A number too large for long comes back from strtol as
    // LONG_MAX or LONG_MIN, which the range test also turns away.
    if (*end != '\0' || v < 0 || v > 8) return 5;
    return static_cast<int>(v);
}

}  // namespace

// The 0 for every other format doubles as the answer "not one of the FLAC formats", which
// flac_invalid_code() relies on.
int flac_bits(int format) {
    switch (format) {
    case 508: return 8;
    case 516: return 16;
    case 524: return 24;
    default: return 0;
    }
}

// The most negative value of the width marks an invalid sample: -128 for 508, -32768 for 516,
// -8388608 for 524. write_samples() and write_frames() compute the same code from bits_, so the
// formulas must stay in step. Other formats get 0.
int32_t flac_invalid_code(int format) {
    const int bits = flac_bits(format);
    return bits ? -(int32_t(1) << (bits - 1)) : 0;
}

// ---------------------------------------------------------------- reading

struct FlacReader::Callbacks {
    // libFLAC passes back the FlacReader given at init as `data`. Every byte taken here must be
    // added to byte_position_, because tell() and eof() answer from that count and never ask the
    // file.
    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder *, FLAC__byte buffer[], size_t *bytes,
                                              void *data) {
        FlacReader &r = *static_cast<FlacReader *>(data);
        // A request for no bytes would return 0 from the file and be mistaken below for the end of
        // the stream.
        if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        size_t n = r.file_->read(buffer, *bytes);
        r.byte_position_ += n;
        *bytes = n;
        // A short but non-empty read is passed on as normal data. The end or an error is only
        // acted on when a read brings nothing, and failed() then tells the two apart.
        if (n == 0) {
            if (r.file_->failed()) {
                r.fail("read error");
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            }
            r.eof_ = true;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder *, FLAC__uint64 offset, void *data) {
        FlacReader &r = *static_cast<FlacReader *>(data);
        if (!r.file_->seek(offset)) return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        r.byte_position_ = offset;
        // Recomputed on every seek, so that going back from the end makes the stream readable
        // again. While the length is unknown the flag stays false until a read comes back empty.
        r.eof_ = r.length_known_ && offset >= r.length_;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder *, FLAC__uint64 *offset, void *data) {
        *offset = static_cast<FlacReader *>(data)->byte_position_;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    // InputFile does not tell its size: found once by reading to the end.
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder *, FLAC__uint64 *length,
                                                  void *data) {
        FlacReader &r = *static_cast<FlacReader *>(data);
        if (!r.length_known_) {
            // byte_position_ is left alone during the scan. That is right only because the file is
            // moved back to `here` before success is reported.
            const uint64_t here = r.byte_position_;
            uint64_t end = here;
            std::vector<uint8_t> block(1 << 16);
            for (;;) {
                size_t n = r.file_->read(block.data(), block.size());
                end += n;
                // InputFile returns fewer bytes than asked only at the end or on an error, so one
                // short block ends the scan; failed() then decides whether the count can be used
                // as a length.
                if (n < block.size()) break;
            }
            if (r.file_->failed() || !r.file_->seek(here)) return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
            r.length_ = end;
            r.length_known_ = true;
        }
        *length = r.length_;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eof(const FLAC__StreamDecoder *, void *data) {
        const FlacReader &r = *static_cast<FlacReader *>(data);
        return r.eof_ || (r.length_known_ && r.byte_position_ >= r.length_);
    }
    // The block goes interleaved straight into the memory of the read in
    // progress, as far as it asks; the rest waits in the buffer.
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
                                                const FLAC__int32 *const channel[], void *data) {
        FlacReader &r = *static_cast<FlacReader *>(data);
        const unsigned nch = r.channels_;
        // The buffers are sized and indexed by channels_, so a frame with another channel count
        // cannot be taken. A width of 0 in the frame header is let through as not stated.
        if (frame->header.channels != nch ||
            (frame->header.bits_per_sample != 0 && frame->header.bits_per_sample != static_cast<unsigned>(r.bits_))) {
            r.fail("frame layout differs from the stream's");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const size_t n = frame->header.blocksize;
        // If the caller has room for 1000 samples and the block holds 4096, 1000 go straight to
        // the caller and 3096 to buffer_. Without a direct target (fill() or a seek) the whole
        // block is buffered.
        const size_t direct = r.direct_ ? std::min(n, r.direct_room_) : 0;
        if (direct > 0) interleave(channel, nch, 0, direct, r.direct_);
        // The target serves one block only; left set, a further block would be written over the
        // same memory.
        r.direct_ = nullptr;
        r.direct_got_ = direct;
        const size_t rest = n - direct;
        // The old contents are overwritten from index 0, so a block may be decoded only once the
        // buffer is used up. fill(), read_samples() and seek() all see to that first.
        if (r.buffer_.size() < rest * nch) r.buffer_.resize(rest * nch);  // at most 65535 * 8 values
        if (rest > 0) interleave(channel, nch, direct, rest, r.buffer_.data());
        r.buffer_pos_ = 0;
        r.buffer_end_ = rest;
        // decoded_end_ is the stream position after the newest block, while position_ is the next
        // sample to hand out; the samples waiting in buffer_ lie between them.
        r.decoded_end_ += n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    // Only STREAMINFO matters here. A mismatch does not stop libFLAC at once: it sets failed_,
    // which open() and decode_block() check after the call returns. A total of 0 means that the
    // encoder did not record the length.
    static void metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *m, void *data) {
        FlacReader &r = *static_cast<FlacReader *>(data);
        if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        r.have_info_ = true;
        r.total_ = m->data.stream_info.total_samples;
        r.max_block_ = m->data.stream_info.max_blocksize;
        if (m->data.stream_info.channels != r.channels_ ||
            m->data.stream_info.bits_per_sample != static_cast<unsigned>(r.bits_))
            r.fail("stream has " + std::to_string(m->data.stream_info.channels) + " channels of " +
                   std::to_string(m->data.stream_info.bits_per_sample) + " bits, expected " +
                   std::to_string(r.channels_) + " of " + std::to_string(r.bits_));
    }
    // libFLAC can resynchronise after a damaged frame and carry on, but the samples lost there
    // would shift all later ones. Each reported error is therefore made final through fail().
    static void error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus status, void *data) {
        static_cast<FlacReader *>(data)->fail(FLAC__StreamDecoderErrorStatusString[status]);
    }
};

// An spf of 0 is taken as 1, since spf_ is used as a divisor. The file is held by address only and
// must outlive the reader.
FlacReader::FlacReader(InputFile &file, unsigned channels, int bits, unsigned spf)
    : file_(&file), channels_(channels), spf_(spf ? spf : 1), bits_(bits) {}

FlacReader::~FlacReader() {
    if (decoder_) FLAC__stream_decoder_delete(dec(decoder_));
}

// The first reason is kept: "read error" from a callback is not replaced by the general "FLAC
// decoding failed" that follows when the decoder call returns.
void FlacReader::fail(const std::string &why) {
    if (!failed_) error_ = why;
    failed_ = true;
}

// Reads the metadata at once, so that a stream of the wrong layout is reported here and not at the
// first sample. The reader sits on the heap before the decoder starts because the callbacks keep
// its address.
std::unique_ptr<FlacReader> FlacReader::open(InputFile &file, unsigned channels, int bits, unsigned spf,
                                             std::string &error) {
    if (channels < 1 || channels > kMaxChannels) {
        error = "a FLAC stream holds 1 to 8 signals";
        return nullptr;
    }
    if (bits != 8 && bits != 16 && bits != 24) {
        error = "unsupported FLAC sample width";
        return nullptr;
    }
    std::unique_ptr<FlacReader> r(new FlacReader(file, channels, bits, spf));
    FLAC__StreamDecoder *d = FLAC__stream_decoder_new();
    if (!d) throw std::bad_alloc();
    // Stored before anything can fail, so that the destructor frees the decoder on every early
    // return.
    r->decoder_ = d;
    if (FLAC__stream_decoder_init_stream(d, Callbacks::read, Callbacks::seek, Callbacks::tell, Callbacks::length,
                                         Callbacks::eof, Callbacks::write, Callbacks::metadata, Callbacks::error,
                                         r.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        error = "cannot start the FLAC decoder";
        return nullptr;
    }
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d) && !r->failed_) r->fail("not a FLAC stream");
    if (!r->failed_ && !r->have_info_) r->fail("not a FLAC stream");
    if (r->failed_) {
        error = r->error_;
        return nullptr;
    }
    return r;
}

// Advances the decoder by one step, which may be a metadata block or a frame, so true does not
// promise new samples. `idle` belongs to the caller and counts fruitless steps across calls.
bool FlacReader::decode_block(int &idle) {
    FLAC__StreamDecoder *d = dec(decoder_);
    const uint64_t before = decoded_end_;
    const bool ok = FLAC__stream_decoder_process_single(d);
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(d);
    if (failed_) return false;
    if (state == FLAC__STREAM_DECODER_END_OF_STREAM) {
        // Not ok here: the bytes ended inside a frame.
        ended_ = true;
        // With a recorded total of 10000, an end after 8192 samples is an error. With total_ 0
        // there is nothing to compare with, and only an end inside a frame is noticed.
        if (!ok || (total_ > 0 && decoded_end_ < total_)) fail("unexpected end of the FLAC stream");
        return false;
    }
    if (!ok || state == FLAC__STREAM_DECODER_ABORTED || state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR ||
        state == FLAC__STREAM_DECODER_SEEK_ERROR) {
        fail("FLAC decoding failed");
        return false;
    }
    // Steps without samples are counted only once the input has run out, since earlier ones may be
    // metadata. Sixteen in a row are allowed and the next one fails, which keeps the callers'
    // loops from running forever.
    if (decoded_end_ != before) idle = 0;
    else if (eof_ && ++idle > 16) {
        fail("FLAC decoding made no progress");
        return false;
    }
    return true;
}

// Loops because a single step may yield no samples. direct_ is null here, so whatever is decoded
// goes to buffer_, where skip_to() can step over part of it.
bool FlacReader::fill() {
    int idle = 0;  // calls that produced no frame once the bytes ran out
    while (buffer_pos_ >= buffer_end_ && !ended_ && !failed_)
        if (!decode_block(idle)) break;
    return buffer_pos_ < buffer_end_;
}

// Counts are samples per channel, so `out` needs count * channels_ values. Buffered samples go
// first, then blocks are decoded in place: for 6000 samples from blocks of 4096, the first block
// is wholly direct, the second gives 1904 and leaves 2192 buffered. Fewer than asked means the end
// or a failure, which failed_ tells apart.
size_t FlacReader::read_samples(int32_t *out, size_t count) {
    size_t done = 0;
    int idle = 0;
    while (done < count) {
        if (buffer_pos_ < buffer_end_) {
            const size_t n = std::min(count - done, buffer_end_ - buffer_pos_);
            std::memcpy(out + done * channels_, buffer_.data() + buffer_pos_ * channels_,
                        n * channels_ * sizeof(int32_t));
            buffer_pos_ += n;
            done += n;
            position_ += n;
            continue;
        }
        if (ended_ || failed_) break;
        // The next block is decoded straight into `out`.
        direct_ = out + done * channels_;
        direct_room_ = count - done;
        direct_got_ = 0;
        const bool more = decode_block(idle);
        // Cleared even when no block arrived: the pointer is into the caller's memory and must not
        // survive into a later fill() or seek().
        direct_ = nullptr;
        done += direct_got_;
        position_ += direct_got_;
        direct_got_ = 0;
        // A last step that returns false may still have left samples in the buffer; the loop then
        // goes round to deliver them before ended_ or failed_ stops it.
        if (!more && buffer_pos_ >= buffer_end_) break;
    }
    return done;
}

// Returns whole frames only. With one sample per signal and frame the two orders are the same and
// no scratch copy is needed.
size_t FlacReader::read_frames(int32_t *stream, size_t frames) {
    if (spf_ == 1) return read_samples(stream, frames);
    const size_t frame_values = static_cast<size_t>(spf_) * channels_;
    // An spf_ above 4096 would divide to 0, so at least one frame is taken per round and scratch_
    // grows to fit it.
    const size_t per_round = std::max<size_t>(1, kChunk / spf_);
    if (scratch_.size() < per_round * frame_values) scratch_.resize(per_round * frame_values);
    size_t done = 0;
    while (done < frames) {
        const size_t want = std::min(per_round, frames - done);
        const size_t got = read_samples(scratch_.data(), want * spf_);
        const size_t whole = got / spf_;
        // FLAC order (sample j, channel c) -> stream order (signal c, sample j of the frame).
        for (size_t f = 0; f < whole; ++f) {
            // For two signals a and b with spf_ 2, a0 b0 a1 b1 in the scratch buffer becomes a0 a1
            // b0 b1 in the output.
            const int32_t *in = scratch_.data() + f * frame_values;
            int32_t *out = stream + (done + f) * frame_values;
            for (unsigned c = 0; c < channels_; ++c)
                for (unsigned k = 0; k < spf_; ++k) out[c * spf_ + k] = in[k * channels_ + c];
        }
        done += whole;
        // The whole frames are already counted when this is checked. With spf_ 4, a last read of
        // 10 samples yields 2 frames, and the 2 samples left over mark the stream as failed.
        if (got != want * spf_) {
            if (got % spf_ != 0) fail("FLAC stream ends inside a frame");
            break;
        }
    }
    return done;
}

// The slow way to any position: back to the first byte, then decode and discard. It needs a file
// that can seek to its start.
bool FlacReader::restart_and_skip(uint64_t sample) {
    FLAC__StreamDecoder *d = dec(decoder_);
    // A failed seek can leave the decoder in its seek error state, which a flush clears. The reset
    // then rewinds the file through the seek callback, which also sets byte_position_.
    FLAC__stream_decoder_flush(d);
    if (!FLAC__stream_decoder_reset(d)) {
        fail("cannot rewind the FLAC stream");
        return false;
    }
    eof_ = false;
    ended_ = false;
    buffer_pos_ = buffer_end_ = 0;
    // Samples are counted from the start again, and the check against total_ in decode_block()
    // depends on this count.
    decoded_end_ = 0;
    position_ = 0;
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d) && !failed_) fail("FLAC decoding failed");
    return skip_to(sample);
}

bool FlacReader::skip_to(uint64_t sample) {
    while (!failed_ && position_ < sample) {
        if (buffer_pos_ >= buffer_end_ && !fill()) break;
        // Only the wanted part of a block is dropped; the rest stays in buffer_ for the next read.
        const uint64_t n = std::min<uint64_t>(sample - position_, buffer_end_ - buffer_pos_);
        buffer_pos_ += static_cast<size_t>(n);
        position_ += n;
    }
    // Reached only when the stream ended early. The position is accepted all the same, and with
    // ended_ set the next read returns 0 samples.
    if (!failed_ && position_ < sample) {  // past the end
        position_ = sample;
        ended_ = true;
    }
    return !failed_;
}

// Tries the cheapest way first: nothing to do, the buffered block, decoding ahead, libFLAC's own
// search, and last a restart. Positions are samples per channel, not WFDB frames. Going past the
// end succeeds, and reads there return nothing.
bool FlacReader::seek(uint64_t sample) {
    if (failed_) return false;
    if (sample == position_) return true;
    // Within the frame already decoded: no decoder work.
    if (sample > position_ && sample - position_ <= buffer_end_ - buffer_pos_) {
        buffer_pos_ += static_cast<size_t>(sample - position_);
        position_ = sample;
        return true;
    }
    // A short way ahead: decoding through is cheaper than a search (and
    // works on files that cannot seek).
    if (sample > position_ && sample - position_ <= kSkipAhead) return skip_to(sample);
    // The decoder is not touched; ended_ makes reads return 0, and a later seek backwards clears
    // it again.
    if (total_ > 0 && sample >= total_) {
        buffer_pos_ = buffer_end_ = 0;
        position_ = sample;
        ended_ = true;
        return true;
    }
    FLAC__StreamDecoder *d = dec(decoder_);
    buffer_pos_ = buffer_end_ = 0;
    // Set before the search because libFLAC hands over a block trimmed to begin at the target, and
    // the write callback adds that block's length to this value.
    decoded_end_ = sample;
    ended_ = false;
    if (total_ > 0 && FLAC__stream_decoder_seek_absolute(d, sample) && !failed_) {
        position_ = sample;
        return true;
    }
    // A decoding or read error during the search is final; the restart below serves only searches
    // that failed without one.
    if (failed_) return false;
    // No usable seek (unknown length, unseekable or damaged table): decode
    // from the start.
    return restart_and_skip(sample);
}

// ---------------------------------------------------------------- writing

struct FlacWriter::Callbacks {
    // at_ is libFLAC's write position and size_ the length of the stream so far, both counted from
    // the stream's first byte; base_ is added only for the file itself. Equal values mean an
    // append, a lower at_ means bytes already written are being replaced.
    static FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder *, const FLAC__byte buffer[],
                                                size_t bytes, uint32_t samples, uint32_t, void *data) {
        FlacWriter &w = *static_cast<FlacWriter *>(data);
        if (!w.file_) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        if (w.at_ == w.size_) {
            if (!w.file_->write(buffer, bytes)) {
                w.fail("write error");
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
            w.size_ += bytes;
            // libFLAC passes 0 samples with metadata. The first audio frame therefore fixes
            // frames_from_ where the metadata ends, and each frame records the byte and sample
            // count at its end.
            if (samples > 0) {
                if (w.encoded_samples_ == 0) w.frames_from_ = w.durable_end_ = w.size_ - bytes;
                w.encoded_samples_ += samples;
                w.frame_ends_.push_back({w.size_, w.encoded_samples_});
            }
            w.note_durable();
        } else if (w.at_ + bytes <= w.size_) {
            // Completing STREAMINFO at the end; where the file cannot rewrite
            // (a pipe), the stream stays valid with unknown totals. A file
            // that failed there has lost bytes: the stream is not complete.
            if (!w.file_->rewrite(w.base_ + w.at_, buffer, bytes) && w.file_->failed()) {
                w.fail("write error");
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
        } else {
            // A write that starts inside the stream and runs past its end fits neither case and is
            // refused.
            w.fail("write error");
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
        w.at_ += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder *, FLAC__uint64 offset, void *data) {
        FlacWriter &w = *static_cast<FlacWriter *>(data);
        // Nothing moves in the file; only at_ changes. Positions up to and including size_ are
        // allowed, the last one going back to appending.
        if (!w.file_ || offset > w.size_) return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
        w.at_ = offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *data) {
        *offset = static_cast<FlacWriter *>(data)->at_;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

// file_offset is where the stream starts inside the file. The file is held by address and must
// stay alive until finish() has returned.
FlacWriter::FlacWriter(OutputFile &file, unsigned channels, int bits, unsigned spf, uint64_t file_offset)
    : file_(&file), channels_(channels), spf_(spf ? spf : 1), bits_(bits), base_(file_offset) {}

FlacWriter::~FlacWriter() {
    file_ = nullptr;  // an unfinished stream must not touch a file that may be gone
    // Deleting a running encoder makes libFLAC finish the stream through the write callback, which
    // sees the null file_ and refuses.
    if (encoder_) FLAC__stream_encoder_delete(enc(encoder_));
}

void FlacWriter::fail(const std::string &why) {
    if (!failed_) error_ = why;
    failed_ = true;
}

std::unique_ptr<FlacWriter> FlacWriter::create(OutputFile &file, unsigned channels, int bits, unsigned spf,
                                               std::string &error, uint64_t file_offset) {
    if (channels < 1 || channels > kMaxChannels) {
        error = "a FLAC stream holds 1 to 8 signals";
        return nullptr;
    }
    if (bits != 8 && bits != 16 && bits != 24) {
        error = "unsupported FLAC sample width";
        return nullptr;
    }
    std::unique_ptr<FlacWriter> w(new FlacWriter(file, channels, bits, spf, file_offset));
    FLAC__StreamEncoder *e = FLAC__stream_encoder_new();
    if (!e) throw std::bad_alloc();
    w->encoder_ = e;
    bool ok = FLAC__stream_encoder_set_channels(e, channels) &&
              FLAC__stream_encoder_set_bits_per_sample(e, static_cast<uint32_t>(bits)) &&
              FLAC__stream_encoder_set_sample_rate(e, 96000) &&
              FLAC__stream_encoder_set_compression_level(e, static_cast<uint32_t>(compression_level())) &&
              FLAC__stream_encoder_set_verify(e, false);
    // Starting the encoder already writes the stream header through the callback, so a full disk
    // can show up here; the recorded write error is then the better message.
    if (!ok || FLAC__stream_encoder_init_stream(e, Callbacks::write, Callbacks::seek, Callbacks::tell, nullptr,
                                                w.get()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        error = w->failed_ ? w->error_ : "cannot start the FLAC encoder";
        return nullptr;
    }
    w->scratch_.resize(kChunk * channels);
    // Asked for after init, when libFLAC has settled the block size for the chosen level. The
    // block sums are only right if this matches the real block length; the fallback below keeps it
    // from being a divisor of 0.
    w->blocksize_ = FLAC__stream_encoder_get_blocksize(e);
    if (w->blocksize_ == 0) w->blocksize_ = 4096;
    w->running_.assign(channels, 0);
    w->durable_.sums.assign(channels, 0);
    return w;
}

// Drops the frame ends and block sums before the last frame the file is
// known to hold.
void FlacWriter::note_durable() {
    // `held` is the part of this stream the system has taken: with base_ 100 and 5100 durable
    // bytes it is 5000.
    const uint64_t bytes = file_->durable_bytes(), held = bytes > base_ ? bytes - base_ : 0;
    uint64_t samples = durable_.samples;
    while (!frame_ends_.empty() && frame_ends_.front().bytes <= held) {
        samples = frame_ends_.front().samples;
        durable_end_ = frame_ends_.front().bytes;
        frame_ends_.pop_front();
    }
    // Sums older than the last held frame are dropped, and the entry that matches its end exactly
    // moves to durable_. This works only if a block's sums are queued before its frame is written.
    while (!block_sums_.empty() && block_sums_.front().samples <= samples) {
        if (block_sums_.front().samples == samples) durable_ = block_sums_.front();
        block_sums_.pop_front();
    }
}

bool FlacWriter::cut_to_whole_frames() {
    if (!file_ || encoded_samples_ == 0) return false;
    const uint64_t bytes = file_->durable_bytes(), held = bytes > base_ ? bytes - base_ : 0;
    // The ends are in ascending order, so the last match wins: with ends at 5000, 9000 and 13000
    // and 10000 bytes held, the cut is at 9000. If no frame is held, only the metadata is kept.
    uint64_t end = durable_end_;
    for (const FrameEnd &f : frame_ends_)
        if (f.bytes <= held) end = f.bytes;
    return end >= frames_from_ && file_->cut(base_ + end);
}

uint64_t FlacWriter::durable_samples(std::vector<int64_t> &sums) const {
    // Frames end at block boundaries; of those, the last one that ends a
    // WFDB frame and that the file holds.
    const uint64_t bytes = file_ ? file_->durable_bytes() : 0, held = bytes > base_ ? bytes - base_ : 0;
    uint64_t samples = durable_.samples;
    for (const FrameEnd &f : frame_ends_)
        if (f.bytes <= held) samples = f.samples;
    // A block end counts only if it also ends a WFDB frame: with spf_ 3, 4096 leaves a remainder
    // of 1 and is passed over, while 12288 qualifies.
    const BlockSums *best = durable_.samples % spf_ == 0 ? &durable_ : nullptr;
    for (const BlockSums &b : block_sums_)
        if (b.samples <= samples && b.samples % spf_ == 0) best = &b;
    if (!best) {
        sums.assign(channels_, 0);
        return 0;
    }
    sums = best->sums;
    return best->samples;
}

bool FlacWriter::encode(const int32_t *values, size_t count) {
    // `values` are already in range (scratch_). The sums at each block
    // boundary, for what a file that failed later still holds.
    for (size_t done = 0; done < count;) {
        // Each step stops at the next block boundary. With 4000 samples already in and 4096
        // coming, the first step takes 96 and queues the sums for sample 4096, the second adds the
        // other 4000.
        const size_t n = std::min<size_t>(count - done, blocksize_ - (samples_ + done) % blocksize_);
        const int32_t *v = values + done * channels_;
        for (size_t i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels_; ++c) running_[c] += v[i * channels_ + c];
        done += n;
        if ((samples_ + done) % blocksize_ == 0) block_sums_.push_back({samples_ + done, running_});
    }
    // This call may run the write callback and so note_durable(), which is why the sums are queued
    // above and not after it.
    if (!FLAC__stream_encoder_process_interleaved(enc(encoder_), values, static_cast<uint32_t>(count))) {
        fail("FLAC encoding failed");
        return false;
    }
    samples_ += count;
    return true;
}

// Converts into scratch_ so that the caller's samples stay unchanged. On false, earlier chunks may
// already be in the encoder, so the call cannot simply be repeated.
bool FlacWriter::write_samples(const int32_t *in, size_t count) {
    if (failed_ || finished_) return false;
    const int32_t code = -(int32_t(1) << (bits_ - 1));
    while (count > 0) {
        const size_t n = std::min(count, kChunk);
        const size_t values = n * channels_;
        int32_t *out = scratch_.data();
        for (size_t i = 0; i < values; ++i) {
            // kInvalidSample is recognised in the caller's full-width value, before narrowing, and
            // becomes the width's lowest value, for example -32768 at 16 bits.
            const int32_t v = in[i] == kInvalidSample ? code : in[i];
            out[i] = sign_extend(v, bits_);
        }
        if (!encode(out, n)) return false;
        in += values;
        count -= n;
    }
    return true;
}

// The reverse of the reordering in read_frames(), in rounds of the same size, with the samples
// narrowed on the way.
bool FlacWriter::write_frames(const int32_t *stream, size_t frames) {
    if (spf_ == 1) return write_samples(stream, frames);
    if (failed_ || finished_) return false;
    const int32_t code = -(int32_t(1) << (bits_ - 1));
    const size_t frame_values = static_cast<size_t>(spf_) * channels_;
    const size_t per_round = std::max<size_t>(1, kChunk / spf_);
    // The size set in create() is enough up to 4096 samples per frame; an spf_ of 5000 needs 5000
    // * channels_ values for its single frame.
    if (scratch_.size() < per_round * frame_values) scratch_.resize(per_round * frame_values);
    while (frames > 0) {
        const size_t n = std::min(frames, per_round);
        // Stream order (signal c, sample k of the frame) -> FLAC order.
        for (size_t f = 0; f < n; ++f) {
            const int32_t *in = stream + f * frame_values;
            int32_t *out = scratch_.data() + f * frame_values;
            for (unsigned c = 0; c < channels_; ++c)
                for (unsigned k = 0; k < spf_; ++k) {
                    const int32_t v = in[c * spf_ + k];
                    out[k * channels_ + c] = sign_extend(v == kInvalidSample ? code : v, bits_);
                }
        }
        if (!encode(scratch_.data(), n * spf_)) return false;
        stream += n * frame_values;
        frames -= n;
    }
    return true;
}

// Encodes what libFLAC still holds and lets it complete STREAMINFO. The file itself is neither
// flushed nor closed here. Later calls only repeat the result, and further writes are refused.
bool FlacWriter::finish() {
    if (finished_) return !failed_;
    finished_ = true;
    // Queued before the encoder finishes, since the last frame is written during that call and
    // note_durable() looks for the matching sums.
    if (samples_ % blocksize_ != 0) block_sums_.push_back({samples_, running_});  // the last, shorter block
    if (!FLAC__stream_encoder_finish(enc(encoder_))) fail(failed_ ? error_ : "FLAC encoding failed");
    return !failed_;
}

}  // namespace wfdb
