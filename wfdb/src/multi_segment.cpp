// Multi-segment records: segments opened as reading reaches them (or a seek
// lands in them), null segments ("~") read as invalid samples, and for
// variable layouts the mapping of each segment's signals onto the layout's.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cpu_features.hpp"
#include "input_source.hpp"
#include "instance.hpp"
#include "segment_mapping.hpp"
#include "vector_conversions.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {

namespace {

// The values a segment signal's format can store, where they are few
// enough to rescale once each into a table: [lo, lo + size).
bool narrow_range(int fmt, int32_t &lo, uint32_t &size) {
    switch (fmt) {
    case 80:
    case 508: lo = -128, size = 256; return true;
    case 310:
    case 311: lo = -512, size = 1024; return true;
    case 212: lo = -2048, size = 4096; return true;
    default: return false;
    }
}

#if defined(__x86_64__)
// Four samples a step into a column of doubles: rescale()'s sum (or the
// exact whole product) in the same order of operations, its floor, the
// clamp to the int range, invalid samples kept. Without FMA, so that no
// product and sum are fused into one rounding. Returns the samples done.
__attribute__((target("avx2"))) size_t map_column4(const int32_t *x, size_t xs, size_t n, bool scale, bool whole,
                                                   double factor, double shift, double *o) {
    const __m256d f = _mm256_set1_pd(factor), a = _mm256_set1_pd(shift), half = _mm256_set1_pd(0.5);
    const __m256d hi = _mm256_set1_pd(INT_MAX), lo = _mm256_set1_pd(INT_MIN);
    const __m128i invalid = _mm_set1_epi32(WFDB_INVALID_SAMPLE);
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m128i v = _mm_set_epi32(x[(j + 3) * xs], x[(j + 2) * xs], x[(j + 1) * xs], x[j * xs]);
        const __m256d d = _mm256_cvtepi32_pd(v);
        if (!scale) {
            _mm256_storeu_pd(o + j, d);
            continue;
        }
        __m256d y = _mm256_add_pd(_mm256_mul_pd(d, f), a);
        if (!whole) y = _mm256_floor_pd(_mm256_add_pd(y, half));
        y = _mm256_min_pd(_mm256_max_pd(y, lo), hi);
        const __m256d keep = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(v, invalid)));
        _mm256_storeu_pd(o + j, _mm256_blendv_pd(y, d, keep));
    }
    return j;
}
#endif

