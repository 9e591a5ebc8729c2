// The bulk reads of a resampled input: runs of input vectors that the only
// source holds ready, interpolated a block at a time with the values,
// statuses and resampler state of getvec's resampler (signal_input.cpp)
// called once per vector.
#include "resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cpu_features.hpp"
#include "instance.hpp"
#include "signal_input.hpp"
#include "vector_conversions.hpp"
#include "wfdb/wfdb.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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
    // For a read of up to `rows` vectors: its work space and step table no
    // larger than the read needs (a read of a few vectors costs a few).
    explicit ResampledRun(unsigned long long rows) : s_(instance().input) {
        fs_ = static_cast<size_t>(s_.frame_size);
        inputs_ = std::max<size_t>(1, kBlockSamples / std::max<size_t>(fs_, 1));
        // Each vector reads at most ceil(m / n) inputs.
        const unsigned long long per = static_cast<unsigned long long>((s_.rs_m + s_.rs_n - 1) / s_.rs_n);
        if (rows < inputs_ && per <= inputs_ && rows * per + 2 < inputs_) inputs_ = static_cast<size_t>(rows * per + 2);
        rows_ = rows;
        in_.resize((inputs_ + 2) * fs_);
        out_.resize(inputs_ * fs_);
        ja_.resize(inputs_);
        p_.resize(inputs_);
        recip_ = 1.0 / static_cast<double>(s_.rs_n);
        make_cycle();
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
        // The gap tr - t the last vector's steps left (before t += m).
        const long gap = tr - t + m;
        if (!cycle_.empty() && gap >= 0 && gap < n && cycle_at_[static_cast<size_t>(gap)] >= 0) {
            // From the cycle of steps: where the gap stands in it, then its
            // entries in turn, each cycle reading `cycle_reads_` inputs more.
            size_t i = static_cast<size_t>(cycle_at_[static_cast<size_t>(gap)]);
            const size_t period = cycle_.size();
            long base = -cycle_[i].before;  // inputs of the cycle's start, from the block's
            const long have = static_cast<long>(avail);
            if (period == 1) {
                // Every vector reads the same inputs (a whole factor down).
                const CycleStep &c = cycle_[0];
                k = have >= c.reads ? std::min<size_t>(want, static_cast<size_t>((have - c.reads) / cycle_reads_) + 1) : 0;
                for (size_t j = 0; j < k; ++j) {
                    ja_[j] = static_cast<uint32_t>(static_cast<long>(j) * cycle_reads_ + c.input);
                    p_[j] = c.step;
                }
                base = static_cast<long>(k) * cycle_reads_;
            }
            // One vector of the cycle; false where its inputs are not ready.
            auto one = [&] {
                const CycleStep &c = cycle_[i];
                if (base + c.before + c.reads > have) return false;
                ja_[k] = static_cast<uint32_t>(base + c.input);
                p_[k++] = c.step;
                if (++i == period) {
                    i = 0;
                    base += cycle_reads_;
                }
                return true;
            };
            bool ready = true;
            while (ready && i != 0 && k < want) ready = one();
            // Whole cycles whose inputs are all ready, copied from the table.
            if (ready && i == 0)
                for (; k + period <= want && base + cycle_reads_ <= have; k += period, base += cycle_reads_)
                    for (size_t j = 0; j < period; ++j) {
                        ja_[k + j] = static_cast<uint32_t>(base + cycle_input_[j]);
                        p_[k + j] = cycle_step_[j];
                    }
            while (ready && k < want) ready = one();
            if (k > 0) {
                const CycleStep &l = cycle_[i == 0 ? period - 1 : i - 1];
                const long last_base = i == 0 ? base - cycle_reads_ : base;
                used = static_cast<size_t>(last_base + l.before + l.reads);
                // The resampler's own t and tr: tr is brought back by mn at a
                // vector's start while above it, so that at the last one's
                // start it was the multiple of n in [n, mn] it is modulo mn.
                const long start_tr = tr + static_cast<long>(used - static_cast<size_t>(l.reads)) * n;
                const long last_tr = (start_tr - n) % mn + n + l.reads * n;
                tr = last_tr;
                t = last_tr - l.gap_after + m;
            }
        } else for (; k < want; ++k) {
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
        if (used > 0) std::memcpy(in_.data() + fs_, cur, used * fs_ * sizeof(int32_t));
        std::memset(in_.data() + (used + 1) * fs_, 0, fs_ * sizeof(int32_t));  // read at step 0 only
        if (out && in_order(cols) && n <= kExactStepsInDoubles) {
            // One or two signals straight into their columns, converted
            // there while they are in the cache.
            interpolate_columns(k, n, out, ld);
            if (cols.cal)
                for (size_t i = 0; i < fs_; ++i) to_physical_in_place(out + i * ld, k, cols.cal[i]);
            const int32_t *x = in_.data() + ja_[k - 1] * fs_;
            for (size_t i = 0; i < fs_; ++i)
                last[i] = interpolated(x[i], x[fs_ + i], static_cast<long>(p_[k - 1]), n, recip_);
        } else {
            interpolate_rows(in_.data(), fs_, ja_.data(), p_.data(), k, n, recip_, out_.data());
            if (out) store_frames(out_.data(), k, fs_, out, ld, cols);
            std::memcpy(last, out_.data() + (k - 1) * fs_, fs_ * sizeof(int32_t));
        }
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
    // Whether the columns are the one or two signals of a vector in order.
    bool in_order(const Columns &cols) const {
        if (cols.width != fs_ || fs_ > 2) return false;
        for (unsigned i = 0; cols.pick && i < cols.width; ++i)
            if (cols.pick[i] != i) return false;
        return true;
    }

    // One step of the resampler's cycle: with the gap tr - t that the last
    // vector left (before t += m) at the cycle's entry, the inputs read
    // before it since the cycle's start, the inputs it reads, its input a
    // (counted as in the block, b the one after it) and step, and the gap it
    // leaves.
    struct CycleStep {
        long before = 0, reads = 0, input = 0, gap_after = 0;
        double step = 0;
    };
    static constexpr long kCycleMax = 8192;  // steps of a cycle kept in a table

    // The resampler's steps repeat after n / gcd(m, n) vectors, which read
    // m / gcd(m, n) inputs: the gap g of one vector gives the next vector's
    // reads r = ceil((m - g) / n), its gap g + r n - m and its step.
    void make_cycle() {
        const long m = s_.rs_m, n = s_.rs_n;
        if (n > kCycleMax || m <= 0) return;
        long a = m, b = n;
        while (b) {
            const long r = a % b;
            a = b;
            b = r;
        }
        const long period = n / a;
        if (static_cast<unsigned long long>(period) > rows_) return;  // steps one by one: as exact
        cycle_at_.assign(static_cast<size_t>(n), -1);
        long gap = 0, before = 0;
        for (long i = 0; i < period; ++i) {
            CycleStep c;
            cycle_at_[static_cast<size_t>(gap)] = static_cast<int>(i);
            const long need = m - gap;  // tr - t below 0 by this much
            c.reads = need > 0 ? (need + n - 1) / n : 0;
            c.before = before;
            c.gap_after = gap + c.reads * n - m;
            c.input = c.reads ? before + c.reads - 1 : before;
            c.step = c.reads && c.gap_after != 0 ? static_cast<double>(n - c.gap_after) : 0;
            before += c.reads;
            gap = c.gap_after;
            cycle_.push_back(c);
            cycle_input_.push_back(c.input);
            cycle_step_.push_back(c.step);
        }
        cycle_reads_ = before;
    }

    // The k vectors of the block (one or two signals, n <= the steps exact
    // in doubles) into the columns of out, as interpolate_rows gives them.
    void interpolate_columns(size_t k, long n, double *out, size_t ld) {
        const int32_t *in = in_.data();
        const uint32_t *ja = ja_.data();
        double *a = out, *c = out + ld;
        if (n == 1) {  // every vector a copy of an input vector
            if (fs_ == 1)
                for (size_t j = 0; j < k; ++j) a[j] = in[ja[j]];
            else
                for (size_t j = 0; j < k; ++j) {
                    a[j] = in[2 * ja[j]];
                    c[j] = in[2 * ja[j] + 1];
                }
            return;
        }
        size_t j = 0;
#if defined(__x86_64__)
        if (cpu_has_avx2() && fs_ == 2) j = pairs_avx2(in, ja, p_.data(), k, recip_, a, c);
#endif
        for (; j < k; ++j) {
            const int32_t *x = in + ja[j] * fs_;
            a[j] = interpolated_double(x[0], x[fs_], p_[j], recip_);
            if (fs_ == 2) c[j] = interpolated_double(x[1], x[3], p_[j], recip_);
        }
    }

    // interpolated()'s value in doubles (n <= kExactStepsInDoubles).
    static double interpolated_double(double x, double y, double p, double r) {
        return x + static_cast<double>(quotient_in_doubles(p * (y - x), r));
    }

#if defined(__x86_64__)
    // Input vectors i and i + 1 of two signals as doubles (x0 x1 y0 y1).
    __attribute__((target("avx2"), always_inline)) static inline __m256d pair_at(const int32_t *in, uint32_t i) {
        return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * static_cast<size_t>(i))));
    }

    // interpolated_double() in four lanes.
    __attribute__((target("avx2"), always_inline)) static inline __m256d column_avx2(__m256d x, __m256d y, __m256d step,
                                                                                   __m256d recip, __m256d sign,
                                                                                   __m256d half) {
        const __m256d product = _mm256_mul_pd(step, _mm256_sub_pd(y, x));
        const __m256d h = _mm256_or_pd(_mm256_and_pd(product, sign), half);
        const __m256d q =
            _mm256_round_pd(_mm256_mul_pd(_mm256_add_pd(product, h), recip), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        return _mm256_add_pd(x, q);
    }

    // Four vectors of two signals a step: inputs ja[j] and ja[j] + 1 are one
    // load of four samples (x0, x1, y0, y1), the four loads transposed into
    // a column's x and y of the four vectors. The quotient is truncated as
    // interpolated_double() truncates it (vroundpd toward zero of the same
    // double), so the values are the same bit for bit. Returns the vectors
    // made.
    __attribute__((target("avx2"), noinline)) static size_t pairs_avx2(const int32_t *in, const uint32_t *ja,
                                                                       const double *p, size_t k, double r,
                                                                       double *a, double *c) {
        const __m256d recip = _mm256_set1_pd(r), sign = _mm256_set1_pd(-0.0), half = _mm256_set1_pd(0.5);
        size_t j = 0;
        for (; j + 4 <= k; j += 4) {
            const __m256d v0 = pair_at(in, ja[j]), v1 = pair_at(in, ja[j + 1]), v2 = pair_at(in, ja[j + 2]),
                          v3 = pair_at(in, ja[j + 3]);
            // (x0 x1 y0 y1) of vectors 0, 1 -> (x0 x0' x1 x1'), (y0 y0' y1 y1')
            const __m256d t0 = _mm256_unpacklo_pd(v0, v1), t1 = _mm256_unpackhi_pd(v0, v1);
            const __m256d t2 = _mm256_unpacklo_pd(v2, v3), t3 = _mm256_unpackhi_pd(v2, v3);
            // lanes: t0 = (x0_0 x0_1 y0_0 y0_1), t1 = (x1_0 x1_1 y1_0 y1_1)
            const __m256d x0 = _mm256_permute2f128_pd(t0, t2, 0x20), y0 = _mm256_permute2f128_pd(t0, t2, 0x31);
            const __m256d x1 = _mm256_permute2f128_pd(t1, t3, 0x20), y1 = _mm256_permute2f128_pd(t1, t3, 0x31);
            const __m256d step = _mm256_loadu_pd(p + j);
            _mm256_storeu_pd(a + j, column_avx2(x0, y0, step, recip, sign, half));
            _mm256_storeu_pd(c + j, column_avx2(x1, y1, step, recip, sign, half));
        }
        _mm256_zeroupper();
        return j;
    }
#endif

    InputState &s_;
    size_t fs_ = 0, inputs_ = 1;
    double recip_ = 1;
    std::vector<int32_t> in_, out_;
    std::vector<uint32_t> ja_;
    std::vector<double> p_;
    unsigned long long rows_ = 0;   // the vectors the read asks for
    std::vector<CycleStep> cycle_;  // empty: the steps are taken one by one
    std::vector<long> cycle_input_;   // cycle_'s inputs and steps in arrays of their own
    std::vector<double> cycle_step_;
    std::vector<int> cycle_at_;     // per gap 0..n-1: its entry in cycle_, -1: none
    long cycle_reads_ = 0;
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
        ResampledRun run(rows);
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
