// Annotators: annopen, getann, ungetann, putann, iannsettime, iannclose,
// oannclose, setafreq, getafreq. The file formats themselves live in
// annot_mit.cpp and annot_aha.cpp.
#include "annotations.hpp"
#include "conversions.hpp"
#include "instance.hpp"
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

#include <wfdb/ecgcodes.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <tuple>

namespace wfdb {

namespace {

// Opens, reads, writes and closes annotation files through numbered annotators held in two lists
// of the library's shared state. Input flows from a buffered source through the MIT or AHA
// decoder, then gets its time scaled; a one-annotation pushback slot is served before the file.
// Output is encoded into a pending buffer that goes to the file in blocks, while a copy of each
// annotation is kept in memory. Closing adds the format's ending and, if annotations came out of
// order, rewrites the file sorted from those copies. An annotator's number is its index in its
// list, so closing one renumbers those behind it.
constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kWriteBlock = 64 * 1024;
// The two extreme times stand for overflow: scaled() saturates to them and putann refuses them in
// MIT files. The lower one, given to iannsettime, also asks for a restart from the beginning.
constexpr WFDB_Time kTimeMin = LONG_MIN;
constexpr WFDB_Time kTimeMax = LONG_MAX;

AnnotationState &state() { return instance().annotations; }

std::string text_or_empty(const char *s) { return s ? std::string(s) : std::string(); }

int read_raw(InputAnnotator &a, RawAnnotation &r) {
    return a.aha ? aha_read(a, r) : mit_read(a, r);
}

// Converts file ticks to returned time, rounding to the nearest unit with halves going up: at
// scale 0.5, 5 ticks give floor(2.5 + 0.5) = 3 and -5 ticks give floor(-2.5 + 0.5) = -2. A scale
// of 1 skips floating point, so the ticks pass through unchanged.
WFDB_Time scaled(const InputAnnotator &a, long long ticks) {
    if (a.scale == 1) return ticks;
    long double t = std::floor(static_cast<long double>(ticks) * a.scale + 0.5L);
    // The comparisons are negated so that the cast below sees only values strictly between the
    // limits; a NaN fails the first one and becomes kTimeMin.
    if (!(t > static_cast<long double>(kTimeMin))) return kTimeMin;
    if (!(t < static_cast<long double>(kTimeMax))) return kTimeMax;
    return static_cast<WFDB_Time>(t);
}

void fill(const InputAnnotator &a, const RawAnnotation &r, WFDB_Annotation &p) {
    p.time = scaled(a, r.time);
    p.anntyp = static_cast<char>(r.anntyp);
    p.subtyp = static_cast<signed char>(r.subtyp);
    p.chan = static_cast<unsigned char>(r.chan);
    p.num = static_cast<signed char>(r.num);
    // Only the pointer is handed on. The text stays in the annotator's ring, where later reads
    // eventually overwrite it.
    p.aux = r.aux;
}

// Keeps a copy of p (its aux text included) as the next annotation to return.
void push_back(InputAnnotator &a, const WFDB_Annotation &p) {
    a.pushback = p;
    if (p.aux) {
        // The first byte of an aux text is its length, at most 255. Count, text and a closing zero
        // therefore fit exactly into the 257 bytes of pushback_aux.
        size_t n = p.aux[0];
        // The source may be pushback_aux itself, when a caller pushes back an annotation that came
        // from this slot, so the copy must allow overlap.
        std::memmove(a.pushback_aux, p.aux, n + 1);
        a.pushback_aux[n + 1] = 0;
        a.pushback.aux = a.pushback_aux;
    }
    a.pushed = true;
}

// getann without the annotator-number check.
int next_annotation(InputAnnotator &a, WFDB_Annotation &p) {
    // The slot is looked at before status, so an annotation pushed back after the end of the file
    // is still returned once before the end is reported again.
    if (a.pushed) {
        p = a.pushback;
        a.pushed = false;
        return 0;
    }
    // A negative status is sticky: once a read has failed or met the end, each later call returns
    // the same status without touching the file, until rewind() clears it.
    if (a.status == 0) {
        RawAnnotation r;
        int rc = read_raw(a, r);
        if (rc == 0) {
            fill(a, r, p);
            return 0;
        }
        a.status = rc;
    }
    if (a.status == -3) report("getann: unexpected EOF in annotator %s\n", a.name.c_str());
    return a.status;
}

// Returns false only if the source cannot seek, and then status keeps its old value. A file that
// seeks but has no first MIT word counts as rewound, with the failure left in status for the next
// read.
bool rewind(InputAnnotator &a) {
    a.pushed = false;
    if (!a.source.rewind()) return false;
    a.status = 0;
    // The MIT decoder works with one word read ahead, so that word must be loaded again before the
    // first mit_read from the new position.
    if (!a.aha && !mit_start(a)) a.status = -3;
    return true;
}

// One line of a definitions table: "## time resolution: R", another comment,
// or "<code> <mnemonic> <description>".
void apply_definition(InputAnnotator &a, const unsigned char *aux) {
    std::string text(reinterpret_cast<const char *>(aux + 1), aux[0]);
    // The counted text may hold a zero byte; everything from the first one on is cut off.
    text.resize(std::strlen(text.c_str()));
    static const char resolution[] = "## time resolution:";
    if (text.compare(0, sizeof resolution - 1, resolution) == 0) {
        const char *start = text.c_str() + sizeof resolution - 1;
        char *end = nullptr;
        double r = std::strtod(start, &end);
        // The resolution is taken only if a number was found and it is finite and positive, so "##
        // time resolution: 250" stores 250. Otherwise the old value stays, and the line is still
        // treated as handled.
        if (end != start && std::isfinite(r) && r > 0) a.resolution = r;
        return;
    }
    if (!text.empty() && text[0] == '#') return;
    size_t i = 0, n = text.size();
    auto blank = [&](size_t k) { return k < n && (text[k] == ' ' || text[k] == '\t'); };
    while (blank(i)) ++i;
    size_t digits = i;
    // The digit loop stops as soon as the code passes ACMAX, so a long run of digits cannot
    // overflow the int; the test after it then drops the line.
    int code = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9' && code <= ACMAX) code = code * 10 + (text[i++] - '0');
    if (i == digits || code > ACMAX || !blank(i)) return;
    while (blank(i)) ++i;
    size_t m0 = i;
    while (i < n && !blank(i)) ++i;
    if (i == m0) return;
    std::string mnemonic = text.substr(m0, i - m0);
    // Just one blank separates mnemonic and description; further blanks belong to the description.
    // "5 X beat of X" gives code 5, mnemonic "X" and description "beat of X", and a line ending
    // after the mnemonic gives an empty description.
    std::string description = i < n ? text.substr(i + 1) : std::string();
    // These calls take no annotator, so a definition read from one file applies to the code
    // library-wide. They want writable text, hence the local strings.
    setannstr(code, &mnemonic[0]);
    setanndesc(code, &description[0]);
}

// Reads the definitions at the head of a freshly opened input file; the first
// annotation that is not one of them becomes the first one getann returns.
void read_definitions(InputAnnotator &a, RawAnnotation &first, bool &have_first) {
    have_first = false;
    for (;;) {
        RawAnnotation r;
        int rc = read_raw(a, r);
        if (rc < 0) {
            // An end or error here does not make the opening fail; it is remembered and returned
            // by the first getann.
            a.status = rc;
            return;
        }
        // Every NOTE of subtype 0 at time 0 is consumed here, whether or not apply_definition can
        // use its text, until a different annotation turns up.
        if (r.time == 0 && r.anntyp == NOTE && r.subtyp == 0) {
            if (r.aux && r.aux[0]) apply_definition(a, r.aux);
            continue;
        }
        if (r.anntyp != 0) {  // a null annotation there marks the table's end
            // The aux pointer in this copy still refers to the ring, so the caller has to push the
            // annotation back before it reads another one.
            first = r;
            have_first = true;
        }
        return;
    }
}

// Chooses the factor from file ticks to returned times. It has to run after the definitions are
// read, as they may set the resolution, and before an annotation is scaled.
void fix_scale(InputAnnotator &a) {
    RecordState &rs = instance().record;
    auto input_freq = [&] { return rs.in_freq > 0 ? rs.in_freq : rs.samp_freq; };
    // Only what is known now counts: annopen never reads the record's header,
    // so with no record known the times are the file's own ticks.
    double f = input_freq();
    a.scale = 1;
    if (f > 0 && a.resolution > 0) {
        // The file states its ticks per second: with 1000 in the file and an input frequency of
        // 250 the scale is 0.25, so tick 2000 is returned as time 500.
        a.scale = f / a.resolution;
    } else if (f > 0 && rs.samp_freq > 0) {
        // Without a stated resolution, ticks are taken to run at samp_freq / spf per second. With
        // samp_freq 1000, frame_freq 250 and f 1000, spf is 4 and the scale 1000 * 4 / 1000 = 4,
        // so tick 10 becomes time 40.
        int spf = 1;
        if (rs.frame_freq > 0 && rs.samp_freq != rs.frame_freq)
            spf = static_cast<int>(rs.samp_freq / rs.frame_freq + 0.5);
        a.scale = f * spf / rs.samp_freq;
    }
}

// Returns -3 only if the file cannot be opened. A file that opens but holds no readable annotation
// still gets an annotator, whose status tells getann about it.
int open_input_annotator(const std::string &name, int stat, const std::string &record) {
    auto a = std::make_unique<InputAnnotator>();
    a->name = name;
    a->record = record;
    instance().record.current_record = record;
    std::unique_ptr<InputFile> file;
    if (!name.empty()) file = name == "-" ? open_input("", "-") : open_input(name, record);
    if (!file) {
        report("annopen: can't read annotator %s for record %s\n", name.c_str(), record.c_str());
        return -3;
    }
    a->source.attach(std::move(file));
    uint8_t head[2];
    // The first two bytes decide the format, not the caller's stat, which only leads to a warning
    // if it disagrees. A file shorter than two bytes is taken as MIT.
    a->aha = a->source.peek2(head) && aha_signature(head);
    if (a->aha != (stat == WFDB_AHA_READ)) {
        report("warning (annopen, annotator %s, record %s):\n", name.c_str(), record.c_str());
        report(" file appears to be in %s format\n", a->aha ? "AHA" : "MIT");
        report(" ... continuing under that assumption\n");
    }
    RawAnnotation first;
    bool have_first = false;
    if (!a->aha && !mit_start(*a))
        a->status = -3;
    else
        read_definitions(*a, first, have_first);
    fix_scale(*a);
    if (have_first) {
        // The first real annotation was read before the scale was known, so it is converted only
        // now and put into the pushback slot, which also saves its aux text from the ring.
        WFDB_Annotation p;
        fill(*a, first, p);
        push_back(*a, p);
    }
    // Appended last, so a failed opening uses up no annotator number. The list holds pointers, so
    // growing it does not move an annotator whose buffers have been handed out.
    state().inputs.push_back(std::move(a));
    return 0;
}

bool legal_output_name(const std::string &name) {
    if (name.empty()) {
        report("init: illegal character %d in annotator name\n", 0);
        return false;
    }
    // The unsigned type keeps bytes above 127 positive, both in the comparisons and in the number
    // reported. Explicit ranges make the result independent of the locale.
    for (unsigned char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '~' || c == '-' || c == '/';
        if (!ok) {
            report("init: illegal character %d in annotator name\n", static_cast<int>(c));
            return false;
        }
    }
    return true;
}

int open_output_annotator(const std::string &name, int stat, const std::string &record) {
    if (!legal_output_name(name)) return -4;
    auto o = std::make_unique<OutputAnnotator>();
    o->name = name;
    o->record = record;
    o->aha = stat == WFDB_AHA_WRITE;
    o->file = open_output(name, record);
    if (!o->file) {
        report("annopen: can't write annotator %s for record %s\n", name.c_str(), record.c_str());
        return -4;
    }
    state().outputs.push_back(std::move(o));
    output_register_exit();  // completes the file if the program ends first
    return 0;
}

// Hands the buffered bytes to the file; false on a write error.
bool drain(OutputAnnotator &o) {
    // Returns the state of the whole file, not just of this block: after one failed write it stays
    // false, and bytes that gather later are thrown away.
    if (o.write_error) o.pending.clear();  // after a loss nothing more goes to the file
    if (o.pending.empty()) return !o.write_error;
    if (!o.file->write(o.pending.data(), o.pending.size())) o.write_error = true;
    o.bytes_out += o.pending.size();
    o.pending.clear();
    return !o.write_error;
}

void append_note(OutputAnnotator &o, const std::string &text) {
    unsigned char aux[256];
    // The count has to fit in one byte, so text beyond 255 bytes is cut off.
    size_t n = std::min<size_t>(text.size(), 255);
    aux[0] = static_cast<unsigned char>(n);
    std::memcpy(aux + 1, text.data(), n);
    WFDB_Annotation p{};
    p.anntyp = NOTE;
    p.aux = aux;
    mit_encode(o, p);
}

// The time-resolution note and the definitions of changed codes, written
// before the first annotation of an MIT output file.
void write_prologue(OutputAnnotator &o) {
    // Remembers where the prologue begins so that its encoded bytes can be copied at the end. This
    // relies on pending not being drained in between, so the prologue must stay well below
    // kWriteBlock.
    size_t start = o.pending.size();
    bool any = false;
    double freq = state().out_freq;
    if (freq > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "## time resolution: %.12g", freq);
        append_note(o, text);
        any = true;
    }
    bool header = false;
    for (int code = 1; code <= ACMAX; ++code) {
        if (!annotation_code_modified(code)) continue;
        if (!header) {
            append_note(o, "## annotation type definitions");
            header = true;
        }
        const char *mnemonic = annstr(code);
        const char *description = anndesc(code);
        append_note(o, std::to_string(code) + " " + text_or_empty(mnemonic) + " " + text_or_empty(description));
    }
    if (header) append_note(o, "## end of definitions");
    if (any || header) {
        // An all-zero annotation closes the table. Without it, read_definitions would go on and
        // swallow a caller's own NOTE at time 0 as if it were a definition.
        WFDB_Annotation null_annotation{};
        mit_encode(o, null_annotation);
    }
    // rewrite_sorted puts these bytes in front of the sorted annotations as they are. That works
    // because everything in the prologue has time, chan and num 0, the same running state a new
    // OutputAnnotator starts with.
    o.prologue.assign(o.pending.begin() + static_cast<long>(start), o.pending.end());
}

void encode(OutputAnnotator &o, const WFDB_Annotation &p) {
    if (o.aha) {
        aha_encode(o, p);
        // The AHA branch updates the prev_ fields here, while mit_encode does it itself; putann's
        // order test needs them in both formats.
        o.prev_time = p.time;
        o.prev_chan = p.chan;
        o.prev_num = p.num;
    } else {
        mit_encode(o, p);
    }
}

void end_file(OutputAnnotator &o) {
    if (o.aha)
        o.pending.insert(o.pending.end(), aha_pad_length(o.bytes_out + o.pending.size()), 0xFF);
    else
        mit_encode_eof(o.pending);
}

// Rewrites an out-of-order file in canonical order (time, then num, then
// chan); of several annotations at one place the last written wins, and a
// NOTQRS written last deletes the place.
bool rewrite_sorted(OutputAnnotator &o) {
    // Indices are sorted instead of the annotations, so o.written keeps the order of writing.
    std::vector<size_t> order(o.written.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](size_t i) {
        const WrittenAnnotation &w = o.written[i];
        return std::make_tuple(w.time, static_cast<int>(w.num), static_cast<int>(w.chan));
    };
    // The sort must be stable: annotations with equal keys stay in the order they were written,
    // which lets the loop below keep the last of each run.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return key(x) < key(y); });
    OutputAnnotator sorted;
    sorted.aha = o.aha;
    sorted.name = o.name;
    // Written beside the file and renamed over it once complete: a sort
    // that fails leaves the file as it was written.
    auto replacement = open_replacement(o.name, o.record);
    if (!replacement) return false;
    // commit() belongs to the replacement type, but ownership moves to sorted.file as a plain
    // output file, so a reference is taken before the move.
    ReplacementFile &file = *replacement;
    sorted.file = std::move(replacement);
    sorted.pending = o.prologue;
    for (size_t k = 0; k < order.size(); ++k) {
        // Skips each annotation whose successor has the same key. At one place, N followed by
        // NOTQRS leaves nothing, whereas NOTQRS followed by N leaves N.
        if (k + 1 < order.size() && key(order[k]) == key(order[k + 1])) continue;
        const WrittenAnnotation &w = o.written[order[k]];
        if (w.anntyp == NOTQRS) continue;
        WFDB_Annotation p{};
        p.time = w.time;
        p.anntyp = w.anntyp;
        p.subtyp = w.subtyp;
        p.chan = w.chan;
        p.num = w.num;
        p.aux = w.has_aux ? &o.aux_store[w.aux_offset] : nullptr;
        encode(sorted, p);
        annotation_drain_if_full(sorted);
    }
    end_file(sorted);
    // The last block must be in the file before commit, and a failed drain prevents the commit, so
    // the original stays. The file is closed in either case.
    bool ok = drain(sorted) && file.commit();
    return sorted.file->close() && ok;
}

int close_output(OutputAnnotator &o) {
    int status = 0;
    // The ending is encoded before the last drain, and the close result is checked as well, since
    // a write failure may show up only there.
    end_file(o);
    drain(o);
    bool closed = o.file->close();
    if (!closed || o.write_error) {
        // Kept for wfdb_write_failure unless the file's failure was already
        // reported (by putann's status or a kept failure of wfdbflush).
        const std::string what = output_failure_text(*o.file);
        if (o.reported)
            report("oannclose: write error on annotation file %s\n", what.c_str());
        else
            report_write_failure("oannclose: write error on annotation file %s\n", what.c_str());
        status = -7;
    }
    if (o.out_of_order) {
        // Sorted here, in memory, rather than by an external program;
        // WFDBANNSORT=0 still turns the sorting off. A file that lost a
        // block is left as far as it was written: nothing more goes to it.
        const char *setting = std::getenv("WFDBANNSORT");
        // Sorting is on when the variable is unset. atoi gives 0 for text without a leading
        // number, so such a value turns it off just as "0" does.
        bool sort = !(setting && std::atoi(setting) == 0) && status == 0;
        bool sorted = false;
        if (sort) {
            report("Rearranging annotations for output annotator %s ...", o.name.c_str());
            sorted = rewrite_sorted(o);
            report(sorted ? "done!\n" : "\nAnnotations still need to be rearranged.\n");
            if (!sorted)
                report_write_failure("oannclose: annotation file %s could not be rewritten in order\n",
                                     o.file->name().c_str());
        }
        if (!sorted)
            report("Use the command:\n  sortann -r %s -a %s\nto rearrange annotations in the correct order.\n",
                   o.record.c_str(), o.name.c_str());
        // -6 tells the caller that annotations came out of order, even if the rewrite succeeded; a
        // write failure, -7, takes precedence.
        if (status == 0) status = -6;
    }
    return status;
}

int close_all() {
    AnnotationState &s = state();
    s.inputs.clear();
    int status = 0;
    // The list is taken out of the shared state before any file is closed, so the state no longer
    // refers to annotators that are being closed.
    auto outputs = std::move(s.outputs);
    s.outputs.clear();
    for (auto &o : outputs) {
        int rc = close_output(*o);
        // -7 outranks -6 whatever the order of the files, and -6 is kept only while nothing else
        // has been recorded.
        if (rc == -7 || (rc == -6 && status == 0)) status = rc;
    }
    return status;
}

bool valid_input(WFDB_Annotator n) { return n < state().inputs.size(); }
bool valid_output(WFDB_Annotator n) { return n < state().outputs.size(); }

}  // namespace

