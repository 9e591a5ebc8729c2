// Bulk reads: the extensions behind VORD_getvec, VORD_getframe and the
// layer's reads (wfdb_rows_left, wfdb_read_rows, wfdb_read_columns, declared
// in wfdb/vord_extensions.h). They work on the input state of
// signal_input.cpp and give the values and statuses of the same reads made
// one call each, whole windows of frames at a time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "amplitude.hpp"
#include "cpu_features.hpp"
#include "instance.hpp"
#include "resample.hpp"
#include "signal_input.hpp"
#include "vector_conversions.hpp"
#include "wfdb/wfdb.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

using namespace wfdb;

// The module names the reader it is bound to; only this library's own getvec
// and getframe are served (hidden aliases defined beside them in
// signal_input.cpp, so that a test double or another library interposed
// under the same names is never mistaken for ours).
extern "C" int wfdb_own_getvec(WFDB_Sample *) __attribute__((visibility("hidden")));
extern "C" int wfdb_own_getframe(WFDB_Sample *) __attribute__((visibility("hidden")));

namespace wfdb {
namespace {

InputState &in() { return instance().input; }
const RecordState &rec() { return instance().record; }

enum class Reader { none, vectors, frames };

#if defined(__SSE2__)
// Low-resolution values of a signal of K samples a frame (2 or 4) over n
// frames of fs samples (its first sample at f) into o, four frames a step in
// 32-bit lanes: frame_mean's values where every sample lies in
// [-2^29, 2^29) (the sums cannot wrap) and none is invalid. Returns the
// frames done: fewer than n where a step meets a sample outside those or an
// invalid one (the caller takes that step the exact way).
template <int K>
size_t means_in_lanes(const int32_t *f, size_t n, size_t fs, double *o) {
    static_assert(K == 2 || K == 4, "two or four samples a frame");
    const __m128i invalid = _mm_set1_epi32(WFDB_INVALID_SAMPLE), bias = _mm_set1_epi32(1 << 29);
    const __m128i outside = _mm_set1_epi32(static_cast<int32_t>(0xc0000000u)), half = _mm_set1_epi32(K / 2);
    size_t j = 0;
    for (; j + 4 <= n; j += 4, f += 4 * fs) {
        __m128i a, b, c, d;
        if constexpr (K == 4) {
            a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f));
            b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + fs));
            c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + 2 * fs));
            d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + 3 * fs));
        } else {
            // Two frames a vector: (a0 a1 b0 b1), (c0 c1 d0 d1).
            a = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(f)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i *>(f + fs)));
            c = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(f + 2 * fs)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i *>(f + 3 * fs)));
            b = a;
            d = c;
        }
        // x + 2^29 below 2^30 (unsigned) for every x in range.
        const __m128i range = _mm_or_si128(_mm_or_si128(_mm_add_epi32(a, bias), _mm_add_epi32(b, bias)),
                                           _mm_or_si128(_mm_add_epi32(c, bias), _mm_add_epi32(d, bias)));
        const __m128i inv = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(a, invalid), _mm_cmpeq_epi32(b, invalid)),
                                         _mm_or_si128(_mm_cmpeq_epi32(c, invalid), _mm_cmpeq_epi32(d, invalid)));
        const __m128i in_range = _mm_cmpeq_epi32(_mm_and_si128(range, outside), _mm_setzero_si128());
        if (_mm_movemask_epi8(_mm_andnot_si128(inv, in_range)) != 0xffff) break;
        __m128i sum;
        if constexpr (K == 4) {
            // Per frame the sum of its four lanes: (a0+a2, b0+b2, a1+a3,
            // b1+b3) and the same of c and d, then their halves added.
            const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
            const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
            sum = _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
        } else {
            // The first samples of the four frames plus their second ones.
            const __m128 x = _mm_castsi128_ps(a), y = _mm_castsi128_ps(c);
            sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0))),
                                _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1))));
        }
        constexpr int shift = K == 4 ? 2 : 1;
        const __m128i q = _mm_srai_epi32(_mm_add_epi32(sum, half), shift);  // the floor of (sum + K/2) / K
        _mm_storeu_pd(o + j, _mm_cvtepi32_pd(q));
        _mm_storeu_pd(o + j + 2, _mm_cvtepi32_pd(_mm_unpackhi_epi64(q, q)));
    }
    return j;
}
#endif

