// I/O fault scenarios: small programs over every write and read path of the
// library. Each scenario runs once cleanly (in a child process), which counts
// the calls of each kind (open, read, write, flush, close, rename) on its
// files; then once for every k and every error, in a child of its own, with
// the k-th call of that kind failed by the fault shim. A child passes when it
// neither crashes nor hangs nor keeps a file open after wfdbquit, and either
// the library reported a failure (a status, or wfdb_write_failure() where the
// call is void) and whatever it did not report lost reads back intact, or
// nothing was reported and everything came out exactly as in the clean run.
//
//   fault_scenarios [--pending] [--all] [name...]
// By default the scenarios that pass today; --pending only those marked
// pending (write paths whose failures are not yet all reported), --all every
// one; names select scenarios by prefix.
#include <wfdb/vord_extensions.h>
#include <wfdb/wfdb.h>

#include "fault_shim.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The info-file writer of newer libraries; wfdb.h of the 10.4 interface
// does not declare it.
extern "C" int setinfo(char *record);

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- outcomes

// One part of what a scenario read: values in order, how the reading ended,
// and whether the part could be opened at all.
struct Section {
    std::string name;
    std::vector<long> values;
    long end = 0;
    bool opened = true;
    // Sample data: after a reported failure, an end of -3/-4 (the header
    // claims samples the file lacks) is a fault; for other parts it is a
    // truncation the reader reports.
    bool claims = false;
    // Headers: readable means exactly as written.
    bool exact = false;
    // Info strings while reading: getinfo has no error status (an unreadable
    // header reads as no info), so a shorter list is all it can show.
    bool best_effort = false;
    // Annotations, `record` values each: after a reported failure, those that
    // read back must each be one that was written (a file that could not be
    // sorted at its close keeps the order it was written in).
    size_t record = 0;
};

struct Outcome {
    bool reported = false;
    std::string report;
    std::vector<Section> sections;
    // Per part: the values the library reported written one by one (info
    // lines), which must all read back, in order, whatever failed between.
    std::vector<std::pair<std::string, std::vector<long>>> claimed;
};

class Run {
public:
    explicit Run(Outcome &o) : o_(o) {}

    // A library status: `ok` false is a reported failure.
    bool status(bool ok, const std::string &what) {
        if (!ok && !o_.reported) {
            o_.reported = true;
            o_.report = what;
        }
        return ok;
    }
    // After a void call: our library's record of an unreported write failure.
    bool write_failure(const char *after) {
        if (!wfdb_write_failure) return true;
        const char *m = wfdb_write_failure();
        return status(m == nullptr, std::string(after) + ": " + (m ? m : ""));
    }

    Section &section(const std::string &name, bool claims = false, bool exact = false) {
        o_.sections.push_back(Section{name, {}, 0, true, claims, exact});
        return o_.sections.back();
    }
    bool reported() const { return o_.reported; }
    // A part written line by line: what reads back must hold every line
    // claimed, in order; a line whose write failed may be there in part.
    void lines_of(const std::string &part) {
        for (auto &c : o_.claimed)
            if (c.first == part) return;
        o_.claimed.push_back({part, {}});
    }
    void claim(const std::string &part, long value) {
        lines_of(part);
        for (auto &c : o_.claimed)
            if (c.first == part) c.second.push_back(value);
    }

private:
    Outcome &o_;
};

long text_hash(const char *s) {
    if (!s) return -1;
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return static_cast<long>(h);
}

// Serialised through a pipe from the clean child to the parent.
void put(std::vector<long> &out, const Outcome &o) {
    out.push_back(o.reported);
    out.push_back(static_cast<long>(o.sections.size()));
    for (const Section &s : o.sections) {
        out.push_back(s.end);
        out.push_back(s.opened | (s.claims << 1) | (s.exact << 2) | (s.best_effort << 3) |
                      (static_cast<long>(s.record) << 8));
        out.push_back(static_cast<long>(s.values.size()));
        out.insert(out.end(), s.values.begin(), s.values.end());
    }
}

Outcome get(const std::vector<long> &in, size_t &i) {
    Outcome o;
    o.reported = in.at(i++);
    long n = in.at(i++);
    for (long k = 0; k < n; ++k) {
        Section s;
        s.end = in.at(i++);
        long flags = in.at(i++);
        s.opened = flags & 1;
        s.claims = flags & 2;
        s.exact = flags & 4;
        s.best_effort = flags & 8;
        s.record = static_cast<size_t>(flags >> 8);
        long m = in.at(i++);
        s.values.assign(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i) + m);
        i += static_cast<size_t>(m);
        o.sections.push_back(std::move(s));
    }
    return o;
}

