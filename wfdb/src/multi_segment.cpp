// Multi-segment records: segments opened as reading reaches them (or a seek
// lands in them), null segments ("~") read as invalid samples, and for
// variable layouts the mapping of each segment's signals onto the layout's.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "input_source.hpp"
#include "instance.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {

SegmentedReader::~SegmentedReader() = default;

std::unique_ptr<SegmentedReader> SegmentedReader::open(const HeaderInfo &master,
                                                       const HeaderInfo &first, unsigned nsig,
                                                       unsigned first_signal, size_t block_size) {
    std::unique_ptr<SegmentedReader> r(new SegmentedReader());
    r->master_ = master;
    r->variable_ = !master.segments.empty() && master.segments[0].nsamp == 0;
    unsigned n = std::min<unsigned>(nsig, static_cast<unsigned>(first.signals.size()));
    r->layout_.assign(first.signals.begin(), first.signals.begin() + n);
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
    r->seg_ = r->variable_ ? 1 : 0;
    return r;
}

void SegmentedReader::close_segment() {
    groups_.clear();
    maps_.clear();
    seg_open_ = false;
    seg_null_ = false;
    seg_pos_ = 0;
}

bool SegmentedReader::open_segment(size_t k, bool) {
    close_segment();
    seg_ = k;
    const SegmentSpec &segment = master_.segments[k];
    if (segment.name == "~") {
        seg_null_ = true;
        seg_open_ = true;
        present_ = variable_ ? 1 : static_cast<int>(nsig_);
        return true;
    }
    HeaderInfo h;
    if (read_header(segment.name, h, kHeaderInSegment) < 0) return false;
    GroupOptions o;
    o.verify_checksums = false;
    o.frame_limit = h.nsamp > 0 ? h.nsamp : -1;
    o.block_size = block_;
    o.first_signal = first_signal_;
    std::vector<unsigned> opened;
    if (!variable_) {
        for (size_t i = 0; i < h.signals.size() && i < layout_.size(); ++i)
            if (h.signals[i].spf != layout_[i].spf) {
                report("sigmap_init: wrong spf for signal %d in segment %s\n", static_cast<int>(i), segment.name.c_str());
                return false;
            }
        groups_ = open_header_groups(h, nsig_, o, opened);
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
    int p = 0;
    group_frame_pos_.clear();
    {
        size_t oi = 0;
        for (const auto &g : groups_) {
            group_frame_pos_.push_back(p);
            for (unsigned s = 0; s < g->signal_count(); ++s, ++oi) {
                seg_pos[opened[oi]] = p;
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
            if (i < seg_pos.size() && seg_pos[i] >= 0) {
                m.from = seg_pos[i];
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
            }
            break;
        }
    }
    present_ = static_cast<int>(opened.size());
    seg_open_ = true;
    return true;
}

const int32_t *SegmentedReader::next_slow(int &status) {
    const size_t nseg = master_.segments.size();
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
            if (seg_pos_ < master_.segments[seg_].nsamp) {
                ++seg_pos_;
                std::fill(frame_.begin(), frame_.end(), WFDB_INVALID_SAMPLE);
                status = present_;
                return frame_.data();
            }
            close_segment();
            ++seg_;
            continue;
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
            close_segment();
            ++seg_;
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
                    for (; k < m.count; ++k) {
                        int32_t v = in[k];
                        if (v == WFDB_INVALID_SAMPLE) { out[k] = v; continue; }
                        double x = std::floor(v * m.factor + m.shift + 0.5);
                        if (x > INT_MAX) x = INT_MAX;
                        if (x < INT_MIN) x = INT_MIN;
                        out[k] = static_cast<int32_t>(x);
                    }
                }
            }
            for (; k < spf; ++k) out[k] = WFDB_INVALID_SAMPLE;
            p += spf;
        }
        return frame_.data();
    }
}

int SegmentedReader::seek(long frame, unsigned group) {
    if (frame >= total_) {
        report("isigsettime: improper seek on signal group %d\n", static_cast<int>(group));
        return -1;
    }
    size_t k = 0;
    for (size_t i = 0; i < master_.segments.size(); ++i) {
        const SegmentSpec &s = master_.segments[i];
        if (s.nsamp > 0 && s.samp0 <= frame) k = i;
    }
    failed_ = false;
    if (k != seg_ || !seg_open_) {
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
    return rc;
}

}  // namespace wfdb