Reader reader_of(int (*read)(WFDB_Sample *)) {
    if (read == &wfdb_own_getvec) return Reader::vectors;
    if (read == &wfdb_own_getframe) return Reader::frames;
    return Reader::none;
}

// Reads of `reader` per frame from the current position, or 0 where they
// are not a whole number of frames (resampling, a frame half read).
long reads_per_frame(Reader reader) {
    const InputState &s = in();
    if (reader == Reader::frames) return 1;
    if (input_resampling()) return 0;
    if ((rec().gv_mode & WFDB_HIGHRES) && s.spf_max > 1 && !s.all_spf1) return s.hr_index == 0 ? s.spf_max : 0;
    return 1;
}

// Reads of `per` a frame (1, or spf_max rows from a frame's start) left in
// the sources: rows_left's count, end status, certain and stated reads.
long long frame_reads_left(long per, int &end_status, long long &certain, long long &stated) {
    InputState &s = in();
    long sure = LONG_MAX;
    for (const auto &src : s.sources) sure = std::min(sure, src->certain_frames());
    certain = sure > LLONG_MAX / per ? LLONG_MAX : static_cast<long long>(sure) * per;
    long said = LONG_MAX;
    for (const auto &src : s.sources) {
        const long f = src->stated_frames();
        if (f >= 0) said = std::min(said, f);
    }
    if (said != LONG_MAX && said <= LLONG_MAX / per) stated = static_cast<long long>(said) * per;
    long n = LONG_MAX;
    std::vector<std::pair<long, int>> ahead(s.sources.size());
    for (size_t i = 0; i < s.sources.size(); ++i) {
        if (!s.sources[i]->frames_ahead(ahead[i].first, ahead[i].second)) return -1;
        n = std::min(n, ahead[i].first);
    }
    // The failing frame's status as read_frame combines the sources'.
    int status = 0;
    bool failed = false;
    for (size_t i = 0; i < s.sources.size(); ++i) {
        int st = ahead[i].first == n ? ahead[i].second : static_cast<int>(s.sources[i]->signal_count());
        if (st < 0) { status = st; failed = true; }
        else if (!failed) status += st;
    }
    end_status = status;
    if (n > LLONG_MAX / per) return -1;
    return static_cast<long long>(n) * per;
}

// Resampled vectors, from the resampler's state, that read no more than
// `inputs` input vectors: vector j has read ceil((t - tr + j m) / n) of
// them, so j <= (inputs n + tr - t) / m. -1 where that passes the range.
long long resampled_within(long long inputs) {
    const InputState &s = in();
    const long long gap = s.rs_tr - s.rs_t, m = s.rs_m, n = s.rs_n;
    if (inputs > (LLONG_MAX / 2 - m) / n) return -1;
    const long long x = inputs * n + gap;  // >= -m
    return x >= 0 ? x / m + 1 : 0;
}

// rows_left of resampled vectors: the input vectors left through the
// resampler's steps. A first vector that reads none gives the resampler's
// status (-3 after a failed seek). The vector that reads the failing input
// ends the count; where it reads more inputs after that one, its status is
// the last one's, known only at the end of the data (every read there ends
// it again).
long long resampled_rows_left(int &end_status, long long &certain, long long &stated) {
    const InputState &s = in();
    const long long gap = s.rs_tr - s.rs_t;
    if (gap >= 0 && s.rs_status <= 0) {
        end_status = s.rs_status;
        return 0;
    }
    long per = 1;
    if ((rec().gv_mode & WFDB_HIGHRES) && s.spf_max > 1 && !s.all_spf1) {
        if (s.hr_index != 0) return -1;
        per = s.spf_max;
    }
    int end = 0;
    long long inputs_certain = 0, inputs_stated = -1;
    const long long inputs = frame_reads_left(per, end, inputs_certain, inputs_stated);
    if (inputs_certain > 0) certain = std::max(0LL, resampled_within(inputs_certain));
    if (inputs_stated >= 0) stated = resampled_within(inputs_stated);
    if (inputs < 0) return -1;
    const long long n = resampled_within(inputs);
    if (n < 0) return -1;
    const long long behind = n * s.rs_m - gap;  // the failing vector's t - tr before its reads (> inputs n)
    const long long reads = (behind + s.rs_n - 1) / s.rs_n;
    if (reads > inputs + 1 && end != -1) return -1;
    end_status = end;
    return n;
}

