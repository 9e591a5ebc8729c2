// [REC, DONE] = vord_readrecord(RECORD, NAME, VALUE, ...): vord_read's
// everyday read in one call, over our library's bulk reads: a record named
// by its name (not its path), with no input record of the caller's open,
// a single segment, sample numbers for 'from' and 'to', signal numbers, and
// no resampling; read whole without a failure. REC is then what vord_read
// returns (its 'start' left [] for the caller to fill) and DONE true. In any
// other case (another option, a damaged record, another WFDB library, ...)
// DONE is false, REC [], and the library's state is as it was: vord_read
// takes its full path, which says what is wrong.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libstate.h"
#include "record_line.h"
#include "signal_rows.h"

// Keeps the library a dependency of the module, so that the weak references
// to the extensions resolve (see wfdb/vord_extensions.h).
__attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;

namespace {

// The options as vord_read takes them, where they need nothing of the full
// path.
struct Options {
    double from = 0, to = -1;  // to -1: the end
    bool to_given = false;
    std::vector<double> signals;  // 1-based; empty: all
    bool physical = true, time = false, highres = false;
};

bool is_real_double(const mxArray *v) { return mxIsDouble(v) && !mxIsComplex(v) && !mxIsSparse(v); }

bool flag(const mxArray *v, bool *out) {
    if (!(mxIsLogical(v) || is_real_double(v)) || mxGetNumberOfElements(v) != 1) return false;
    const double d = vord::value_at(v, 0);
    if (d != 0 && d != 1) return false;
    *out = d == 1;
    return true;
}

bool sample_number(const mxArray *v, double *out) {
    if (!is_real_double(v) || mxGetNumberOfElements(v) != 1) return false;
    const double d = mxGetPr(v)[0];
    if (!(d >= 0 && d == std::floor(d) && d < 4e18)) return false;
    *out = d;
    return true;
}

bool same_name(const char *given, const char *name) {
    for (; *given && *name; ++given, ++name)
        if (std::tolower(static_cast<unsigned char>(*given)) != *name) return false;
    return !*given && !*name;
}

bool parse_options(int nargs, const mxArray *const *args, Options *o) {
    if (nargs % 2) return false;
    for (int i = 0; i < nargs; i += 2) {
        if (!mxIsChar(args[i]) || mxGetM(args[i]) != 1) return false;
        char name[16];
        if (mxGetString(args[i], name, sizeof name) != 0) return false;
        const mxArray *v = args[i + 1];
        bool ok;
        if (same_name(name, "from")) {
            ok = sample_number(v, &o->from);
        } else if (same_name(name, "to")) {
            o->to_given = !mxIsEmpty(v);
            o->to = -1;
            // (the full path refuses a 'to' of 9e15 or more where the record
            // states no length)
            ok = !o->to_given || (sample_number(v, &o->to) && o->to < 9e15);
        } else if (same_name(name, "signals")) {
            o->signals.clear();
            ok = mxIsEmpty(v) ? !mxIsChar(v) && !mxIsCell(v) : is_real_double(v);
            for (size_t k = 0; ok && k < mxGetNumberOfElements(v); ++k) o->signals.push_back(mxGetPr(v)[k]);
        } else if (same_name(name, "physical")) {
            ok = flag(v, &o->physical);
        } else if (same_name(name, "time")) {
            ok = flag(v, &o->time);
        } else if (same_name(name, "highres")) {
            ok = flag(v, &o->highres);
        } else if (same_name(name, "partial")) {
            bool partial;
            ok = flag(v, &partial);  // matters only for a failure, which the full path reports
        } else if (same_name(name, "frequency")) {
            ok = mxIsEmpty(v);
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// What vord_read takes of the header's record line: the length (-1: none)
// and the base time and date texts, where the line is plain (one segment,
// ASCII, a length of digits). False where the full path must judge it.
struct RecordLine {
    long long nsamp = -1;
    std::string time, date;
};

bool read_record_line(const std::string &record, RecordLine *line) {
    std::string path;
    std::vector<std::string> fields;
    if (vord_layer::find_header(record, &path) != vord_layer::HeaderFile::local ||
        !vord_layer::record_line_fields(path, &fields))
        return false;
    for (const std::string &f : fields)
        for (unsigned char c : f)
            if (c > 127) return false;
    if (fields.size() < 2 || fields[0].find('/') != std::string::npos) return false;
    if (fields.size() >= 4) {
        const std::string &s = fields[3];
        if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        const long long v = std::atoll(s.c_str());
        line->nsamp = v > 0 ? v : -1;
    }
    if (fields.size() >= 5) line->time = fields[4];
    if (fields.size() >= 6) line->date = fields[5];
    return true;
}

mxArray *row_of(const std::vector<double> &v) {
    mxArray *m = vord::make_matrix(1, v.size());
    if (!v.empty()) std::memcpy(mxGetPr(m), v.data(), v.size() * sizeof(double));
    return m;
}

const char *const rec_fields[18] = {"name", "fs",  "cfreq",   "spf",     "base_time", "base_date",
                                    "start", "signals", "complete", "desc", "units", "gain",
                                    "baseline", "adczero", "adcres", "fmt", "info", "time"};

// The input signals open now, closed again with their texts.
struct OpenSignals {
    std::vector<WFDB_Siginfo> si;
    int n = 0;
    ~OpenSignals() {
        for (int i = 0; i < n; ++i) {
            std::free(si[i].fname);
            std::free(si[i].desc);
            std::free(si[i].units);
        }
    }
};

void give_back(const vord_layer::LibState &state) {
    isigclose();
    if (getifreq() != sampfreq(nullptr)) setifreq(0);
    vord_layer::restore_libstate(state.numbers, state.base.c_str());
}

// The read itself, with the library's settings given back: REC, or null
// where the full path must take it.
mxArray *read_everyday(std::string record, const Options &o, const RecordLine &line) {
    const unsigned long long messages_before = wfdb_message_count();
    const vord_layer::LibState state = vord_layer::save_libstate();
    setsampfreq(0);  // the record's own frequency, not one kept from an earlier record
    setgvmode(o.highres ? WFDB_HIGHRES : WFDB_LOWRES);
    isigclose();
    OpenSignals open;
    const int n = isigopen(&record[0], nullptr, 0);
    if (n > 0) {
        open.si.resize(static_cast<size_t>(n));
        const int m = isigopen(&record[0], open.si.data(), n);
        open.n = m < n ? m : n;
    }
    std::vector<unsigned> cols;
    const unsigned nsig = open.n > 0 ? static_cast<unsigned>(open.n) : 0;
    bool plain = nsig > 0;
    if (plain && o.signals.empty()) {
        for (unsigned k = 0; k < nsig; ++k) cols.push_back(k);
    }
    for (double s : o.signals) {
        if (!(s >= 1 && s <= nsig && s == std::floor(s))) plain = false;
        if (plain) cols.push_back(static_cast<unsigned>(s) - 1);
    }
    if (!plain) {
        give_back(state);
        return nullptr;
    }

    // The info lines.
    std::string name = record;
    std::vector<std::string> info;
    for (const char *t = getinfo(&name[0]); t; t = getinfo(nullptr)) info.emplace_back(t);
    const double fs = getifreq(), cfreq = getcfreq();
    // A length of up to 15 digits times up to 2^20 samples a frame can pass
    // 2^63: the full path takes such a length.
    const long long frame_spf = std::max(getspf(), 1);
    if (line.nsamp > LLONG_MAX / frame_spf) {
        give_back(state);
        return nullptr;
    }
    long long total = line.nsamp > 0 ? line.nsamp * frame_spf : -1;
    double from = o.from, to = o.to_given ? o.to : static_cast<double>(total);
    if (o.to_given && to < from) {
        give_back(state);
        return nullptr;  // the full path refuses it
    }
    if (total >= 0) {
        if (to < 0) to = static_cast<double>(total);
        to = std::min(to, static_cast<double>(total));
        from = std::min(from, static_cast<double>(total));
    }
    mxArray *x = nullptr;
    std::string failure;
    vord_layer::read_signal_rows(cols, static_cast<unsigned long long>(from), to, o.physical, total, &x, &failure);
    if (!failure.empty()) {
        mxDestroyArray(x);
        give_back(state);
        return nullptr;
    }

    const size_t k = cols.size();
    std::vector<double> spf(k), gain(k), baseline(k), adczero(k), adcres(k), fmt(k);
    mxArray *desc = mxCreateCellMatrix(1, k), *units = mxCreateCellMatrix(1, k);
    for (size_t j = 0; j < k; ++j) {
        const WFDB_Siginfo &s = open.si[cols[j]];
        spf[j] = s.spf;
        gain[j] = s.gain;
        baseline[j] = static_cast<double>(s.baseline);
        adczero[j] = s.adczero;
        adcres[j] = s.adcres;
        fmt[j] = s.fmt;
        mxSetCell(desc, j, vord::make_string(s.desc));
        // A header without units means millivolts.
        mxSetCell(units, j, vord::make_string(s.units && *s.units ? s.units : "mV"));
    }
    mxArray *info_column = mxCreateCellMatrix(info.size(), 1);
    for (size_t j = 0; j < info.size(); ++j) mxSetCell(info_column, j, vord::make_string(info[j].c_str()));
    const size_t rows = mxGetM(x);
    mxArray *rec = vord::make_struct_column(1, rec_fields, o.time ? 18 : 17);
    mxSetFieldByNumber(rec, 0, 0, vord::make_string(record.c_str()));
    mxSetFieldByNumber(rec, 0, 1, vord::make_scalar(fs));
    mxSetFieldByNumber(rec, 0, 2, vord::make_scalar(cfreq));
    mxSetFieldByNumber(rec, 0, 3, row_of(spf));
    mxSetFieldByNumber(rec, 0, 4, vord::make_string(line.time.c_str()));
    mxSetFieldByNumber(rec, 0, 5, vord::make_string(line.date.c_str()));
    mxSetFieldByNumber(rec, 0, 6, vord::make_matrix(0, 0));
    mxSetFieldByNumber(rec, 0, 7, x);
    mxSetFieldByNumber(rec, 0, 8, mxCreateLogicalScalar(true));
    mxSetFieldByNumber(rec, 0, 9, desc);
    mxSetFieldByNumber(rec, 0, 10, units);
    mxSetFieldByNumber(rec, 0, 11, row_of(gain));
    mxSetFieldByNumber(rec, 0, 12, row_of(baseline));
    mxSetFieldByNumber(rec, 0, 13, row_of(adczero));
    mxSetFieldByNumber(rec, 0, 14, row_of(adcres));
    mxSetFieldByNumber(rec, 0, 15, row_of(fmt));
    mxSetFieldByNumber(rec, 0, 16, info_column);
    if (o.time) {
        mxArray *t = vord::make_matrix(rows, 1);
        for (size_t r = 0; r < rows; ++r) mxGetPr(t)[r] = (from + static_cast<double>(r)) / fs;
        mxSetFieldByNumber(rec, 0, 17, t);
    }
    // A read the library said anything about is the full path's to report,
    // so that the caller hears it once.
    const bool spoke = wfdb_message_count() != messages_before;
    give_back(state);
    if (spoke) {
        mxDestroyArray(rec);
        return nullptr;
    }
    return rec;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    auto not_here = [&] {
        plhs[0] = vord::make_matrix(0, 0);
        if (nlhs > 1) plhs[1] = mxCreateLogicalScalar(false);
    };
    if (nrhs < 1 || !mxIsChar(prhs[0]) || mxGetM(prhs[0]) != 1 || mxIsEmpty(prhs[0])) return not_here();
    Options o;
    if (!parse_options(nrhs - 1, prhs + 1, &o)) return not_here();
    if (!vord_layer::has_bulk_reads() || !wfdb_input_record || wfdb_input_record() || !wfdb_message_count)
        return not_here();
    char *given = vord::fetch_string(prhs[0]);
    std::string record(given);
    mxFree(given);
    if (record.size() > 4 && record.compare(record.size() - 4, 4, ".hea") == 0) record.resize(record.size() - 4);
    if (record[0] == '/' || record.compare(0, 2, "./") == 0 || record.compare(0, 3, "../") == 0 ||
        record.compare(0, 2, "~/") == 0)
        return not_here();
    RecordLine line;
    if (!read_record_line(record, &line)) return not_here();

    mxArray *rec;
    {
        // Quiet: what the library says of a read this module declines, the
        // full path reports.
        const vord_layer::QuietMessages quiet;
        rec = read_everyday(record, o, line);
    }
    if (!rec) return not_here();
    plhs[0] = rec;
    if (nlhs > 1) plhs[1] = mxCreateLogicalScalar(true);
}