// n samples of one segment signal (x, x + xs, ...) onto the layout's gain
// and baseline as rescale() maps each (copied where nothing is rescaled)
// into o, o + os, ...: int32 frames for a window, or doubles for a column of
// a bulk read, the same values either way. With a table (rescale() of
// table_lo + i at i), a value within it is looked up.
template <typename Out>
void map_samples(const int32_t *x, size_t xs, size_t n, bool scale, double factor, double shift, Out *o, size_t os,
                 const int32_t *table = nullptr, int32_t table_lo = 0, uint32_t table_size = 0) {
#if defined(__x86_64__)
    if constexpr (std::is_same<Out, double>::value) {
        // A column: four at a time where the sums stay finite and exact
        // enough (the bounds of the whole-factor case below).
        const bool bounded = std::fabs(factor) < 1048576.0 && std::fabs(shift) < 1099511627776.0;
        if (os == 1 && (!scale || bounded) && cpu_has_avx2()) {
            const size_t done = map_column4(x, xs, n, scale, factor == std::floor(factor) && shift == std::floor(shift),
                                            factor, shift, o);
            x += done * xs;
            o += done;
            n -= done;
        }
    }
#endif
    if (!scale) {
        for (size_t j = 0; j < n; ++j) o[j * os] = x[j * xs];
        return;
    }
    if (table) {
        for (size_t j = 0; j < n; ++j) {
            const int32_t v = x[j * xs];
            const uint32_t i = static_cast<uint32_t>(v) - static_cast<uint32_t>(table_lo);
            o[j * os] = __builtin_expect(i < table_size, 1) ? table[i] : rescale(v, factor, shift);
        }
        return;
    }
    if (std::fabs(factor) < 1048576.0 && std::fabs(shift) < 1099511627776.0 &&
        factor == std::floor(factor) && shift == std::floor(shift)) {
        // Whole factor and shift: v * factor + shift is exact in a double
        // and so the nearest integer itself, computed in integers.
        const int64_t f = static_cast<int64_t>(factor), a = static_cast<int64_t>(shift);
        size_t j = 0;
#if defined(__SSE2__)
        // Two at a time in doubles, where the products are as exact.
        const __m128d fd = _mm_set1_pd(factor), ad = _mm_set1_pd(shift);
        const __m128d hi = _mm_set1_pd(INT_MAX), lo = _mm_set1_pd(INT_MIN);
        if constexpr (std::is_same<Out, double>::value) {
            // Into doubles the clamped sum is the value itself (a whole
            // number within the int range), invalid samples kept.
            const __m128d invalid = _mm_set1_pd(WFDB_INVALID_SAMPLE);
            for (; j + 2 <= n; j += 2) {
                const __m128d v = _mm_set_pd(x[(j + 1) * xs], x[j * xs]);
                const __m128d y = _mm_max_pd(_mm_min_pd(_mm_add_pd(_mm_mul_pd(v, fd), ad), hi), lo);
                const __m128d keep = _mm_cmpeq_pd(v, invalid);
                const __m128d r = _mm_or_pd(_mm_and_pd(keep, v), _mm_andnot_pd(keep, y));
                _mm_storel_pd(o + j * os, r);
                _mm_storeh_pd(o + (j + 1) * os, r);
            }
        }
        for (; j + 2 <= n; j += 2) {
            const int32_t v0 = x[j * xs], v1 = x[(j + 1) * xs];
            __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set_pd(v1, v0), fd), ad);
            __m128i r = _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(y, hi), lo));
            const int32_t r0 = _mm_cvtsi128_si32(r), r1 = _mm_cvtsi128_si32(_mm_srli_si128(r, 4));
            o[j * os] = v0 == WFDB_INVALID_SAMPLE ? v0 : r0;
            o[(j + 1) * os] = v1 == WFDB_INVALID_SAMPLE ? v1 : r1;
        }
#endif
        for (; j < n; ++j) {
            const int32_t v = x[j * xs];
            const int64_t y = std::min<int64_t>(std::max<int64_t>(v * f + a, INT_MIN), INT_MAX);
            o[j * os] = v == WFDB_INVALID_SAMPLE ? v : static_cast<int32_t>(y);
        }
        return;
    }
    size_t j = 0;
#if defined(__SSE2__)
    // Two at a time: the same products and sums in doubles,
    // the floor by truncation less one where it rounded up;
    // a pair with a value beyond the int range (or invalid)
    // is left to rescale().
    const __m128d fd = _mm_set1_pd(factor), sd = _mm_set1_pd(shift), half = _mm_set1_pd(0.5);
    const __m128d hi = _mm_set1_pd(2147483648.0), lo = _mm_set1_pd(-2147483648.0);
    for (; j + 2 <= n; j += 2) {
        const int32_t v0 = x[j * xs], v1 = x[(j + 1) * xs];
        const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set_pd(v1, v0), fd), sd), half);
        const __m128d inside = _mm_and_pd(_mm_cmplt_pd(y, hi), _mm_cmpgt_pd(y, lo));
        if (_mm_movemask_pd(inside) != 3 || v0 == WFDB_INVALID_SAMPLE || v1 == WFDB_INVALID_SAMPLE) {
            o[j * os] = rescale(v0, factor, shift);
            o[(j + 1) * os] = rescale(v1, factor, shift);
            continue;
        }
        __m128i t = _mm_cvttpd_epi32(y);
        const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(t), y);
        // The comparison's all-ones lanes (64 bits) as -1 in the two low 32-bit lanes.
        t = _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
        o[j * os] = _mm_cvtsi128_si32(t);
        o[(j + 1) * os] = _mm_cvtsi128_si32(_mm_srli_si128(t, 4));
    }
#endif
    for (; j < n; ++j) o[j * os] = rescale(x[j * xs], factor, shift);
}

}  // namespace

SegmentedReader::~SegmentedReader() = default;