long long rows_left(Reader reader, int &end_status, long long &certain, long long &stated) {
    input_settle();
    InputState &s = in();
    certain = 0;
    stated = -1;
    if (s.sources.empty()) {
        end_status = input_no_signals_status();
        return 0;
    }
    if (reader == Reader::vectors && input_resampling()) return resampled_rows_left(end_status, certain, stated);
    const long per = reads_per_frame(reader);
    if (per == 0) return -1;
    return frame_reads_left(per, end_status, certain, stated);
}

// Takes back a read that ended the data, where that restores the state
// exactly: one source, no resampling, no padding, one read per frame.
bool give_back_end(Reader reader, int status) {
    InputState &s = in();
    if (status != -1 || s.sources.size() != 1 || input_resampling() || (rec().gv_mode & WFDB_GVPAD)) return false;
    if (reader == Reader::vectors && (rec().gv_mode & WFDB_HIGHRES) && s.spf_max > 1 && !s.all_spf1) return false;
    input_settle();
    s.sources[0]->unread_end();
    --s.in_time;
    return true;
}

#if defined(__x86_64__)
// High resolution with four rows a frame: a signal of 1, 2 or 4 samples a
// frame (rows holding samples 0 0 0 0, 0 0 1 1 or 0 1 2 3) over n frames of
// fs samples, one four-row store a frame.
__attribute__((target("avx2"))) void spread4(const int32_t *x, size_t n, size_t fs, size_t spf, double *o) {
    if (spf == 4) {
        for (size_t j = 0; j < n; ++j, x += fs, o += 4)
            _mm256_storeu_pd(o, _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(x))));
    } else if (spf == 2) {
        for (size_t j = 0; j < n; ++j, x += fs, o += 4) {
            const __m128d d = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(x)));
            _mm256_storeu_pd(o, _mm256_permute4x64_pd(_mm256_castpd128_pd256(d), 0x50));
        }
    } else {
        for (size_t j = 0; j < n; ++j, x += fs, o += 4) _mm256_storeu_pd(o, _mm256_set1_pd(x[0]));
    }
    // The caller goes on with SSE code: the upper halves are cleared.
    _mm256_zeroupper();
}
#endif

// Rows made from runs of frames that every source holds ready, with the
// values and statuses read_frame and raw_getvec give them: several signal
// files (the sources' frames side by side), several samples per frame (a
// mean per signal in low resolution, spf_max rows a frame in high). Neither
// padding nor resampling.
class GatheredRows {
public:
    explicit GatheredRows(Reader reader) : s_(in()) {
        const bool vectors = reader == Reader::vectors && !s_.all_spf1;
        highres_ = vectors && (rec().gv_mode & WFDB_HIGHRES) && s_.spf_max > 1;
        means_ = vectors && !highres_;
        per_ = highres_ ? static_cast<size_t>(s_.spf_max) : 1;
        frame_size_ = static_cast<size_t>(s_.frame_size);
        row_size_ = vectors ? s_.signals.size() : frame_size_;
        run_ = std::max<size_t>(1, kRunSamples / std::max(frame_size_, row_size_ * per_));
        const size_t n = s_.sources.size();
        cur_.resize(n);
        end_.resize(n);
        skew_.resize(n);
        if (n > 1) frames_.resize(run_ * frame_size_);
        if (vectors) rows_.resize(run_ * per_ * row_size_);
        // Where each source's samples start in an assembled frame.
        size_t at = 0;
        for (const auto &src : s_.sources) {
            source_pos_.push_back(at);
            at += static_cast<size_t>(src->frame_size());
        }
        for (const InputSignal &sig : s_.signals) {
            pos_.push_back(static_cast<size_t>(sig.frame_pos));
            spf_.push_back(sig.params.spf);
            // High resolution: the sample of the frame that row h holds.
            if (highres_)
                for (size_t h = 0; h < per_; ++h)
                    held_.push_back(h * static_cast<size_t>(sig.params.spf) / per_);
        }
    }
    size_t row_size() const { return row_size_; }

