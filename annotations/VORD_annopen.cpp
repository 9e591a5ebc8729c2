// VORD_annopen: opens the annotators of a record described by a struct array.
#include "vord_frame.h"

namespace {
const char *const anninfo_fields[2] = {"name", "stat"};

// The field of element i, raising when it holds no value at all.
const mxArray *field_of(const mxArray *s, uint32_t i, int field, const char *name) {
    const mxArray *v = mxGetFieldByNumber(s, i, field);
    if (!v) vord::raise_format("Field '%s' of element %u of ANNINFO holds no value.", name, i + 1);
    return v;
}
}  // namespace

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two inputs required.");
    if (!mxIsChar(prhs[0])) vord::raise("RECORD must be a string.");
    char *record = vord::fetch_string(prhs[0]);
    if (!mxIsStruct(prhs[1])) vord::raise("ANNINFO must be a structure.");
    uint32_t n = vord::element_count(prhs[1]);
    WFDB_Anninfo *ai = static_cast<WFDB_Anninfo *>(mxCalloc(n ? n : 1, sizeof(WFDB_Anninfo)));
    // Missing fields are refused when there are elements to read them from; an
    // empty ANNINFO of no fields (struct([])) is the close-all call.
    vord::require_struct_fields(prhs[1], anninfo_fields, n > 0 ? 2 : 0, "ANNINFO");
    int name_field = mxGetFieldNumber(prhs[1], "name");
    int stat_field = mxGetFieldNumber(prhs[1], "stat");
    for (uint32_t i = 0; i < n; ++i) {
        ai[i].name = vord::fetch_string(field_of(prhs[1], i, name_field, "name"));
        char *stat = vord::fetch_string(field_of(prhs[1], i, stat_field, "stat"));
        if (std::strcmp(stat, "WFDB_WRITE") == 0) {
            ai[i].stat = WFDB_WRITE;
        } else if (std::strcmp(stat, "WFDB_READ") == 0) {
            ai[i].stat = WFDB_READ;
        } else if (std::strcmp(stat, "WFDB_AHA_READ") == 0) {
            ai[i].stat = WFDB_AHA_READ;
        } else if (std::strcmp(stat, "WFDB_AHA_WRITE") == 0) {
            ai[i].stat = WFDB_AHA_WRITE;
        } else {
            mexPrintf("%s\n", stat);
            vord::raise("Unknown stat");
        }
    }
    int status = annopen(record, ai, n);
    if (status >= 0) return;
    if (status == -3) vord::raise("Failure: unable to open input annotation file");
    if (status == -4) vord::raise("Failure: unable to open output annotation file");
    if (status == -5) vord::raise("Failure: illegal stat specified for annotation file");
    vord::raise("Failure. Unknown error.");
}
