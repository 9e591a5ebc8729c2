// The bulk reads of a resampled input: runs of input vectors that the only
// source holds ready, interpolated a block at a time with the values,
// statuses and resampler state of getvec's resampler (signal_input.cpp)
// called once per vector.
#include "resample.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "instance.hpp"
#include "signal_input.hpp"
#include "vector_conversions.hpp"
#include "wfdb/wfdb.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wfdb {
namespace {

constexpr size_t kBlockSamples = 16384;  // samples of a block's input or output vectors: they stay in the cache

// One run: up to `most` vectors from the input vectors the only source holds
// ready, while the resampler's two vectors are equal (as they are after
// every vector but the first after a new start) and its status is above 0.
// Returns the vectors made (0: none could be, the resampler steps on).
class ResampledRun {
public:
    ResampledRun() : s_(instance().input) {
        fs_ = static_cast<size_t>(s_.frame_size);
        inputs_ = std::max<size_t>(1, kBlockSamples / std::max<size_t>(fs_, 1));
        in_.resize((inputs_ + 2) * fs_);
        out_.resize(inputs_ * fs_);
        ja_.resize(inputs_);
        p_.resize(inputs_);
        recip_ = 1.0 / static_cast<double>(s_.rs_n);
    }

    size_t next(double *out, size_t ld, const Columns &cols, int32_t *last, unsigned long long most) {
        if (s_.rs_status <= 0 || s_.rs_a.size() < fs_ || s_.rs_b.size() < fs_ || std::memcmp(s_.rs_a.data(), s_.rs_b.data(), fs_ * sizeof(int32_t)) != 0) return 0;
        FrameSource &src = *s_.sources[0];
        const int32_t *cur = nullptr, *end = nullptr;
        int ws = 0;
        src.take_window(cur, end, ws);
        const size_t ready = fs_ ? static_cast<size_t>(end - cur) / fs_ : 0;
        const size_t avail = std::min(ready, inputs_);
        // The steps of the resampler, with its vector b as input 0 and the
        // ready ones after it: each vector's input a (b the one after it)
        // and step; a vector that reads no input is a copy of b.
        const long m = s_.rs_m, n = s_.rs_n, mn = s_.rs_mn;
        long t = s_.rs_t, tr = s_.rs_tr;
        size_t used = 0, k = 0;
        const size_t want = static_cast<size_t>(std::min<unsigned long long>(most, inputs_));
        for (; k < want; ++k) {
            long t1 = t, tr1 = tr;
            if (tr1 > mn) {
                tr1 -= mn;
                t1 -= mn;
            }
            size_t reads = 0;
            while (t1 > tr1) {
                tr1 += n;
                ++reads;
            }
            if (used + reads > avail) break;
            if (reads == 0) {
                ja_[k] = static_cast<uint32_t>(used);
                p_[k] = 0;
            } else {
                used += reads;
                ja_[k] = static_cast<uint32_t>(used - 1);
                p_[k] = static_cast<double>(t1 == tr1 ? 0 : t1 - (tr1 - n));
            }
            t = t1 + m;
            tr = tr1;
        }
        if (k == 0) {
            src.return_window(cur, end);
            return 0;
        }
        std::memcpy(in_.data(), s_.rs_b.data(), fs_ * sizeof(int32_t));
        std::memcpy(in_.data() + fs_, cur, used * fs_ * sizeof(int32_t));
        std::memset(in_.data() + (used + 1) * fs_, 0, fs_ * sizeof(int32_t));  // read at step 0 only
        interpolate_rows(in_.data(), fs_, ja_.data(), p_.data(), k, n, recip_, out_.data());
        if (out) store_frames(out_.data(), k, fs_, out, ld, cols);
        std::memcpy(last, out_.data() + (k - 1) * fs_, fs_ * sizeof(int32_t));
        // The state the resampler leaves: a = b = the last input read.
        std::memcpy(s_.rs_b.data(), in_.data() + used * fs_, fs_ * sizeof(int32_t));
        std::memcpy(s_.rs_a.data(), s_.rs_b.data(), fs_ * sizeof(int32_t));
        s_.rs_t = t;
        s_.rs_tr = tr;
        if (used > 0) s_.rs_status = ws;
        src.return_window(cur + used * fs_, end);
        s_.in_time += static_cast<long>(used);
        return k;
    }

private:
    InputState &s_;
    size_t fs_ = 0, inputs_ = 1;
    double recip_ = 1;
    std::vector<int32_t> in_, out_;
    std::vector<uint32_t> ja_;
    std::vector<double> p_;
};

}  // namespace