    // Up to `most` rows into out (rows ready in every source only; none in
    // the middle of a high-resolution frame or with fewer than a frame's
    // rows wanted); the last one also into `last`. Returns the rows made.
    size_t next(double *out, size_t ld, const Columns &cols, int32_t *last, unsigned long long most) {
        if (highres_ && s_.hr_index != 0) return 0;
        size_t n = static_cast<size_t>(std::min<unsigned long long>(run_, most / per_));
        if (n == 0) return 0;
        const size_t nsrc = s_.sources.size();
        const bool direct = out && (cols.pick || cols.width <= row_size_) &&
                            (means_ || highres_ || (nsrc > 1 && !cols.pick));
        for (size_t i = 0; i < nsrc; ++i) {
            FrameSource &src = *s_.sources[i];
            // Each signal's values taken from its own samples: a skewed
            // group's frames as stored, not copied deskewed first.
            skew_[i] = nullptr;
            if (direct && (means_ || highres_)) {
                if (const size_t stored = src.stored_frames(cur_[i], skew_[i])) {
                    n = std::min(n, stored);
                    continue;
                }
                skew_[i] = nullptr;
            }
            int ws = 0;  // above 0: the rows' status is positive, as read_frame's sum of them
            src.take_window(cur_[i], end_[i], ws);
            const size_t fs = static_cast<size_t>(src.frame_size());
            n = std::min(n, fs ? static_cast<size_t>(end_[i] - cur_[i]) / fs : 0);
        }
        if (n > 0 && direct) {
            // Straight into the columns from each signal's samples in its
            // source's frames, no rows assembled.
            if (means_) store_means(n, out, ld, cols, last);
            else store_direct(n, out, ld, cols, last);
            release(n);
            s_.in_time += static_cast<long>(n);
            return n * per_;
        }
        const int32_t *frames = cur_[0];
        if (n > 0 && nsrc > 1) {
            // The sources' frames side by side, as read_frame assembles them.
            size_t at = 0;
            for (size_t i = 0; i < nsrc; ++i) {
                const size_t fs = static_cast<size_t>(s_.sources[i]->frame_size());
                const int32_t *p = cur_[i];
                int32_t *q = frames_.data() + at;
                if (fs == 1)
                    for (size_t j = 0; j < n; ++j) q[j * frame_size_] = p[j];
                else
                    for (size_t j = 0; j < n; ++j)
                        for (size_t k = 0; k < fs; ++k) q[j * frame_size_ + k] = p[j * fs + k];
                at += fs;
            }
            frames = frames_.data();
        }
        const int32_t *rows = frames;
        if (n > 0 && means_) {
            // Signal by signal: the frames' samples of each become its column of rows.
            for (size_t i = 0; i < row_size_; ++i)
                means(frames + pos_[i], n, frame_size_, spf_[i], rows_.data() + i, row_size_);
            rows = rows_.data();
        } else if (n > 0 && highres_) {
            const size_t spf_max = per_;
            for (size_t i = 0; i < row_size_; ++i) {
                const int32_t *x = frames + pos_[i];
                const size_t *at = held_.data() + i * spf_max;
                int32_t *r = rows_.data() + i;
                if (spf_[i] == 1) {
                    for (size_t j = 0; j < n; ++j, x += frame_size_)
                        for (size_t h = 0; h < spf_max; ++h) r[(j * spf_max + h) * row_size_] = x[0];
                } else {
                    for (size_t j = 0; j < n; ++j, x += frame_size_)
                        for (size_t h = 0; h < spf_max; ++h) r[(j * spf_max + h) * row_size_] = x[at[h]];
                }
            }
            // Whole frames only: the next read starts a frame (hr_index 0),
            // so the held frame is not looked at again.
            rows = rows_.data();
        }
        const size_t made = n * per_;
        if (n > 0) {
            if (out) store_frames(rows, made, row_size_, out, ld, cols);
            std::memcpy(last, rows + (made - 1) * row_size_, row_size_ * sizeof(int32_t));
        }
        release(n);
        s_.in_time += static_cast<long>(n);
        return made;
    }

private:
    // n frames of every source delivered: the rest of each window given back.
    void release(size_t n) {
        for (size_t i = 0; i < s_.sources.size(); ++i) {
            FrameSource &src = *s_.sources[i];
            if (skew_[i]) {
                if (n > 0) src.take_stored(n);
            } else {
                src.return_window(cur_[i] + n * static_cast<size_t>(src.frame_size()), end_[i]);
            }
        }
    }