// The verdict on a faulted run against the clean one; empty when it passes.
std::string judge(const Outcome &got, const Outcome &clean) {
    auto name = [&](size_t i) { return got.sections[i].name; };
    if (!got.reported) {
        if (got.sections.size() != clean.sections.size()) return "no failure reported, and parts are missing";
        for (size_t i = 0; i < got.sections.size(); ++i) {
            const Section &a = got.sections[i], &b = clean.sections[i];
            if (a.best_effort && a.values.size() <= b.values.size() &&
                std::equal(a.values.begin(), a.values.end(), b.values.begin()))
                continue;
            if (a.values != b.values || a.end != b.end || a.opened != b.opened) {
                size_t j = 0;
                while (j < a.values.size() && j < b.values.size() && a.values[j] == b.values[j]) ++j;
                return "no failure reported, yet " + name(i) + " differs from the clean run (" +
                       std::to_string(a.values.size()) + " values instead of " +
                       std::to_string(b.values.size()) + ", first difference at " + std::to_string(j) +
                       ", end " + std::to_string(a.end) + " instead of " + std::to_string(b.end) + ")";
            }
        }
        return "";
    }
    // Reported: what can be read must be what was written, at its place.
    for (size_t i = 0; i < got.sections.size() && i < clean.sections.size(); ++i) {
        const Section &a = got.sections[i], &b = clean.sections[i];
        const std::vector<long> *claims = nullptr;
        for (const auto &c : got.claimed)
            if (c.first == a.name) claims = &c.second;
        if (claims) {
            size_t j = 0;
            for (long v : a.values)
                if (j < claims->size() && v == (*claims)[j]) ++j;
            if (j < claims->size())
                return "failure reported (" + got.report + "), but " + name(i) + " lacks " +
                       std::to_string(claims->size() - j) + " of the " + std::to_string(claims->size()) +
                       " lines reported written";
            continue;
        }
        if (!a.opened) continue;
        if (a.record > 0) {
            std::vector<std::vector<long>> want, have;
            for (size_t j = 0; j + a.record <= b.values.size(); j += a.record)
                want.emplace_back(b.values.begin() + static_cast<long>(j),
                                  b.values.begin() + static_cast<long>(j + a.record));
            for (size_t j = 0; j + a.record <= a.values.size(); j += a.record)
                have.emplace_back(a.values.begin() + static_cast<long>(j),
                                  a.values.begin() + static_cast<long>(j + a.record));
            std::sort(want.begin(), want.end());
            std::sort(have.begin(), have.end());
            if (!std::includes(want.begin(), want.end(), have.begin(), have.end()))
                return "failure reported (" + got.report + "), but " + name(i) +
                       " reads back records that were never written";
            continue;
        }
        bool prefix = a.values.size() <= b.values.size() &&
                      std::equal(a.values.begin(), a.values.end(), b.values.begin());
        if (!prefix)
            return "failure reported (" + got.report + "), but " + name(i) +
                   " reads back other data than was written";
        if (a.exact && a.values.size() != b.values.size())
            return "failure reported (" + got.report + "), but " + name(i) + " reads back incomplete";
        if (a.claims && (a.end == -3 || a.end == -4))
            return "failure reported (" + got.report + "), but the header claims samples that " + name(i) +
                   " lacks (getvec " + std::to_string(a.end) + " after " + std::to_string(a.values.size()) +
                   " values)";
    }
    return "";
}

// ---------------------------------------------------------------- files

void write_bytes(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        std::fprintf(stderr, "cannot write fixture %s\n", path.c_str());
        std::exit(2);
    }
}

