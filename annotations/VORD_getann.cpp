// VORD_getann: reads the remaining annotations of an input annotator (or at
// most a given number of them) into a struct column.
//
// Every annotation is read once, into buffers that grow by doubling, and the
// read stops at the limit: nothing is rewound, so other annotators and the
// order of the file's own annotations are left exactly as the library gives
// them, and a call with a small limit costs only what it returns.
#include "vord_frame.h"

namespace {
const char *const annotation_fields[6] = {"time", "anntyp", "subtyp", "chan", "num", "aux"};
constexpr uint32_t kNoAux = UINT32_MAX;

double byte_value(char b) { return static_cast<signed char>(b); }

// One annotation as read; its aux text (after the length byte, up to the
// first NUL) is copied into the text pool, since the library's buffer is
// reused by later reads.
struct Row {
    double time;
    signed char anntyp, subtyp, chan, num;
    uint32_t aux;  // offset of a NUL-terminated text in the pool, or kNoAux
};

// A buffer from the host allocator that doubles when it is full.
template <class T>
struct Growing {
    T *data = nullptr;
    std::size_t size = 0, capacity = 0;
    void reserve_for(std::size_t extra) {
        if (size + extra <= capacity) return;
        std::size_t n = capacity ? capacity : 256;
        while (n < size + extra) n *= 2;
        data = static_cast<T *>(data ? mxRealloc(data, n * sizeof(T)) : mxMalloc(n * sizeof(T)));
        capacity = n;
    }
};
}  // namespace

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs <= 0) vord::raise("At least one input argument required.");
    WFDB_Annotator an = vord::trunc_uint(vord::read_scalar(prhs[0], "The annotator number"));
    // The most to read. Without a limit (or with NaN, or one beyond any
    // count) the read goes to the end; a limit of -1 or below would wrap to
    // a count near 2^32 and is refused; one between -1 and 0 truncates to 0.
    uint32_t most = UINT32_MAX;
    if (nrhs == 2) {
        double limit = vord::read_scalar(prhs[1], "The limit");
        if (limit <= -1) vord::raise("The limit must not be negative.");
        if (limit < 4294967295.0) most = vord::trunc_uint(limit);
    }
    const bool whole_file = most == UINT32_MAX;
    Growing<Row> rows;
    Growing<char> pool;
    WFDB_Annotation annot{};  // members a library leaves unset read as zero, never as stale pointers
    while (rows.size < most) {
        int status = getann(an, &annot);
        if (status == -1) {
            if (rows.size == 0) vord::raise("End of file");
            break;
        }
        if (status == -3) {
            // The file ends inside an annotation. A read of the whole rest of
            // the file has failed and raises; a limited read returns what came
            // before the damage (a short result, as at the end of the file),
            // and the next call raises it: the library keeps answering -3.
            if (rows.size == 0 || whole_file) vord::raise("Failure: unexpected physical end of file");
            break;
        }
        if (status != 0) {
            if (status == -2 && rows.size == 0) vord::raise("Failure: incorrect annotator number specified");
            vord::raise_unknown(status, "Unknown error");
        }
        rows.reserve_for(1);
        Row &r = rows.data[rows.size++];
        r.time = static_cast<double>(annot.time);
        r.anntyp = static_cast<signed char>(byte_value(annot.anntyp));
        r.subtyp = static_cast<signed char>(byte_value(annot.subtyp));
        r.chan = static_cast<signed char>(annot.chan);
        r.num = static_cast<signed char>(byte_value(annot.num));
        r.aux = kNoAux;
        if (annot.aux) {
            const char *text = reinterpret_cast<const char *>(annot.aux + 1);
            std::size_t n = std::strlen(text);
            if (pool.size + n + 1 > kNoAux) vord::raise("Too much auxiliary text to return at once.");
            pool.reserve_for(n + 1);
            std::memcpy(pool.data + pool.size, text, n + 1);
            r.aux = static_cast<uint32_t>(pool.size);
            pool.size += n + 1;
        }
    }
    const std::size_t count = rows.size;
    // Whole columns, made into the struct at the end (much faster in Octave
    // than element by element); an aux entry stays unset ('') when the
    // annotation has no text.
    vord::FieldColumn columns[6];
    for (int f = 0; f < 6; ++f)
        columns[f] = {annotation_fields[f], f < 5 ? vord::make_matrix(count, 1) : vord::make_cell_column(count), f == 5};
    double *time = mxGetPr(columns[0].values), *anntyp = mxGetPr(columns[1].values),
           *subtyp = mxGetPr(columns[2].values), *chan = mxGetPr(columns[3].values),
           *num = mxGetPr(columns[4].values);
    for (std::size_t i = 0; i < count; ++i) {
        const Row &r = rows.data[i];
        time[i] = r.time;
        anntyp[i] = r.anntyp;
        subtyp[i] = r.subtyp;
        chan[i] = r.chan;
        num[i] = r.num;
        if (r.aux != kNoAux) mxSetCell(columns[5].values, i, vord::make_string(pool.data + r.aux));
    }
    plhs[0] = vord::struct_from_columns(count, columns, 6);
}