void interpolate_rows(const int32_t *in, size_t fs, const uint32_t *ja, const double *p, size_t count, long n,
                      double r, int32_t *out) {
    if (n == 1) {
        for (size_t k = 0; k < count; ++k) std::memcpy(out + k * fs, in + ja[k] * fs, fs * sizeof(int32_t));
        return;
    }
    if (n > kExactStepsInDoubles) {
        for (size_t k = 0; k < count; ++k) {
            const int32_t *x = in + ja[k] * fs, *y = x + fs;
            const long step = static_cast<long>(p[k]);
            for (size_t i = 0; i < fs; ++i) out[k * fs + i] = interpolated(x[i], y[i], step, n, r);
        }
        return;
    }
    for (size_t k = 0; k < count; ++k) {
        const int32_t *x = in + ja[k] * fs, *y = x + fs;
        int32_t *o = out + k * fs;
        size_t i = 0;
#if defined(__SSE2__)
        // Two signals a step, the arithmetic of interpolated(): the quotient
        // (|P| + 0.5) / n less the half, rounded to the nearest integer (by
        // the sum with 1.5 * 2^52), is the truncated one.
        const __m128d step = _mm_set1_pd(p[k]), recip = _mm_set1_pd(r);
        const __m128d sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5), round = _mm_set1_pd(6755399441055744.0);
        for (; i + 2 <= fs; i += 2) {
            const __m128d a = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(x + i)));
            const __m128d b = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(y + i)));
            const __m128d product = _mm_mul_pd(step, _mm_sub_pd(b, a));
            const __m128d h = _mm_or_pd(_mm_and_pd(product, sign), half);
            const __m128d z = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(product, h), recip), h);
            const __m128d q = _mm_sub_pd(_mm_add_pd(z, round), round);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o + i), _mm_cvttpd_epi32(_mm_add_pd(a, q)));
        }
#endif
        for (; i < fs; ++i) o[i] = interpolated(x[i], y[i], static_cast<long>(p[k]), n, r);
    }
}

long long read_resampled_rows(double *out, size_t ld, const Columns &cols, int32_t *last, unsigned long long rows,
                              bool stop_at_zero, int &status) {
    input_settle();
    InputState &s = instance().input;
    status = 1;
    const unsigned width = cols.width;
    unsigned reach = width;  // values of a vector that are stored
    if (cols.pick) {
        reach = 0;
        for (unsigned i = 0; i < width; ++i) reach = std::max(reach, cols.pick[i] + 1);
    }
    // The input vectors are the only source's frames (one sample per signal,
    // no padding), each vector as wide as a frame.
    const bool runs = s.sources.size() == 1 && s.all_spf1 && !(instance().record.gv_mode & WFDB_GVPAD) &&
                      s.frame_size > 0 && static_cast<size_t>(s.frame_size) == s.signals.size() &&
                      reach <= s.signals.size();
    unsigned long long done = 0;
    if (runs) {
        ResampledRun run;
        while (done < rows) {
            const size_t made = out ? run.next(out + done, ld, cols, last, rows - done)
                                    : run.next(nullptr, 0, cols, last, rows - done);
            if (made > 0) {
                done += made;
                continue;
            }
            const int st = input_resampled_vector(last);
            if (st < 0 || (stop_at_zero && st == 0)) {
                status = st;
                return static_cast<long long>(done);
            }
            if (out) store_frames(last, 1, s.signals.size(), out + done, ld, cols);
            ++done;
        }
        return static_cast<long long>(done);
    }
    for (; done < rows; ++done) {
        const int st = input_resampled_vector(last);
        if (st < 0 || (stop_at_zero && st == 0)) {
            status = st;
            break;
        }
        if (!out) continue;
        if (cols.pick) store_picked(last, 1, 1, out + done, ld, cols);
        else
            for (unsigned k = 0; k < width; ++k) out[done + static_cast<size_t>(k) * ld] = last[k];
    }
    return static_cast<long long>(done);
}

}  // namespace wfdb