std::string read_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void put16le(std::string &s, int v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

// Sample j of signal s: a triangle wave with steps, within 10 bits so every
// format of the scenarios holds it, changing by less than 20 per sample
// (format 8 stores differences).
// Format 80 holds 8 bits: its scenarios divide by 5.
int sample_value(int s, long j, int divisor = 1) {
    long t = j % 400;
    long tri = t < 200 ? t : 400 - t;
    return static_cast<int>(tri * 5 / 2 + s * 37 + (j / 400) % 7 * 3 - 300) / divisor;
}

// ---------------------------------------------------------------- reading

// Reads record `rec` whole: its header's description, every sample, the
// info strings. Used as the read path of read scenarios (under faults) and as
// the read-back of write scenarios (shim off).
void read_record(Run &r, const char *rec_name, bool check_status) {
    std::string rec = rec_name;
    Section &head = r.section(std::string("header of ") + rec, false, true);
    int n = isigopen(&rec[0], nullptr, 0);
    if (n <= 0 || n > 64) {
        head.opened = false;
        head.end = n;
        if (check_status) r.status(false, "isigopen " + rec + " " + std::to_string(n));
        return;
    }
    std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
    int m = isigopen(&rec[0], si.data(), n);
    if (m != n) {
        head.opened = false;
        head.end = m;
        if (check_status) r.status(false, "isigopen " + rec + " " + std::to_string(m));
        return;
    }
    head.values.push_back(n);
    head.values.push_back(static_cast<long>(sampfreq(nullptr) * 1000));
    for (const WFDB_Siginfo &s : si) {
        head.values.insert(head.values.end(),
                           {s.fmt, s.spf, static_cast<long>(s.gain * 1000), s.adcres, s.adczero, s.baseline,
                            text_hash(s.desc), text_hash(s.units)});
    }
    // Read scenarios report a read error themselves; in a write path's
    // read-back, an early end means the header claims what is not there.
    Section &data = r.section(std::string("samples of ") + rec, !check_status);
    size_t frame = 0;
    for (const WFDB_Siginfo &s : si) frame += static_cast<size_t>(s.spf > 0 ? s.spf : 1);
    std::vector<WFDB_Sample> v(std::max(frame, static_cast<size_t>(n)));
    int st;
    while ((st = getvec(v.data())) > 0) data.values.insert(data.values.end(), v.begin(), v.begin() + n);
    data.end = st;
    if (check_status && st != -1) r.status(false, "getvec " + std::to_string(st));
    Section &info = r.section(std::string("info of ") + rec);
    info.best_effort = check_status;
    for (char *s = getinfo(&rec[0]); s; s = getinfo(nullptr)) info.values.push_back(text_hash(s));
    for (WFDB_Siginfo &s : si) {
        std::free(s.fname);
        std::free(s.desc);
        std::free(s.units);
    }
}

void read_annotations(Run &r, const char *rec_name, const char *annotator, bool check_status) {
    std::string rec = rec_name, an = annotator;
    Section &sec = r.section("annotations " + an + " of " + rec);
    sec.record = 6;
    WFDB_Anninfo ai{&an[0], WFDB_READ};
    int st = annopen(&rec[0], &ai, 1);
    if (st != 0) {
        sec.opened = false;
        sec.end = st;
        if (check_status) r.status(false, "annopen " + std::to_string(st));
        return;
    }
    WFDB_Annotation a;
    while ((st = getann(0, &a)) == 0) {
        sec.values.insert(sec.values.end(), {static_cast<long>(a.time), a.anntyp, a.subtyp, a.chan, a.num});
        sec.values.push_back(a.aux ? text_hash(std::string(reinterpret_cast<char *>(a.aux) + 1, a.aux[0]).c_str())
                                   : 0);
    }
    sec.end = st;
    if (check_status && st != -1) r.status(false, "getann " + std::to_string(st));
}

// The lines of a text file, read directly.
void read_lines(Run &r, const std::string &path) {
    Section &sec = r.section(path);
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        sec.opened = false;
        return;
    }
    std::string line;
    while (std::getline(f, line)) sec.values.push_back(text_hash(line.c_str()));
    sec.end = f.eof() ? 0 : 1;
}

// ---------------------------------------------------------------- writing

WFDB_Siginfo out_signal(const char *fname, const char *desc, int fmt, int group) {
    WFDB_Siginfo s{};
    s.fname = const_cast<char *>(fname);
    s.desc = const_cast<char *>(desc);
    s.units = const_cast<char *>("mV");
    s.gain = 200;
    s.initval = 0;
    s.group = group;
    s.fmt = fmt;
    s.spf = 1;
    s.adcres = 12;
    return s;
}

// putvec of frames [from, to) for nsig signals; each status checked.
void put_frames(Run &r, int nsig, long from, long to, int divisor = 1) {
    std::vector<WFDB_Sample> v(static_cast<size_t>(nsig));
    for (long j = from; j < to; ++j) {
        for (int s = 0; s < nsig; ++s) v[static_cast<size_t>(s)] = sample_value(s, j, divisor);
        int st = putvec(v.data());
        if (!r.status(st >= 0, "putvec " + std::to_string(st))) return;
    }
}

void quit(Run &r) {
    wfdbquit();
    r.write_failure("wfdbquit");
}

// ---------------------------------------------------------------- scenarios

struct Scenario {
    std::string name;
    bool pending;  // write path with faults not yet mended: out of the default run
    std::function<void(const std::string &fixture)> fixture;  // parent, no faults
    std::function<void(Run &)> run;                         // child, faults armed
    std::function<void(Run &)> read_back;                   // child, shim off
};

constexpr long kFrames = 40000;  // 160 KB in format 16: several writes and reads

