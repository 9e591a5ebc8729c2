// The layer modules' one-pass read of signal rows over our library's bulk
// reads (vord_readsignals, vord_readrecord).
#ifndef VORD_HIGHLEVEL_SIGNAL_ROWS_H
#define VORD_HIGHLEVEL_SIGNAL_ROWS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vord_frame.h"

namespace vord_layer {

constexpr unsigned long long kUnbounded = ~0ULL;

inline unsigned long long messages() { return wfdb_message_count ? wfdb_message_count() : 0; }

// What a failed read (or seek) with `status` means: the library's message
// where that read reported one, else the status's own meaning.
inline std::string failure_text(int status, unsigned long long messages_before) {
    if (wfdb_message_count && messages() != messages_before) {
        std::string m = wfdberror() ? wfdberror() : "";
        while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
        if (!m.empty()) return m;
    }
    if (status == -4) return "checksum error";
    if (status == -3) return "unexpected physical end of file";
    char text[64];
    std::snprintf(text, sizeof text, "read failure (status %d)", status);
    return text;
}

// Rows read in pieces whose total is not known in advance. The first piece
// is a matrix: where it is read whole and nothing follows, it is the result.
struct Pieces {
    mxArray *matrix = nullptr;
    std::vector<double *> data;
    std::vector<unsigned long long> rows, ld;
    double *add(unsigned long long size, unsigned ncols) {
        double *p;
        if (data.empty()) {
            matrix = vord::make_filled_matrix(static_cast<size_t>(size), ncols);
            p = mxGetPr(matrix);
        } else {
            p = static_cast<double *>(mxMalloc(size && ncols ? size * ncols * sizeof(double) : 1));
        }
        data.push_back(p);
        ld.push_back(size);
        return p;
    }
    ~Pieces() {
        for (size_t i = 1; i < data.size(); ++i) mxFree(data[i]);
        if (matrix) mxDestroyArray(matrix);
    }
};

// Whether the library in use has the bulk reads (our library's getvec).
inline bool has_bulk_reads() {
    return wfdb_input_vector_size && wfdb_rows_left && wfdb_read_columns &&
           wfdb_rows_left(getvec, nullptr, nullptr, nullptr) != -2;
}

// Rows FIRST up to TO (-1: the end of the data) of the open input signals
// COLS (numbers from 0, checked by the caller), in physical or ADC units,
// into *X; *FAILURE stays '' when *X holds every row asked for, else says
// what is wrong (see vord_readsignals). GIVEN_LENGTH (-1: none) is the
// record line's length. Needs has_bulk_reads().
inline void read_signal_rows(const std::vector<unsigned> &cols, unsigned long long first, double to, bool physical,
                             long long given_length, mxArray **x, std::string *failure) {
    const unsigned nsig = static_cast<unsigned>(wfdb_input_vector_size());
    const unsigned ncols = static_cast<unsigned>(cols.size());
    WFDB_Sample *buffer = static_cast<WFDB_Sample *>(mxCalloc(nsig, sizeof(WFDB_Sample)));
    const unsigned long long want = to >= 0 ? static_cast<unsigned long long>(to) - first : kUnbounded;
    const bool to_end = to < 0;

    // The length the headers state from the start (-1: none), against which
    // an end of the data is judged.
    long long length = -1;
    {
        int end = 0;
        long long certain = 0;
        wfdb_rows_left(getvec, &end, &certain, &length);
    }
    if (given_length >= 0) length = given_length;
    unsigned long long before = messages();
    // Rows to the end are those of the whole-record read, as VORD_getvec(N)
    // gives them (a seek in a resampled or format-8 record can land
    // otherwise): read from the start, the rows before FROM unkept.
    int status = isigsettime(to_end ? 0 : static_cast<WFDB_Time>(first));
    if (status >= 0 && to_end && first > 0) {
        status = 1;
        const long long got =
            wfdb_read_columns(getvec, buffer, nullptr, 0, cols.data(), ncols, 0, first, 1, &status);
        if (got < static_cast<long long>(first) && status >= 0) status = -1;  // the data end before FROM
        if (status > 0) status = 0;
    }
    Pieces pieces;
    unsigned long long total = 0;
    if (status >= 0 && want > 0) {
        int end = 0;
        long long certain = 0, stated = -1;
        const long long n = wfdb_rows_left(getvec, &end, &certain, &stated);
        // The first piece is what the library foresees (the whole result
        // when the reads end there); then pieces that double.
        unsigned long long size = n > 0 ? std::min(static_cast<unsigned long long>(n), want)
                                        : std::min(want, 16384ULL);
        bool foreseen = n > 0;
        before = messages();
        for (;;) {
            double *out = pieces.add(size, ncols);
            status = 1;
            const long long got = wfdb_read_columns(getvec, buffer, ncols ? out : nullptr, size, cols.data(), ncols,
                                                    physical, size, to_end ? 1 : 0, &status);
            const unsigned long long g = got > 0 ? static_cast<unsigned long long>(got) : 0;
            pieces.rows.push_back(g);
            total += g;
            if (g < size) break;
            status = 1;
            if (total >= want) break;
            // Where the library foresaw a clean end, no read is made past it.
            if (foreseen && (end == 0 || end == -1)) {
                status = end;
                break;
            }
            // A foreseen failure: the one read that fails, for its message.
            size = foreseen && end < -1 ? 1 : std::min(want - total, std::max(16384ULL, 2 * size));
            foreseen = false;
        }
    }

    // Every row asked for is there unless a read failed, or the data ended
    // before the rows asked for within the length the headers state.
    if (status < -1) {
        *failure = failure_text(status, before);
    } else if (status <= 0 && length >= 0) {
        const unsigned long long reached = first + total;
        const unsigned long long needed =
            std::min(static_cast<unsigned long long>(length), to_end ? kUnbounded : first + want);
        if (reached < needed) {
            char text[160];
            std::snprintf(text, sizeof text, "the signal data end before the %lld samples the header states", length);
            *failure = text;
        }
    }

    if (pieces.data.size() == 1 && pieces.rows[0] == pieces.ld[0]) {
        *x = pieces.matrix;  // one piece, read whole: uncopied
        pieces.matrix = nullptr;
    } else {
        *x = vord::make_filled_matrix(static_cast<size_t>(total), ncols);
        double *o = mxGetPr(*x);
        unsigned long long row = 0;
        for (size_t i = 0; i < pieces.data.size(); ++i) {
            for (unsigned k = 0; k < ncols && pieces.rows[i]; ++k)
                std::memcpy(o + row + static_cast<size_t>(k) * total, pieces.data[i] + static_cast<size_t>(k) * pieces.ld[i],
                            static_cast<size_t>(pieces.rows[i]) * sizeof(double));
            row += pieces.rows[i];
        }
    }
}

}  // namespace vord_layer

#endif