    // Where signal i's samples of the first taken frame are, and the
    // samples a frame of its source holds.
    const int32_t *samples_of(size_t i, size_t &fs) const {
        const size_t src = s_.signals[i].source;
        fs = static_cast<size_t>(s_.sources[src]->frame_size());
        const size_t p = pos_[i] - source_pos_[src];
        return cur_[src] + p + (skew_[src] ? skew_[src][p] : 0);
    }

    // The rows of n frames of every source (their windows at cur_) into the
    // columns of out, and the last row into `last`: each source's frames
    // into its own columns (no picked columns), or in high resolution each
    // column's signal's spf_max rows a frame.
    void store_direct(size_t n, double *out, size_t ld, const Columns &cols, int32_t *last) {
        const size_t nsrc = s_.sources.size();
        const unsigned width = cols.width;
        if (!highres_) {
            size_t at = 0;
            for (size_t i = 0; i < nsrc; ++i) {
                const size_t fs = static_cast<size_t>(s_.sources[i]->frame_size());
                if (at < width) {
                    Columns c;
                    c.width = static_cast<unsigned>(std::min<size_t>(fs, width - at));
                    store_frames(cur_[i], n, fs, out + at * ld, ld, c);
                }
                std::memcpy(last + at, cur_[i] + (n - 1) * fs, fs * sizeof(int32_t));
                at += fs;
            }
            return;
        }
        const size_t spf_max = per_;
        for (unsigned c = 0; c < width; ++c) {
            const size_t i = cols.pick ? cols.pick[c] : c;
            size_t fs;
            const int32_t *x = samples_of(i, fs);
            double *o = out + c * ld;
            const size_t spf = static_cast<size_t>(spf_[i]);
            const size_t *at = held_.data() + i * spf_max;
            switch (spf_max) {
            case 2: spread<2>(x, n, fs, spf, at, spf_max, o); break;
            case 4: spread<4>(x, n, fs, spf, at, spf_max, o); break;
            default: spread<0>(x, n, fs, spf, at, spf_max, o);
            }
            if (cols.cal) to_physical_in_place(o, n * spf_max, cols.cal[c]);
        }
        for (size_t i = 0; i < row_size_; ++i) {
            size_t fs;
            const int32_t *x = samples_of(i, fs);
            last[i] = x[(n - 1) * fs + held_[i * spf_max + spf_max - 1]];
        }
    }

    // High resolution: the spf_max rows a frame of one signal of spf
    // samples (row h holds sample at[h]) over n frames of fs samples, into
    // o; P is spf_max where known at compile time (0: per).
    template <size_t P>
    static void spread(const int32_t *x, size_t n, size_t fs, size_t spf, const size_t *at, size_t per, double *o) {
        const size_t p = P ? P : per;
#if defined(__x86_64__)
        if (P == 4 && (spf == 1 || spf == 2 || spf == 4) && cpu_has_avx2()) {
            spread4(x, n, fs, spf, o);
            return;
        }
#endif
        if (spf == p) {
            for (size_t j = 0; j < n; ++j, x += fs, o += p)
                for (size_t h = 0; h < p; ++h) o[h] = x[h];
        } else if (spf == 1) {
            for (size_t j = 0; j < n; ++j, x += fs, o += p) {
                const double v = x[0];
                for (size_t h = 0; h < p; ++h) o[h] = v;
            }
        } else {
            for (size_t j = 0; j < n; ++j, x += fs, o += p)
                for (size_t h = 0; h < p; ++h) o[h] = x[at[h]];
        }
    }

    // Low resolution: each column's values (its signal's means over a
    // frame) straight from the signal's samples; every signal's value of
    // the last frame into `last`.
    void store_means(size_t n, double *out, size_t ld, const Columns &cols, int32_t *last) {
        for (unsigned c = 0; c < cols.width; ++c) {
            const size_t i = cols.pick ? cols.pick[c] : c;
            size_t fs;
            const int32_t *x = samples_of(i, fs);
            double *o = out + c * ld;
            means(x, n, fs, spf_[i], o, 1);
            if (cols.cal) to_physical_in_place(o, n, cols.cal[c]);
        }
        for (size_t i = 0; i < row_size_; ++i) {
            size_t fs;
            const int32_t *x = samples_of(i, fs);
            last[i] = frame_mean(x + (n - 1) * fs, spf_[i]);
        }
    }

