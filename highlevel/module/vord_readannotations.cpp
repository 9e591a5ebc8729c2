// [ANN, FAILURE, READ] = vord_readannotations(RECORD, ANNOTATOR, FREQ, FROM, TO, CODES):
// every annotation of input annotator ANNOTATOR of RECORD, opened beside the
// caller's annotators (which keep their numbers and positions) and closed
// again, kept where FROM <= sample < TO and its code is one of
// CODES, straight into the columns of vord_read_annotations: sample,
// time, code, mnemonic, subtype, chan, num, aux, complete. The times are read
// at FREQ (the record's frequency; NaN or 0: none, the file's own ticks; []:
// the frequency RECORD's header states, as vord_read_annotations reads it); a
// file that states its own time resolution gives each annotation's time in
// it. A file damaged part way gives the annotations before the damage and
// FAILURE, the reason ('' when the file was read to its end); READ is the
// number of annotations read (those before any damage), -1 with the reason
// in FAILURE when the file cannot be opened.
//
// Only the reference interface is needed; where the library tells neither
// the open annotators' count nor a file's own resolution, the annotator
// takes number 0 and the times are the samples'.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "record_line.h"

// Keeps the library a dependency of the module, so that the weak references
// to the extensions resolve (see wfdb/vord_extensions.h).
__attribute__((used)) static FINT (*const vord_needs_wfdb)(char *, WFDB_Anninfo *, unsigned) = annopen;

namespace {

const char *const kUsage = "Six inputs: RECORD, ANNOTATOR, FREQ, FROM, TO, CODES.";
const char *const result_fields[9] = {"sample", "time", "code", "mnemonic", "subtype",
                                      "chan",   "num",  "aux",  "complete"};

unsigned long long messages() { return wfdb_message_count ? wfdb_message_count() : 0; }

// The library's latest message where the call since `before` reported one
// (where the library cannot count its messages: where it names `caller`),
// without its line end; else ''.
std::string library_message(unsigned long long before, const char *caller) {
    if (wfdb_message_count && messages() == before) return "";
    std::string m = wfdberror() ? wfdberror() : "";
    if (!wfdb_message_count && m.find(caller) == std::string::npos) return "";
    while (!m.empty() && std::isspace(static_cast<unsigned char>(m.back()))) m.pop_back();
    size_t first = m.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : m.substr(first);
}

std::string with_message(std::string reason, const std::string &message) {
    if (!message.empty()) reason += " (" + message + ")";
    return reason;
}

// Opens the annotator for reading with the annotation times in samples at
// `freq` (0: the file's own ticks) beside the caller's; false (nothing left
// open, the reason in *failure) when it cannot be read.
bool open_annotator(const std::string &record, const std::string &annotator, double freq, WFDB_Annotator number,
                    std::string *failure) {
    setsampfreq(freq);
    std::string name = "+" + record, an = annotator;
    WFDB_Anninfo info{&an[0], WFDB_READ};
    const unsigned long long before = messages();
    if (annopen(&name[0], &info, 1) >= 0) return true;
    if (failure) {
        const std::string m = library_message(before, "annopen");
        *failure = m.empty() ? "unable to open input annotation file" : m;
    }
    iannclose(number);
    return false;
}

// A text column: entry i is table[index[i]]. Octave makes a value of its own
// of every text in a cell built element by element (about 0.5 us each when
// the call returns); indexing a cell of the distinct texts shares them.
mxArray *text_column(const std::vector<std::string> &table, const std::vector<uint32_t> &index) {
    const size_t n = index.size();
#if defined(octave_mex_h)
    if (n > 16) {
        mxArray *texts = vord::make_cell_column(table.size());
        for (size_t k = 0; k < table.size(); ++k) mxSetCell(texts, k, vord::make_string(table[k].c_str()));
        mxArray *at = vord::make_matrix(n, 1);
        double *p = mxGetPr(at);
        for (size_t i = 0; i < n; ++i) p[i] = index[i] + 1.0;
        const char *subs_fields[2] = {"type", "subs"};
        mxArray *subs = mxCreateStructMatrix(1, 1, 2, subs_fields);
        mxArray *where = mxCreateCellMatrix(1, 1);
        mxSetCell(where, 0, at);
        mxSetFieldByNumber(subs, 0, 0, vord::make_string("()"));
        mxSetFieldByNumber(subs, 0, 1, where);
        return vord::call_builtin("subsref", {texts, subs});
    }
#endif
    mxArray *column = vord::make_cell_column(n);
    for (size_t i = 0; i < n; ++i) mxSetCell(column, i, vord::make_string(table[index[i]].c_str()));
    return column;
}

// A frequency field of a record line as the layer reads it: the number it
// is (str2double), else the number it begins with (sscanf's %f, for
// "360/1000(0)"), else none.
double field_frequency(const std::string &field) {
    size_t i = 0;
    const size_t n = field.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && field[i] >= '0' && field[i] <= '9') ++i;
        return i > start;
    };
    bool any = digits();
    if (i < n && field[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any) return NAN;
    if (i < n && (field[i] == 'e' || field[i] == 'E')) {
        const size_t mark = i++;
        if (i < n && (field[i] == '+' || field[i] == '-')) ++i;
        if (!digits()) i = mark;
    }
    return std::strtod(field.substr(0, i).c_str(), nullptr);
}

