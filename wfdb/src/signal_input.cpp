// Signal input: isigopen, getvec/getframe, resolution modes, seeking,
// resampling, sample(), header queries (sampfreq, getinfo), the input
// signal settings and isigclose. The bulk reads over the same state are in
// bulk_read.cpp.
#include "signal_input.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codec.hpp"
#include "instance.hpp"
#include "resample.hpp"
#include "wfdb/wfdb.h"
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

namespace wfdb {
namespace {

InputState &in() { return instance().input; }
RecordState &rec() { return instance().record; }

// Limits that keep absurd headers from causing huge allocations.
constexpr long kMaxFrameSize = 1L << 20;   // samples per frame
constexpr long kMaxSkewSamples = 1L << 22; // samples held to deskew

constexpr int kSampleCache = 4096;  // vectors in the sample() window

// Frames of the window getvec holds: in_time counts them as delivered
// already, so that getvec's copy from the window need not count each.
long held_frames(const InputState &s) {
    return s.frame_size > 0 ? static_cast<long>((s.win_end - s.win_cur) / s.frame_size) : 0;
}

// Gives a window taken by getvec back to its source before anything else
// uses the source.
void settle() {
    InputState &s = in();
    if (s.win_cur || s.win_end) {
        s.in_time -= held_frames(s);
        if (!s.sources.empty()) s.sources[0]->return_window(s.win_cur, s.win_end);
        s.win_cur = s.win_end = nullptr;
    }
}

void close_signals() {
    settle();
    InputState &s = in();
    s.record.clear();
    s.sources.clear();
    s.source_first_group.clear();
    s.signals.clear();
    s.groups = 0;
    s.frame_size = 0;
    s.all_spf1 = true;
    s.spf_max = 1;
    s.frame.clear();
    s.last_valid.clear();
    s.pad_start.clear();
    s.hr_frame.clear();
    s.hr_index = 0;
    s.cache.clear();
    s.cache_len = 0;
    s.cache_last.clear();
    s.fast = false;
}

// getvec can take its shortest path: one source, one sample per signal, no
// padding of invalid samples, no resampling.
void refresh_fast() {
    settle();
    InputState &s = in();
    s.fast = s.all_spf1 && s.sources.size() == 1 && !(rec().gv_mode & WFDB_GVPAD) &&
             rec().in_freq <= 0;
}

void update_samp_freq() {
    RecordState &r = rec();
    r.samp_freq = (r.gv_mode & WFDB_HIGHRES) ? r.frame_freq * r.spf_max : r.frame_freq;
}

char *copy_text(const std::string &s) {
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void fill_siginfo(WFDB_Siginfo &si, const SignalSpec &s, bool deep) {
    if (deep) {
        si.fname = copy_text(s.fname);
        si.desc = copy_text(s.desc);
        si.units = s.has_units ? copy_text(s.units) : nullptr;
    } else {
        si.fname = const_cast<char *>(s.fname.c_str());
        si.desc = const_cast<char *>(s.desc.c_str());
        si.units = s.has_units ? const_cast<char *>(s.units.c_str()) : nullptr;
    }
    si.gain = s.gain;
    si.initval = s.initval;
    si.group = s.group;
    si.fmt = s.fmt;
    si.spf = s.spf;
    si.bsize = s.bsize;
    si.adcres = s.adcres;
    si.adczero = s.adczero;
    si.baseline = s.baseline;
    si.nsamp = s.nsamp;
    si.cksum = s.cksum;
}

// One frame of every open source into `out`; the status of the frame.
int read_frame(int32_t *out) {
    settle();
    InputState &s = in();
    int status = 0;
    bool failed = false;
    int pos = 0;
    for (auto &src : s.sources) {
        int st = 0;
        const int32_t *p = src->next(st);
        std::memcpy(out + pos, p, static_cast<size_t>(src->frame_size()) * sizeof(int32_t));
        pos += src->frame_size();
        if (st < 0) { status = st; failed = true; }
        else if (!failed) status += st;
    }
    ++s.in_time;
    if (rec().gv_mode & WFDB_GVPAD) {
        for (size_t i = 0; i < s.signals.size(); ++i) {
            const InputSignal &sig = s.signals[i];
            int32_t *v = out + sig.frame_pos;
            // A signal absent from the current segment has no valid value to repeat.
            const uint8_t *absent = s.sources[sig.source]->absent_signals();
            if (absent && absent[sig.index_in_reader]) continue;
            for (int k = 0; k < sig.params.spf; ++k) {
                if (v[k] == WFDB_INVALID_SAMPLE) v[k] = s.last_valid[i];
                else s.last_valid[i] = v[k];
            }
        }
    }
    return status;
}

int no_signals_status() { return in().ever_opened ? -1 : 0; }

// getvec without resampling.
int raw_getvec(int32_t *v) {
    settle();
    InputState &s = in();
    if (s.sources.empty()) return no_signals_status();
    if (s.all_spf1) {
        if (s.sources.size() == 1 && !(rec().gv_mode & WFDB_GVPAD)) {
            int st = 0;
            const int32_t *p = s.sources[0]->next(st);
            const int fs = s.frame_size;
            if (fs <= 8) for (int i = 0; i < fs; ++i) v[i] = p[i];  // no library call for a few values
            else std::memcpy(v, p, static_cast<size_t>(fs) * sizeof(int32_t));
            ++s.in_time;
            return st;
        }
        return read_frame(v);
    }
    if ((rec().gv_mode & WFDB_HIGHRES) && s.spf_max > 1) {
        if (s.hr_index == 0) s.hr_status = read_frame(s.hr_frame.data());
        for (size_t i = 0; i < s.signals.size(); ++i) {
            const InputSignal &sig = s.signals[i];
            v[i] = s.hr_frame[static_cast<size_t>(sig.frame_pos) +
                              static_cast<size_t>(s.hr_index) * static_cast<size_t>(sig.params.spf) /
                                  static_cast<size_t>(s.spf_max)];
        }
        if (++s.hr_index >= s.spf_max) s.hr_index = 0;
        return s.hr_status;
    }
    int st = read_frame(s.frame.data());
    for (size_t i = 0; i < s.signals.size(); ++i) {
        const InputSignal &sig = s.signals[i];
        v[i] = frame_mean(s.frame.data() + sig.frame_pos, sig.params.spf);
    }
    return st;
}

bool resampling() {
    const RecordState &r = rec();
    return r.in_freq > 0 && r.in_freq != r.samp_freq;
}

// Primes the resampler: t := 0, A and B := the next two raw vectors.
void prime_resampler() {
    InputState &s = in();
    size_t n = std::max<size_t>(s.signals.size(), 1);
    s.rs_a.assign(n, 0);
    s.rs_b.assign(n, 0);
    s.rs_t = 0;
    raw_getvec(s.rs_a.data());
    s.rs_status = raw_getvec(s.rs_b.data());
    s.rs_tr = s.rs_n;
}

// A vector of n <= 8 values as two overlapping fixed-size copies: no loop
// and no library call (a 3-signal getvec loop spent a third of its time in
// a copy loop).
inline void copy_few(int32_t *to, const int32_t *from, int n) {
    if (n >= 4) {
        std::memcpy(to, from, 4 * sizeof(int32_t));
        std::memcpy(to + n - 4, from + n - 4, 4 * sizeof(int32_t));
    } else if (n >= 2) {
        std::memcpy(to, from, 2 * sizeof(int32_t));
        std::memcpy(to + n - 2, from + n - 2, 2 * sizeof(int32_t));
    } else if (n == 1) {
        to[0] = from[0];
    }
}

// A vector of n values.
inline void copy_vector(int32_t *to, const int32_t *from, size_t n) {
    if (n <= 8) copy_few(to, from, static_cast<int>(n));
    else std::memcpy(to, from, n * sizeof(int32_t));
}

int resampled_getvec(int32_t *v) {
    InputState &s = in();
    if (s.rs_tr > s.rs_mn) {
        s.rs_tr -= s.rs_mn;
        s.rs_t -= s.rs_mn;
    }
    const size_t n = s.signals.size();
    // Signals opened after setifreq (another record, or '+') widen the
    // vectors: their values start at 0, as before the first reads.
    if (s.rs_a.size() < n) {
        s.rs_a.resize(n, 0);
        s.rs_b.resize(n, 0);
    }
    int32_t *a = s.rs_a.data(), *b = s.rs_b.data();
    while (s.rs_t > s.rs_tr) {
        copy_vector(a, b, n);
        s.rs_status = raw_getvec(b);
        s.rs_tr += s.rs_n;
    }
    // rs_tr is a multiple of rs_n and rs_tr - rs_n <= rs_t <= rs_tr: the
    // step is rs_t % rs_n without a division.
    long phase = s.rs_t - (s.rs_tr - s.rs_n);
    if (phase == s.rs_n) phase = 0;
    if (phase == 0) {
        copy_vector(v, a, n);
    } else {
        for (size_t i = 0; i < n; ++i) v[i] = interpolated(a[i], b[i], phase, s.rs_n, s.rs_recip);
    }
    copy_vector(a, b, n);
    s.rs_t += s.rs_m;
    return s.rs_status;
}

int getvec_internal(int32_t *v) {
    if (resampling() && !in().sources.empty()) return resampled_getvec(v);
    return raw_getvec(v);
}

// Position of the next getvec in the current time unit (without resampling).
long current_position() {
    const InputState &s = in();
    if ((rec().gv_mode & WFDB_HIGHRES) && s.spf_max > 1 && !s.all_spf1) {
        if (s.hr_index == 0) return s.in_time * s.spf_max;
        return (s.in_time - 1) * s.spf_max + s.hr_index;
    }
    return s.in_time - held_frames(s);
}

int group_settime(unsigned g, long t) {
    settle();
    InputState &s = in();
    RecordState &r = rec();
    if (t < 0) t = (t == LONG_MIN) ? LONG_MAX : -t;
    if (r.in_freq > 0 && r.samp_freq > 0) {
        double x = static_cast<double>(t) * r.samp_freq / r.in_freq;
        t = x < 9.0e18 ? static_cast<long>(x) : static_cast<long>(9.0e18);
    }
    long frame = t;
    int rem = 0;
    if ((r.gv_mode & WFDB_HIGHRES) && s.spf_max > 1) {
        frame = t / s.spf_max;
        rem = static_cast<int>(t % s.spf_max);
    }
    if (g >= s.groups) {
        report("isgsettime: incorrect signal group number %d\n", static_cast<int>(g));
        return -2;
    }
    // The source holding group g (a multi-segment record is positioned as a whole).
    size_t src = 0;
    while (src + 1 < s.sources.size() && s.source_first_group[src + 1] <= g) ++src;
    int rc = s.sources[src]->seek(frame, g);
    if (rc == FrameSource::kSeekRefused) return -1;  // the input stays where it was
    s.cache_len = 0;
    if (rc < 0) {
        // A resampled read after a failed seek has nothing to interpolate
        // from: it reports the failure (-3) before reading on.
        if (g == 0 && resampling()) {
            std::fill(s.rs_a.begin(), s.rs_a.end(), WFDB_INVALID_SAMPLE);
            std::fill(s.rs_b.begin(), s.rs_b.end(), WFDB_INVALID_SAMPLE);
            s.rs_t = 0;
            s.rs_tr = s.rs_n;
            s.rs_status = -3;
        }
        return rc;
    }
    if (g == 0) {
        s.in_time = frame;
        s.hr_index = 0;
        if (frame == 0) s.last_valid = s.pad_start;
        if (rem > 0 && !s.all_spf1) {
            s.hr_status = read_frame(s.hr_frame.data());
            s.hr_index = rem;
        }
        // Re-primed only when resampling: at the record's own frequency the
        // seek is exact (the two vectors setifreq consumed are not lost again).
        if (resampling() && !s.sources.empty()) prime_resampler();
    }
    return 0;
}

int settime_all(long t) {
    settle();
    InputState &s = in();
    if (s.sources.empty()) return 0;
    if (rec().in_freq <= 0 && t == current_position()) return 0;
    int result = 0;
    auto seek_group = [&](unsigned g) {
        int rc = group_settime(g, t);
        if (rc < 0 && result == 0) result = rc;
    };
    // Groups 1..n-1, then group 0. A multi-segment record holds several
    // groups in one source and is positioned through its first group only.
    for (unsigned g = 1; g < s.groups; ++g) {
        size_t src = 0;
        while (src + 1 < s.sources.size() && s.source_first_group[src + 1] <= g) ++src;
        if (s.source_first_group[src] != g) continue;
        seek_group(g);
    }
    seek_group(0);
    return result;
}

// Every input signal back at sample 0 as isigopen left it, the checks that
// seeks turn off made again (a read of the whole record from its start).
int restart_all() {
    settle();
    InputState &s = in();
    s.cache_len = 0;
    if (s.sources.empty()) return 0;
    int result = 0;
    for (size_t i = 0; i < s.sources.size(); ++i)
        if (s.sources[i]->restart(s.source_first_group[i]) < 0) result = -1;
    s.in_time = 0;
    s.hr_index = 0;
    s.last_valid = s.pad_start;
    if (resampling()) prime_resampler();
    return result;
}

int open_record(const char *record_arg, WFDB_Siginfo *siarray, int nsig) {
    InputState &s = in();
    RecordState &r = rec();
    std::string record = record_arg ? record_arg : "";
    bool append = !record.empty() && record[0] == '+';
    if (append) {
        record.erase(0, 1);
    } else {
        close_signals();
        s.in_time = 0;  // a fresh record starts at frame 0
    }
    record = strip_hea(record);
    std::string base = record_base_name(record);
    if (base.size() > kMaxRecordName) base.resize(kMaxRecordName);
    r.current_record = base;

    HeaderInfo h;
    int rc = read_header(record, h);
    if (rc < 0) return rc;
    HeaderInfo first;
    bool multi = h.nseg > 0;
    if (multi) {
        if (h.segments.empty()) return -2;
        const SegmentSpec &seg0 = h.segments[0];
        if (seg0.name == "~") {
            report("init: can't open header for record %s\n", seg0.name.c_str());
            return -1;
        }
        rc = read_header(seg0.name, first, kHeaderInSegment, h.file_name);
        if (rc < 0) return rc;
    }
    const HeaderInfo &sigs = multi ? first : h;
    unsigned n = static_cast<unsigned>(sigs.signals.size());
    if (n == 0) {
        if (nsig != 0) report("isigopen: record %s has no signals\n", record.c_str());
        s.header = sigs;
        return 0;
    }
    if (nsig <= 0) {
        s.header = sigs;
        unsigned want = std::min<unsigned>(static_cast<unsigned>(-static_cast<long>(nsig)), n);
        if (siarray)
            for (unsigned i = 0; i < want; ++i) fill_siginfo(siarray[i], s.header.signals[i], false);
        return static_cast<int>(n);
    }
    s.header = sigs;

    // Size limits before anything is allocated.
    long fs = 0;
    long skew_samples = 0;
    for (const SignalSpec &sp : sigs.signals) {
        fs += sp.spf;
        skew_samples = std::max(skew_samples, static_cast<long>(sp.skew) * sp.spf);
        if (fs > kMaxFrameSize) break;
    }
    if (fs > kMaxFrameSize) {
        report("isigopen: total frame size too large in record %s\n", record.c_str());
        close_signals();
        return -3;
    }
    if (skew_samples > kMaxSkewSamples) {
        report("isigopen: maximum skew too large in record %s\n", record.c_str());
        close_signals();
        return -3;
    }

    // Every signal file stays open while the record is: refused before the
    // first is opened when they would take the descriptors left to the host.
    if (!multi) {
        long files = 0;
        unsigned slots = std::min<unsigned>(static_cast<unsigned>(nsig), n);
        for (size_t i = 0, j; i < sigs.signals.size(); i = j) {
            for (j = i; j < sigs.signals.size() && sigs.signals[j].group == sigs.signals[i].group; ++j) {}
            if (j - i > slots) continue;  // a group that does not fit is skipped, as when opening
            slots -= static_cast<unsigned>(j - i);
            if (sigs.signals[i].fmt != 0) ++files;
        }
        // A few files are left to the check at each open; counting the
        // process's descriptors is for records that could come near the limit.
        long available = files > 16 ? input_files_available() : files;
        if (files > available) {
            report("isigopen: record %s has %ld signal files, more than the %ld that can still be opened\n",
                   record.c_str(), files, available);
            close_signals();
            return -3;
        }
    }

    unsigned first_signal = static_cast<unsigned>(s.signals.size());
    unsigned first_group = s.groups;
    unsigned limit = std::min<unsigned>(static_cast<unsigned>(nsig), n);
    std::vector<InputSignal> added;
    bool pad_invalid = false;
    if (multi) {
        std::unique_ptr<SegmentedReader> mr =
            SegmentedReader::open(h, first, limit, first_signal, s.buffer_size);
        if (mr->signals().empty()) {
            report("isigopen: none of the signals for record %s is readable\n", record.c_str());
            return 0;
        }
        // GVPAD: a variable layout's initial values are no sample of the record.
        pad_invalid = mr->variable_layout();
        unsigned k = 0;
        int pos = s.frame_size;
        for (const SignalSpec &sp : mr->signals()) {
            InputSignal is;
            is.params = sp;
            is.params.group = first_group + sp.group;
            is.source = static_cast<unsigned>(s.sources.size());
            is.index_in_reader = k++;
            is.frame_pos = pos;
            pos += sp.spf;
            added.push_back(is);
        }
        long stated = r.rec_len;
        if (stated == 0) r.rec_len = mr->total_length();
        s.source_first_group.push_back(first_group);
        s.groups += mr->group_count();
        s.frame_size += mr->frame_size();
        s.sources.push_back(std::move(mr));
    } else {
        GroupOptions o;
        o.first_signal = first_signal;
        o.block_size = s.buffer_size;
        std::vector<unsigned> opened;
        std::vector<std::unique_ptr<GroupReader>> groups = open_header_groups(h, limit, o, opened);
        size_t oi = 0;
        for (auto &g : groups) {
            unsigned group = s.groups++;
            for (unsigned k = 0; k < g->signal_count(); ++k, ++oi) {
                InputSignal is;
                is.params = h.signals[opened[oi]];
                is.params.group = group;
                is.source = static_cast<unsigned>(s.sources.size());
                is.reader = g.get();
                is.index_in_reader = k;
                is.frame_pos = s.frame_size;
                s.frame_size += is.params.spf;
                added.push_back(is);
            }
            s.source_first_group.push_back(group);
            s.sources.push_back(std::move(g));
        }
    }
    if (added.empty()) {
        report("isigopen: none of the signals for record %s is readable\n", record.c_str());
        return 0;
    }
    s.ever_opened = true;
    for (InputSignal &is : added) {
        if (is.params.spf != 1) s.all_spf1 = false;
        s.spf_max = std::max(s.spf_max, is.params.spf);
        s.last_valid.push_back(pad_invalid ? WFDB_INVALID_SAMPLE : is.params.initval);
        s.signals.push_back(is);
    }
    s.pad_start = s.last_valid;
    s.frame.assign(static_cast<size_t>(s.frame_size), 0);
    s.hr_frame.assign(static_cast<size_t>(s.frame_size), 0);
    s.hr_index = 0;
    r.spf_max = s.spf_max;
    update_samp_freq();
    refresh_fast();
    // Signals added to another record's ('+') belong to no one record.
    s.record = append ? std::string() : record;
    if (siarray)
        for (size_t i = 0; i < added.size(); ++i) fill_siginfo(siarray[i], added[i].params, true);
    return static_cast<int>(added.size());
}

void collect_info(const std::string &record) {
    InputState &s = in();
    s.info.clear();
    s.info_next = 0;
    s.info_collected = true;
    std::string text;
    if (read_whole_input("hea", record, text)) s.info = header_info_strings(text);
    if (read_whole_input("info", record, text))
        for (std::string &x : info_file_strings(text)) s.info.push_back(std::move(x));
}

char *next_info() {
    InputState &s = in();
    if (s.info_next >= s.info.size()) return nullptr;
    return const_cast<char *>(s.info[s.info_next++].c_str());
}

}  // namespace

unsigned input_signal_count() { return static_cast<unsigned>(in().signals.size()); }

bool input_signal_calibration(unsigned s, double &gain, int &baseline) {
    const InputState &st = in();
    if (s >= st.signals.size()) return false;
    gain = st.signals[s].params.gain;
    baseline = st.signals[s].params.baseline;
    return true;
}

long input_time() { return in().in_time - held_frames(in()); }

void input_settle() { settle(); }
bool input_resampling() { return resampling(); }
int input_resampled_vector(int32_t *v) { return resampled_getvec(v); }
int input_no_signals_status() { return no_signals_status(); }
int input_restart() { return restart_all(); }

void input_forget_info() {
    InputState &s = in();
    s.info.clear();
    s.info.shrink_to_fit();
    s.info_next = 0;
    s.info_collected = false;
}

void input_close_all() {
    close_signals();
    InputState &s = in();
    s.ever_opened = false;
    s.in_time = 0;
    s.info.clear();
    s.info_next = 0;
    s.info_collected = false;
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API int isigopen(char *record, WFDB_Siginfo *siarray, int nsig) {
    // The caller's text is never written into (".hea" is cut from a copy):
    // a read-only name must work.
    return guarded("isigopen", -1, [&] {
        return open_record(record, siarray, nsig);
    });
}

namespace wfdb {
namespace {

// getvec when the ready window is empty: refills it (fast case) or takes the
// general path.
__attribute__((noinline)) int getvec_refill(WFDB_Sample *vector) {
    return guarded("getvec", -1, [&] {
        InputState &s = in();
        const int n = s.frame_size;
        if (s.win_cur < s.win_end) {  // a window of wide frames
            std::memcpy(vector, s.win_cur, static_cast<size_t>(n) * sizeof(int32_t));
            s.win_cur += n;
            return s.win_status;
        }
        if (!s.fast) return getvec_internal(vector);
        s.win_cur = s.win_end = nullptr;
        int st = 0;
        FrameSource &src = *s.sources[0];
        const int32_t *p = src.next(st);
        std::memcpy(vector, p, static_cast<size_t>(n) * sizeof(int32_t));
        src.take_window(s.win_cur, s.win_end, s.win_status);
        s.in_time += 1 + held_frames(s);  // this frame and the window's
        return st;
    });
}

// getvec's copy of a frame of more than eight samples from the ready window.
__attribute__((noinline)) int getvec_long(WFDB_Sample *vector, InputState &s) {
    const int32_t *p = s.win_cur;
    const size_t n = static_cast<size_t>(s.frame_size);
    std::memcpy(vector, p, n * sizeof(int32_t));
    s.win_cur = p + n;
    return s.win_status;
}

// getvec's copy of a frame other than two samples wide from the ready window
// (longer ones in a call of their own: no saved register here).
__attribute__((noinline)) int getvec_wide(WFDB_Sample *vector, InputState &s) {
    const int32_t *p = s.win_cur;
    const int n = s.frame_size;
    if (__builtin_expect(n > 8, 0)) return getvec_long(vector, s);
    copy_few(vector, p, n);
    s.win_cur = p + n;
    return s.win_status;
}

}  // namespace
}  // namespace wfdb

// Aligned to a cache line: where the linker happens to place the few
// instructions of the hot path moved a getvec loop by up to 20 % between
// builds that differ elsewhere.
WFDB_API __attribute__((aligned(64))) int getvec(WFDB_Sample *vector) {
    // The hot path: a copy of the next two-sample frame from the ready
    // window. Everything else is a tail call, so that this path has no
    // guard check, no call and no saved register (a loop of getvec over
    // record 100 takes 13% less).
    Instance *const inst = instance_made();
    if (__builtin_expect(inst == nullptr, 0)) return getvec_refill(vector);
    InputState &s = inst->input;
    const int32_t *p = s.win_cur;
    if (__builtin_expect(p >= s.win_end, 0)) return getvec_refill(vector);
    if (__builtin_expect(s.frame_size != 2, 0)) return getvec_wide(vector, s);
    std::memcpy(vector, p, 2 * sizeof(int32_t));
    s.win_cur = p + 2;
    return s.win_status;
}

WFDB_API int getframe(WFDB_Sample *vector) {
    return guarded("getframe", -1, [&] {
        InputState &s = in();
        // One source, no window held by getvec, no padding: read_frame's
        // work without its loop.
        if (s.sources.size() == 1 && !s.win_cur && !s.win_end && !(rec().gv_mode & WFDB_GVPAD)) {
            FrameSource &src = *s.sources[0];
            int st = 0;
            const int32_t *p = src.next(st);
            const int n = src.frame_size();
            if (n == 2) std::memcpy(vector, p, 2 * sizeof(int32_t));
            else std::memcpy(vector, p, static_cast<size_t>(n) * sizeof(int32_t));
            ++s.in_time;
            return st;
        }
        if (s.sources.empty()) return no_signals_status();
        return read_frame(vector);
    });
}

// getvec and getframe as this library defines them, for the bulk reads
// (bulk_read.cpp) to tell them from a caller's functions of the same names.
extern "C" int wfdb_own_getvec(WFDB_Sample *) __attribute__((alias("getvec"), visibility("hidden")));
extern "C" int wfdb_own_getframe(WFDB_Sample *) __attribute__((alias("getframe"), visibility("hidden")));

WFDB_API int isigsettime(WFDB_Time t) {
    return guarded("isigsettime", -1, [&] { return settime_all(t); });
}

WFDB_API int isgsettime(WFDB_Group g, WFDB_Time t) {
    return guarded("isgsettime", -1, [&] { return group_settime(g, t); });
}

WFDB_API void setgvmode(int mode) {
    guarded_void("setgvmode", [&] {
        if (mode < 0) {
            const char *e = std::getenv("WFDBGVMODE");
            mode = e ? static_cast<int>(std::strtol(e, nullptr, 10)) : 0;
        }
        rec().gv_mode = mode & (WFDB_HIGHRES | WFDB_GVPAD);
        in().hr_index = 0;
        in().cache_len = 0;  // sample()'s window holds vectors of the old mode
        update_samp_freq();
        refresh_fast();
    });
}

WFDB_API int getgvmode(void) {
    return guarded("getgvmode", 0, [] { return rec().gv_mode; });
}

WFDB_API int getspf(void) {
    return guarded("getspf", 1, [] {
        const RecordState &r = rec();
        if (r.samp_freq == r.frame_freq || r.frame_freq <= 0) return 1;
        const double spf = r.samp_freq / r.frame_freq + 0.5;
        return spf >= 1 && spf < 2147483647.0 ? static_cast<int>(spf) : 1;  // never a cast out of range
    });
}

WFDB_API WFDB_Frequency sampfreq(char *record) {
    return guarded("sampfreq", -1.0, [&]() -> double {
        RecordState &r = rec();
        if (!record) return r.samp_freq;
        const std::string name = strip_hea(record);  // the caller's text stays as it is
        std::string base = record_base_name(name);
        if (base.size() > kMaxRecordName) base.resize(kMaxRecordName);
        r.current_record = base;
        // As setsampfreq(0): the header's own frequency is taken without the
        // "differs" warning, and a header that cannot be read leaves 0.
        r.frame_freq = 0;
        update_samp_freq();
        HeaderInfo h;
        int rc = read_header(name, h);
        if (rc < 0) return rc;
        return r.samp_freq;
    });
}

WFDB_API char *getinfo(char *record) {
    return guarded("getinfo", static_cast<char *>(nullptr), [&]() -> char * {
        InputState &s = in();
        if (record) {
            collect_info(strip_hea(record));  // the caller's text stays as it is
            return next_info();
        }
        if (!s.info_collected) {
            if (rec().current_record.empty()) {
                report("getinfo: caller did not specify record name\n");
                return nullptr;
            }
            collect_info(rec().current_record);
        }
        return next_info();
    });
}

WFDB_API int setifreq(WFDB_Frequency f) {
    return guarded("setifreq", -1, [&] {
        RecordState &r = rec();
        in().cache_len = 0;  // sample()'s window holds vectors at the old frequency
        if (r.samp_freq <= 0) {
            report("setifreq: no open input record\n");
            r.in_freq = 0;
            refresh_fast();
            return -1;
        }
        if (!(f > 0)) {
            report("setifreq: improper frequency %g (must be > 0)\n", f);
            r.in_freq = 0;
            refresh_fast();
            return -1;
        }
        // The two frequencies' common step h (to 0.005 Hz) gives the
        // resampler's integer ratio M:N. Refused, rather than resampled at a
        // wrong ratio: a step that is not found within the bound (an infinite
        // or absurdly large or small f), a ratio too large for the
        // resampler's arithmetic, or one that misses f/SampFreq.
        double g = r.samp_freq, h = f;
        for (int guard = 0; std::fabs(h - g) > 0.005 && guard < 100000; ++guard) {
            if (g > h) g -= h;
            else h -= g;
        }
        const double m = r.samp_freq / h + 0.5, n = f / h + 0.5, limit = 1 << 30;
        if (!std::isfinite(f) || !(std::fabs(h - g) <= 0.005) || !(m < limit) || !(n < limit) ||
            !(std::fabs(std::max(std::floor(m), 1.0) * f - std::max(std::floor(n), 1.0) * r.samp_freq) <=
              1e-3 * f * std::max(std::floor(m), 1.0))) {
            report("setifreq: can't resample %g Hz to %g Hz\n", r.samp_freq, f);
            r.in_freq = 0;
            refresh_fast();
            return -1;
        }
        r.in_freq = f;
        setafreq(f);
        refresh_fast();
        InputState &s = in();
        s.rs_m = static_cast<long>(m);
        s.rs_n = static_cast<long>(n);
        if (s.rs_m < 1) s.rs_m = 1;
        if (s.rs_n < 1) s.rs_n = 1;
        s.rs_mn = s.rs_m * s.rs_n;
        s.rs_recip = 1.0 / static_cast<double>(s.rs_n);
        prime_resampler();
        return 0;
    });
}

WFDB_API WFDB_Frequency getifreq(void) {
    return guarded("getifreq", 0.0, [] {
        const RecordState &r = rec();
        return r.in_freq > 0 ? r.in_freq : r.samp_freq;
    });
}

WFDB_API int wfdbgetskew(WFDB_Signal s) {
    return guarded("wfdbgetskew", 0, [&] {
        const InputState &st = in();
        if (s >= st.signals.size()) return 0;
        const InputSignal &sig = st.signals[s];
        return sig.reader ? sig.reader->skew(sig.index_in_reader) : sig.params.skew;
    });
}

WFDB_API void wfdbsetiskew(WFDB_Signal s, int skew) {
    guarded_void("wfdbsetiskew", [&] {
        settle();
        InputState &st = in();
        if (s >= st.signals.size()) return;
        InputSignal &sig = st.signals[s];
        if (sig.reader) sig.reader->set_skew(sig.index_in_reader, skew);
    });
}

WFDB_API long wfdbgetstart(WFDB_Signal s) {
    return guarded("wfdbgetstart", 0L, [&] {
        const InputState &st = in();
        if (s < st.signals.size()) return st.signals[s].params.offset;
        if (s == 0 && !st.header.signals.empty()) return st.header.signals[0].offset;
        return 0L;
    });
}

WFDB_API WFDB_Time tnextvec(WFDB_Signal s, WFDB_Time t) {
    return guarded("tnextvec", static_cast<WFDB_Time>(-1), [&]() -> WFDB_Time {
        InputState &st = in();
        if (s >= st.signals.size()) {
            report("nextvect: illegal signal number %d\n", static_cast<int>(s));
            return -1;
        }
        if (t != current_position() && settime_all(t) < 0) return -1;
        // In a variable layout a search that finds nothing leaves the input
        // where it began, as the library's segment-by-segment search does.
        const long start = current_position();
        const auto *layout = st.sources.size() == 1
                                 ? dynamic_cast<const SegmentedReader *>(st.sources[0].get())
                                 : nullptr;
        const bool back_on_failure = layout && layout->variable_layout();
        std::vector<int32_t> v(st.signals.size());
        for (;;) {
            long at = current_position();
            if (getvec_internal(v.data()) < 0) {
                if (back_on_failure) settime_all(start);
                return -1;
            }
            if (v[s] != WFDB_INVALID_SAMPLE) {
                settime_all(at);
                return at;
            }
        }
    });
}

WFDB_API WFDB_Sample sample(WFDB_Signal s, WFDB_Time t) {
    return guarded("sample", static_cast<WFDB_Sample>(WFDB_INVALID_SAMPLE), [&]() -> WFDB_Sample {
        // The window holds the last kSampleCache vectors fetched, each at
        // slot time % kSampleCache; the input stays just after the last one,
        // so reading on from there needs no seek.
        InputState &st = in();
        const size_t n = st.signals.size();
        if (s >= n) {
            st.sample_valid = -1;
            return WFDB_INVALID_SAMPLE;
        }
        if (t < 0) t = 0;
        const size_t slots = static_cast<size_t>(kSampleCache);
        if (st.cache.size() != slots * n) {
            st.cache.assign(slots * n, WFDB_INVALID_SAMPLE);
            st.cache_len = 0;
        }
        auto slot = [&](long time) {
            return st.cache.data() + static_cast<size_t>(time % kSampleCache) * n;
        };
        long end = st.cache_start + st.cache_len;  // the next time to fetch
        if (!(st.cache_len > 0 && t >= st.cache_start && t < end)) {
            const bool reading_on = st.cache_len > 0 && t >= end && t - end < kSampleCache &&
                                    current_position() == end;
            if (!reading_on) {
                // Start afresh so that the window ends at t.
                const long from = t >= kSampleCache ? t - (kSampleCache - 1) : 0;
                st.cache_len = 0;
                if (settime_all(from) < 0 && current_position() != from) {
                    st.sample_valid = 0;  // far past the end: nothing to show
                    return WFDB_INVALID_SAMPLE;
                }
                st.cache_start = end = from;
            }
            std::vector<int32_t> vector(n);
            while (end <= t) {
                if (getvec_internal(vector.data()) < 0) break;
                std::memcpy(slot(end), vector.data(), n * sizeof(int32_t));
                ++end;
                if (end - st.cache_start > kSampleCache) st.cache_start = end - kSampleCache;
                st.cache_len = end - st.cache_start;
            }
            if (end <= t) {
                // The record ended first: the last value read, if any.
                st.sample_valid = 0;
                return st.cache_len > 0 ? slot(end - 1)[s] : WFDB_INVALID_SAMPLE;
            }
        }
        WFDB_Sample v = slot(t)[s];
        st.sample_valid = (v == WFDB_INVALID_SAMPLE) ? -1 : 1;
        return v;
    });
}

WFDB_API int sample_valid(void) {
    return guarded("sample_valid", 0, [] { return in().sample_valid; });
}

WFDB_API int findsig(char *name) {
    return guarded("findsig", -1, [&] {
        const InputState &st = in();
        if (!name) return -1;
        // An all-digit name is a signal number; the empty name reads as 0.
        const char *p = name;
        bool digits = true;
        for (; *p; ++p)
            if (*p < '0' || *p > '9') digits = false;
        if (digits) {
            unsigned long v = std::strtoul(name, nullptr, 10);
            if (v < st.signals.size()) return static_cast<int>(v);
        }
        for (size_t i = 0; i < st.signals.size(); ++i)
            if (st.signals[i].params.desc == name) return static_cast<int>(i);
        return -1;
    });
}

WFDB_API int setibsize(int n) {
    return guarded("setibsize", -1, [&] {
        InputState &st = in();
        if (!st.sources.empty()) {
            report("setibsize: can't change buffer size after isigopen\n");
            return -1;
        }
        if (n < 0) {
            report("setibsize: illegal buffer size %d\n", n);
            return -2;
        }
        if (n == 0) n = 8192;
        st.buffer_size = static_cast<size_t>(n);
        return n;
    });
}

WFDB_API int wfdbinit(char *record, WFDB_Anninfo *aiarray, unsigned nann, WFDB_Siginfo *siarray,
                      unsigned nsig) {
    return guarded("wfdbinit", -1, [&] {
        int rc = annopen(record, aiarray, nann);
        if (rc == 0) rc = isigopen(record, siarray, static_cast<int>(nsig));
        return rc;
    });
}

// Extensions of this library (wfdb/vord_extensions.h) for callers that size sample
// buffers: the values one getvec call writes and the samples one getframe
// call writes for the signals open now.
WFDB_API int wfdb_input_vector_size(void) {
    return guarded("wfdb_input_vector_size", 0, [] { return static_cast<int>(in().signals.size()); });
}

WFDB_API int wfdb_input_frame_size(void) {
    return guarded("wfdb_input_frame_size", 0, [] { return in().frame_size; });
}

// Extension of this library (wfdb/vord_extensions.h): the record whose
// signals are open for input, as isigopen was given it, or null when none
// is open or the open signals came from several records ('+').
WFDB_API const char *wfdb_input_record(void) {
    return guarded("wfdb_input_record", static_cast<const char *>(nullptr), []() -> const char * {
        const InputState &s = in();
        return s.sources.empty() || s.record.empty() ? nullptr : s.record.c_str();
    });
}

// Closes the input signals alone: annotators, output signals, frequencies
// and base time stay (an output record being written uses them). What
// belonged to the input record ends with it: its length and the resampling
// set by setifreq, so that the next record opened is read at its own
// frequency and length.
WFDB_API void isigclose(void) {
    guarded_void("isigclose", [] {
        close_signals();
        in().in_time = 0;
        rec().in_freq = 0;
        rec().rec_len = 0;
    });
}