std::unique_ptr<SegmentedReader> SegmentedReader::open(const HeaderInfo &master,
                                                       const HeaderInfo &first, unsigned nsig,
                                                       unsigned first_signal, size_t block_size) {
    std::unique_ptr<SegmentedReader> r(new SegmentedReader());
    r->master_ = master;
    r->variable_ = !master.segments.empty() && master.segments[0].nsamp == 0;
    // Whole groups of the first header, as isigopen opens a record's groups: a
    // group with more signals than the remaining slots is skipped.
    unsigned remaining = nsig;
    for (size_t i = 0; i < first.signals.size();) {
        size_t j = i;
        while (j < first.signals.size() && first.signals[j].group == first.signals[i].group) ++j;
        if (j - i <= remaining) {
            for (size_t k = i; k < j; ++k) {
                r->layout_.push_back(first.signals[k]);
                r->layout_index_.push_back(k);
            }
            remaining -= static_cast<unsigned>(j - i);
        }
        i = j;
    }
    const unsigned n = static_cast<unsigned>(r->layout_.size());
    r->record_nsig_ = static_cast<unsigned>(first.signals.size());
    r->block_ = block_size;
    r->first_signal_ = first_signal;
    const SegmentSpec &last = master.segments.back();
    r->total_ = LONG_MAX - last.samp0 < last.nsamp ? LONG_MAX : last.samp0 + last.nsamp;
    int fs = 0;
    unsigned groups = 0;
    for (size_t i = 0; i < r->layout_.size(); ++i) {
        fs += r->layout_[i].spf;
        if (i == 0 || r->layout_[i].group != r->layout_[i - 1].group) ++groups;
    }
    r->frame_size_ = fs;
    r->nsig_ = n;
    r->ngroups_ = groups ? groups : 1;
    r->frame_.assign(static_cast<size_t>(fs), WFDB_INVALID_SAMPLE);
    r->block_invalid_rows_.assign(static_cast<size_t>(fs), 0);
    r->absent_.assign(n, 0);
    r->seg_ = r->variable_ ? 1 : 0;
    return r;
}

// Leaves seg_ alone, so callers that move on must increment it themselves. The window goes first
// because in the identity case it was taken from groups_[0], which is destroyed next.
void SegmentedReader::close_segment() {
    drop_window();
    groups_.clear();
    maps_.clear();
    seg_open_ = false;
    seg_null_ = false;
    identity_ = false;
    seg_pos_ = 0;
}

// Counts frames that can be promised without reading a signal file: those left in the window, plus
// the rest of a null segment that is open or next in line. After a failure it promises nothing.
long SegmentedReader::certain_frames() const {
    if (failed_ || frame_size_ <= 0) return 0;
    long window = static_cast<long>((end_ - cur_) / frame_size_);
    if (seg_open_ && seg_null_) {
        // next_slow adds a whole block to seg_pos_ when it sets the window, so these remaining
        // frames do not include the window's. With 3 frames in the window and 500 left, the answer
        // is 503.
        const long left = master_.segments[seg_].nsamp - seg_pos_;
        return left > LONG_MAX - window ? LONG_MAX : window + std::max(left, 0L);
    }
    if (!seg_open_ && seg_ < master_.segments.size() && master_.segments[seg_].name == "~")
        return window + std::max(master_.segments[seg_].nsamp, 0L);
    return window;
}

void SegmentedReader::pad_segment(long from) {
    close_segment();
    seg_null_ = true;
    seg_open_ = true;
    seg_pos_ = from;
    present_ = variable_ ? 1 : static_cast<int>(nsig_);
    // Padded with the last valid values (a gap, not absent signals).
    std::fill(absent_.begin(), absent_.end(), 0);
    any_absent_ = false;
}

