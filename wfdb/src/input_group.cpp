// Reading one signal group (one signal file): bulk decoding into a buffer of
// whole frames, checksums, invalid codes, format 8 differences, skew, seeks.
#include <algorithm>
#include <climits>
#include <cstring>

#include "codec.hpp"
#include "files.hpp"
#include "flac.hpp"
#include "input_source.hpp"
#include "instance.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {
namespace {

// Samples decoded per refill: large enough that file reads (a system call
// each) and decoder calls are rare, small enough to stay in the second-level
// cache.
constexpr size_t kBlockSamples = 16384;
// Largest block used to align seeks (headers can state absurd block sizes).
constexpr size_t kMaxAlignBlock = 1u << 20;
// Decoded samples that the groups of one header share: kBlockSamples each for
// up to 64 signal files, fewer each beyond that (down to a floor).
constexpr size_t kBufferBudgetSamples = size_t{1} << 20;

// Per-position sums of frames of FS samples: the frame size known at
// compile time keeps every sum in a register.
template <size_t FS>
size_t sum_positions(const int32_t *v, size_t i, size_t stop, uint32_t *sum) {
    // The sums wrap modulo 2^32, which does no harm: next_slow() compares only their low 16 bits.
    // The range i to stop must be a whole number of frames, or the inner loop reads past stop.
    uint32_t a[FS] = {};
    for (; i < stop; i += FS)
        for (size_t k = 0; k < FS; ++k) a[k] += static_cast<uint32_t>(v[i + k]);
    // The result replaces what sum held, so the caller adds it to the per-signal totals itself.
    for (size_t k = 0; k < FS; ++k) sum[k] = a[k];
    return i;
}

// Turns the run-time frame size into a template argument. Sizes 1 and 2 are summed by the caller,
// and sizes above 16 must not come here, as the default case would sum them as 16.
size_t sum_positions_small(const int32_t *v, size_t i, size_t stop, size_t fs, uint32_t *sum) {
    switch (fs) {
    case 3: return sum_positions<3>(v, i, stop, sum);
    case 4: return sum_positions<4>(v, i, stop, sum);
    case 5: return sum_positions<5>(v, i, stop, sum);
    case 6: return sum_positions<6>(v, i, stop, sum);
    case 7: return sum_positions<7>(v, i, stop, sum);
    case 8: return sum_positions<8>(v, i, stop, sum);
    case 9: return sum_positions<9>(v, i, stop, sum);
    case 10: return sum_positions<10>(v, i, stop, sum);
    case 11: return sum_positions<11>(v, i, stop, sum);
    case 12: return sum_positions<12>(v, i, stop, sum);
    case 13: return sum_positions<13>(v, i, stop, sum);
    case 14: return sum_positions<14>(v, i, stop, sum);
    case 15: return sum_positions<15>(v, i, stop, sum);
    default: return sum_positions<16>(v, i, stop, sum);
    }
}

}  // namespace

GroupReader::~GroupReader() = default;

std::unique_ptr<GroupReader> GroupReader::open(const std::vector<SignalSpec> &signals,
                                               const GroupOptions &options) {
    if (signals.empty()) return nullptr;
    std::unique_ptr<GroupReader> g(new GroupReader());
    const SignalSpec &first = signals[0];
    g->fmt_ = first.fmt;
    g->verify_ = options.verify_checksums;
    g->limit_ = options.frame_limit;
    g->block_samples_ = options.refill_samples;
    g->first_signal_ = options.first_signal;
    g->offset_ = first.offset;
    long bsize = first.bsize < 0 ? -static_cast<long>(first.bsize) : first.bsize;
    g->seekable_ = first.bsize >= 0;
    g->block_ = bsize > 0 ? static_cast<size_t>(bsize) : options.block_size;
    if (g->block_ == 0) g->block_ = 8192;
    if (g->block_ > kMaxAlignBlock) g->block_ = kMaxAlignBlock;

    int fs = 0;
    for (const SignalSpec &s : signals) {
        Sig sig;
        sig.spf = s.spf;
        sig.skew = s.skew;
        sig.pos = fs;
        sig.nsamp = s.nsamp;
        sig.cksum = s.cksum;
        sig.initval = s.initval;
        sig.running = s.initval;
        g->max_skew_ = std::max(g->max_skew_, s.skew);
        fs += s.spf;
        g->sigs_.push_back(sig);
    }
    g->frame_size_ = fs;
    g->nsig_ = static_cast<unsigned>(signals.size());
    g->sig_of_pos_.resize(static_cast<size_t>(fs));
    for (size_t i = 0; i < g->sigs_.size(); ++i)
        for (int k = 0; k < g->sigs_[i].spf; ++k) g->sig_of_pos_[g->sigs_[i].pos + k] = static_cast<int>(i);
    g->note_skews();

    if (g->fmt_ == 0) {
        // No file: as many invalid frames as the header states.
        g->null_format_ = true;
        long n = first.nsamp;
        g->limit_ = (g->limit_ >= 0) ? std::min(g->limit_, n) : n;
    } else if (is_flac_format(g->fmt_)) {
        for (const SignalSpec &s : signals)
            if (s.spf != first.spf) {
                report("isigopen: every signal in a FLAC file must have the same sampling frequency\n");
                return nullptr;
            }
        g->file_ = open_signal_file(first.fname, options.file_buffer, options.header_file);
        if (!g->file_) return nullptr;
        std::string error;
        g->flac_ = FlacReader::open(*g->file_, g->nsig_, flac_bits(g->fmt_),
                                    static_cast<unsigned>(first.spf), error);
        if (!g->flac_) {
            report("isigopen: can't read %s: %s\n", first.fname.c_str(), error.c_str());
            return nullptr;
        }
        g->flac_invalid_ = flac_invalid_code(g->fmt_);
        // In a FLAC group the header's offset counts FLAC samples before
        // sample 0 (the stream itself starts at byte 0).
        if (g->offset_ > 0 && !g->flac_->seek(static_cast<uint64_t>(g->offset_))) {
            report("isigopen: can't read %s: %s\n", first.fname.c_str(), g->flac_->error().c_str());
            return nullptr;
        }
    } else {
        g->codec_ = find_sample_codec(g->fmt_);
        if (!g->codec_) return nullptr;
        g->file_ = open_signal_file(first.fname, options.file_buffer, options.header_file);
        if (!g->file_) return nullptr;
        if (g->offset_ == 0 && !g->file_->seek(0)) {
            g->seekable_ = false;  // a pipe
        } else if (g->offset_ > 0 && !g->file_->seek(static_cast<uint64_t>(g->offset_))) {
            // Not seekable: read the prolog through.
            g->seekable_ = false;
            std::vector<uint8_t> skip(std::min<size_t>(static_cast<size_t>(g->offset_), 65536));
            long left = g->offset_;
            while (left > 0) {
                size_t n = g->file_->read(skip.data(), std::min<size_t>(skip.size(), static_cast<size_t>(left)));
                if (n == 0) { g->eof_ = true; break; }
                left -= static_cast<long>(n);
            }
        }
    }
    g->schedule_first_check();
    return g;
}

