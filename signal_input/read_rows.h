// Shared by VORD_getvec and VORD_getframe: the sample buffer, the counting
// pass, the output matrix and the row loop. The two modules differ only in
// the library call that fills a row.
//
// Over our library the sizes of a read and whole runs of rows come from its
// extensions (wfdb/vord_extensions.h, through the frame); with another WFDB
// library, or a test double bound in its place, the open signals are counted
// and the row loop below is used.
#pragma once

#include "vord_frame.h"

namespace vord_input {

// Sample 0 for a whole-record read: there it meets every failure the record
// holds, whatever was read or sought before. The status is not examined (as
// isigsettime's is not): the reads report what is wrong.
inline void rewind_whole(int (*read)(WFDB_Sample *)) {
    if (!wfdb_restart_input || wfdb_restart_input(read) == -2) isigsettime(0);
}

// The number of open input signals, found through findsig: findsig("k")
// returns k exactly when k is below that number.
inline unsigned count_open_signals() {
    auto open = [](unsigned k) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", k);
        return findsig(text) == static_cast<int>(k);
    };
    if (!open(0)) return 0;
    unsigned lo = 0, hi = 1;  // open(lo) holds; find the first k that is not open
    while (hi < (1u << 30) && open(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        unsigned mid = lo + (hi - lo) / 2;
        if (open(mid)) lo = mid;
        else hi = mid;
    }
    return hi;
}

// The most values one read can write: what the library says, else a bound
// from the open signals (getframe: signals times the largest spf, which
// getspf gives in high-resolution mode only).
inline unsigned values_per_read(bool frames) {
    if (!frames && wfdb_input_vector_size) return static_cast<unsigned>(wfdb_input_vector_size());
    if (frames && wfdb_input_frame_size) return static_cast<unsigned>(wfdb_input_frame_size());
    unsigned n = count_open_signals();
    if (!frames) return n;
    const int mode = getgvmode();
    int spf = getspf();
    if (!(mode & WFDB_HIGHRES)) {
        setgvmode(mode | WFDB_HIGHRES);
        spf = getspf();
        setgvmode(mode);
    }
    return n * static_cast<unsigned>(spf > 1 ? spf : 1);
}

// Refuses a matrix of rows x cols doubles that no host could make, before
// anything is allocated.
// Also a COUNT that would take billions of reads for a matrix without
// columns.
inline void check_matrix_size(unsigned rows, unsigned cols) {
    const unsigned long long limit = 1ull << 31;  // elements
    if (rows >= limit || static_cast<unsigned long long>(rows) * cols >= limit)
        vord::raise("COUNT is too large: the matrix cannot be made.");
    if (cols >= limit) vord::raise("The first argument is too large: the matrix cannot be made.");
}

// The first row count that check_matrix_size refuses for `cols` columns.
inline unsigned long long row_limit(unsigned cols) {
    const unsigned long long limit = 1ull << 31;
    return cols ? (limit + cols - 1) / cols : limit;
}

[[noreturn]] inline void too_many_rows() { vord::raise("COUNT is too large: the matrix cannot be made."); }

// The status of a read in the row loop.
inline void check_read(int status) {
    if (status >= 0) return;
    if (status == -4) vord::raise("Failure: checksum error");
    if (status == -3) vord::raise("Failure: unexpected physical end of file");
    vord::raise_unknown(status, "Unexpected Failure");
}

// The end of the reads of a whole-record read: 0 and -1 end the data; any
// other failure is raised as the row loop raises it.
inline void check_end(int status) {
    if (status < -1) check_read(status);
}

// ---- the row loop (any WFDB library) ----

inline void plain_rows(mxArray *plhs[], int nrhs, unsigned width, unsigned count, WFDB_Time time,
                       int (*read)(WFDB_Sample *), WFDB_Sample *buffer) {
    if (nrhs == 1) {
        rewind_whole(read);
        // Counted with the call that fills the rows: getvec gives several
        // vectors per frame in high-resolution mode or after setifreq, and a
        // frame count taken from it would run the filling pass past the end.
        const unsigned long long limit = row_limit(width);
        int status;
        while ((status = read(buffer)) > 0)
            if (++count >= limit) too_many_rows();
        check_end(status);
        rewind_whole(read);
    } else if (nrhs == 3) {
        isigsettime(time);
    }
    plhs[0] = vord::make_filled_matrix(count, width);
    double *out = mxGetPr(plhs[0]);
    for (unsigned j = 0; j < count; ++j) {
        check_read(read(buffer));
        // Indexed, not stepped: a matrix without columns has no data at all.
        for (unsigned k = 0; k < width; ++k) out[j + static_cast<size_t>(k) * count] = buffer[k];
    }
}

// ---- bulk reads (our library) ----

// Up to `rows` reads into the columns of `out` (leading dimension ld); the
// reads stored, the status of the read that stopped them in `status`.
inline unsigned long long bulk_rows(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out,
                                    unsigned long long ld, unsigned width, unsigned long long rows,
                                    bool stop_at_zero, int &status, int *given_back = nullptr) {
    status = 1;
    long long got = wfdb_read_rows(read, buffer, out, ld, width, rows, stop_at_zero ? 1 : 0, &status, given_back);
    return got > 0 ? static_cast<unsigned long long>(got) : 0;
}

// Reads whose number the library does not know in advance, or that it
// foresees to fail: one pass, the rows kept in growing chunks (memory in
// proportion to what is read), then copied into the matrix. A whole-record
// read (`whole`) ends quietly at a status of 0 or -1 and refuses to grow
// beyond a matrix; otherwise `count` reads are made.
inline mxArray *grown_rows(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, unsigned width, bool whole,
                           unsigned count, long long stated) {
    const unsigned long long limit = whole ? row_limit(width) : count;
    constexpr int kChunks = 40;
    double *chunk[kChunks];
    unsigned long long chunk_rows[kChunks], chunk_ld[kChunks];
    int chunks = 0;
    unsigned long long total = 0, size = 16384;
    // Where the headers state a length, the first chunk is a matrix of that
    // many rows: when the reads end there it is the result, uncopied.
    mxArray *first = nullptr;
    if (stated > 0 && static_cast<unsigned long long>(stated) < limit) size = static_cast<unsigned long long>(stated);
    for (;;) {
        if (whole) {
            // A gap the header says is too long for a matrix is refused
            // before it is read.
            int end = 0;
            long long certain = 0;
            wfdb_rows_left(read, &end, &certain, nullptr);
            if (certain > 0 && total + static_cast<unsigned long long>(certain) >= limit) too_many_rows();
        }
        const unsigned long long want = size < limit - total ? size : limit - total;
        if (want == 0) break;
        double *c;
        if (chunks == 0 && stated > 0) {
            first = vord::make_filled_matrix(static_cast<size_t>(want), width);
            c = mxGetPr(first);
        } else {
            c = static_cast<double *>(mxMalloc(width ? want * width * sizeof(double) : 1));
        }
        int status = 1, given_back = 0;
        const unsigned long long got = bulk_rows(read, buffer, c, want, width, want, whole, status, &given_back);
        chunk[chunks] = c;
        chunk_ld[chunks] = want;
        chunk_rows[chunks++] = got;
        total += got;
        if (got < want) {
            if (!whole) check_read(status);
            check_end(status);
            // The row loop counts, starts again at 0 and makes exactly the
            // reads it keeps: the read that ended the data is taken back, or
            // where the library cannot, the reads are made again unkept.
            if (!given_back) {
                rewind_whole(read);
                int again = 1;
                bulk_rows(read, buffer, nullptr, 0, width, total, false, again);
            }
            break;
        }
        if (whole && total >= limit) too_many_rows();
        if (chunks == kChunks) too_many_rows();
        size = size < 16384 ? 16384 : size * 2;
    }
    if (first && total == chunk_rows[0] && chunk_ld[0] == total) {
        for (int i = 1; i < chunks; ++i) mxFree(chunk[i]);
        return first;
    }
    mxArray *a = vord::make_filled_matrix(static_cast<size_t>(total), width);
    double *out = mxGetPr(a);
    unsigned long long row = 0;
    for (int i = 0; i < chunks; ++i) {
        for (unsigned k = 0; k < width && chunk_rows[i]; ++k)
            std::memcpy(out + row + static_cast<size_t>(k) * total, chunk[i] + static_cast<size_t>(k) * chunk_ld[i],
                        chunk_rows[i] * sizeof(double));
        row += chunk_rows[i];
        if (i == 0 && first) mxDestroyArray(first);
        else mxFree(chunk[i]);
    }
    return a;
}

inline void bulk_rows_module(mxArray *plhs[], int nrhs, unsigned width, unsigned count, WFDB_Time time,
                             int (*read)(WFDB_Sample *), WFDB_Sample *buffer) {
    int end = 0, status = 1;
    long long certain = 0;
    if (nrhs == 1) {
        rewind_whole(read);
        long long stated = -1;
        const long long n = wfdb_rows_left(read, &end, &certain, &stated);
        if (n < 0 || (end != 0 && end != -1)) {
            plhs[0] = grown_rows(read, buffer, width, true, 0, stated);
            return;
        }
        if (static_cast<unsigned long long>(n) >= row_limit(width)) too_many_rows();
        // The length is known: the matrix at its final size, filled in place.
        const unsigned rows = static_cast<unsigned>(n);
        mxArray *a = vord::make_filled_matrix(rows, width);
        const unsigned long long got = bulk_rows(read, buffer, mxGetPr(a), rows, width, rows, true, status);
        if (got < rows) {
            check_end(status);
            // Fewer rows than the library foresaw (a file cut meanwhile).
            mxArray *b = vord::make_matrix(static_cast<size_t>(got), width);
            for (unsigned k = 0; k < width && got; ++k)
                std::memcpy(mxGetPr(b) + static_cast<size_t>(k) * got, mxGetPr(a) + static_cast<size_t>(k) * rows,
                            static_cast<size_t>(got) * sizeof(double));
            mxDestroyArray(a);
            a = b;
        }
        plhs[0] = a;
        return;
    }
    if (nrhs == 3) isigsettime(time);
    const long long n = wfdb_rows_left(read, &end, &certain, nullptr);
    if (n >= 0 && end < 0 && count > static_cast<unsigned long long>(n)) {
        // A read past the end will fail: no matrix of COUNT rows is made for it.
        plhs[0] = grown_rows(read, buffer, width, false, count, -1);
        return;
    }
    plhs[0] = vord::make_filled_matrix(count, width);
    if (bulk_rows(read, buffer, mxGetPr(plhs[0]), count, width, count, false, status) < count) check_read(status);
}

inline bool bulk_reads(int (*read)(WFDB_Sample *)) {
#ifdef VORD_PLAIN_READS
    (void)read;
    return false;
#else
    return wfdb_rows_left && wfdb_read_rows && wfdb_rows_left(read, nullptr, nullptr, nullptr) != -2;
#endif
}

// The whole module: [A] = VORD_x(WIDTH [, COUNT [, TIME]]), reading rows with
// `read` (getvec or getframe).
inline void read_rows(mxArray *plhs[], int nrhs, const mxArray *prhs[], const char *width_name,
                      int (*read)(WFDB_Sample *), bool frames) {
    if (nrhs < 1) vord::raise("At least one input argument.");
    if (nrhs > 3) vord::raise("Too many input arguments");
    const unsigned width = vord::trunc_uint(vord::read_scalar(prhs[0], width_name));
    unsigned count = 0;
    WFDB_Time time = 0;
    if (nrhs >= 2) count = vord::trunc_uint(vord::read_scalar(prhs[1], "COUNT"));
    // A sample number at or beyond 2^31 passes whole (not wrapped modulo 2^32).
    if (nrhs >= 3) time = vord::trunc_time(vord::read_scalar(prhs[2], "TIME"), "TIME");
    check_matrix_size(count, width);

    // Columns beyond what a read gives would hold no samples at all.
    const unsigned room = values_per_read(frames);
    if (width > room) {
        if (room == 0) vord::raise("No input signals are open.");
        if (frames) vord::raise_format("FRAMESIZE is larger than the %u samples of a frame.", room);
        vord::raise_format("NSIG is larger than the %u open input signals.", room);
    }
    // Zeroed: a read with status 0 leaves a row of zeros (or of the previous
    // read), never uninitialised memory.
    WFDB_Sample *buffer = static_cast<WFDB_Sample *>(mxCalloc(room ? room : 1, sizeof(WFDB_Sample)));
    if (bulk_reads(read)) bulk_rows_module(plhs, nrhs, width, count, time, read, buffer);
    else plain_rows(plhs, nrhs, width, count, time, read, buffer);
}

}  // namespace vord_input
