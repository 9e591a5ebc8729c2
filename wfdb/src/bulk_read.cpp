// Bulk reads: the extensions behind VORD_getvec, VORD_getframe and the
// layer's reads (wfdb_rows_left, wfdb_read_rows, wfdb_read_columns, declared
// in wfdb/vord_extensions.h). They work on the input state of
// signal_input.cpp and give the values and statuses of the same reads made
// one call each, whole windows of frames at a time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "amplitude.hpp"
#include "instance.hpp"
#include "signal_input.hpp"
#include "wfdb/wfdb.h"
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

long long rows_left(Reader reader, int &end_status, long long &certain, long long &stated) {
    input_settle();
    InputState &s = in();
    certain = 0;
    stated = -1;
    if (s.sources.empty()) {
        end_status = input_no_signals_status();
        return 0;
    }
    const long per = reads_per_frame(reader);
    if (per == 0) return -1;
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

// Which values of a read become the matrix's columns: the first `width` as
// they are, or value pick[i] as column i, in physical units (invalid
// samples as NaN) where `cal` gives the calibration of each column.
struct Columns {
    unsigned width = 0;
    const unsigned *pick = nullptr;
    const Calibration *cal = nullptr;
};

// A sample in physical units as aduphys gives it, invalid ones as NaN.
inline double physical(const Calibration &c, int32_t v) {
    return v == WFDB_INVALID_SAMPLE ? std::numeric_limits<double>::quiet_NaN() : to_phys(c, v);
}

#if defined(__SSE2__)
// Two samples (as doubles) in physical units: the same subtraction and
// division as to_phys, invalid ones as NaN.
inline __m128d physical2(__m128d x, __m128d baseline, __m128d gain) {
    const __m128d invalid = _mm_cmpeq_pd(x, _mm_set1_pd(WFDB_INVALID_SAMPLE));
    const __m128d v = _mm_div_pd(_mm_sub_pd(x, baseline), gain);
    return _mm_or_pd(_mm_andnot_pd(invalid, v),
                     _mm_and_pd(invalid, _mm_set1_pd(std::numeric_limits<double>::quiet_NaN())));
}
#endif

#if defined(__x86_64__)
// Four values a step.
__attribute__((target("avx"))) size_t to_physical_in_place4(double *o, size_t count, const Calibration &cal) {
    const __m256d b = _mm256_set1_pd(cal.baseline), g = _mm256_set1_pd(cal.gain);
    const __m256d invalid = _mm256_set1_pd(WFDB_INVALID_SAMPLE);
    const __m256d nan = _mm256_set1_pd(std::numeric_limits<double>::quiet_NaN());
    size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d x = _mm256_loadu_pd(o + j);
        const __m256d v = _mm256_div_pd(_mm256_sub_pd(x, b), g);
        _mm256_storeu_pd(o + j, _mm256_blendv_pd(v, nan, _mm256_cmp_pd(x, invalid, _CMP_EQ_OQ)));
    }
    return j;
}
#endif

// Sample values (as doubles) converted in place to physical units as
// physical() converts them.
void to_physical_in_place(double *o, size_t count, const Calibration &cal) {
    size_t j = 0;
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) j = to_physical_in_place4(o, count, cal);
#endif
#if defined(__SSE2__)
    const __m128d b = _mm_set1_pd(cal.baseline), g = _mm_set1_pd(cal.gain);
    for (; j + 2 <= count; j += 2) _mm_storeu_pd(o + j, physical2(_mm_loadu_pd(o + j), b, g));
#endif
    for (; j < count; ++j) o[j] = physical(cal, static_cast<int32_t>(o[j]));
}