// The checksum due first.
void GroupReader::schedule_first_check() {
    next_check_ = -1;
    if (!verify_) return;
    for (const Sig &s : sigs_)
        if (s.nsamp > 0) {
            long at = s.nsamp - 1 - s.skew;
            if (at >= 0 && (next_check_ < 0 || at < next_check_)) next_check_ = at;
        }
}

bool GroupReader::set_skew(unsigned i, int k) {
    if (i >= sigs_.size() || k < 0 || k > max_skew_) return false;
    drop_window();
    sigs_[i].skew = k;
    note_skews();
    return true;
}

void GroupReader::note_skews() {
    skew_samples_.resize(static_cast<size_t>(frame_size_));
    for (size_t p = 0; p < skew_samples_.size(); ++p)
        skew_samples_[p] = static_cast<size_t>(sigs_[static_cast<size_t>(sig_of_pos_[p])].skew) *
                           static_cast<size_t>(frame_size_);
}

void GroupReader::post_process(size_t from, size_t to) {
    const size_t fs = static_cast<size_t>(frame_size_);
    int32_t *v = buf_.data();
    if (fmt_ == 8 && from < to) {
        // The running values in locals (a store through v may not alias
        // them): whole frames of one sample per signal two signals at a time.
        size_t i = from, phase = from % fs;
        if (phase == 0 && fs == sigs_.size() && fs <= 2) {
            int32_t a = sigs_[0].running, b = fs == 2 ? sigs_[1].running : 0;
            if (fs == 1)
                for (; i < to; ++i) v[i] = a += v[i];
            else
                for (; i + 2 <= to; i += 2) {
                    v[i] = a += v[i];
                    v[i + 1] = b += v[i + 1];
                }
            sigs_[0].running = a;
            if (fs == 2) sigs_[1].running = b;
        }
        for (; i < to; ++i) {
            Sig &s = sigs_[static_cast<size_t>(sig_of_pos_[phase])];
            s.running += v[i];
            v[i] = s.running;
            if (++phase == fs) phase = 0;
        }
    }
    // Checksums and invalid codes work on whole frames: the samples of a
    // frame not yet complete wait for the next call.
    const size_t end = to / fs * fs;
    const size_t begin = processed_;
    if (begin >= end) return;
    processed_ = end;
    if (verify_ && checks_) {
        long max_nsamp = 0;
        for (const Sig &s : sigs_) max_nsamp = std::max(max_nsamp, s.nsamp);
        long frame = base_ + static_cast<long>(begin / fs);
        if (frame < max_nsamp) {
            // Frames below every signal's length: one sum per frame position.
            long min_nsamp = max_nsamp;
            for (const Sig &s : sigs_) min_nsamp = std::min(min_nsamp, s.nsamp);
            size_t i = begin;
            if (frame < min_nsamp) {
                size_t frames = std::min(static_cast<size_t>(min_nsamp - frame), (end - begin) / fs);
                size_t stop = begin + frames * fs;
                position_sums_.assign(fs, 0);
                uint32_t *sum = position_sums_.data();
                if (fs == 1) {
                    uint32_t a = 0;
                    for (; i < stop; ++i) a += static_cast<uint32_t>(v[i]);
                    sum[0] = a;
                } else if (fs == 2) {
                    uint32_t a = 0, b = 0;
                    for (; i < stop; i += 2) {
                        a += static_cast<uint32_t>(v[i]);
                        b += static_cast<uint32_t>(v[i + 1]);
                    }
                    sum[0] = a;
                    sum[1] = b;
                } else if (fs <= 16) {
                    i = sum_positions_small(v, i, stop, fs, sum);
                } else {
                    // Four frames a step over one flat accumulator (a loop
                    // the compiler vectorises), folded per position after.
                    std::vector<uint32_t> &acc = frame_sums_;
                    acc.assign(4 * fs, 0);
                    uint32_t *a = acc.data();
                    for (; i + 4 * fs <= stop; i += 4 * fs)
                        for (size_t t = 0; t < 4 * fs; ++t) a[t] += static_cast<uint32_t>(v[i + t]);
                    for (; i < stop; i += fs)
                        for (size_t k = 0; k < fs; ++k) a[k] += static_cast<uint32_t>(v[i + k]);
                    for (size_t k = 0; k < fs; ++k) sum[k] = a[k] + a[k + fs] + a[k + 2 * fs] + a[k + 3 * fs];
                }
                for (size_t k = 0; k < fs; ++k) sigs_[static_cast<size_t>(sig_of_pos_[k])].sum += sum[k];
                frame += static_cast<long>(frames);
            }
            // The rest, signal by signal.
            for (; i < end && frame < max_nsamp; i += fs, ++frame) {
                for (Sig &s : sigs_) {
                    if (frame >= s.nsamp) continue;
                    const int32_t *x = v + i + s.pos;
                    for (int k = 0; k < s.spf; ++k) s.sum += static_cast<uint32_t>(x[k]);
                }
            }
        }
    }
    const int32_t code = codec_ ? (codec_->has_invalid ? codec_->invalid_code : WFDB_INVALID_SAMPLE)
                                : (flac_ ? flac_invalid_ : WFDB_INVALID_SAMPLE);
    if (code != WFDB_INVALID_SAMPLE) {
        for (size_t i = begin; i < end; ++i) v[i] = (v[i] == code) ? WFDB_INVALID_SAMPLE : v[i];
    }
}