void AnnotationSource::attach(std::unique_ptr<InputFile> file) {
    file_ = std::move(file);
    buffer_.assign(kReadBlock, 0);
    pos_ = end_ = 0;
}

// Moves the unread bytes to the front and reads into all the room behind them. The buffer does not
// grow, so need must not exceed kReadBlock. On false, the bytes left over are still there and
// unread.
bool AnnotationSource::fill(size_t need) {
    if (end_ - pos_ >= need) return true;
    if (!file_) return false;
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < need) {
        size_t got = file_->read(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0) return false;
        end_ += got;
    }
    return true;
}

bool AnnotationSource::get(void *out, size_t n) {
    if (n == 0) return true;
    if (!fill(n)) return false;
    std::memcpy(out, buffer_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool AnnotationSource::peek2(uint8_t out[2]) {
    if (!fill(2)) return false;
    out[0] = buffer_[pos_];
    out[1] = buffer_[pos_ + 1];
    return true;
}

// Buffered bytes are dropped only after the seek has worked; if it fails, reading can go on from
// where it was.
bool AnnotationSource::rewind() {
    if (!file_ || !file_->seek(0)) return false;
    pos_ = end_ = 0;
    return true;
}

void annotation_drain_if_full(OutputAnnotator &o) {
    if (o.file && o.pending.size() >= kWriteBlock) drain(o);
}

// A failure is recorded in write_error, so later putann calls refuse to write, and reported is set
// so that the same failure is not kept a second time.
void annotations_flush_all() {
    for (auto &o : state().outputs) {
        bool ok = drain(*o) && o->file->flush();
        if (!ok && !o->reported) {
            o->write_error = true;
            o->reported = true;
            report_write_failure("wfdbflush: write error on annotation file %s\n",
                                 output_failure_text(*o->file).c_str());
        }
    }
}

void annotations_close_all() { close_all(); }

}  // namespace wfdb

using namespace wfdb;

WFDB_API int annopen(char *record, WFDB_Anninfo *aiarray, unsigned int nann) {
    return guarded("annopen", -3, [&]() -> int {
        std::string rec = text_or_empty(record);
        // A leading '+' keeps the open annotators and adds to them; without it, all of them are
        // closed first, even when the call then opens nothing.
        bool keep = !rec.empty() && rec[0] == '+';
        if (keep) rec.erase(0, 1);
        const bool kept_before = write_failure_kept();
        int status = keep ? 0 : close_all();
        if (nann == 0 || aiarray == nullptr) {
            // The status reports a write failure of closing (otherwise it stays kept).
            if (status == -7 && !kept_before) forget_write_failure();
            return status;
        }
        // The caller's text is left alone: the name is trimmed in a copy.
        if (rec.size() >= 4 && rec.compare(rec.size() - 4, 4, ".hea") == 0) rec.resize(rec.size() - 4);
        // Every stat is checked before the first file is opened, so an illegal one late in the
        // array leaves no new annotators behind.
        for (unsigned i = 0; i < nann; ++i) {
            int stat = aiarray[i].stat;
            if (stat < WFDB_READ || stat > WFDB_AHA_WRITE) {
                report("annopen: illegal stat %d for annotator %s, record %s\n", stat,
                       text_or_empty(aiarray[i].name).c_str(), rec.c_str());
                return -5;
            }
        }
        for (unsigned i = 0; i < nann; ++i) {
            std::string name = text_or_empty(aiarray[i].name);
            int stat = aiarray[i].stat;
            int rc = (stat == WFDB_READ || stat == WFDB_AHA_READ) ? open_input_annotator(name, stat, rec)
                                                                   : open_output_annotator(name, stat, rec);
            // Stops at the first failure; annotators opened earlier in this call stay open.
            if (rc < 0) return rc;
        }
        return 0;
    });
}

WFDB_API int getann(WFDB_Annotator n, WFDB_Annotation *annot) {
    return guarded("getann", -3, [&]() -> int {
        if (!valid_input(n) || annot == nullptr) {
            report("getann: can't read annotator %d\n", static_cast<int>(n));
            return -2;
        }
        return next_annotation(*state().inputs[n], *annot);
    });
}

WFDB_API int ungetann(WFDB_Annotator n, WFDB_Annotation *annot) {
    return guarded("ungetann", -1, [&]() -> int {
        if (!valid_input(n)) {
            report("ungetann: annotator %d is not initialized\n", static_cast<int>(n));
            return -2;
        }
        InputAnnotator &a = *state().inputs[n];
        if (annot == nullptr) return 0;
        if (a.pushed) {
            report("ungetann: pushback buffer is full\n");
            report("ungetann: annotation at %ld, annotator %d not pushed back\n", annot->time,
                   static_cast<int>(n));
            return -1;
        }
        // NOTQRS marks an empty pushback slot, so it cannot be pushed back.
        if (annot->anntyp == NOTQRS) return 0;
        push_back(a, *annot);
        return 0;
    });
}

WFDB_API int putann(WFDB_Annotator n, WFDB_Annotation *annot) {
    return guarded("putann", -1, [&]() -> int {
        if (!valid_output(n) || annot == nullptr) {
            report("putann: can't write annotation file %d\n", static_cast<int>(n));
            return -2;
        }
        OutputAnnotator &o = *state().outputs[n];
        // After a lost block nothing more is written: annotations appended
        // after the gap would read back at wrong times (MIT stores time
        // differences).
        if (o.write_error) {
            report("putann: write error on annotation file %s\n", output_failure_text(*o.file).c_str());
            o.reported = true;
            return -1;
        }
        // The prologue waits for the first annotation, so setafreq calls and code definitions made
        // after annopen but before it still reach the file.
        if (!o.started) {
            o.started = true;
            if (!o.aha) write_prologue(o);
        }
        const WFDB_Annotation &p = *annot;
        // Must be tested before encode, which overwrites the prev_ fields. Writing time 100, chan
        // 0, num 0 twice sets out_of_order, while a repeat at time 0 does not.
        bool in_order = p.chan > o.prev_chan || p.num > o.prev_num || p.time > o.prev_time ||
                        (p.time == 0 && o.prev_time == 0);
        if (!in_order) o.out_of_order = true;
        if (!o.aha && (p.time == kTimeMin || p.time == kTimeMax)) {
            report("putann: time overflow in annotation file %d\n", static_cast<int>(n));
            return -1;
        }
        encode(o, p);
        WrittenAnnotation w{};
        w.time = p.time;
        w.anntyp = static_cast<signed char>(p.anntyp);
        w.subtyp = p.subtyp;
        w.chan = p.chan;
        w.num = p.num;
        w.has_aux = p.aux != nullptr;
        if (w.has_aux) {
            // An offset is stored, not a pointer, because aux_store may move its contents when it
            // grows.
            w.aux_offset = static_cast<uint32_t>(o.aux_store.size());
            o.aux_store.insert(o.aux_store.end(), p.aux, p.aux + 1 + p.aux[0]);
        }
        o.written.push_back(w);
        annotation_drain_if_full(o);
        if (o.write_error) {
            report("putann: write error on annotation file %s\n", output_failure_text(*o.file).c_str());
            o.reported = true;
            o.written.pop_back();  // not written: a sort would not bring it back
            return -1;
        }
        return 0;
    });
}

WFDB_API int iannsettime(WFDB_Time t) {
    return guarded("iannsettime", -1, [&]() -> int {
        // Tested before the sign is changed, since negating the smallest long would overflow.
        // Other negative times are used by their magnitude, so -500 seeks to 500.
        bool from_start = t == kTimeMin;
        if (from_start) t = 0;
        if (t < 0) t = -t;
        bool any = false;
        for (auto &ap : state().inputs) {
            InputAnnotator &a = *ap;
            WFDB_Annotation next{};
            int rc = next_annotation(a, next);
            // Looks at the next annotation to choose the direction. For t = 500, a next time of
            // 300 allows a scan forward from here; at 700, an earlier match may already have been
            // passed, so the file is read again from its start. An annotator at its end is rewound
            // too.
            if (from_start || rc < 0 || next.time >= t) {
                if (!rewind(a)) {
                    report("iannsettime: improper seek\n");
                    return -1;
                }
            } else {
                push_back(a, next);
            }
            while (next_annotation(a, next) == 0) {
                if (next.time >= t) {
                    // The first annotation at or after t goes back into the slot, so the next
                    // getann returns it.
                    push_back(a, next);
                    any = true;
                    break;
                }
            }
        }
        // One annotator with a match is enough for success; those without one are left at the end
        // of their data.
        return any ? 0 : -1;
    });
}

WFDB_API void iannclose(WFDB_Annotator n) {
    guarded_void("iannclose", [&] {
        // Later input annotators move down by one: after closing 0, the former 1 is addressed as
        // 0.
        if (valid_input(n)) state().inputs.erase(state().inputs.begin() + n);
    });
}

WFDB_API void oannclose(WFDB_Annotator n) {
    guarded_void("oannclose", [&] {
        if (!valid_output(n)) return;
        // Taken off the list before closing, so the number is released whatever the outcome. The
        // status is dropped, as this function returns nothing.
        auto o = std::move(state().outputs[n]);
        state().outputs.erase(state().outputs.begin() + n);
        close_output(*o);
    });
}

WFDB_API void setafreq(WFDB_Frequency f) {
    // The value applies to each output file whose first annotation is still to come and stays set
    // for later ones; zero or less means no resolution note is written.
    guarded_void("setafreq", [&] { state().out_freq = f; });
}

WFDB_API WFDB_Frequency getafreq(void) {
    return guarded("getafreq", 0.0, [] { return state().out_freq; });
}

// Extension of this library (wfdb/vord_extensions.h): the number of open input
// annotators (output 0) or output annotators (output 1), which are the
// number the next annotator opened with a '+' record name gets.
WFDB_API int wfdb_annotator_count(int output) {
    return guarded("wfdb_annotator_count", 0, [&] {
        return static_cast<int>(output ? state().outputs.size() : state().inputs.size());
    });
}

// Extension of this library (wfdb/vord_extensions.h): the time resolution
// the file of input annotator n states ("## time resolution"), 0 when it
// states none, -1 when no input annotator n is open.
WFDB_API double wfdb_annotator_resolution(unsigned n) {
    return guarded("wfdb_annotator_resolution", -1.0, [&] {
        const auto &inputs = state().inputs;
        return n < inputs.size() ? inputs[n]->resolution : -1.0;
    });
}