    // Low-resolution values of one signal of spf k over n frames of fs
    // samples (its first sample at f) into r, r + rs, ... (T: int32_t or
    // double): frame_mean's, with the divisor known at compile time for the
    // usual k (a power of two: the floor is an arithmetic shift).
    template <int K, typename T>
    static void means_of(const int32_t *f, size_t n, size_t fs, T *r, size_t rs) {
        for (size_t j = 0; j < n; ++j, f += fs, r += rs) {
            long long sum = 0;
            bool invalid = false;
            for (int k = 0; k < K; ++k) {
                invalid |= f[k] == WFDB_INVALID_SAMPLE;
                sum += f[k];
            }
            const long long num = sum + K / 2;
            long long q;
            if constexpr ((K & (K - 1)) == 0) {
                q = num >> __builtin_ctz(K);
            } else {
                // The floor without a branch: a negative remainder means one less.
                q = num / K - static_cast<long long>(num % K < 0);
            }
            *r = static_cast<T>(invalid ? WFDB_INVALID_SAMPLE : static_cast<int32_t>(q));
        }
    }
    template <typename T>
    static void means(const int32_t *f, size_t n, size_t fs, int k, T *r, size_t rs) {
#if defined(__SSE2__)
        if constexpr (std::is_same_v<T, double>) {
            if ((k == 2 || k == 4) && rs == 1) {
                while (n >= 4) {
                    const size_t done = k == 2 ? means_in_lanes<2>(f, n, fs, r) : means_in_lanes<4>(f, n, fs, r);
                    const size_t step = std::min<size_t>(n, done + 4);  // the step it stopped at, if any
                    if (k == 2) means_of<2>(f + done * fs, step - done, fs, r + done, 1);
                    else means_of<4>(f + done * fs, step - done, fs, r + done, 1);
                    f += step * fs;
                    r += step;
                    n -= step;
                }
            }
        }
#endif
        switch (k) {
        case 1:
            for (size_t j = 0; j < n; ++j) r[j * rs] = static_cast<T>(f[j * fs]);
            return;
        case 2: return means_of<2>(f, n, fs, r, rs);
        case 3: return means_of<3>(f, n, fs, r, rs);
        case 4: return means_of<4>(f, n, fs, r, rs);
        case 5: return means_of<5>(f, n, fs, r, rs);
        case 8: return means_of<8>(f, n, fs, r, rs);
        default:
            for (size_t j = 0; j < n; ++j) r[j * rs] = static_cast<T>(frame_mean(f + j * fs, k));
        }
    }

    static constexpr size_t kRunSamples = 8192;  // samples of a run's frames or rows: they stay in the cache
    InputState &s_;
    bool highres_ = false, means_ = false;
    size_t per_ = 1, frame_size_ = 0, row_size_ = 0, run_ = 1;
    std::vector<const int32_t *> cur_, end_;
    std::vector<const size_t *> skew_;  // per source taken as stored: its skew_samples, else null
    std::vector<int32_t> frames_, rows_;
    std::vector<size_t> pos_;    // per signal: its first sample in a frame
    std::vector<size_t> source_pos_;  // per source: its first sample in a frame
    std::vector<int> spf_;
    std::vector<size_t> held_;   // per signal and high-resolution row: the sample it holds
};