// Samples that may still be appended before the frame limit; zero or negative once it is reached.
// Meaningful only when limit_ is not negative, and the frame size must not be zero.
long long GroupReader::samples_left() const {
    // Saturating: headers can state lengths whose sample count overflows.
    const long long fs = frame_size_;
    // Both products are capped at 2^62, which leaves room in a long long to add the buffered
    // samples and to subtract.
    const long long big = 1ll << 62;
    long long limit = (limit_ > big / fs) ? big : static_cast<long long>(limit_) * fs;
    long long stored = (base_ > big / fs) ? big : static_cast<long long>(base_) * fs;
    stored += static_cast<long long>(buf_samples_);
    return limit - stored;
}

void GroupReader::decode_more(size_t want) {
    const size_t fs = static_cast<size_t>(frame_size_);
    if (limit_ >= 0) {
        long long cap = samples_left();
        if (cap <= 0) { eof_ = true; return; }
        if (static_cast<long long>(want) > cap) want = static_cast<size_t>(cap);
    }
    if (null_format_) {
        if (buf_.size() < buf_samples_ + want) buf_.resize(buf_samples_ + want);
        std::fill(buf_.begin() + static_cast<long>(buf_samples_),
                  buf_.begin() + static_cast<long>(buf_samples_ + want), WFDB_INVALID_SAMPLE);
        buf_samples_ += want;
        return;
    }
    if (flac_) {
        size_t frames = (want + fs - 1) / fs;
        if (buf_.size() < buf_samples_ + frames * fs) buf_.resize(buf_samples_ + frames * fs);
        size_t got = flac_->read_frames(buf_.data() + buf_samples_, frames);
        if (got < frames) {
            eof_ = true;
            if (flac_->failed()) flac_error_ = true;
        }
        got *= fs;
        if (limit_ >= 0) {
            long long cap = samples_left();
            if (static_cast<long long>(got) >= cap) { got = static_cast<size_t>(cap); eof_ = true; }
        }
        size_t from = buf_samples_;
        buf_samples_ += got;
        post_process(from, buf_samples_);
        return;
    }
    const size_t us = static_cast<size_t>(codec_->unit_samples);
    const size_t ub = static_cast<size_t>(codec_->unit_bytes);
    size_t units = (want + skip_samples_ + us - 1) / us;
    size_t need_bytes = units * ub;
    if (bytes_.size() < need_bytes) bytes_.resize(need_bytes);
    while (byte_fill_ < need_bytes && !eof_) {
        size_t n = file_->read(bytes_.data() + byte_fill_, need_bytes - byte_fill_);
        if (n == 0) eof_ = true;
        byte_fill_ += n;
    }
    size_t whole = byte_fill_ / ub;
    size_t decode_bytes = eof_ ? byte_fill_ : whole * ub;
    size_t count = (eof_ ? whole + 1 : whole) * us;
    if (buf_.size() < buf_samples_ + count) buf_.resize(buf_samples_ + count);
    int32_t *out = buf_.data() + buf_samples_;
    bool sums_count = false;
    const size_t summed = summed_samples(whole * us, sums_count);
    size_t got = summed;
    if (summed) {
        // Decoded with their checksum sums and invalid codes in one pass.
        uint32_t lanes[8] = {};
        decode_summed(fmt_, bytes_.data(), summed, out, lanes);
        if (sums_count)
            for (size_t k = 0; k < fs; ++k) {
                uint32_t sum = 0;
                for (size_t j = k; j < 8; j += fs) sum += lanes[j];
                sigs_[static_cast<size_t>(sig_of_pos_[k])].sum += sum;
            }
    }
    const size_t summed_bytes = summed / us * ub;
    if (decode_bytes > summed_bytes)
        got += codec_->decode(bytes_.data() + summed_bytes, decode_bytes - summed_bytes, out + summed, count - summed);
    if (decode_bytes < byte_fill_)
        std::memmove(bytes_.data(), bytes_.data() + decode_bytes, byte_fill_ - decode_bytes);
    byte_fill_ -= decode_bytes;
    if (skip_samples_) {
        size_t drop = std::min(skip_samples_, got);
        std::memmove(out, out + drop, (got - drop) * sizeof(int32_t));
        got -= drop;
        skip_samples_ -= drop;
    }
    if (limit_ >= 0) {
        long long cap = samples_left();
        if (static_cast<long long>(got) >= cap) { got = static_cast<size_t>(cap); eof_ = true; }
    }
    size_t from = buf_samples_;
    buf_samples_ += got;
    processed_ += summed;
    post_process(from, buf_samples_);
}

