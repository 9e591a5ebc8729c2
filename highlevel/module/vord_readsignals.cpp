// [X, DONE, FAILURE] = vord_readsignals(SIGNALS, FROM, TO, PHYSICAL [, LENGTH]): rows
// FROM up to TO (-1: the end of the data) of the open input signals SIGNALS
// (numbers from 0), read straight into the matrix in physical or ADC units,
// over our library's bulk reads, in one pass. DONE is 1 with the rows; -1
// when the library has no bulk reads (nothing read: the caller reads with
// VORD_getvec). FAILURE is '' when X holds every row asked for (up to the
// end of the data, where the headers state no length); otherwise X holds the
// rows before the read that failed and FAILURE says what is wrong: the
// library's message of that read, or that the data end before the length
// the headers state (LENGTH, where the caller gives one: the record line's
// length, which the library keeps only where the signals have checksums).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vord_frame.h"

// Keeps the library a dependency of the module, so that the weak references
// to the extensions resolve (see wfdb/vord_extensions.h).
__attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;

namespace {

constexpr unsigned long long kUnbounded = ~0ULL;

// DONE and FAILURE only where the caller asks for them: the host's output
// list holds max(nlhs, 1) slots.
void finish(int nlhs, mxArray *plhs[], mxArray *x, double done, const std::string &failure) {
    plhs[0] = x ? x : vord::make_matrix(0, 0);
    if (nlhs > 1) plhs[1] = vord::make_scalar(done);
    if (nlhs > 2) plhs[2] = vord::make_string(failure.c_str());
}

unsigned long long messages() { return wfdb_message_count ? wfdb_message_count() : 0; }

// What a failed read (or seek) with `status` means: the library's message
// where that read reported one, else the status's own meaning.
std::string failure_text(int status, unsigned long long messages_before) {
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

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 4 && nrhs != 5) vord::raise("Four or five input arguments: SIGNALS, FROM, TO, PHYSICAL [, LENGTH].");
    if (!wfdb_input_vector_size || !wfdb_rows_left || !wfdb_read_columns ||
        wfdb_rows_left(getvec, nullptr, nullptr, nullptr) == -2)
        return finish(nlhs, plhs, nullptr, -1, "");
    const unsigned nsig = static_cast<unsigned>(wfdb_input_vector_size());
    if (nsig == 0) vord::raise("No input signals are open.");
    const mxArray *sa = prhs[0];
    if (!vord::has_numbers(sa) || !vord::is_full(sa)) vord::raise("SIGNALS must be signal numbers.");
    std::vector<unsigned> cols(vord::element_count(sa));
    for (size_t i = 0; i < cols.size(); ++i) {
        const double v = vord::value_at(sa, i);
        if (!(v >= 0 && v < nsig && v == static_cast<unsigned>(v)))
            vord::raise_format("SIGNALS: %g is not an open input signal (0 to %u).", v, nsig - 1);
        cols[i] = static_cast<unsigned>(v);
    }
    const double from = vord::read_scalar(prhs[1], "FROM"), to = vord::read_scalar(prhs[2], "TO");
    const int physical = vord::read_scalar(prhs[3], "PHYSICAL") != 0;
    if (!(from >= 0 && std::isfinite(from) && from == std::floor(from)) || !(to == -1 || (to >= from && to < 9e15)))
        vord::raise("FROM must be a sample number, TO one at or after it (or -1).");
    if (from >= 4e18) return finish(nlhs, plhs, nullptr, -1, "");  // beyond any sample number

    const unsigned ncols = static_cast<unsigned>(cols.size());
    WFDB_Sample *buffer = static_cast<WFDB_Sample *>(mxCalloc(nsig, sizeof(WFDB_Sample)));
    const unsigned long long first = static_cast<unsigned long long>(from);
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
    if (nrhs == 5) {
        const double given = vord::read_scalar(prhs[4], "LENGTH");
        if (given >= 0 && given < 9e18) length = static_cast<long long>(given);
    }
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
    std::string failure;
    if (status < -1) {
        failure = failure_text(status, before);
    } else if (status <= 0 && length >= 0) {
        const unsigned long long reached = first + total;
        const unsigned long long needed =
            std::min(static_cast<unsigned long long>(length), to_end ? kUnbounded : first + want);
        if (reached < needed) {
            char text[160];
            std::snprintf(text, sizeof text, "the signal data end before the %lld samples the header states", length);
            failure = text;
        }
    }

    mxArray *x;
    if (pieces.data.size() == 1 && pieces.rows[0] == pieces.ld[0]) {
        x = pieces.matrix;  // one piece, read whole: uncopied
        pieces.matrix = nullptr;
    } else {
        x = vord::make_filled_matrix(static_cast<size_t>(total), ncols);
        double *o = mxGetPr(x);
        unsigned long long row = 0;
        for (size_t i = 0; i < pieces.data.size(); ++i) {
            for (unsigned k = 0; k < ncols && pieces.rows[i]; ++k)
                std::memcpy(o + row + static_cast<size_t>(k) * total, pieces.data[i] + static_cast<size_t>(k) * pieces.ld[i],
                            static_cast<size_t>(pieces.rows[i]) * sizeof(double));
            row += pieces.rows[i];
        }
    }
    finish(nlhs, plhs, x, 1, failure);
}
