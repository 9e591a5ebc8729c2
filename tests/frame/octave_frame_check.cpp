// Compiled (syntax only) against Octave's mex.h by the frame_builds_for_octave
// test: every frame procedure instantiated as a module would use it.
#include "vord_frame.h"

void mexFunction(int, mxArray *plhs[], int, const mxArray *prhs[]) {
    char *text = vord::fetch_string(prhs[0]);
    double v = vord::read_scalar(prhs[1]);
    int i = vord::trunc_int(v) + vord::trunc_int_low32(v);
    unsigned u = vord::trunc_uint(v) + vord::element_count(prhs[0]) + vord::trunc_byte(v);
    vord::for_each_text(prhs[2], [](char *) {});
    WFDB_Siginfo *si = vord::struct_to_siginfo(prhs[3], u, i != 0);
    const char *fields[] = {"a"};
    vord::require_struct_fields(prhs[3], fields, 1, "S");
    mxArray *s = vord::make_struct_column(1, fields, 1);
    mxSetField(s, 0, "a", vord::make_matrix(2, 2));
    mxArray *c = vord::make_cell_column(1);
    mxSetCell(c, 0, vord::make_string(text));
    plhs[0] = vord::siginfo_to_struct(si, u);
    plhs[0] = vord::texts_for_codes(prhs[4], [](int) { return "x"; });
    if (!si) vord::raise_unknown(-3, "Unknown error");
    vord::raise("done");
}