// Stores `count` frames of `fs` samples as rows of a column-major double
// matrix, picked and converted as `c` says.
void store_picked(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c) {
#if defined(__SSE2__)
    if (c.cal && fs == 2 && c.width == 2 && c.pick[0] == 0 && c.pick[1] == 1) {
        // Two frames a step, as store_frames does, then converted.
        double *a = out, *b = out + ld;
        const __m128d ba = _mm_set1_pd(c.cal[0].baseline), ga = _mm_set1_pd(c.cal[0].gain);
        const __m128d bb = _mm_set1_pd(c.cal[1].baseline), gb = _mm_set1_pd(c.cal[1].gain);
        size_t j = 0;
        for (; j + 2 <= count; j += 2) {
            __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * j)),
                                          _MM_SHUFFLE(3, 1, 2, 0));
            _mm_storeu_pd(a + j, physical2(_mm_cvtepi32_pd(x), ba, ga));
            _mm_storeu_pd(b + j, physical2(_mm_cvtepi32_pd(_mm_srli_si128(x, 8)), bb, gb));
        }
        for (; j < count; ++j) {
            a[j] = physical(c.cal[0], p[2 * j]);
            b[j] = physical(c.cal[1], p[2 * j + 1]);
        }
        return;
    }
#endif
    for (unsigned i = 0; i < c.width; ++i) {
        const int32_t *q = p + c.pick[i];
        double *o = out + static_cast<size_t>(i) * ld;
        if (!c.cal) {
            for (size_t j = 0; j < count; ++j) o[j] = q[j * fs];
            continue;
        }
        const Calibration cal = c.cal[i];
        size_t j = 0;
#if defined(__SSE2__)
        const __m128d b = _mm_set1_pd(cal.baseline), g = _mm_set1_pd(cal.gain);
        for (; j + 2 <= count; j += 2)
            _mm_storeu_pd(o + j, physical2(_mm_set_pd(q[(j + 1) * fs], q[j * fs]), b, g));
#endif
        for (; j < count; ++j) o[j] = physical(cal, q[j * fs]);
    }
}

// Stores `count` frames of `fs` samples (width of them) as rows row0.. of a
// column-major double matrix.
void store_frames(const int32_t *p, size_t count, size_t fs, double *out, size_t ld, const Columns &c) {
    if (c.pick) {
        store_picked(p, count, fs, out, ld, c);
        return;
    }
    const unsigned width = c.width;
    if (width == 2 && fs == 2) {
        double *a = out, *b = out + ld;
        size_t j = 0;
#if defined(__SSE2__)
        // Two frames a step: (a0 b0 a1 b1) -> (a0 a1) and (b0 b1) as doubles.
        for (; j + 2 <= count; j += 2) {
            __m128i x = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * j)),
                                          _MM_SHUFFLE(3, 1, 2, 0));
            _mm_storeu_pd(a + j, _mm_cvtepi32_pd(x));
            _mm_storeu_pd(b + j, _mm_cvtepi32_pd(_mm_srli_si128(x, 8)));
        }
#endif
        for (; j < count; ++j) {
            a[j] = p[2 * j];
            b[j] = p[2 * j + 1];
        }
        return;
    }
    // A few columns at a time: each pass reads the frames once and writes
    // the columns sequentially.
    for (unsigned k0 = 0; k0 < width; k0 += 4) {
        const unsigned kn = std::min(width - k0, 4u);
        double *c0 = out + static_cast<size_t>(k0) * ld;
        const int32_t *q = p + k0;
        switch (kn) {
        case 4:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
                c0[j + 2 * ld] = q[2];
                c0[j + 3 * ld] = q[3];
            }
            break;
        case 3:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
                c0[j + 2 * ld] = q[2];
            }
            break;
        case 2:
            for (size_t j = 0; j < count; ++j, q += fs) {
                c0[j] = q[0];
                c0[j + ld] = q[1];
            }
            break;
        default:
            for (size_t j = 0; j < count; ++j, q += fs) c0[j] = q[0];
        }
    }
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
        // Two columns of a two-signal frame, in signal order.
        const bool direct =
            fs == 2 && width == 2 && (!cols.pick || (cols.pick[0] == 0 && cols.pick[1] == 1));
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
                const size_t got = src.read_pair_columns(out + done, out + ld + done, want);
                if (got > 0) {
                    // The last read's samples, before any conversion.
                    buffer[0] = static_cast<WFDB_Sample>(out[done + got - 1]);
                    buffer[1] = static_cast<WFDB_Sample>(out[ld + done + got - 1]);
                    if (cols.cal)
                        for (unsigned k = 0; k < 2; ++k) to_physical_in_place(out + done + k * ld, got, cols.cal[k]);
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
