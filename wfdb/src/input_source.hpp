// Sources of input frames: one signal group of a single-segment record
// (GroupReader) or a whole multi-segment record (SegmentedReader). Each
// source delivers frames of its own signals (spf samples per signal, in signal
// order) from a buffer of whole decoded frames.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "header.hpp"
#include "segment_mapping.hpp"

namespace wfdb {

class InputFile;
class FlacReader;
struct SampleCodec;
struct Columns;

// Status of one frame read: > 0 signals present, -1 end of data, -3
// unexpected end of file or unopenable segment, -4 checksum mismatch.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Samples per frame over this source's signals.
    int frame_size() const { return frame_size_; }
    unsigned signal_count() const { return nsig_; }
    unsigned group_count() const { return ngroups_; }
    // The next frame: a pointer to frame_size() samples that stays valid
    // until the next call on this source, and its status. Frames that need no
    // checks are served from a ready window without a virtual call.
    const int32_t *next(int &status) {
        if (cur_ < end_) {
            const int32_t *p = cur_;
            cur_ += frame_size_;
            ++pos_;
            status = win_status_;
            return p;
        }
        return next_slow(status);
    }
    // Hands the ready window over to the caller, counting its frames as
    // delivered; return_window gives back the part not used. Between the two
    // the caller must make no other call on this source. Every frame of a
    // window has the status `status` (always above 0).
    void take_window(const int32_t *&cur, const int32_t *&end, int &status) {
        cur = cur_;
        end = end_;
        status = win_status_;
        if (frame_size_ > 0) pos_ += (end_ - cur_) / frame_size_;
        cur_ = end_ = nullptr;
    }
    void return_window(const int32_t *cur, const int32_t *end) {
        if (cur >= end) return;
        if (frame_size_ > 0) pos_ -= (end - cur) / frame_size_;
        cur_ = cur;
        end_ = end;
    }
    // Takes back the last frame read when it ended the data (status -1):
    // the next read reads it again, as if it had not been made.
    void unread_end() { --pos_; }
    // Moves to output frame `frame` (group-relative message numbers use
    // `group`). Returns 0, -1, or kSeekRefused where the source is left
    // exactly as it was (the next read gives the frame that would have come
    // next).
    static constexpr int kSeekRefused = -2;
    virtual int seek(long frame, unsigned group) = 0;
    // Moves to frame 0 as the source was when opened: the checks of the
    // stated lengths and checksums that a seek turns off are made again.
    // Returns 0 or -1.
    virtual int restart(unsigned group) { return seek(0, group); }
    // What the reads from here give, where the source can tell without
    // reading: `ok` frames that succeed (or fail with a checksum error), then
    // a frame of status `end_status`. False where that is not known.
    virtual bool frames_ahead(long &ok, int &end_status) const {
        (void)ok;
        (void)end_status;
        return false;
    }
    // Frames from here that are certain to succeed without any file being
    // read (a null segment); 0 where none are.
    virtual long certain_frames() const { return 0; }
    // Frames from here that the headers state (reads may give fewer or
    // more), or -1 where they state none.
    virtual long stated_frames() const { return -1; }
    // For the frame delivered last: per signal of the source, true where the
    // signal is absent from the data (a segment without it), or null when
    // every signal is present.
    virtual const uint8_t *absent_signals() const { return nullptr; }
    // Delivers up to `frames` frames straight into columns of doubles (the
    // first signal's samples from a, the second's from c) where the source
    // can decode them without its frame buffer: no window ready, one or two
    // signals of format 212 or 16 (deskewed, where a skew is set; c unused
    // with one signal). Up to `frames` rows of the columns may be written,
    // beyond the frames delivered where a skew is set. The frames delivered
    // need no checksum test and have the status signal_count(); the file's
    // end, a checksum due and a partial frame (or 212 unit) are left to
    // next(). Returns the frames delivered (0 where the source cannot).
    virtual size_t read_columns(double *a, double *c, size_t frames) {
        (void)a;
        (void)c;
        (void)frames;
        return 0;
    }

    // Frames from here that the source holds decoded and that need no
    // checks, where it serves them as deskewed copies (a skewed group): the
    // first as stored at `frames`, the samples at position p of a frame
    // `skew_samples[p]` samples further on. Decodes more where too few are
    // held. Returns their count (0 where the source has none such: its
    // window or next() serves them); take_stored(n) delivers n of them.
    virtual size_t stored_frames(const int32_t *&frames, const size_t *&skew_samples) {
        (void)frames;
        (void)skew_samples;
        return 0;
    }
    virtual void take_stored(size_t n) { (void)n; }