bool SegmentedReader::open_segment(size_t k, bool reading) {
    close_segment();
    seg_ = k;
    seg_length_noted_ = false;
    const SegmentSpec &segment = master_.segments[k];
    if (segment.name == "~") {
        pad_segment(0);
        return true;
    }
    HeaderInfo h;
    if (read_header(segment.name, h, kHeaderInSegment, master_.file_name) < 0) return false;
    // The master header's length of the segment is where seeks place
    // everything after it, so reading keeps to it too: a segment whose own
    // header states more frames is read up to that length, one stating
    // fewer is followed by invalid samples up to it (see next_slow).
    if (h.nsamp > 0 && segment.nsamp > 0 && h.nsamp != segment.nsamp) {
        if (length_warned_.insert(k).second)
            report("%s: segment %s has %ld frames where record %s gives it %ld: read as %ld\n",
               reading ? "getvec" : "isigsettime", segment.name.c_str(), h.nsamp, master_.name.c_str(),
               segment.nsamp, segment.nsamp);
        seg_length_noted_ = true;
        if (h.nsamp > segment.nsamp) {
            h.nsamp = segment.nsamp;
            for (SignalSpec &sig : h.signals) sig.nsamp = std::min(sig.nsamp, segment.nsamp);
        }
    }
    GroupOptions o;
    o.verify_checksums = false;
    o.frame_limit = h.nsamp > 0 ? h.nsamp : (segment.nsamp > 0 ? segment.nsamp : -1);
    o.block_size = block_;
    o.first_signal = first_signal_;
    std::vector<unsigned> opened;
    if (!variable_) {
        for (size_t i = 0; i < layout_.size(); ++i) {
            const size_t k = layout_index_[i];
            if (k < h.signals.size() && h.signals[k].spf != layout_[i].spf) {
                report("sigmap_init: wrong spf for signal %d in segment %s\n", static_cast<int>(k), segment.name.c_str());
                return false;
            }
        }
        groups_ = open_header_groups(h, record_nsig_, o, opened);
    } else {
        long seg_fs = 0;
        for (const SignalSpec &s : h.signals) seg_fs += s.spf;
        if (seg_fs > frame_size_) {
            report("sigmap_init: frame size too large in segment %s\n", segment.name.c_str());
            return false;
        }
        groups_ = open_header_groups(h, UINT_MAX, o, opened);
    }
    if (opened.empty() && !h.signals.empty()) {
        report("isigopen: none of the signals for record %s is readable\n", segment.name.c_str());
        return false;
    }
    // Where each opened segment signal lies in the segment frame.
    std::vector<int> seg_pos(h.signals.size(), -1);
    std::vector<int> seg_group(h.signals.size(), 0);
    int p = 0;
    group_frame_pos_.clear();
    {
        size_t oi = 0;
        for (size_t gi = 0; gi < groups_.size(); ++gi) {
            group_frame_pos_.push_back(p);
            for (unsigned s = 0; s < groups_[gi]->signal_count(); ++s, ++oi) {
                seg_pos[opened[oi]] = p;
                seg_group[opened[oi]] = static_cast<int>(gi);
                p += h.signals[opened[oi]].spf;
            }
        }
    }
    seg_frame_size_ = p;
    seg_frame_.assign(static_cast<size_t>(p), WFDB_INVALID_SAMPLE);
    maps_.assign(layout_.size(), std::vector<Mapping>(1));
    for (size_t i = 0; i < layout_.size(); ++i) {
        Mapping &m = maps_[i][0];
        if (!variable_) {
            const size_t k = layout_index_[i];
            if (k < seg_pos.size() && seg_pos[k] >= 0) {
                m.from = seg_pos[k];
                m.group = seg_group[k];
                m.count = layout_[i].spf;
            }
            continue;
        }
        for (size_t j = 0; j < h.signals.size(); ++j) {
            if (seg_pos[j] < 0 || h.signals[j].desc != layout_[i].desc) continue;
            const SignalSpec &s = h.signals[j];
            if (s.spf != layout_[i].spf)
                report("sigmap_init: unexpected spf for signal %d in segment %s\n", static_cast<int>(j), segment.name.c_str());
            m.from = seg_pos[j];
            m.group = seg_group[j];
            m.count = std::min(s.spf, layout_[i].spf);
            double G = layout_[i].gain, g = s.gain;
            if (G != g || layout_[i].baseline != s.baseline) {
                if (g != 0 && G != 0) {
                    m.scale = true;
                    m.factor = G / g;
                    m.shift = layout_[i].baseline - m.factor * s.baseline;
                    if (m.factor < 1)
                        report("sigmap_init: loss of precision in signal %d in segment %s\n", static_cast<int>(j),
                               segment.name.c_str());
                } else {
                    m.scale = true;
                    m.factor = 1;
                    m.shift = layout_[i].baseline - s.baseline;
                }
                attach_table(m, s.fmt, o.frame_limit);
            }
            break;
        }
    }
    // Positions within each group's frame, whether any layout signal is
    // absent, and whether the segment frame is the record frame unchanged.
    identity_ = groups_.size() == 1 && seg_frame_size_ == frame_size_;
    any_absent_ = false;
    int at = 0;
    for (size_t i = 0; i < layout_.size(); ++i) {
        Mapping &m = maps_[i][0];
        absent_[i] = m.from < 0;
        if (m.from < 0) {
            any_absent_ = true;
            identity_ = false;
        } else {
            m.group_pos = m.from - group_frame_pos_[static_cast<size_t>(m.group)];
            if (m.scale || m.from != at || m.count != layout_[i].spf) identity_ = false;
        }
        at += layout_[i].spf;
    }
    present_ = static_cast<int>(opened.size());
    seg_open_ = true;
    return true;
}