long long read_rows(Reader reader, int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out, size_t ld,
                    const Columns &cols, unsigned long long rows, bool stop_at_zero, int &status) {
    input_settle();
    InputState &s = in();
    status = 1;
    unsigned long long done = 0;
    const unsigned width = cols.width;
    unsigned reach = width;  // values of a read that are stored
    if (cols.pick) {
        reach = 0;
        for (unsigned i = 0; i < width; ++i) reach = std::max(reach, cols.pick[i] + 1);
    }
    const bool whole_frames = s.sources.size() == 1 && !(rec().gv_mode & WFDB_GVPAD) &&
                              (reader == Reader::frames || (s.fast && !input_resampling())) &&
                              reach <= static_cast<unsigned>(s.sources[0]->frame_size());
    if (whole_frames) {
        FrameSource &src = *s.sources[0];
        const size_t fs = static_cast<size_t>(src.frame_size());
        // The one or two columns of a one- or two-signal frame, in signal order.
        const bool direct = (fs == 1 || fs == 2) && width == fs &&
                            (!cols.pick || (cols.pick[0] == 0 && (fs == 1 || cols.pick[1] == 1)));
        while (done < rows) {
            const int32_t *cur = nullptr, *end = nullptr;
            int ws = 0;
            src.take_window(cur, end, ws);
            const size_t have = fs ? static_cast<size_t>(end - cur) / fs : 0;
            if (have > 0) {
                const size_t take = static_cast<size_t>(std::min<unsigned long long>(have, rows - done));
                if (out) store_frames(cur, take, fs, out + done, ld, cols);
                std::memcpy(buffer, cur + (take - 1) * fs, fs * sizeof(int32_t));
                src.return_window(cur + take * fs, end);
                s.in_time += static_cast<long>(take);
                done += take;
                continue;
            }
            if (out && direct) {
                // Decoded from the file straight into the matrix; in
                // physical units a piece at a time, converted while it is
                // still in the cache.
                const size_t want =
                    static_cast<size_t>(std::min<unsigned long long>(rows - done, cols.cal ? 65536 : SIZE_MAX));
                const size_t got = src.read_columns(out + done, fs == 2 ? out + ld + done : nullptr, want);
                if (got > 0) {
                    // The last read's samples, before any conversion.
                    for (size_t k = 0; k < fs; ++k) buffer[k] = static_cast<WFDB_Sample>(out[k * ld + done + got - 1]);
                    if (cols.cal)
                        for (size_t k = 0; k < fs; ++k) to_physical_in_place(out + done + k * ld, got, cols.cal[k]);
                    s.in_time += static_cast<long>(got);
                    done += got;
                    continue;
                }
            }
            if (out) {
                // A multi-segment record's frames mapped from its segment's
                // windows straight into the columns.
                const size_t want = static_cast<size_t>(std::min<unsigned long long>(rows - done, SIZE_MAX));
                const size_t got = src.read_mapped_columns(out + done, ld, cols, want, buffer);
                if (got > 0) {
                    s.in_time += static_cast<long>(got);
                    done += got;
                    continue;
                }
            }
            int st = 0;
            const int32_t *p = src.next(st);
            std::memcpy(buffer, p, fs * sizeof(int32_t));
            ++s.in_time;
            if (st < 0 || (stop_at_zero && st == 0)) {
                status = st;
                return static_cast<long long>(done);
            }
            if (out) store_frames(p, 1, fs, out + done, ld, cols);
            ++done;
        }
        return static_cast<long long>(done);
    }
    if (!(rec().gv_mode & WFDB_GVPAD) && !input_resampling() && !s.sources.empty()) {
        GatheredRows rows_of(reader);
        while (done < rows) {
            const unsigned long long made = out ? rows_of.next(out + done, ld, cols, buffer, rows - done)
                                                : rows_of.next(nullptr, 0, cols, buffer, rows - done);
            if (made > 0) {
                done += made;
                continue;
            }
            // No run ready in every source (a refill, a checksum due, the
            // end), or a frame half read: one read.
            int st = read(buffer);
            if (st < 0 || (stop_at_zero && st == 0)) {
                status = st;
                break;
            }
            if (out) store_frames(buffer, 1, rows_of.row_size(), out + done, ld, cols);
            ++done;
        }
        return static_cast<long long>(done);
    }
    // Resampled vectors from the bulk resampler.
    if (reader == Reader::vectors && input_resampling() && !s.sources.empty())
        return read_resampled_rows(out, ld, cols, buffer, rows, stop_at_zero, status);
    // Any other mode: read by read, each row stored as the plain loop does.
    for (; done < rows; ++done) {
        int st = read(buffer);
        if (st < 0 || (stop_at_zero && st == 0)) {
            status = st;
            break;
        }
        if (!out) continue;
        if (cols.pick) store_picked(buffer, 1, 1, out + done, ld, cols);
        else
            for (unsigned k = 0; k < width; ++k) out[done + static_cast<size_t>(k) * ld] = buffer[k];
    }
    return static_cast<long long>(done);
}

}  // namespace
}  // namespace wfdb