std::vector<Scenario> write_scenarios() {
    std::vector<Scenario> list;
    struct Fmt {
        int fmt;
        long frames;
    };
    // Every output format the library writes, two signals in one file.
    for (Fmt f : {Fmt{16, kFrames}, Fmt{212, kFrames}, Fmt{310, kFrames}, Fmt{311, kFrames}, Fmt{8, kFrames},
                  Fmt{80, kFrames}, Fmt{61, kFrames}, Fmt{160, kFrames}, Fmt{24, kFrames}, Fmt{32, kFrames},
                  Fmt{516, 8000}}) {
        // FLAC: the last block reaches the file only when the stream ends at
        // wfdbquit, after the header; a failure there is reported and the
        // header and the file are cut back to the whole frames it holds.
        list.push_back({"write signals format " + std::to_string(f.fmt), false, nullptr,
                        [f](Run &r) {
                            WFDB_Siginfo si[2] = {out_signal("out.dat", "lead I", f.fmt, 0),
                                                  out_signal("out.dat", "lead II", f.fmt, 0)};
                            setsampfreq(250);
                            if (r.status(osigfopen(si, 2) == 2, "osigfopen")) {
                                put_frames(r, 2, 0, f.frames, f.fmt == 80 ? 5 : 1);
                                char rec[] = "out";
                                r.status(newheader(rec) == 0, "newheader");
                            }
                            quit(r);
                        },
                        [](Run &r) { read_record(r, "out", false); }});
    }
    list.push_back({"write two groups with wfdbflush", false, nullptr,
                    [](Run &r) {
                        WFDB_Siginfo si[3] = {out_signal("a.dat", "a0", 212, 0), out_signal("a.dat", "a1", 212, 0),
                                              out_signal("b.dat", "b0", 16, 1)};
                        setsampfreq(500);
                        if (r.status(osigfopen(si, 3) == 3, "osigfopen")) {
                            put_frames(r, 3, 0, kFrames / 2);
                            wfdbflush();
                            r.write_failure("wfdbflush");
                            put_frames(r, 3, kFrames / 2, kFrames);
                            char rec[] = "two";
                            r.status(newheader(rec) == 0, "newheader");
                        }
                        quit(r);
                    },
                    [](Run &r) { read_record(r, "two", false); }});
    // The caller's counts (5000 frames) over a signal file whose write fails
    // at setheader's flush: the failure is kept at once, and the header
    // states no more than the file holds.
    list.push_back({"write setheader and info lines", false, nullptr,
                    [](Run &r) {
                        WFDB_Siginfo si[2] = {out_signal("h.dat", "x", 16, 0), out_signal("h.dat", "y", 16, 0)};
                        setsampfreq(360);
                        if (r.status(osigfopen(si, 2) == 2, "osigfopen")) {
                            put_frames(r, 2, 0, 5000);
                            // setheader takes the caller's descriptions, counts included.
                            long ck[2] = {0, 0};
                            for (long j = 0; j < 5000; ++j)
                                for (int s = 0; s < 2; ++s) ck[s] += sample_value(s, j);
                            for (int s = 0; s < 2; ++s) {
                                si[s].desc = const_cast<char *>(s ? "renamed y" : "renamed x");
                                si[s].nsamp = 5000;
                                si[s].initval = sample_value(s, 0);
                                si[s].cksum = static_cast<int>(static_cast<int16_t>(ck[s] & 0xffff));
                            }
                            char rec[] = "hdr";
                            r.lines_of("info of hdr");
                            if (r.status(setheader(rec, si, 2) == 0, "setheader")) {
                                for (const char *line : {"first info line", "second info line", "third"}) {
                                    std::string l = line;
                                    if (r.status(putinfo(&l[0]) == 0, "putinfo")) r.claim("info of hdr", text_hash(line));
                                }
                            }
                        }
                        quit(r);
                    },
                    [](Run &r) { read_record(r, "hdr", false); }});
    // A header written over an old one: whatever fails, the name holds the
    // old header or a whole new one (its mode kept), and no temporary file
    // stays behind.
    static const std::string old_header = "old 1 250 100\r\nold.dat 16 200 12 0 0 0 0\r\n# old info\r\n";
    list.push_back({"write a header over an old one", false,
                    [](const std::string &dir) {
                        write_bytes(dir + "/old.hea", old_header);
                        write_bytes(dir + "/old.dat", std::string(200, '\0'));
                        chmod((dir + "/old.hea").c_str(), 0640);
                    },
                    [](Run &r) {
                        WFDB_Siginfo si[2] = {out_signal("nw.dat", "u", 16, 0), out_signal("nw.dat", "v", 16, 0)};
                        setsampfreq(250);
                        if (r.status(osigfopen(si, 2) == 2, "osigfopen")) {
                            put_frames(r, 2, 0, 3000);
                            char rec[] = "old";
                            r.status(newheader(rec) == 0, "newheader");
                        }
                        quit(r);
                    },
                    [](Run &r) {
                        Section &sec = r.section("old.hea whole, its mode, no temporary file", false, true);
                        const std::string text = read_bytes("old.hea");
                        size_t lines = 0;
                        for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
                        const bool whole = text == old_header ||
                                           (text.rfind("old 2 250 ", 0) == 0 && lines == 3 &&
                                            text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
                        struct stat st{};
                        const bool mode = stat("old.hea", &st) == 0 && (st.st_mode & 0777) == 0640;
                        bool temporary = false;
                        for (const auto &e : fs::directory_iterator("."))
                            if (e.path().filename().string().rfind(".old.hea.", 0) == 0) temporary = true;
                        sec.values = {whole, mode, !temporary};
                    }});
    list.push_back({"write info file", false, nullptr,
                    [](Run &r) {
                        char rec[] = "inf";
                        r.lines_of("inf.info");
                        if (r.status(setinfo(rec) == 0, "setinfo")) {
                            for (int i = 0; i < 20; ++i) {
                                std::string l = "info line " + std::to_string(i) + " of the record's notes";
                                if (r.status(putinfo(&l[0]) == 0, "putinfo")) r.claim("inf.info", text_hash(("#" + l + "\r").c_str()));
                            }
                            r.status(setinfo(nullptr) == 0, "setinfo(NULL)");
                        }
                        quit(r);
                    },
                    [](Run &r) { read_lines(r, "inf.info"); }});
    struct AnnWay {
        const char *name;
        bool shuffled, flush_midway, close_explicitly;
        bool pending;
    };
    // After a failed block (at wfdbflush, or before the sort at the close of
    // an out-of-order file) the writer appends nothing more: MIT times are
    // differences, and annotations after the gap would read back at times
    // never written. A sort that fails leaves the file as written.
    for (AnnWay w : {AnnWay{"write annotations, oannclose", false, false, true, false},
                     AnnWay{"write annotations out of order, wfdbquit", true, false, false, false},
                     AnnWay{"write annotations with wfdbflush", false, true, false, false}}) {
        list.push_back({w.name, w.pending,
                        [](const std::string &dir) { write_bytes(dir + "/ann.hea", "ann 1 250 0\n"); },
                        [w](Run &r) {
                            char rec[] = "ann", an[] = "atr";
                            WFDB_Anninfo ai{an, WFDB_WRITE};
                            if (r.status(annopen(rec, &ai, 1) == 0, "annopen")) {
                                const long n = 20000;
                                for (long i = 0; i < n; ++i) {
                                    if (w.flush_midway && i == n / 2) {
                                        wfdbflush();
                                        r.write_failure("wfdbflush");
                                    }
                                    WFDB_Annotation a{};
                                    // Out of order: each pair of times swapped.
                                    long j = w.shuffled ? (i ^ 1) : i;
                                    a.time = 10 + j * 37;
                                    a.anntyp = static_cast<char>(i % 5 == 0 ? 5 : 1);
                                    a.chan = static_cast<signed char>(i % 3);
                                    std::string aux = "\x07rhythm" + std::to_string(i % 10);
                                    aux[0] = static_cast<char>(aux.size() - 1);
                                    if (i % 10 == 0) a.aux = reinterpret_cast<unsigned char *>(&aux[0]);
                                    if (!r.status(putann(0, &a) == 0, "putann")) break;
                                }
                                if (w.close_explicitly) {
                                    oannclose(0);
                                    r.write_failure("oannclose");
                                }
                            }
                            quit(r);
                        },
                        [](Run &r) { read_annotations(r, "ann", "atr", false); }});
    }
    list.push_back({"write multi-segment record", false, nullptr,
                    [](Run &r) {
                        for (const char *seg : {"seg1", "seg2"}) {
                            std::string fname = std::string(seg) + ".dat";
                            WFDB_Siginfo si[2] = {out_signal(fname.c_str(), "p", 16, 0),
                                                  out_signal(fname.c_str(), "q", 16, 0)};
                            setsampfreq(250);
                            if (!r.status(osigfopen(si, 2) == 2, "osigfopen")) continue;
                            put_frames(r, 2, 0, 12000);
                            std::string rec = seg;
                            r.status(newheader(&rec[0]) == 0, "newheader");
                        }
                        char s1[] = "seg1", s2[] = "seg2", m[] = "multi";
                        char *segs[] = {s1, s2};
                        r.status(setmsheader(m, segs, 2) == 0, "setmsheader");
                        quit(r);
                    },
                    [](Run &r) { read_record(r, "multi", false); }});
    return list;
}

// ---- read fixtures, byte-exact from the formats

std::string checksum_field(const std::vector<int> &values) {
    long sum = 0;
    for (int v : values) sum += v;
    return std::to_string(static_cast<int16_t>(sum & 0xffff));
}

// A two-signal record `rec` of `frames` frames in format fmt (16, 212, 61,
// 80, 24, 32, 8), with checksums and two info lines.
void signal_fixture(const std::string &dir, const std::string &rec, int fmt, long frames) {
    std::string dat;
    std::vector<int> col[2];
    for (long j = 0; j < frames; ++j)
        for (int s = 0; s < 2; ++s) col[s].push_back(sample_value(s, j));
    int prev[2] = {col[0][0], col[1][0]};
    for (long j = 0; j < frames; ++j) {
        int a = col[0][static_cast<size_t>(j)], b = col[1][static_cast<size_t>(j)];
        switch (fmt) {
        case 16: put16le(dat, a); put16le(dat, b); break;
        case 61:
            for (int v : {a, b}) { dat += static_cast<char>((v >> 8) & 0xff); dat += static_cast<char>(v & 0xff); }
            break;
        case 80:
            for (int v : {a, b}) dat += static_cast<char>(((v >> 3) + 128) & 0xff);
            break;
        case 24:
            for (int v : {a, b}) for (int k = 0; k < 3; ++k) dat += static_cast<char>((v >> (8 * k)) & 0xff);
            break;
        case 32:
            for (int v : {a, b}) for (int k = 0; k < 4; ++k) dat += static_cast<char>((v >> (8 * k)) & 0xff);
            break;
        case 212:
            dat += static_cast<char>(a & 0xff);
            dat += static_cast<char>(((a >> 8) & 0x0f) | (((b >> 8) & 0x0f) << 4));
            dat += static_cast<char>(b & 0xff);
            break;
        case 8:
            for (int s = 0; s < 2; ++s) {
                int v = col[s][static_cast<size_t>(j)];
                dat += static_cast<char>(static_cast<int8_t>(v - prev[s]));
                prev[s] = v;
            }
            break;
        }
    }
    if (fmt == 80)  // stored at 8 bits: the checksum is of what is stored
        for (int s = 0; s < 2; ++s)
            for (int &v : col[s]) v >>= 3;
    write_bytes(dir + "/" + rec + ".dat", dat);
    std::string hea = rec + " 2 360 " + std::to_string(frames) + "\r\n";
    for (int s = 0; s < 2; ++s)
        hea += rec + ".dat " + std::to_string(fmt) + " 200 12 0 " + std::to_string(col[s][0]) + " " +
               checksum_field(col[s]) + " 0 signal " + std::to_string(s) + "\r\n";
    hea += "# recorded for the fault scenarios\r\n# second info line\r\n";
    write_bytes(dir + "/" + rec + ".hea", hea);
}

// MIT annotations: N and V beats 37 samples apart, an aux text on every
// tenth, a channel word now and then, the end word.
void annotation_fixture(const std::string &dir) {
    std::string atr;
    for (int i = 0; i < 20000; ++i) {
        int type = i % 5 == 0 ? 5 : 1;
        put16le(atr, (type << 10) | 37);
        if (i % 50 == 0) put16le(atr, (62 << 10) | (i % 3));  // CHN
        if (i % 10 == 0) {
            std::string aux = "note " + std::to_string(i % 10 + i % 7);
            put16le(atr, (63 << 10) | static_cast<int>(aux.size()));
            atr += aux;
            if (aux.size() % 2) atr += '\0';
        }
    }
    put16le(atr, 0);
    write_bytes(dir + "/rann.atr", atr);
    write_bytes(dir + "/rann.hea", "rann 1 360 0\n");
}

void multi_segment_fixture(const std::string &dir) {
    signal_fixture(dir, "sega", 16, 15000);
    signal_fixture(dir, "segb", 212, 15000);
    write_bytes(dir + "/mseg.hea", "mseg/3 2 360 32000\nsega 15000\n~ 2000\nsegb 15000\n");
}

std::string padded(const std::string &s, size_t w) {
    std::string f = s.substr(0, w);
    f.resize(w, ' ');
    return f;
}

// EDF: the fixed header, two signals' fields, 200 data records of 250
// samples per signal (250 Hz).
void edf_fixture(const std::string &dir) {
    const int ns = 2, per = 250, records = 200;
    std::string h = padded("0", 8) + padded("X X X X", 80) + padded("Startdate X X X X", 80) +
                    "01.02.03" + "10.20.30" + padded(std::to_string(256 * (ns + 1)), 8) + padded("", 44) +
                    padded(std::to_string(records), 8) + padded("1", 8) + padded(std::to_string(ns), 4);
    auto each = [&](const std::string &a, const std::string &b, size_t w) { h += padded(a, w) + padded(b, w); };
    each("EEG Fpz", "EEG Pz", 16);
    each("AgAgCl", "AgAgCl", 80);
    each("uV", "uV", 8);
    each("-500", "-500", 8);
    each("500", "500", 8);
    each("-2048", "-2048", 8);
    each("2047", "2047", 8);
    each("HP:0.1Hz", "HP:0.1Hz", 80);
    each(std::to_string(per), std::to_string(per), 8);
    each("", "", 32);
    std::string data;
    for (int rec = 0; rec < records; ++rec)
        for (int s = 0; s < ns; ++s)
            for (int j = 0; j < per; ++j) put16le(data, sample_value(s, rec * per + j));
    write_bytes(dir + "/rec.edf", h + data);
}

// FLAC stream made by our own writer, in a process of its own: the scenario
// compares faulted reads with the clean read of the same file.
void flac_fixture(const std::string &dir) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(2);
        wfdbquiet();
        WFDB_Siginfo si[2] = {out_signal("fl.dat", "f0", 516, 0), out_signal("fl.dat", "f1", 516, 0)};
        setsampfreq(360);
        if (osigfopen(si, 2) != 2) _exit(3);
        std::vector<WFDB_Sample> v(2);
        for (long j = 0; j < 60000; ++j) {
            v[0] = sample_value(0, j) * 13;
            v[1] = sample_value(1, j) * 7;
            if (putvec(v.data()) < 0) _exit(4);
        }
        char rec[] = "fl";
        if (newheader(rec) != 0) _exit(5);
        wfdbquit();
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::fprintf(stderr, "cannot make the FLAC fixture\n");
        std::exit(2);
    }
}

