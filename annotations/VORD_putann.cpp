// VORD_putann: writes the elements of an annotation struct array to an
// output annotator. What the annotation file cannot store is refused before
// anything is written.
#include "vord_frame.h"

#include <cmath>

namespace {
// Codes an MIT annotation word carries: 0 (written as a null annotation) to
// 58; 59 to 63 are the format's own SKIP, NUM, SUB, CHN and AUX words.
const double kLargestCode = 58;
const char *const annotation_fields[6] = {"time", "anntyp", "subtyp", "chan", "num", "aux"};

// The number in field f of element i; a field without a value is refused.
double number_of(const mxArray *s, uint32_t i, int f) {
    const mxArray *v = mxGetFieldByNumber(s, i, f);
    if (!v) vord::raise_format("Field '%s' of element %u of the annotations holds no value.", annotation_fields[f], i + 1);
    return vord::read_scalar(v, annotation_fields[f]);
}
}  // namespace

void mexFunction(int, mxArray *[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 2) vord::raise("Two inputs required.");
    WFDB_Annotator an = vord::trunc_uint(vord::read_scalar(prhs[0], "The annotator number"));
    const mxArray *s = prhs[1];
    uint32_t n = vord::element_count(s);
    // Not a struct, or missing fields when there are elements: refused. An
    // empty struct of no fields (struct([])) writes nothing.
    vord::require_struct_fields(s, annotation_fields, n > 0 ? 6 : 0, "The annotations");
    int field[6];
    for (int f = 0; f < 6; ++f) field[f] = mxGetFieldNumber(s, annotation_fields[f]);
    // Every element is checked before the first is written, so a bad element
    // leaves the file as it was.
    for (uint32_t i = 0; i < n; ++i) {
        for (int f = 0; f < 5; ++f) number_of(s, i, field[f]);
        const double time = number_of(s, i, field[0]);
        if (!(time > -2147483649.0 && time < 2147483648.0))
            vord::raise_format("Field 'time' of element %u of the annotations must be a time from -2147483648 to "
                               "2147483647.", i + 1);
        const double code = std::trunc(number_of(s, i, field[1]));
        if (!(code >= 0 && code <= kLargestCode))
            vord::raise_format("Field 'anntyp' of element %u of the annotations must be a code from 0 to 58.", i + 1);
        const mxArray *aux = mxGetFieldByNumber(s, i, field[5]);
        if (!aux) vord::raise_format("Field 'aux' of element %u of the annotations holds no value.", i + 1);
        const uint32_t len = vord::element_count(aux);
        // An empty array of any class means no aux; anything else must be text.
        if (len > 0 && !mxIsChar(aux))
            vord::raise_format("Field 'aux' of element %u of the annotations must be a text.", i + 1);
        if (len >= 255)
            vord::raise_format("The aux text of element %u is longer than 254 characters.", i + 1);
        if (len > 0) {
            char *text = vord::fetch_string(aux);
            const bool cut = std::strlen(text) != len;
            mxFree(text);
            if (cut)
                vord::raise_format("Field 'aux' of element %u of the annotations contains a NUL character.", i + 1);
        }
    }
    WFDB_Annotation annot;
    for (uint32_t i = 0; i < n; ++i) {
        annot.time = vord::trunc_int(number_of(s, i, field[0]));
        annot.anntyp = static_cast<char>(vord::trunc_byte(number_of(s, i, field[1])));
        annot.subtyp = static_cast<signed char>(vord::trunc_byte(number_of(s, i, field[2])));
        annot.chan = vord::trunc_byte(number_of(s, i, field[3]));
        annot.num = static_cast<signed char>(vord::trunc_byte(number_of(s, i, field[4])));
        const mxArray *aux = mxGetFieldByNumber(s, i, field[5]);
        uint32_t len = vord::element_count(aux);
        char *text = nullptr;
        unsigned char *counted = nullptr;
        annot.aux = nullptr;
        if (len > 0) {
            text = vord::fetch_string(aux);
            counted = static_cast<unsigned char *>(mxCalloc(len + 2, 1));
            counted[0] = static_cast<unsigned char>((len + 1) & 0xFF);
            std::strcpy(reinterpret_cast<char *>(counted + 1), text);
            annot.aux = counted;
        }
        int status = putann(an, &annot);
        if (text) {
            mxFree(text);
            mxFree(counted);
        }
        // Elements before this one are written.
        if (status < 0) {
            char what[64];
            std::snprintf(what, sizeof what, "Failure: annotation %u not written", i + 1);
            vord::raise_with_library_message(what);
        }
    }
}