// How many of the `available` samples about to be decoded (whole units, from
// a unit boundary) can take the one-pass decode: whole frames of 1, 2, 4 or 8
// samples from a frame boundary, within the frame limit, and either all
// below every signal's length (their sums all count: `sums_count`) or where
// no sum counts.
size_t GroupReader::summed_samples(size_t available, bool &sums_count) const {
    const size_t fs = static_cast<size_t>(frame_size_);
    if (!summed_decode_format(fmt_) || skip_samples_ || fs > 8 || (fs & (fs - 1)) != 0 ||
        processed_ != buf_samples_ || buf_samples_ % fs != 0)
        return 0;
    size_t n = available;
    if (limit_ >= 0) {
        const long long cap = samples_left();
        if (cap <= 0) return 0;
        if (static_cast<long long>(n) > cap) n = static_cast<size_t>(cap);
    }
    if (verify_ && checks_) {
        long max_nsamp = 0, min_nsamp = LONG_MAX;
        for (const Sig &s : sigs_) {
            max_nsamp = std::max(max_nsamp, s.nsamp);
            min_nsamp = std::min(min_nsamp, s.nsamp);
        }
        const long frame = base_ + static_cast<long>(buf_samples_ / fs);
        if (frame < min_nsamp) {
            sums_count = true;
            if (static_cast<unsigned long>(min_nsamp - frame) < n / fs) n = static_cast<size_t>(min_nsamp - frame) * fs;
        } else if (frame < max_nsamp) {
            return 0;  // some signals' sums end inside: post_process sums signal by signal
        }
    }
    const size_t step = std::max(fs, static_cast<size_t>(codec_->unit_samples));
    return n - n % step;
}

// Makes the frames up to frames_end (exclusive) available in buf_. Returns false if the file or
// the frame limit ends first; the frames that could be read are then still in the buffer.
bool GroupReader::fill(long frames_end) {
    const size_t fs = static_cast<size_t>(frame_size_);
    if (fs == 0) return false;
    // Drop the frames already delivered (those before the current position).
    long frames = static_cast<long>(buf_samples_ / fs);
    // pos_ can be ahead of the buffered data, as in seek_forward(), so no more is dropped than is
    // held.
    long drop = std::min(pos_ - base_, frames);
    if (drop > 0) {
        size_t n = static_cast<size_t>(drop) * fs;
        // This move, like a resize in decode_more(), makes stale every pointer into buf_ handed
        // out before, including the ready window.
        std::memmove(buf_.data(), buf_.data() + n, (buf_samples_ - n) * sizeof(int32_t));
        buf_samples_ -= n;
        // processed_ is an index into buf_ and must shift with it. base_ is the frame number of
        // index 0 and moves the other way.
        processed_ -= n;
        base_ += drop;
    }
    while (!eof_) {
        long have = base_ + static_cast<long>(buf_samples_ / fs);
        if (have >= frames_end) return true;
        // A partial frame in the buffer counts towards the need: 10 frames of 3 samples with 25
        // held leave 5 to get.
        size_t need = static_cast<size_t>(frames_end - base_) * fs - buf_samples_;
        size_t block = block_samples_ ? block_samples_ : kBlockSamples;
        if (refill_) {  // after a seek: small blocks first, growing to the full size
            block = std::min(block, refill_);
            refill_ = refill_ * 4 >= block ? 0 : refill_ * 4;
        }
        // A refill spans at least max_skew_ + 2 frames, so that even very large frames leave
        // enough to deskew from.
        size_t target = std::max(block, static_cast<size_t>(max_skew_ + 2) * fs);
        decode_more(std::max(need, target));
    }
    return base_ + static_cast<long>(buf_samples_ / fs) >= frames_end;
}