// How many reads with `read` (this library's getvec or getframe) succeed
// from the current position before the first read that does not, where the
// library knows it without reading: that count, with the status of the
// read after them in *end_status (the reads counted may also include one
// that fails a checksum test). -1 where it is not known; -2 when `read` is
// not this library's. *certain receives a count of reads certain to succeed
// without any file being read (a gap of a multi-segment record), else 0;
// *stated the reads the headers state from here (-1: none), a guess where
// the count is not known.
WFDB_API long long wfdb_rows_left(int (*read)(WFDB_Sample *), int *end_status, long long *certain,
                                  long long *stated) {
    return guarded("wfdb_rows_left", -1LL, [&]() -> long long {
        Reader reader = reader_of(read);
        if (reader == Reader::none) return -2;
        int end = 0;
        long long sure = 0, said = -1;
        long long n = rows_left(reader, end, sure, said);
        if (end_status) *end_status = end;
        if (certain) *certain = sure;
        if (stated) *stated = said;
        return n;
    });
}

// Positions every input signal at sample 0 as isigopen leaves a record, for
// a whole-record read with `read` (this library's getvec or getframe): the
// reads from there check the lengths and checksums the headers state, which
// the library (as the reference does) stops checking after any seek, so the
// read ends in the failure the record holds. Returns 0; -1 where a signal
// file cannot be positioned (a pipe is read on); -2 (nothing done) when
// `read` is not this library's.
WFDB_API int wfdb_restart_input(int (*read)(WFDB_Sample *)) {
    return guarded("wfdb_restart_input", -1, [&] { return reader_of(read) == Reader::none ? -2 : input_restart(); });
}

// Makes up to `rows` reads with `read` (this library's getvec or getframe)
// into `buffer` (room for one read), storing the first `width` values of
// read j at out[j], out[j + ld], ... (column-major doubles; nothing stored
// when out is null). Stops after the first read with a negative status (or
// a status of 0, with stop_at_zero), whose status goes to *status (1 when
// every read succeeded); `buffer` holds the last read. With `given_back`
// non-null, a read that ended the data (-1) is taken back where the state
// before it can be restored exactly, and *given_back tells whether it was.
// Returns the reads stored, or -2 (nothing read) when `read` is not this
// library's.
WFDB_API long long wfdb_read_rows(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out,
                                  unsigned long long ld, unsigned width, unsigned long long rows,
                                  int stop_at_zero, int *status, int *given_back) {
    if (status) *status = -1;  // what a failure inside the library reports
    if (given_back) *given_back = 0;
    return guarded("wfdb_read_rows", -1LL, [&]() -> long long {
        Reader reader = reader_of(read);
        if (reader == Reader::none || !buffer || !status) return -2;
        Columns cols;
        cols.width = width;
        long long n = read_rows(reader, read, buffer, out, static_cast<size_t>(ld), cols, rows,
                                stop_at_zero != 0, *status);
        if (given_back && static_cast<unsigned long long>(n) < rows) *given_back = give_back_end(reader, *status);
        return n;
    });
}

// As wfdb_read_rows with this library's getvec (given as `read`), storing
// value columns[i] of each read as column i: in physical units when
// `physical` is non-zero (each as aduphys converts it for that signal, an
// invalid sample as NaN), else in ADC units. Returns the reads stored; -2
// (nothing read) when `read` is not this library's getvec, -3 when a column
// names no open input signal.
WFDB_API long long wfdb_read_columns(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out,
                                     unsigned long long ld, const unsigned *columns, unsigned ncols,
                                     int physical, unsigned long long rows, int stop_at_zero, int *status) {
    if (status) *status = -1;
    return guarded("wfdb_read_columns", -1LL, [&]() -> long long {
        if (reader_of(read) != Reader::vectors || !buffer || !status || (ncols && !columns)) return -2;
        const size_t nsig = in().signals.size();
        std::vector<Calibration> cal(ncols);
        for (unsigned i = 0; i < ncols; ++i) {
            if (columns[i] >= nsig) return -3;
            cal[i] = calibration(columns[i]);
        }
        Columns cols;
        cols.width = ncols;
        cols.pick = columns;  // null only without columns: nothing stored
        if (physical) cols.cal = cal.data();
        return read_rows(Reader::vectors, read, buffer, out, static_cast<size_t>(ld), cols, rows, stop_at_zero != 0,
                         *status);
    });
}