    // Delivers up to `frames` frames straight into the columns of a
    // column-major double matrix (as store_frames stores them, `c` picking
    // and converting) where the source maps them from windows its own
    // readers hold ready (a multi-segment record), the last frame also into
    // `last`. The frames delivered need no checks and have a status above 0.
    // Returns the frames delivered (0 where the source cannot; next() then
    // reads on).
    virtual size_t read_mapped_columns(double *out, size_t ld, const Columns &c, size_t frames, int32_t *last) {
        (void)out;
        (void)ld;
        (void)c;
        (void)frames;
        (void)last;
        return 0;
    }

protected:
    virtual const int32_t *next_slow(int &status) = 0;
    void drop_window() { cur_ = end_ = nullptr; }
    void set_window(const int32_t *cur, const int32_t *end, int status) {
        cur_ = cur;
        end_ = end;
        win_status_ = status;
    }
    const int32_t *cur_ = nullptr;  // ready window [cur_, end_) of whole frames
    const int32_t *end_ = nullptr;
    int win_status_ = 0;            // status of every frame of the window
    long pos_ = 0;                  // next output frame
    int frame_size_ = 0;
    unsigned nsig_ = 0;
    unsigned ngroups_ = 1;
};

// Options for opening the groups of one header.
struct GroupOptions {
    unsigned first_signal = 0;  // open-signal number of the group's first signal (messages)
    bool verify_checksums = true;
    long frame_limit = -1;      // stored frames to read at most (-1: to the end of the file)
    size_t block_size = 8192;   // seek alignment when the header gives no bsize
    size_t file_buffer = 0;     // read-ahead bytes of the signal file (0: the default)
    size_t refill_samples = 0;  // samples decoded per refill (0: the default)
    std::string header_file;    // the header naming the file: looked up beside it first
};

class GroupReader : public FrameSource {
public:
    // `signals` are the group's signals (one file). Returns null with
    // nothing reported when the file cannot be opened.
    static std::unique_ptr<GroupReader> open(const std::vector<SignalSpec> &signals,
                                             const GroupOptions &options);
    ~GroupReader() override;

    int seek(long frame, unsigned group) override;
    int restart(unsigned group) override;
    bool frames_ahead(long &ok, int &end_status) const override;
    size_t read_columns(double *a, double *c, size_t frames) override;
    size_t stored_frames(const int32_t *&frames, const size_t *&skew_samples) override;
    void take_stored(size_t n) override;
    void set_first_signal(unsigned s) { first_signal_ = s; }
    // Changes the deskew of signal i of the group (ignored unless 0 <= k <= max skew).
    bool set_skew(unsigned i, int k);
    int skew(unsigned i) const { return sigs_[i].skew; }
    long start_offset() const { return offset_; }

protected:
    const int32_t *next_slow(int &status) override;

private:
    GroupReader() = default;
    struct Sig {
        int spf = 1;
        int skew = 0;
        int pos = 0;           // offset of the signal's samples in a frame
        long nsamp = 0;        // header frames (0: unknown)
        int32_t cksum = 0;     // header checksum
        uint32_t sum = 0;      // running sum of the stored values
        int32_t initval = 0;
        int32_t running = 0;   // format 8 running value
    };
    bool fill(long frames_end);
    void decode_more(size_t want_samples);
    void post_process(size_t from, size_t to);
    size_t summed_samples(size_t available, bool &sums_count) const;
    void deskew(long frame, long count, int32_t *out) const;
    long long samples_left() const;  // samples the frame limit still allows (limit_ >= 0)
    int seek_forward(long frame, unsigned group);  // seek by reading on (files that cannot seek)
    int frame_status(long frame);
    void schedule_first_check();
    void note_skews();  // skew_samples_ from the signals' skews

    std::unique_ptr<InputFile> file_;
    const SampleCodec *codec_ = nullptr;
    std::unique_ptr<FlacReader> flac_;   // FLAC formats
    int32_t flac_invalid_ = 0;
    bool flac_error_ = false;            // a decoding error ended the stream
    bool flac_seek_failed_ = false;      // the last seek went past the stream's end
    bool null_format_ = false;
    int fmt_ = 0;
    std::vector<Sig> sigs_;
    std::vector<int> sig_of_pos_;  // signal index of each position in a frame (format 8, sums)
    int max_skew_ = 0;
    long offset_ = 0;
    size_t block_ = 8192;
    bool seekable_ = true;
    unsigned first_signal_ = 0;
    bool verify_ = true;
    bool checks_ = true;         // off after a seek
    long limit_ = -1;            // stored frames at most
    size_t block_samples_ = 0;   // samples decoded per refill (0: kBlockSamples)
    long next_check_ = -1;       // output frame at which a checksum is due (-1: none)
    size_t refill_ = 0;          // samples of the next refill (small after a seek, then growing)

    std::vector<int32_t> buf_;   // decoded samples from stored frame base_ on
    size_t buf_samples_ = 0;
    size_t processed_ = 0;       // samples whose checksums and invalid codes are done
    long base_ = 0;
    std::vector<uint8_t> bytes_; // undecoded bytes (a partial unit)
    size_t byte_fill_ = 0;
    size_t skip_samples_ = 0;    // samples to drop after an unaligned seek
    bool eof_ = false;
    std::vector<int32_t> scratch_;
    std::vector<int32_t> deskewed_;      // deskewed frames: the last delivered and the ready window
    std::vector<size_t> skew_samples_;   // per frame position: its signal's skew times the frame size
    std::vector<uint32_t> position_sums_;  // checksum work space, one per frame position
    std::vector<uint32_t> frame_sums_;     // and four frames' worth of running sums
};