// Tells why a frame cannot be delivered: -1 for the end of the data, -3 for a read error or a file
// shorter than stated, -4 when the missing frame is the one due for the checksum test. If several
// signals lack data, the last of them decides.
int GroupReader::frame_status(long frame) {
    const long fs = frame_size_;
    long have = base_ + static_cast<long>(buf_samples_ / static_cast<size_t>(fs));
    int status = static_cast<int>(nsig_);
    for (size_t i = 0; i < sigs_.size(); ++i) {
        const Sig &s = sigs_[i];
        long f = frame + s.skew;
        if (f < have) continue;
        int st = flac_error_ ? -3 : -1;
        if (file_ && file_->failed()) {  // a read error, not the end of the data
            report("getvec: error reading signal %d\n", static_cast<int>(first_signal_ + i));
            st = -3;
        }
        // After a seek checks_ is off, so a file shorter than its header states then ends with a
        // plain -1.
        if (checks_ && s.nsamp > 0 && f < s.nsamp) {
            report("getvec: unexpected EOF in signal %d\n", static_cast<int>(first_signal_ + i));
            st = -3;
            if (verify_ && f == s.nsamp - 1) {
                report("getvec: checksum error in signal %d\n", static_cast<int>(first_signal_ + i));
                st = -4;
            }
        }
        status = st;
    }
    return status;
}

const int32_t *GroupReader::next_slow(int &status) {
    const long fs = frame_size_;
    long need = pos_ + max_skew_ + 1;
    long have = base_ + static_cast<long>(buf_samples_ / static_cast<size_t>(fs ? fs : 1));
    if (need > have) {
        fill(need);
        have = base_ + static_cast<long>(buf_samples_ / static_cast<size_t>(fs ? fs : 1));
    }
    const int32_t *p;
    const bool decoded = need <= have;
    if (decoded) {
        status = static_cast<int>(nsig_);
        if (max_skew_ == 0) {
            p = buf_.data() + static_cast<size_t>(pos_ - base_) * static_cast<size_t>(fs);
        } else {
            // Room for this frame and the window after it, deskewed.
            deskewed_.resize(static_cast<size_t>(have - pos_) * static_cast<size_t>(fs));
            deskew(pos_, 1, deskewed_.data());
            p = deskewed_.data();
        }
        if (pos_ == next_check_ && verify_ && checks_) {
            long next = -1;
            for (size_t i = 0; i < sigs_.size(); ++i) {
                Sig &s = sigs_[i];
                if (s.nsamp <= 0) continue;
                long at = s.nsamp - 1 - s.skew;
                if (at == pos_) {
                    if (((static_cast<uint32_t>(s.cksum) - s.sum) & 0xffffu) != 0) {
                        report("getvec: checksum error in signal %d\n",
                               static_cast<int>(first_signal_ + i));
                        status = -4;
                    }
                } else if (at > pos_ && (next < 0 || at < next)) {
                    next = at;
                }
            }
            next_check_ = next;
        }
    } else {
        status = frame_status(pos_);
        scratch_.assign(static_cast<size_t>(fs), WFDB_INVALID_SAMPLE);
        p = scratch_.data();
    }
    ++pos_;
    // The frames that follow, whose every signal is decoded and that need no
    // checksum test, form the ready window (deskewed beside this frame).
    if (status >= 0 && decoded) {
        long end = have - max_skew_;
        if (next_check_ >= pos_ && next_check_ < end) end = next_check_;
        if (end > pos_ && max_skew_ == 0) {
            set_window(buf_.data() + static_cast<size_t>(pos_ - base_) * static_cast<size_t>(fs),
                       buf_.data() + static_cast<size_t>(end - base_) * static_cast<size_t>(fs),
                       static_cast<int>(nsig_));
        } else if (end > pos_) {
            int32_t *w = deskewed_.data() + fs;
            deskew(pos_, end - pos_, w);
            set_window(w, w + static_cast<size_t>(end - pos_) * static_cast<size_t>(fs), static_cast<int>(nsig_));
        } else {
            drop_window();
        }
    } else {
        drop_window();
    }
    return p;
}

// Frames [frame, frame + count) with each signal's samples taken `skew`
// frames later, into out: the frames copied whole (the unskewed signals'
// samples), then each skewed signal's samples over them.
void GroupReader::deskew(long frame, long count, int32_t *out) const {
    const size_t fs = static_cast<size_t>(frame_size_), n = static_cast<size_t>(count);
    const int32_t *from = buf_.data() + static_cast<size_t>(frame - base_) * fs;
    std::memcpy(out, from, n * fs * sizeof(int32_t));
    for (const Sig &s : sigs_) {
        if (s.skew == 0) continue;
        const int32_t *src = from + static_cast<size_t>(s.skew) * fs + s.pos;
        int32_t *dst = out + s.pos;
        switch (s.spf) {
        case 1:
            for (size_t f = 0; f < n * fs; f += fs) dst[f] = src[f];
            break;
        case 2:
            for (size_t f = 0; f < n * fs; f += fs) {
                dst[f] = src[f];
                dst[f + 1] = src[f + 1];
            }
            break;
        default:
            for (size_t f = 0; f < n * fs; f += fs)
                for (int k = 0; k < s.spf; ++k) dst[f + static_cast<size_t>(k)] = src[f + static_cast<size_t>(k)];
        }
    }
}