std::vector<Scenario> read_scenarios() {
    std::vector<Scenario> list;
    for (int fmt : {16, 212, 61, 80, 24, 32, 8}) {
        std::string rec = "r" + std::to_string(fmt);
        list.push_back({"read header, signals format " + std::to_string(fmt) + ", info", false,
                        [rec, fmt](const std::string &dir) { signal_fixture(dir, rec, fmt, kFrames); },
                        [rec](Run &r) {
                            read_record(r, rec.c_str(), true);
                            wfdbquit();
                        },
                        nullptr});
    }
    // Without a length or checksums in the header the reader cannot tell a
    // short file: a failed read must still not look like the end.
    list.push_back({"read signals of a header without a length", false,
                    [](const std::string &dir) {
                        signal_fixture(dir, "nolen", 16, kFrames);
                        write_bytes(dir + "/nolen.hea", "nolen 2 360\nnolen.dat 16\nnolen.dat 16\n");
                    },
                    [](Run &r) {
                        read_record(r, "nolen", true);
                        wfdbquit();
                    },
                    nullptr});
    list.push_back({"read annotations", false, annotation_fixture,
                    [](Run &r) {
                        read_annotations(r, "rann", "atr", true);
                        wfdbquit();
                    },
                    nullptr});
    list.push_back({"read multi-segment record", false, multi_segment_fixture,
                    [](Run &r) {
                        read_record(r, "mseg", true);
                        wfdbquit();
                    },
                    nullptr});
    list.push_back({"read FLAC signals", false, flac_fixture,
                    [](Run &r) {
                        read_record(r, "fl", true);
                        wfdbquit();
                    },
                    nullptr});
    list.push_back({"read EDF", false, edf_fixture,
                    [](Run &r) {
                        read_record(r, "rec.edf", true);
                        wfdbquit();
                    },
                    nullptr});
    list.push_back({"read through an @file WFDB path", false,
                    [](const std::string &dir) {
                        signal_fixture(dir, "viapath", 16, 5000);
                        fs::create_directory(dir + "/elsewhere");
                        write_bytes(dir + "/elsewhere/wfdbpath", dir + "/nothing-here\n" + dir + "\n");
                    },
                    [](Run &r) {
                        std::string p = "@elsewhere/wfdbpath";
                        setwfdb(&p[0]);
                        read_record(r, "viapath", true);
                        wfdbquit();
                    },
                    nullptr});
    return list;
}