// A table of the rescaled values for a mapping of a signal in a narrow
// format, where the segment has at least as many frames as the table
// entries (a table is made once per factor and shift, then kept).
void SegmentedReader::attach_table(Mapping &m, int fmt, long frames) {
    int32_t lo = 0;
    uint32_t size = 0;
    if (!m.scale || !narrow_range(fmt, lo, size)) return;
    const RescaleTable *t = nullptr;
    for (const RescaleTable &k : tables_)
        if (k.factor == m.factor && k.shift == m.shift && k.lo == lo && k.values.size() == size) t = &k;
    if (!t) {
        constexpr size_t kMostTables = 16;
        if ((frames >= 0 && frames < static_cast<long>(size)) || tables_.size() >= kMostTables) return;
        tables_.reserve(kMostTables);  // never moved: mappings point into them
        RescaleTable k;
        k.factor = m.factor;
        k.shift = m.shift;
        k.lo = lo;
        k.values.resize(size);
        for (uint32_t i = 0; i < size; ++i) k.values[i] = rescale(lo + static_cast<int32_t>(i), m.factor, m.shift);
        tables_.push_back(std::move(k));
        t = &tables_.back();
    }
    m.table = t->values.data();
    m.table_lo = lo;
    m.table_size = size;
}

// n frames of P lanes, each a copy or a table lookup (rescale() beyond the
// table), frame by frame: one pass over the block for all of them.
template <int P>
void SegmentedReader::map_lanes(const Lane *lanes, size_t n, int32_t *out, size_t fs) {
    const int32_t *in[P], *table[P];
    size_t step[P], at[P];
    int32_t lo[P];
    uint32_t size[P];
    for (int q = 0; q < P; ++q) {
        const Mapping &m = *lanes[q].m;
        in[q] = lanes[q].in;
        step[q] = lanes[q].in_step;
        at[q] = lanes[q].at;
        table[q] = m.table;
        lo[q] = m.table_lo;
        size[q] = m.table ? m.table_size : 0;
    }
    for (size_t j = 0; j < n; ++j, out += fs) {
        for (int q = 0; q < P; ++q) {
            const int32_t v = in[q][j * step[q]];
            const uint32_t i = static_cast<uint32_t>(v) - static_cast<uint32_t>(lo[q]);
            if (__builtin_expect(i < size[q], 1)) out[at[q]] = table[q][i];
            else out[at[q]] = lanes[q].m->scale ? rescale(v, lanes[q].m->factor, lanes[q].m->shift) : v;
        }
    }
}

// n frames of lanes that all come from one group, as whole vector steps
// into the block at `out` (absent positions written invalid again); the
// frames done (0 where the lanes span groups or the frames are too wide).
size_t SegmentedReader::map_one_group_wide(const std::vector<Lane> &lanes, size_t n, int32_t *out) {
    if (lanes.empty() || !group_frames_wide_available()) return 0;
    const int group = lanes[0].m->group;
    const int32_t *const window = block_cur_[static_cast<size_t>(group)];
    std::vector<SampleRoute> &routes = block_routes_;
    routes.clear();
    for (const Lane &l : lanes) {
        if (l.m->group != group) return 0;
        SampleRoute r;
        r.from = static_cast<size_t>(l.in - window);
        r.to = l.at;
        r.scale = l.m->scale;
        r.factor = l.m->factor;
        r.shift = l.m->shift;
        routes.push_back(r);
    }
    GroupFramePlan &plan = block_plan_;
    if (!plan_group_frames(routes.data(), routes.size(), lanes[0].in_step, static_cast<size_t>(frame_size_), plan))
        return 0;
    return map_group_frames_wide(plan, window, n, out);
}

