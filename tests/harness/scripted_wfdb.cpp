/*
 * Turns the function list into exported C definitions that record their calls and play back
 * handlers set by a test. A call first appends an entry to the log, then copies the input records
 * chosen for that function into it, then runs the handler or returns a zero value. Log and
 * handlers live in one shared state, so the exported functions, script(), log() and reset() work
 * on the same data. A test sets its handlers before it calls a module and reads the log before the
 * next reset. Two extension functions outside the list follow the same path by hand.
 */
#include "scripted_wfdb.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace scripted {
namespace {

struct State {
    Script script;
    std::vector<Call> log;
};

State &state() {
    static State s;
    return s;
}

std::string render(const char *text) { return text ? "\"" + std::string(text) + "\"" : "null"; }
std::string render(const void *p) { return p ? "ptr" : "null"; }
std::string render(int v) { return std::to_string(v); }
std::string render(unsigned v) { return std::to_string(v); }
std::string render(long v) { return std::to_string(v); }
std::string render(double v) {
    // The shortest text that reads back as the same double.
    char buf[40];
    // Precision grows until the text reads back equal, so round numbers may come out in exponent
    // form: 250 fails at one digit ("2e+02" is 200) and stops at two with "2.5e+02", while 128
    // needs three and gives "128". NaN compares unequal to itself, hence its own test.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v || std::isnan(v)) break;
    }
    return buf;
}

template <class... Args>
std::vector<std::string> render_all(Args... args) {
    return {render(args)...};
}

std::string copy_text(const char *text) { return text ? text : "(null)"; }

void none() {}

void copy_siginfo(Call &c, const WFDB_Siginfo *si, unsigned n) {
    if (!si) return;
    for (unsigned i = 0; i < n; ++i) {
        SigCopy s;
        s.fname = copy_text(si[i].fname);
        s.desc = copy_text(si[i].desc);
        s.units = copy_text(si[i].units);
        s.gain = si[i].gain;
        s.initval = si[i].initval;
        s.group = si[i].group;
        s.fmt = si[i].fmt;
        s.spf = si[i].spf;
        s.bsize = si[i].bsize;
        s.adcres = si[i].adcres;
        s.adczero = si[i].adczero;
        s.baseline = si[i].baseline;
        s.nsamp = si[i].nsamp;
        s.cksum = si[i].cksum;
        c.siginfo.push_back(s);
    }
}

void copy_anninfo(Call &c, const WFDB_Anninfo *ai, unsigned n) {
    if (!ai) return;
    for (unsigned i = 0; i < n; ++i) c.anninfo.push_back({copy_text(ai[i].name), ai[i].stat});
}

void copy_annotation(Call &c, const WFDB_Annotation *a) {
    if (!a) return;
    AnnCopy copy;
    copy.time = a->time;
    copy.anntyp = a->anntyp;
    copy.subtyp = a->subtyp;
    copy.chan = a->chan;
    copy.num = a->num;
    if (a->aux) {
        copy.has_aux = true;
        // The first aux byte is the length, so the bytes 3, 'a', 'b', 'c' give "abc", and zero
        // bytes inside the text are kept.
        copy.aux.assign(reinterpret_cast<const char *>(a->aux) + 1, a->aux[0]);
    }
    c.annotations.push_back(copy);
}

void copy_samples(Call &c, const WFDB_Sample *v) {
    if (!v) return;
    // The vector carries no length of its own, so putvec_length must not exceed the elements the
    // module passes to putvec.
    c.samples.assign(v, v + state().script.putvec_length);
}

void copy_texts(Call &c, char *const *texts, unsigned n) {
    if (!texts) return;
    for (unsigned i = 0; i < n; ++i) c.texts.push_back(copy_text(texts[i]));
}

// The reference points into the log vector and holds only until the next entry or a reset, so the
// copying must be done before a handler runs. The empty braces follow the order of Call's members.
Call &note(const char *name, std::vector<std::string> args) {
    state().log.push_back(Call{name, std::move(args), {}, {}, {}, {}, {}});
    return state().log.back();
}

template <class T>
T default_result() {
    // T() also works for void, which lets one macro serve functions with and without a result.
    return T();
}

}  // namespace

std::string Call::text() const {
    std::string t = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) t += (i ? ", " : "") + args[i];
    return t + ")";
}

Script &script() { return state().script; }

void reset() {
    state().script = Script{};
    state().log.clear();
}

const std::vector<Call> &log() { return state().log; }

std::vector<std::string> calls() {
    std::vector<std::string> texts;
    for (const Call &c : state().log) texts.push_back(c.text());
    return texts;
}

std::vector<Call> calls_of(const std::string &name) {
    std::vector<Call> of;
    for (const Call &c : state().log)
        if (c.name == name) of.push_back(c);
    return of;
}

}  // namespace scripted

// The definitions themselves: log first (copying inputs while they are
// alive), then the scripted handler or the default result.
#define VORD_SCRIPTED_DEFINITION(ret, name, params, args, copy)              \
    extern "C" __attribute__((visibility("default"))) ret name params {      \
        using namespace scripted;                                             \
        Call &c = note(#name, render_all args);                               \
        (void)c;                                                              \
        copy;                                                                 \
        auto handler = script().name; /* a copy: a handler may reset it */    \
        if (handler) return handler args;                                     \
        return default_result<ret>();                                         \
    }
// The copy expressions in the list name the entry `c`, so that local must keep its name in the
// macro.
VORD_SCRIPTED_FUNCTIONS(VORD_SCRIPTED_DEFINITION)

// Our library's extensions, logged like the rest.
extern "C" __attribute__((visibility("default"))) const char *wfdb_write_failure(void) {
    using namespace scripted;
    note("wfdb_write_failure", {});
    auto handler = script().wfdb_write_failure;
    return handler ? handler() : nullptr;
}

extern "C" __attribute__((visibility("default"))) int wfdb_putvec_columns(const double *data, unsigned long rows,
                                                                          unsigned long columns,
                                                                          unsigned long *done) {
    using namespace scripted;
    note("wfdb_putvec_columns", {render(static_cast<const void *>(data)), std::to_string(rows),
                                 std::to_string(columns), render(static_cast<const void *>(done))});
    auto handler = script().wfdb_putvec_columns;
    if (handler) return handler(data, rows, columns, done);
    std::vector<WFDB_Sample> row(columns ? columns : 1);
    int status = 0;
    unsigned long i = 0;
    while (i < rows) {
        for (unsigned long k = 0; k < columns; ++k) {
            double v = data[i + k * rows];
            // Truncates toward zero, so -2.7 gives -2; NaN and values beyond the int range fail
            // the test and give INT_MIN, since casting them would be undefined.
            row[k] = (v > -2147483649.0 && v < 2147483648.0) ? static_cast<int>(v) : INT_MIN;
        }
        status = putvec(row.data());
        // Counted before the status is checked, so a row whose putvec fails is included: failure
        // on the third row leaves 3 in *done.
        ++i;
        if (status < 0) break;
    }
    if (done) *done = i;
    return status;
}