size_t GroupReader::stored_frames(const int32_t *&frames, const size_t *&skew_samples) {
    if (max_skew_ == 0 || frame_size_ == 0) return 0;
    // The frames next_slow would serve as its window, from pos_ on: every
    // signal decoded, up to a checksum due.
    const size_t fs = static_cast<size_t>(frame_size_);
    long have = base_ + static_cast<long>(buf_samples_ / fs);
    if (pos_ + max_skew_ + 1 > have) {
        // The window is a copy, so the buffer may move under it.
        fill(pos_ + max_skew_ + 1);
        have = base_ + static_cast<long>(buf_samples_ / fs);
    }
    long end = have - max_skew_;
    if (next_check_ >= pos_ && next_check_ < end) end = next_check_;
    if (end <= pos_ || pos_ < base_) return 0;
    frames = buf_.data() + static_cast<size_t>(pos_ - base_) * fs;
    skew_samples = skew_samples_.data();
    return static_cast<size_t>(end - pos_);
}

void GroupReader::take_stored(size_t n) {
    drop_window();
    pos_ += static_cast<long>(n);
}

// Reaches a later frame by decoding everything before it, for files that cannot seek. Format 8
// values stay exact this way, since no difference is left out.
int GroupReader::seek_forward(long frame, unsigned group) {
    if (frame < pos_) {
        report("isigsettime: improper seek on signal group %d\n", static_cast<int>(group));
        return -1;
    }
    drop_window();
    // Decoded through in bounded steps: the frames before pos_ are dropped
    // by each fill.
    const long step = std::max<long>(1, static_cast<long>(kBlockSamples) / frame_size_);
    while (pos_ < frame) {
        pos_ = std::min(frame, pos_ + step);
        fill(pos_);
        if (base_ + static_cast<long>(buf_samples_ / static_cast<size_t>(frame_size_)) < pos_) {
            // The position is still set to the frame asked for, so the next read there reports the
            // end.
            pos_ = frame;
            return -1;  // the file ends first
        }
    }
    return 0;
}

int GroupReader::seek(long frame, unsigned group) {
    const size_t fs = static_cast<size_t>(frame_size_);
    checks_ = false;
    next_check_ = -1;
    // A file that cannot seek (negative block size, a pipe) reads forward.
    if (codec_ && !seekable_ && fs > 0) return seek_forward(frame, group);
    if (fmt_ == 8) {
        // The running values are not reconstructed: they keep the values of
        // the last frame delivered (exact only for a seek to 0).
        long last = pos_ - 1;
        for (Sig &s : sigs_) {
            if (frame == 0) s.running = s.initval;
            else if (last >= base_ && last < base_ + static_cast<long>(buf_samples_ / fs))
                s.running = buf_[static_cast<size_t>(last - base_) * fs + static_cast<size_t>(s.pos + s.spf - 1)];
        }
    }
    drop_window();
    refill_ = 2048;
    buf_samples_ = 0;
    processed_ = 0;
    byte_fill_ = 0;
    skip_samples_ = 0;
    base_ = frame;
    pos_ = frame;
    eof_ = false;
    if (null_format_) {
        if (limit_ >= 0 && frame > limit_) { eof_ = true; return -1; }
        return 0;
    }
    if (fs == 0 || static_cast<unsigned long long>(frame) > (1ull << 62) / fs) {
        eof_ = true;  // far beyond any file
        return -1;
    }
    if (flac_) {
        // A seek at or past the stream's end fails. As the reference reads
        // it, the first such failure leaves the stream in error (-3) until
        // the next seek, unless the decoder holds the stream's last block
        // (a stream of one block, or one decoded to its end): then the
        // reads end cleanly (-1).
        const uint64_t total = flac_->total_samples();
        const uint64_t target = static_cast<uint64_t>(offset_) +
                                static_cast<uint64_t>(frame) * static_cast<uint64_t>(sigs_[0].spf);
        if (total > 0 && target >= total) {
            eof_ = true;
            flac_error_ = !flac_seek_failed_ && !flac_->end_in_reach();
            flac_seek_failed_ = true;
            return -1;
        }
        if (!flac_->seek(target)) { eof_ = true; return -1; }
        flac_error_ = false;
        flac_seek_failed_ = false;
        return 0;
    }
    unsigned long long sample = static_cast<unsigned long long>(frame) * fs;
    const unsigned long long us = static_cast<unsigned long long>(codec_->unit_samples);
    const unsigned long long ub = static_cast<unsigned long long>(codec_->unit_bytes);
    unsigned long long unit = sample / us;
    unsigned long long byte = static_cast<unsigned long long>(offset_) + unit * ub;
    skip_samples_ = static_cast<size_t>(sample - unit * us);
    unsigned long long block_start = byte / block_ * block_;
    if (!seekable_ || !file_->seek(block_start)) {
        eof_ = true;
        return -1;
    }
    // Read the bytes of the block before the target.
    unsigned long long left = byte - block_start;
    std::vector<uint8_t> skip(static_cast<size_t>(std::min<unsigned long long>(left, 65536)));
    while (left > 0) {
        size_t n = file_->read(skip.data(), static_cast<size_t>(std::min<unsigned long long>(left, skip.size())));
        if (n == 0) { eof_ = true; return -1; }
        left -= n;
    }
    return 0;
}

