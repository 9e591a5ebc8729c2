// Shared by VORD_getvec and VORD_getframe: the sample buffer, the counting
// pass, the output matrix and the row loop. The two modules differ only in
// the library call that fills a row.
#pragma once

#include "vord_frame.h"

// Our library tells how many values one read writes; with another WFDB
// library these resolve to null and the open signals are counted instead.
extern "C" int wfdb_input_vector_size(void) __attribute__((weak));
extern "C" int wfdb_input_frame_size(void) __attribute__((weak));

namespace vord_input {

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
// from the open signals (getframe: signals times the largest spf).
inline unsigned values_per_read(bool frames) {
    if (!frames && wfdb_input_vector_size) return static_cast<unsigned>(wfdb_input_vector_size());
    if (frames && wfdb_input_frame_size) return static_cast<unsigned>(wfdb_input_frame_size());
    unsigned n = count_open_signals();
    if (!frames) return n;
    int spf = getspf();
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

// The status of a read in the row loop.
inline void check_read(int status) {
    if (status >= 0) return;
    if (status == -4) vord::raise("Failure: checksum error");
    if (status == -3) vord::raise("Failure: unexpected physical end of file");
    vord::raise_unknown(status, "Unexpected Failure");
}

// The whole module: [A] = VORD_x(WIDTH [, COUNT [, TIME]]), reading rows with
// `read` (getvec or getframe).
inline void read_rows(mxArray *plhs[], int nrhs, const mxArray *prhs[], const char *width_name,
                      int (*read)(WFDB_Sample *), bool frames) {
    if (nrhs < 1) vord::raise("At least one input argument.");
    if (nrhs > 3) vord::raise("Too many input arguments");
    const unsigned width = vord::trunc_uint(vord::read_scalar(prhs[0], width_name));
    unsigned count = 0;
    int time = 0;
    if (nrhs >= 2) count = vord::trunc_uint(vord::read_scalar(prhs[1], "COUNT"));
    if (nrhs >= 3) time = vord::trunc_int_low32(vord::read_scalar(prhs[2], "TIME"));
    check_matrix_size(count, width);

    // Large enough for every read whatever the width given; the matrix keeps
    // that width.
    unsigned room = values_per_read(frames);
    if (room < width) room = width;
    // Zeroed: a read with status 0 leaves a row of zeros (or of the previous
    // read), never uninitialised memory.
    WFDB_Sample *buffer = static_cast<WFDB_Sample *>(mxCalloc(room ? room : 1, sizeof(WFDB_Sample)));

    if (nrhs == 1) {
        isigsettime(0);
        // Counted with the call that fills the rows: getvec gives several
        // vectors per frame in high-resolution mode or after setifreq, and a
        // frame count taken from it would run the filling pass past the end.
        while (read(buffer) > 0) {
            ++count;
            if (count == 0xffffffffu) break;
        }
        isigsettime(0);
        check_matrix_size(count, width);
    } else if (nrhs == 3) {
        isigsettime(static_cast<WFDB_Time>(time));
    }

    plhs[0] = vord::make_filled_matrix(count, width);
    double *out = mxGetPr(plhs[0]);
    for (unsigned j = 0; j < count; ++j) {
        check_read(read(buffer));
        // Indexed, not stepped: a matrix without columns has no data at all.
        for (unsigned k = 0; k < width; ++k) out[j + static_cast<size_t>(k) * count] = buffer[k];
    }
}

}  // namespace vord_input