// Takes every group's ready window into block_cur_ / block_end_; the frames
// all of them hold, at most `most` (0 where one holds none).
size_t SegmentedReader::take_group_windows(size_t most) {
    const size_t ng = groups_.size();
    block_cur_.assign(ng, nullptr);
    block_end_.assign(ng, nullptr);
    for (size_t g = 0; g < ng; ++g) {
        int st = 0;
        groups_[g]->take_window(block_cur_[g], block_end_[g], st);
        const size_t gfs = static_cast<size_t>(groups_[g]->frame_size());
        most = std::min(most, gfs ? static_cast<size_t>(block_end_[g] - block_cur_[g]) / gfs : 0);
    }
    return most;
}

// With the segment's first frame of a run just delivered (status `status`
// above 0): the frames that every group holds ready, mapped onto the
// record's signals as one block, become the window.
const int32_t *SegmentedReader::map_block(int &status) {
    if (status <= 0) return nullptr;
    constexpr size_t kBlockSamples = 16384;
    const size_t fs = static_cast<size_t>(frame_size_);
    const size_t n = take_group_windows(fs ? std::max<size_t>(kBlockSamples / fs, 1) : 0);
    const size_t ng = groups_.size();
    const std::vector<const int32_t *> &cur = block_cur_, &end = block_end_;
    if (n > 0) {
        // Never shrunk: the invalid samples it holds past this block stay.
        if (block_frames_.size() < n * fs) block_frames_.resize(n * fs);
        int32_t *out = block_frames_.data();
        // The samples of the block that come from the segment, one lane each.
        std::vector<Lane> &lanes = block_lanes_;
        lanes.clear();
        bool looked_up = true;  // every lane a copy or a table lookup
        int p = 0;
        for (size_t i = 0; i < layout_.size(); ++i) {
            const Mapping &m = maps_[i][0];
            if (m.from >= 0) {
                const size_t g = static_cast<size_t>(m.group);
                for (int k = 0; k < m.count; ++k) {
                    Lane l;
                    l.in = cur[g] + m.group_pos + k;
                    l.in_step = static_cast<size_t>(groups_[g]->frame_size());
                    l.at = static_cast<size_t>(p + k);
                    l.m = &m;
                    lanes.push_back(l);
                    block_invalid_rows_[l.at] = 0;
                }
                if (m.scale && !m.table) looked_up = false;
            }
            // An absent signal's invalid samples, where the block does not
            // hold them from the block before.
            for (int k = m.from >= 0 ? m.count : 0; k < layout_[i].spf; ++k) {
                const size_t q = static_cast<size_t>(p + k);
                for (size_t j = block_invalid_rows_[q]; j < n; ++j) out[j * fs + q] = WFDB_INVALID_SAMPLE;
                block_invalid_rows_[q] = std::max(block_invalid_rows_[q], n);
            }
            p += layout_[i].spf;
        }
        // Lanes of one group: whole steps of frames mapped as vectors, the
        // rest sample by sample.
        const size_t done = map_one_group_wide(lanes, n, out);
        if (done > 0)
            for (Lane &l : lanes) l.in += done * l.in_step;
        int32_t *const rest = out + done * fs;
        const size_t left = n - done;
        if (left == 0) {
        } else if (looked_up && lanes.size() == 1) map_lanes<1>(lanes.data(), left, rest, fs);
        else if (looked_up && lanes.size() == 2) map_lanes<2>(lanes.data(), left, rest, fs);
        else if (looked_up && lanes.size() == 3) map_lanes<3>(lanes.data(), left, rest, fs);
        else if (looked_up && lanes.size() == 4) map_lanes<4>(lanes.data(), left, rest, fs);
        else
            for (const Lane &l : lanes)
                map_samples(l.in, l.in_step, left, l.m->scale, l.m->factor, l.m->shift, rest + l.at, fs,
                            l.m->table, l.m->table_lo, l.m->table_size);
        set_window(out, out + n * fs, status);
    }
    for (size_t g = 0; g < ng; ++g) {
        const size_t gfs = static_cast<size_t>(groups_[g]->frame_size());
        groups_[g]->return_window(cur[g] + n * gfs, end[g]);
    }
    return nullptr;
}