int GroupReader::restart(unsigned group) {
    // A file that cannot seek is read on as it is: its sums would miss the
    // frames already decoded.
    if (codec_ && !seekable_) return seek(0, group);
    if (seek(0, group) < 0) return -1;
    checks_ = true;
    for (Sig &s : sigs_) s.sum = 0;
    schedule_first_check();
    return 0;
}

bool GroupReader::frames_ahead(long &ok, int &end_status) const {
    const long long fs = frame_size_;
    if (fs <= 0) return false;
    long long stored;  // frames the file holds (within the frame limit)
    if (null_format_) {
        if (limit_ < 0) return false;
        stored = limit_;
    } else if (flac_) {
        // STREAMINFO's total (0: not told) counts the FLAC samples, spf a frame.
        // Nothing bounds it by the file (a constant block takes a few bytes),
        // so a damaged one could promise any number of frames: it is taken
        // only within the length the header states.
        const uint64_t total = flac_->total_samples(), start = offset_ > 0 ? static_cast<uint64_t>(offset_) : 0;
        if (limit_ < 0 || total == 0 || total > (1ull << 62) || eof_ || flac_error_ || flac_->failed()) return false;
        stored = static_cast<long long>((total > start ? total - start : 0) / static_cast<uint64_t>(sigs_[0].spf));
        if (stored > limit_) stored = limit_;
    } else {
        uint64_t bytes = 0;
        if (!codec_ || !file_ || !seekable_ || (eof_ && file_->failed()) || !file_->size(bytes)) return false;
        const uint64_t start = offset_ > 0 ? static_cast<uint64_t>(offset_) : 0;
        bytes = bytes > start ? bytes - start : 0;
        const uint64_t ub = static_cast<uint64_t>(codec_->unit_bytes);
        const uint64_t us = static_cast<uint64_t>(codec_->unit_samples);
        if (bytes / ub > (1ull << 62) / us) return false;
        uint64_t samples = bytes / ub * us;
        if (const size_t rest = static_cast<size_t>(bytes % ub)) {
            // What a trailing partial unit decodes to, asked of the codec.
            uint8_t zeros[8] = {};
            int32_t values[8];
            samples += codec_->decode(zeros, rest, values, static_cast<size_t>(us));
        }
        stored = static_cast<long long>(samples / static_cast<uint64_t>(fs));
        if (limit_ >= 0 && stored > limit_) stored = limit_;
    }
    long long n = stored - max_skew_ - pos_;
    if (n < 0) n = 0;
    const long long at = pos_ + n;
    int status = static_cast<int>(nsig_);
    for (const Sig &sig : sigs_) {
        const long long f = at + sig.skew;
        if (f < stored) continue;
        int st = -1;
        if (checks_ && sig.nsamp > 0 && f < sig.nsamp) st = (verify_ && f == sig.nsamp - 1) ? -4 : -3;
        status = st;
    }
    ok = static_cast<long>(n);
    end_status = status;
    return true;
}

