// VORD_getann: reads the remaining annotations of an input annotator (or at
// most a given number of them) into a struct column.
#include "vord_frame.h"

namespace {
const char *const annotation_fields[6] = {"time", "anntyp", "subtyp", "chan", "num", "aux"};

// The text after the length byte, up to its first NUL, as a new string.
mxArray *aux_string(const unsigned char *aux) {
    if (!aux) return vord::make_string("");
    const char *text = reinterpret_cast<const char *>(aux + 1);
    char *copy = static_cast<char *>(mxCalloc(std::strlen(text) + 1, 1));
    std::strcpy(copy, text);
    return vord::make_string(copy);
}

double byte_value(char b) { return static_cast<signed char>(b); }

// A copy of an annotation that outlives the library's aux buffer.
struct Kept {
    WFDB_Annotation annot;
    unsigned char *aux;  // length byte and bytes, or null
};

Kept keep(const WFDB_Annotation &a) {
    Kept k{a, nullptr};
    if (a.aux) {
        k.aux = static_cast<unsigned char *>(mxMalloc(a.aux[0] + 1u));
        std::memcpy(k.aux, a.aux, a.aux[0] + 1u);
    }
    return k;
}

bool same(const WFDB_Annotation &a, const Kept &k) {
    const WFDB_Annotation &b = k.annot;
    if (a.time != b.time || a.anntyp != b.anntyp || a.subtyp != b.subtyp || a.chan != b.chan || a.num != b.num)
        return false;
    unsigned na = a.aux ? a.aux[0] : 0, nb = k.aux ? k.aux[0] : 0;
    return na == nb && (na == 0 || std::memcmp(a.aux + 1, k.aux + 1, na) == 0);
}
}  // namespace

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs <= 0) vord::raise("At least one input argument required.");
    WFDB_Annotator an = vord::trunc_uint(vord::read_scalar(prhs[0], "The annotator number"));
    // A limit of -1 or below would wrap to a count near 2^32: refused before
    // reading (one between -1 and 0 truncates to 0: no annotation).
    double limit = 0;
    if (nrhs == 2) {
        limit = vord::read_scalar(prhs[1], "The limit");
        if (limit <= -1) vord::raise("The limit must not be negative.");
    }
    WFDB_Annotation annot{};  // members a library leaves unset read as zero, never as stale pointers
    int status = getann(an, &annot);
    if (status < 0) {
        if (status == -2) vord::raise("Failure: incorrect annotator number specified");
        if (status == -1) vord::raise("End of file");
        if (status == -3) vord::raise("Failure: unexpected physical end of file");
        vord::raise_unknown(status, "Unknown error");
    }
    WFDB_Time rewind_time = annot.time;
    Kept first = keep(annot);
    uint32_t count = 1;
    while ((status = getann(an, &annot)) == 0) ++count;
    if (status == -3) vord::raise("Failure: unexpected physical end of file");
    if (status != -1) vord::raise_unknown(status, "Unknown error");
    iannsettime(rewind_time);
    if (nrhs == 2 && static_cast<double>(count) > limit) count = vord::trunc_uint(limit);
    // Whole columns, made into the struct at the end (much faster in Octave
    // than element by element); an aux entry stays unset ('') when the
    // annotation has no text.
    vord::FieldColumn columns[6];
    for (int f = 0; f < 6; ++f)
        columns[f] = {annotation_fields[f], f < 5 ? vord::make_matrix(count, 1) : vord::make_cell_column(count), f == 5};
    double *time = mxGetPr(columns[0].values), *anntyp = mxGetPr(columns[1].values),
           *subtyp = mxGetPr(columns[2].values), *chan = mxGetPr(columns[3].values),
           *num = mxGetPr(columns[4].values);
    // The rewind goes to the first annotation at the rewind time, which can
    // come before the first one read here: others at that time, or the time-0
    // notes of a definitions table that the library hides only when it opens
    // the file. Those are skipped, so that no annotation is lost at the end.
    status = count > 0 ? getann(an, &annot) : 0;
    while (status == 0 && annot.time == rewind_time && !same(annot, first)) status = getann(an, &annot);
    for (uint32_t i = 0; i < count; ++i) {
        // These annotations were all read once already: a failure now means
        // the file changed between the passes; no element is filled with
        // stale values.
        if (i > 0) status = getann(an, &annot);
        if (status != 0) vord::raise("Failure: the annotations changed while they were read");
        time[i] = static_cast<double>(annot.time);
        anntyp[i] = byte_value(annot.anntyp);
        subtyp[i] = byte_value(annot.subtyp);
        chan[i] = byte_value(static_cast<char>(annot.chan));
        num[i] = byte_value(annot.num);
        if (annot.aux) mxSetCell(columns[5].values, i, aux_string(annot.aux));
    }
    plhs[0] = vord::struct_from_columns(count, columns, 6);
}