// The frames that every group of the segment holds ready, mapped column by
// column straight into the matrix: the values map_block would give them.
size_t SegmentedReader::read_mapped_columns(double *out, size_t ld, const Columns &c, size_t frames, int32_t *last) {
    // A bulk read goes on here: the next frame it reads through next() (the
    // first of a segment it reaches too) leaves the groups' windows for the
    // columns rather than mapping them as frames. A read of another kind
    // after it maps one frame at a time once, with the same values.
    leave_windows_ = true;
    if (failed_ || !seg_open_ || seg_null_ || identity_ || cur_ < end_ || groups_.empty() || frames == 0 ||
        frame_size_ != static_cast<int>(nsig_))
        return 0;
    const size_t n = take_group_windows(frames);
    const size_t ng = groups_.size();
    const std::vector<const int32_t *> &cur = block_cur_, &end = block_end_;
    if (n > 0) {
        // One layout signal's n values (every layout signal has one sample a
        // frame here) from `first` frames on, into o, o + os, ...
        auto map_signal = [&](size_t i, size_t first, size_t count, auto *o, size_t os) {
            const Mapping &m = maps_[i][0];
            if (m.from < 0 || m.count == 0) {
                for (size_t j = 0; j < count; ++j) o[j * os] = WFDB_INVALID_SAMPLE;
                return;
            }
            const size_t g = static_cast<size_t>(m.group);
            const size_t gfs = static_cast<size_t>(groups_[g]->frame_size());
            map_samples(cur[g] + first * gfs + m.group_pos, gfs, count, m.scale, m.factor, m.shift, o, os, m.table,
                        m.table_lo, m.table_size);
        };
        for (unsigned k = 0; k < c.width; ++k) {
            double *o = out + static_cast<size_t>(k) * ld;
            map_signal(c.pick ? c.pick[k] : k, 0, n, o, 1);
            if (c.cal) to_physical_in_place(o, n, c.cal[k]);
        }
        for (size_t i = 0; i < layout_.size(); ++i) map_signal(i, n - 1, 1, last + i, 1);
        pos_ += static_cast<long>(n);
    }
    for (size_t g = 0; g < ng; ++g) {
        const size_t gfs = static_cast<size_t>(groups_[g]->frame_size());
        groups_[g]->return_window(cur[g] + n * gfs, end[g]);
    }
    return n;
}

// The current segment's data ended before the frame being read (pos_ - 1):
// the rest of the length the master header gives it reads as invalid
// samples, so that every later frame is where a seek finds it. Then the
// next segment.
void SegmentedReader::end_of_segment_data() {
    const SegmentSpec &segment = master_.segments[seg_];
    const long held = pos_ - 1 - segment.samp0;
    if (segment.nsamp > 0 && held >= 0 && held < segment.nsamp) {
        if (!seg_length_noted_ && length_warned_.insert(seg_).second)
            report("getvec: segment %s ends after %ld of its %ld frames: the rest reads as invalid samples\n",
                   segment.name.c_str(), held, segment.nsamp);
        pad_segment(held);
        return;
    }
    close_segment();
    ++seg_;
}