// A multi-segment record (fixed or variable layout) read as one source.
class SegmentedReader : public FrameSource {
public:
    // `master` is the master header; `first` the header of its first segment
    // (the layout header for a variable layout). `nsig` limits the signals.
    static std::unique_ptr<SegmentedReader> open(const HeaderInfo &master, const HeaderInfo &first,
                                                 unsigned nsig, unsigned first_signal,
                                                 size_t block_size);
    ~SegmentedReader() override;
    int seek(long frame, unsigned group) override;
    int restart(unsigned group) override;
    long certain_frames() const override;
    long stated_frames() const override { return total_ > pos_ ? total_ - pos_ : 0; }
    const uint8_t *absent_signals() const override { return any_absent_ ? absent_.data() : nullptr; }
    size_t read_mapped_columns(double *out, size_t ld, const Columns &c, size_t frames, int32_t *last) override;
    const std::vector<SignalSpec> &signals() const { return layout_; }
    long total_length() const { return total_; }
    bool variable_layout() const { return variable_; }

protected:
    const int32_t *next_slow(int &status) override;

private:
    SegmentedReader() = default;
    bool open_segment(size_t k, bool reading);
    void close_segment();
    void pad_segment(long from);  // the current segment as invalid frames from `from` on
    void end_of_segment_data();
    const int32_t *map_block(int &status);
    size_t take_group_windows(size_t most);

    struct Mapping {
        int from = -1;      // position in the segment frame, -1: absent
        int group = 0;      // the segment group holding it, and the position there
        int group_pos = 0;
        int count = 0;      // samples per frame copied
        bool scale = false;
        double factor = 1, shift = 0;
        const int32_t *table = nullptr;  // rescaled values of [table_lo, table_lo + table_size), or null
        int32_t table_lo = 0;
        uint32_t table_size = 0;
    };
    // Rescaled values of every sample a narrow format stores, made once for
    // a factor and shift and kept for the later segments that have them.
    struct RescaleTable {
        double factor = 1, shift = 0;
        int32_t lo = 0;
        std::vector<int32_t> values;
    };
    void attach_table(Mapping &m, int fmt, long frames);
    // One sample position of a block mapped from a segment group's window.
    struct Lane {
        const int32_t *in = nullptr;  // the first frame's sample in the group window
        size_t in_step = 0;           // the group's frame size
        size_t at = 0;                // position in the record frame
        const Mapping *m = nullptr;
    };
    template <int P>
    static void map_lanes(const Lane *lanes, size_t n, int32_t *out, size_t fs);
    size_t map_one_group_wide(const std::vector<Lane> &lanes, size_t n, int32_t *out);
    HeaderInfo master_;
    std::vector<SignalSpec> layout_;
    std::vector<size_t> layout_index_;  // index of each layout signal in the first header
    bool variable_ = false;
    long total_ = 0;
    size_t block_ = 8192;
    unsigned first_signal_ = 0;
    size_t seg_ = 0;               // current segment
    bool seg_open_ = false;
    bool seg_null_ = false;
    long seg_pos_ = 0;             // frame within a null segment
    int present_ = 0;              // signals present in the current segment
    std::vector<std::unique_ptr<GroupReader>> groups_;
    std::vector<int> group_frame_pos_;  // where each group's frame starts in seg_frame_
    std::vector<int32_t> seg_frame_;
    int seg_frame_size_ = 0;
    std::vector<std::vector<Mapping>> maps_;  // per layout signal: one entry
    std::vector<RescaleTable> tables_;        // made for the segments read so far
    std::vector<int32_t> frame_;
    std::vector<int32_t> block_frames_;  // mapped or null frames served as a window
    bool block_holds_mapped_ = false;    // false: block_frames_ holds invalid samples only
    std::vector<size_t> block_invalid_rows_;  // per frame position: leading frames of block_frames_ invalid there
    std::vector<const int32_t *> block_cur_, block_end_;  // group windows while mapping
    std::vector<Lane> block_lanes_;
    std::vector<SampleRoute> block_routes_;
    GroupFramePlan block_plan_;
    unsigned record_nsig_ = 0;     // signals of the record (each segment is opened for them)
    bool identity_ = false;        // the segment frame is the record frame (one group, no mapping)
    bool leave_windows_ = false;   // the next frame read leaves the group windows to read_mapped_columns
    std::vector<uint8_t> absent_;  // per layout signal, for the current segment
    bool any_absent_ = false;
    bool failed_ = false;
    bool seg_length_noted_ = false;  // the segment's own length differs from the master's
    std::set<size_t> length_warned_;  // segments whose length was reported
};

// Opens the groups of a header's signals as isigopen does: group by group in
// header order, skipping a group that has more signals than the remaining
// slots or whose file cannot be opened. `opened` receives the header indices
// of the opened signals.
std::vector<std::unique_ptr<GroupReader>> open_header_groups(const HeaderInfo &h, unsigned limit,
                                                             const GroupOptions &options,
                                                             std::vector<unsigned> &opened);

}  // namespace wfdb