size_t GroupReader::read_columns(double *a, double *c, size_t frames) {
    const size_t ns = nsig_;
    if (!codec_ || !file_ || (ns != 1 && ns != 2) || frame_size_ != static_cast<int>(ns) ||
        !pair_columns_format(fmt_))
        return 0;
    // Only from a clean frame boundary of the stream: every decoded frame
    // delivered (the window taken) but the max_skew_ frames that deskewing
    // reads ahead, no partial unit or sample pending.
    const long ahead = max_skew_;
    if (cur_ != end_ || eof_ || file_->failed() || byte_fill_ || skip_samples_ || processed_ != buf_samples_ ||
        buf_samples_ != static_cast<size_t>(pos_ - base_ + ahead) * ns)
        return 0;
    // Frame f of the file holds row f - skew of each signal: the rows of the
    // frames read ahead come from the buffer, the file's next frames go
    // `ahead - skew` rows further on, and the rows delivered are those every
    // signal has.
    if (frames <= static_cast<size_t>(ahead)) return 0;
    long long n = static_cast<long long>(std::min<size_t>(frames - static_cast<size_t>(ahead), LONG_MAX));
    if (limit_ >= 0) n = std::min<long long>(n, limit_ - (pos_ + ahead));
    const bool sums = verify_ && checks_;
    if (sums && next_check_ >= 0) n = std::min<long long>(n, next_check_ - pos_);  // that frame is tested by next()
    // Whole units only (one signal of 212: two frames in three bytes); the
    // decoded buffer ends on one, so the file does too.
    const size_t unit_frames = ns == 1 ? one_column_unit_frames(fmt_) : 1;
    n -= n % static_cast<long long>(unit_frames);
    if (n <= 0) return 0;
    double *col[2] = {a, c};
    const size_t first = static_cast<size_t>(pos_ - base_);
    for (size_t i = 0; i < ns; ++i) {
        const size_t k = static_cast<size_t>(sigs_[i].skew);
        for (size_t r = 0; r + k < static_cast<size_t>(ahead); ++r) col[i][r] = buf_[(first + k + r) * ns + i];
    }
    double *to_a = a + (ahead - sigs_[0].skew), *to_c = ns == 2 ? c + (ahead - sigs_[1].skew) : nullptr;
    const size_t unit_bytes = ns == 1 ? one_column_unit_bytes(fmt_) : pair_frame_bytes(fmt_);
    // Read in pieces that stay in the cache while they are decoded.
    const size_t piece_units = std::min<size_t>(static_cast<size_t>(n) / unit_frames, 65536);
    if (bytes_.size() < piece_units * unit_bytes) bytes_.resize(piece_units * unit_bytes);
    uint32_t sum[2] = {0, 0};
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
        const size_t want = std::min(piece_units, (static_cast<size_t>(n) - done) / unit_frames);
        const size_t got = file_->read(bytes_.data(), want * unit_bytes);
        const size_t whole = got / unit_bytes;
        if (ns == 2) decode_pair_columns(fmt_, bytes_.data(), whole, to_a + done, to_c + done, sum);
        else decode_one_column(fmt_, bytes_.data(), whole * unit_frames, to_a + done, sum[0]);
        done += whole * unit_frames;
        if (whole < want) {
            // The file ends (or failed) here: a partial frame or unit waits
            // in the byte buffer, and next() finds the end as a refill would.
            byte_fill_ = got - whole * unit_bytes;
            std::memmove(bytes_.data(), bytes_.data() + whole * unit_bytes, byte_fill_);
            break;
        }
    }
    // The frames read are below every checked signal's length (a test due
    // stops them), so each such signal's sum takes them all.
    if (sums)
        for (size_t i = 0; i < ns; ++i)
            if (sigs_[i].nsamp > pos_) sigs_[i].sum += sum[i];
    if (done == 0) return 0;
    // The frames read ahead now, into the buffer (decoded and checked
    // already): those still ahead from before, then the file's frames from
    // the rows they went to.
    const size_t keep = static_cast<size_t>(ahead);
    if (keep > 0) {
        scratch_.resize(keep * ns);
        for (size_t t = 0; t < keep; ++t)
            for (size_t i = 0; i < ns; ++i) {
                const size_t f = done + t;  // frame of the file, from the old pos_
                scratch_[t * ns + i] = f < keep ? buf_[(first + f) * ns + i]
                                               : static_cast<int32_t>(col[i][f - static_cast<size_t>(sigs_[i].skew)]);
            }
        std::copy(scratch_.begin(), scratch_.end(), buf_.begin());
    }
    pos_ += static_cast<long>(done);
    base_ = pos_;
    buf_samples_ = processed_ = keep * ns;
    return done;
}

std::vector<std::unique_ptr<GroupReader>> open_header_groups(const HeaderInfo &h, unsigned limit,
                                                             const GroupOptions &options,
                                                             std::vector<unsigned> &opened) {
    std::vector<std::unique_ptr<GroupReader>> groups;
    // Many signal files share one budget for their buffers, so that a header
    // listing thousands of files cannot take gigabytes.
    GroupOptions shared = options;
    shared.header_file = h.file_name;
    size_t files = 0;
    for (size_t k = 0; k < h.signals.size(); ++k)
        if ((k == 0 || h.signals[k].group != h.signals[k - 1].group) && h.signals[k].fmt != 0) ++files;
    if (files > 0) {
        shared.refill_samples = std::clamp<size_t>(kBufferBudgetSamples / files, 256, kBlockSamples);
        shared.file_buffer = std::clamp<size_t>(kBufferBudgetSamples * 4 / files, 1024, 65536);
    }
    unsigned remaining = limit;
    size_t i = 0;
    unsigned next_signal = options.first_signal;
    while (i < h.signals.size()) {
        size_t j = i;
        while (j < h.signals.size() && h.signals[j].group == h.signals[i].group) ++j;
        size_t count = j - i;
        if (count <= remaining) {
            std::vector<SignalSpec> group_signals(h.signals.begin() + static_cast<long>(i),
                                                  h.signals.begin() + static_cast<long>(j));
            GroupOptions o = shared;
            o.first_signal = next_signal;
            std::unique_ptr<GroupReader> g = GroupReader::open(group_signals, o);
            if (g) {
                for (size_t k = i; k < j; ++k) opened.push_back(static_cast<unsigned>(k));
                remaining -= static_cast<unsigned>(count);
                next_signal += static_cast<unsigned>(count);
                groups.push_back(std::move(g));
            }
        }
        i = j;
    }
    return groups;
}

}  // namespace wfdb