// ---------------------------------------------------------------- driver

const char *const kErrors[] = {"ENOSPC", "EIO", "EACCES"};

// A faulted child's exit status when it printed its own verdict; any other
// non-zero status comes from elsewhere (the leak checker exits with 1).
constexpr int kVerdictPrinted = 3;

struct Totals {
    unsigned long runs = 0, failures = 0;
};

// Forks; the child runs `body` (which returns its exit code) under a time
// limit. Returns a description of an abnormal end, or "" with *code set.
std::string in_child(const std::function<int()> &body, int *code) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        alarm(60);
        std::exit(body());  // exit, not _exit: the leak checker runs at exit
    }
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(st))
        return WTERMSIG(st) == SIGALRM ? "hung (no end within 60 s)"
                                       : std::string("crashed: ") + strsignal(WTERMSIG(st));
    *code = WEXITSTATUS(st);
    return "";
}

bool run_scenario(const Scenario &sc, const std::string &root, int index, Totals &all) {
    const std::string base = root + "/s" + std::to_string(index);
    const std::string fixture = base + "/fixture";
    fs::create_directories(fixture);
    if (sc.fixture) sc.fixture(fixture);
    const bool writes = static_cast<bool>(sc.read_back);

    // One run: a fresh working folder (a copy of the fixture for write paths,
    // the fixture itself for read paths, which never write), the fault armed,
    // the scenario, then the read-back with the shim off.
    auto one = [&](const std::string &fault, const std::string &work, Outcome &out,
                   unsigned long calls[VORD_FAULT_KINDS], int &open_after, unsigned long &injected) {
        if (writes) fs::copy(fixture, work, fs::copy_options::recursive);
        else fs::create_directories(work);
        if (chdir(writes ? work.c_str() : fixture.c_str()) != 0) std::exit(2);
        wfdbquiet();
        std::string wpath = writes ? "." : fixture;
        setwfdb(&wpath[0]);
        setenv("VORD_FAULT_DIR", root.c_str(), 1);
        setenv("VORD_FAULT", fault.c_str(), 1);
        vord_fault_reset();
        Run r(out);
        sc.run(r);
        for (int k = 0; k < VORD_FAULT_KINDS; ++k) calls[k] = vord_fault_calls(k);
        injected = vord_fault_injected();
        open_after = vord_fault_open_files();
        setenv("VORD_FAULT_DIR", "", 1);
        setenv("VORD_FAULT", "", 1);
        vord_fault_reset();
        if (writes) {
            // The read-back names its parts after the clean run's parts.
            Outcome back;
            Run rb(back);
            wpath = ".";
            setwfdb(&wpath[0]);
            sc.read_back(rb);
            wfdbquit();
            out.sections = back.sections;
        }
    };

    // The clean run, in a child that hands its outcome and counts back
    // through a file.
    const std::string handover = base + "/clean-outcome";
    int code = 0;
    std::string bad = in_child(
        [&] {
            Outcome o;
            unsigned long calls[VORD_FAULT_KINDS];
            int open_after = 0;
            unsigned long injected = 0;
            one("", base + "/clean", o, calls, open_after, injected);
            std::vector<long> msg;
            for (unsigned long c : calls) msg.push_back(static_cast<long>(c));
            msg.push_back(open_after);
            put(msg, o);
            write_bytes(handover, std::string(reinterpret_cast<const char *>(msg.data()), msg.size() * sizeof(long)));
            return o.reported ? 4 : 0;
        },
        &code);
    std::vector<long> msg;
    {
        std::string bytes = read_bytes(handover);
        msg.resize(bytes.size() / sizeof(long));
        if (!msg.empty()) std::memcpy(msg.data(), bytes.data(), msg.size() * sizeof(long));
    }
    if (!bad.empty() || code != 0 || msg.size() < VORD_FAULT_KINDS + 1) {
        std::printf("FAIL %s: the clean run %s\n", sc.name.c_str(),
                    !bad.empty() ? bad.c_str() : code == 4 ? "reported a failure" : "failed");
        ++all.failures;
        return false;
    }
    unsigned long clean_calls[VORD_FAULT_KINDS];
    for (int k = 0; k < VORD_FAULT_KINDS; ++k) clean_calls[k] = static_cast<unsigned long>(msg[k]);
    size_t at = VORD_FAULT_KINDS + 1;
    const Outcome clean = get(msg, at);
    if (msg[VORD_FAULT_KINDS] != 0) {
        std::printf("FAIL %s: the clean run leaves %ld files open after wfdbquit\n", sc.name.c_str(),
                    msg[VORD_FAULT_KINDS]);
        ++all.failures;
        return false;
    }

    Totals here;
    std::vector<std::string> failures;
    for (int kind = 0; kind < VORD_FAULT_KINDS; ++kind) {
        std::vector<std::string> errors(std::begin(kErrors), std::end(kErrors));
        if (kind == VORD_FAULT_WRITE) errors.push_back("short");
        for (unsigned long k = 1; k <= clean_calls[kind]; ++k) {
            for (const std::string &err : errors) {
                std::string fault = std::string(vord_fault_kind_name(kind)) + ":" + std::to_string(k) + ":" + err;
                int rc = 0;
                const std::string work = base + "/run" + std::to_string(here.runs);
                std::string crash = in_child(
                    [&] {
                        Outcome o;
                        unsigned long calls[VORD_FAULT_KINDS];
                        int open_after = 0;
                        unsigned long injected = 0;
                        one(fault, work, o, calls, open_after, injected);
                        std::string verdict;
                        if (injected == 0) verdict = "the fault was never reached (the calls differ from the clean run)";
                        else if (open_after != 0)
                            verdict = std::to_string(open_after) + " file(s) left open after wfdbquit";
                        else verdict = judge(o, clean);
                        if (!verdict.empty()) {
                            std::printf("FAIL %s, %s: %s\n", sc.name.c_str(), fault.c_str(), verdict.c_str());
                            std::fflush(stdout);
                            return kVerdictPrinted;
                        }
                        return 0;
                    },
                    &rc);
                fs::remove_all(work);
                ++here.runs;
                if (!crash.empty()) {
                    std::printf("FAIL %s, %s: %s\n", sc.name.c_str(), fault.c_str(), crash.c_str());
                    ++here.failures;
                } else if (rc != 0) {
                    if (rc != kVerdictPrinted)
                        std::printf("FAIL %s, %s: the child ended with status %d (a sanitizer report above?)\n",
                                    sc.name.c_str(), fault.c_str(), rc);
                    ++here.failures;
                }
                std::fflush(stdout);
            }
        }
    }
    fs::remove_all(base);
    std::printf("%-4s %-52s", here.failures ? "FAIL" : "ok", sc.name.c_str());
    for (int kind = 0; kind < VORD_FAULT_KINDS; ++kind)
        if (clean_calls[kind]) std::printf(" %s %lu", vord_fault_kind_name(kind), clean_calls[kind]);
    std::printf(" | %lu faults, %lu failed\n", here.runs, here.failures);
    std::fflush(stdout);
    all.runs += here.runs;
    all.failures += here.failures;
    return here.failures == 0;
}

}  // namespace

int main(int argc, char **argv) {
    bool pending = false, every = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pending") pending = true;
        else if (a == "--all") every = true;
        else only.push_back(a);
    }
    std::vector<Scenario> list = write_scenarios();
    for (Scenario &s : read_scenarios()) list.push_back(std::move(s));

    // The scratch folder: every file of every scenario, and nothing else,
    // is inside it (the shim counts only those).
    const char *tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/vord-faults-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    std::string root = buf.data();
    root = fs::canonical(root).string();

    Totals all;
    int chosen = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Scenario &sc = list[i];
        if (!every && sc.pending != pending) continue;
        if (!only.empty() &&
            std::none_of(only.begin(), only.end(), [&](const std::string &p) { return sc.name.rfind(p, 0) == 0; }))
            continue;
        ++chosen;
        run_scenario(sc, root, static_cast<int>(i), all);
    }
    fs::remove_all(root);
    std::printf("%d scenarios, %lu faulted runs, %lu failed\n", chosen, all.runs, all.failures);
    // No scenario pending is no failure; names that select nothing are.
    return all.failures == 0 && (chosen > 0 || (pending && only.empty())) ? 0 : 1;
}