const int32_t *SegmentedReader::next_slow(int &status) {
    const size_t nseg = master_.segments.size();
    drop_window();
    ++pos_;
    for (;;) {
        if (failed_ || seg_ >= nseg) {
            status = -1;
            std::fill(frame_.begin(), frame_.end(), WFDB_INVALID_SAMPLE);
            return frame_.data();
        }
        if (!seg_open_) {
            if (!open_segment(seg_, true)) {
                report("getvec: error opening segment %s\n", master_.segments[seg_].name.c_str());
                failed_ = true;
                status = -3;
                std::fill(frame_.begin(), frame_.end(), WFDB_INVALID_SAMPLE);
                return frame_.data();
            }
        }
        if (seg_null_) {
            const long left = master_.segments[seg_].nsamp - seg_pos_;
            if (left > 0) {
                // A block of invalid frames: this one and a window of the next.
                const size_t fs = static_cast<size_t>(frame_size_);
                const size_t n = static_cast<size_t>(std::min<long>(left, fs ? std::max<long>(16384 / static_cast<long>(fs), 1) : 1));
                if (block_frames_.size() < n * fs || block_holds_mapped_) {
                    block_frames_.assign(std::max(n * fs, block_frames_.size()), WFDB_INVALID_SAMPLE);
                    block_holds_mapped_ = false;
                    if (fs)
                        std::fill(block_invalid_rows_.begin(), block_invalid_rows_.end(), block_frames_.size() / fs);
                }
                seg_pos_ += static_cast<long>(n);
                status = present_;
                if (n > 1 && present_ > 0)
                    set_window(block_frames_.data() + fs, block_frames_.data() + n * fs, present_);
                else
                    seg_pos_ -= static_cast<long>(n - 1);
                return block_frames_.data();
            }
            close_segment();
            ++seg_;
            continue;
        }
        if (identity_) {
            // The group's frames are the record's: its window is ours.
            int st = 0;
            const int32_t *p = groups_[0]->next(st);
            if (st == -1) {
                end_of_segment_data();
                continue;
            }
            status = st;
            if (st > 0) {
                const int32_t *c = nullptr, *e = nullptr;
                int ws = 0;
                groups_[0]->take_window(c, e, ws);
                if (c < e) set_window(c, e, ws);
            }
            return p;
        }
        int combined = present_;
        for (size_t g = 0; g < groups_.size(); ++g) {
            int st = 0;
            const int32_t *p = groups_[g]->next(st);
            std::memcpy(seg_frame_.data() + group_frame_pos_[g], p,
                        static_cast<size_t>(groups_[g]->frame_size()) * sizeof(int32_t));
            if (st < 0) combined = st;
        }
        if (groups_.empty()) combined = -1;
        if (combined == -1) {
            end_of_segment_data();
            continue;
        }
        status = combined;
        // Map the segment frame onto the record's signals.
        int p = 0;
        for (size_t i = 0; i < layout_.size(); ++i) {
            const Mapping &m = maps_[i][0];
            int spf = layout_[i].spf;
            int32_t *out = frame_.data() + p;
            int k = 0;
            if (m.from >= 0) {
                const int32_t *in = seg_frame_.data() + m.from;
                if (!m.scale) {
                    for (; k < m.count; ++k) out[k] = in[k];
                } else {
                    for (; k < m.count; ++k) out[k] = rescale(in[k], m.factor, m.shift);
                }
            }
            for (; k < spf; ++k) out[k] = WFDB_INVALID_SAMPLE;
            p += spf;
        }
        block_holds_mapped_ = true;
        if (leave_windows_) leave_windows_ = false;
        else map_block(status);
        return frame_.data();
    }
}

int SegmentedReader::restart(unsigned) {
    // The first segment is opened afresh by the next read, as after isigopen.
    close_segment();
    seg_ = variable_ ? 1 : 0;
    pos_ = 0;
    failed_ = false;
    return 0;
}

int SegmentedReader::seek(long frame, unsigned group) {
    // Beyond the record's length (the master header's) nothing moves, as in
    // the reference: reading goes on where it was.
    if (frame >= total_) {
        report("isigsettime: improper seek on signal group %d\n", static_cast<int>(group));
        return kSeekRefused;
    }
    drop_window();
    pos_ = frame;
    size_t k = 0;
    for (size_t i = 0; i < master_.segments.size(); ++i) {
        const SegmentSpec &s = master_.segments[i];
        if (s.nsamp > 0 && s.samp0 <= frame) k = i;
    }
    failed_ = false;
    // A segment read into its padding is opened again for a seek into it.
    const bool padded = seg_null_ && master_.segments[k].name != "~";
    if (k != seg_ || !seg_open_ || padded) {
        if (!open_segment(k, false)) {
            report("isigsettime: can't open segment %s\n", master_.segments[k].name.c_str());
            close_segment();
            failed_ = true;
            return -1;
        }
    }
    long rel = frame - master_.segments[k].samp0;
    if (seg_null_) {
        seg_pos_ = rel;
        return 0;
    }
    int rc = 0;
    for (auto &g : groups_)
        if (g->seek(rel, group) < 0) rc = -1;
    // Beyond the segment's data but within its length: the padding that a
    // read reaches there.
    if (rc < 0 && rel < master_.segments[k].nsamp) {
        pad_segment(rel);
        return 0;
    }
    return rc;
}

}  // namespace wfdb