// The record's frequency as vord_read_annotations takes it from the header
// (NaN: none): its record line's, where the header is a local file with
// one; else, for a header elsewhere (a URL), the library's.
double record_frequency(const std::string &record) {
    std::string path;
    const vord_layer::HeaderFile where = vord_layer::find_header(record, &path);
    if (where == vord_layer::HeaderFile::none) return NAN;
    std::vector<std::string> fields;
    if (where == vord_layer::HeaderFile::local && vord_layer::record_line_fields(path, &fields))
        return fields.size() >= 3 ? field_frequency(fields[2]) : NAN;
    std::string name = record;
    return sampfreq(&name[0]);
}

struct Kept {
    std::vector<double> sample, code, subtype, chan, num;
    std::vector<uint32_t> mnemonic, aux, position;  // indices into the text tables; read order
};

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 6) vord::raise(kUsage);
    if (!mxIsChar(prhs[0]) || !mxIsChar(prhs[1])) vord::raise("RECORD and ANNOTATOR must be texts.");
    char *record_text = vord::fetch_string(prhs[0]), *annotator_text = vord::fetch_string(prhs[1]);
    const std::string record(record_text), annotator(annotator_text);
    mxFree(record_text);
    mxFree(annotator_text);
    double freq = mxIsEmpty(prhs[2]) && vord::has_numbers(prhs[2]) ? record_frequency(record)
                                                                     : vord::read_scalar(prhs[2], "FREQ");
    const double from = vord::read_scalar(prhs[3], "FROM"), to = vord::read_scalar(prhs[4], "TO");
    const mxArray *codes = prhs[5];
    if (!vord::has_numbers(codes) || !vord::is_full(codes)) vord::raise("CODES must be annotation codes.");
    // The codes kept: a table over the codes an annotation can have (a
    // signed byte).
    const size_t ncodes = vord::element_count(codes);
    bool wanted[256];
    for (bool &w : wanted) w = false;
    for (size_t i = 0; i < ncodes; ++i) {
        const double c = vord::value_at(codes, i);
        if (c >= -128 && c <= 127 && c == std::floor(c)) wanted[static_cast<int>(c) + 128] = true;
    }
    if (!(freq > 0)) freq = 0;

    const int open_before = wfdb_annotator_count ? wfdb_annotator_count(0) : -1;
    const WFDB_Annotator number = open_before > 0 ? static_cast<WFDB_Annotator>(open_before) : 0;
    std::string failure;
    if (!open_annotator(record, annotator, freq, number, &failure)) {
        plhs[0] = vord::make_matrix(0, 0);
        if (nlhs > 1) plhs[1] = vord::make_string(failure.c_str());
        if (nlhs > 2) plhs[2] = vord::make_scalar(-1);
        return;
    }
    double resolution = wfdb_annotator_resolution ? wfdb_annotator_resolution(number) : 0;
    if (!(resolution > 0)) resolution = 0;

    Kept kept;
    std::vector<std::string> mnemonics, auxes(1);  // auxes[0]: ''
    uint32_t mnemonic_of[256] = {};                 // 1 + index into mnemonics, 0: not yet looked up
    std::unordered_map<std::string, uint32_t> aux_index;
    WFDB_Annotation a{};
    uint32_t read = 0;
    unsigned long long before = messages();
    for (;; ++read) {
        const int status = getann(number, &a);
        if (status == -1) break;
        if (status != 0) {
            const char *reason = status == -3   ? "unexpected physical end of file"
                                 : status == -2 ? "incorrect annotator number specified"
                                                : nullptr;
            char text[64];
            if (!reason) {
                std::snprintf(text, sizeof text, "read failure (status %d)", status);
                reason = text;
            }
            failure = with_message(reason, library_message(before, "getann"));
            break;
        }
        const double sample = static_cast<double>(a.time);
        const int code = static_cast<signed char>(a.anntyp);
        if (!(sample >= from && sample < to) || !wanted[code + 128]) continue;
        kept.sample.push_back(sample);
        kept.code.push_back(code);
        kept.subtype.push_back(static_cast<signed char>(a.subtyp));
        kept.chan.push_back(static_cast<unsigned char>(a.chan));  // the file's unsigned byte
        kept.num.push_back(static_cast<signed char>(a.num));
        kept.position.push_back(read);
        uint32_t &m = mnemonic_of[code + 128];
        if (m == 0) {
            const char *s = annstr(code);
            mnemonics.emplace_back(s ? s : "");
            m = static_cast<uint32_t>(mnemonics.size());
        }
        kept.mnemonic.push_back(m - 1);
        uint32_t x = 0;
        if (a.aux) {
            // The text after the length byte, up to its first NUL, as
            // VORD_getann gives it.
            std::string text(reinterpret_cast<const char *>(a.aux + 1));
            if (!text.empty()) {
                auto it = aux_index.emplace(std::move(text), static_cast<uint32_t>(auxes.size()));
                if (it.second) auxes.push_back(it.first->first);
                x = it.first->second;
            }
        }
        kept.aux.push_back(x);
        before = messages();
    }
    iannclose(number);

    // Each annotation's own time: in a file of its own resolution R, its
    // ticks (the times read with R as the frequency) over R; else its sample
    // over the record's frequency.
    const size_t n = kept.sample.size();
    mxArray *time = vord::make_matrix(n, 1);
    double *t = mxGetPr(time);
    if (resolution > 0 && freq > 0 && resolution != freq) {
        for (size_t i = 0; i < n; ++i) t[i] = NAN;
        if (n > 0 && open_annotator(record, annotator, resolution, number, nullptr)) {
            size_t next = 0;
            for (uint32_t k = 0; next < n && k <= kept.position[n - 1]; ++k) {
                if (getann(number, &a) != 0) break;
                if (k == kept.position[next]) t[next++] = static_cast<double>(a.time) / resolution;
            }
            iannclose(number);
        }
    } else {
        const double per_second = resolution > 0 ? resolution : freq > 0 ? freq : NAN;
        for (size_t i = 0; i < n; ++i) t[i] = kept.sample[i] / per_second;
    }

    auto column = [n](const std::vector<double> &v) {
        mxArray *m = vord::make_matrix(n, 1);
        if (n) std::memcpy(mxGetPr(m), v.data(), n * sizeof(double));
        return m;
    };
    mxArray *ann = vord::make_struct_column(1, result_fields, 9);
    mxSetFieldByNumber(ann, 0, 0, column(kept.sample));
    mxSetFieldByNumber(ann, 0, 1, time);
    mxSetFieldByNumber(ann, 0, 2, column(kept.code));
    mxSetFieldByNumber(ann, 0, 3, text_column(mnemonics, kept.mnemonic));
    mxSetFieldByNumber(ann, 0, 4, column(kept.subtype));
    mxSetFieldByNumber(ann, 0, 5, column(kept.chan));
    mxSetFieldByNumber(ann, 0, 6, column(kept.num));
    mxSetFieldByNumber(ann, 0, 7, text_column(auxes, kept.aux));
    mxSetFieldByNumber(ann, 0, 8, mxCreateLogicalScalar(failure.empty()));
    plhs[0] = ann;
    if (nlhs > 1) plhs[1] = vord::make_string(failure.c_str());
    if (nlhs > 2) plhs[2] = vord::make_scalar(read);
}
