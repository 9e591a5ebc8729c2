// Reading header files: the record line, signal lines, segment lines, the
// #wfdb version line and the info strings.
#include "header.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "edf.hpp"
#include "files.hpp"
#include "instance.hpp"
#include "path.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {
namespace {

bool is_field_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line of the header text, without its LF.
struct Line {
    // Both pointers point into the caller's text, so that string must outlive the lines and stay
    // unmodified. A CR before the LF is still inside the range, and the readers deal with it
    // themselves.
    const char *begin;
    const char *end;
};

// An LF ends a line and does not start a new one: "a\n\nb\n" gives three lines, "a", an empty one
// and "b". Empty text gives no lines.
std::vector<Line> split_lines(const std::string &text) {
    std::vector<Line> lines;
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const char *q = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *line_end = q ? q : end;
        lines.push_back({p, line_end});
        p = q ? q + 1 : end;
    }
    return lines;
}

// Tokens of a line (fields separated by space, tab, CR, LF), with the position
// just after each token so the description can start there.
struct Token {
    std::string text;
    // Points into the header text, not into the copied token, so a caller can go on reading the
    // raw line from here with its spacing intact.
    const char *after;
};

// Stops after max_tokens and leaves the rest of the line unsplit. The record line asks for 4 and a
// signal line for 8, because free text (base time, description) follows and must keep its inner
// blanks.
std::vector<Token> tokens_of(const Line &line, size_t max_tokens = SIZE_MAX) {
    std::vector<Token> out;
    const char *p = line.begin;
    while (p < line.end && out.size() < max_tokens) {
        while (p < line.end && is_field_separator(*p)) ++p;
        if (p >= line.end) break;
        const char *start = p;
        while (p < line.end && !is_field_separator(*p)) ++p;
        out.push_back({std::string(start, p), p});
    }
    return out;
}

// A line is skipped when it is blank or its first token starts with '#'.
bool is_skipped(const Line &line) {
    // A line that is not skipped holds at least one character that is no separator, so tokens_of
    // returns at least one token for it. The parsers use tok[0] and st[0] unchecked on that
    // ground.
    const char *p = line.begin;
    while (p < line.end && is_field_separator(*p)) ++p;
    return p >= line.end || *p == '#';
}

// Text without leading digits reads as 0, and strtol itself clamps values out of range to LONG_MIN
// or LONG_MAX.
long to_long(const char *s) {
    errno = 0;
    long v = std::strtol(s, nullptr, 10);
    return v;
}

// Clamps instead of wrapping where long is wider than int. Parsing stops at the first character
// that is no digit, so "1024)/mV" reads as 1024.
int to_int(const char *s) {
    long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool legal_format(int fmt) {
    static const int kFormats[] = WFDB_FMT_LIST;
    for (int f : kFormats)
        if (f == fmt) return true;
    return false;
}

// Used only when the signal line has no resolution field. A format not listed here, such as 16,
// gets WFDB_DEFRES.
int default_adcres(int fmt) {
    switch (fmt) {
        case 80: return 8;
        case 160: return 16;
        case 212: return 12;
        case 310:
        case 311: return 10;
        default: return WFDB_DEFRES;
    }
}

// The #wfdb line: returns false (message reported) when the header needs a
// newer library than this one.
bool version_acceptable(const Line &first, const std::string &record) {
    // The copy supplies the terminating NUL that strtol needs; the line itself runs straight on
    // into the rest of the header.
    std::string line(first.begin, first.end);
    if (line.compare(0, 5, "#wfdb") != 0) return true;
    const char *p = line.c_str() + 5;
    long part[3] = {0, 0, 0};
    char *end = nullptr;
    // Parts that are not given stay 0, so "#wfdb 10.7" asks for 10.7.0. A '.' must follow directly
    // for the next part to be read.
    for (int i = 0; i < 3; ++i) {
        part[i] = std::strtol(p, &end, 10);
        if (end == p) { part[i] = 0; break; }
        p = end;
        if (*p != '.') break;
        ++p;
    }
    const long ours[3] = {WFDB_MAJOR, WFDB_MINOR, WFDB_RELEASE};
    // Compares from the major number down, and the first part that differs decides: a header
    // asking for 10.9.9 is accepted by an 11.0.0 library because 10 < 11 settles it before 9 is
    // compared with 0.
    for (int i = 0; i < 3; ++i) {
        if (part[i] > ours[i]) {
            report("init: reading record %s requires WFDB library version %ld.%ld.%ld or later\n",
                   record.c_str(), part[0], part[1], part[2]);
            report("  (the most recent version is always available from http://physionet.org)\n");
            return false;
        }
        if (part[i] < ours[i]) return true;
    }
    return true;
}

bool name_matches(const std::string &header_name, const std::string &requested, NameCheck check) {
    if (check == NameCheck::None) return true;
    // The header's name may be a prefix of the requested one: "100" in the header fits a request
    // for "100s". The empty name is excluded because it would be a prefix of everything. A request
    // such as "mitdb/100" is settled by its last path element below.
    if (!header_name.empty() && requested.compare(0, header_name.size(), header_name) == 0)
        return true;
    return record_base_name(requested) == header_name;
}

// Fields go by position, so a field can be given only if all those before it are; absent trailing
// ones get defaults. The record line must already be parsed into `head`, whose nsamp is copied
// here. Returns 0, or -2 after reporting the error.
int parse_signal_line(const Line &line, const std::string &record, unsigned index,
                      const HeaderInfo &head, SignalSpec &sig) {
    std::vector<Token> tok = tokens_of(line, 8);
    sig.fname = tok.empty() ? std::string() : tok[0].text;
    if (tok.size() < 2) {
        report("init: illegal format for signal %d, record %s\n", static_cast<int>(index), record.c_str());
        return -2;
    }
    // fmt[xspf][:skew][+offset]
    const std::string &f = tok[1].text;
    const char *fs = f.c_str();
    char *end = nullptr;
    // strtol stops at the first 'x', ':' or '+', which leaves just the format number. The range
    // test below comes before the cast to int, so a huge number cannot wrap round to a legal
    // format.
    long fmt = std::strtol(fs, &end, 10);
    if (end == fs || fmt < INT_MIN || fmt > INT_MAX || !legal_format(static_cast<int>(fmt))) {
        report("init: illegal format for signal %d, record %s\n", static_cast<int>(index), record.c_str());
        return -2;
    }
    sig.fmt = static_cast<int>(fmt);
    sig.spf = 1;
    long skew = 0;
    // Each modifier is found by its own mark, so their order does not matter. "212x4:10+512" gives
    // format 212, spf 4, skew 10 samples and offset 512.
    if (const char *x = std::strchr(fs, 'x')) {
        long spf = std::strtol(x + 1, nullptr, 10);
        sig.spf = spf < 1 ? 1 : (spf > INT_MAX ? INT_MAX : static_cast<int>(spf));
    }
    if (const char *c = std::strchr(fs, ':')) {
        skew = std::strtol(c + 1, nullptr, 10);
        if (skew < 0) skew = 0;
    }
    if (const char *o = std::strchr(fs, '+')) {
        long off = std::strtol(o + 1, nullptr, 10);
        sig.offset = off < 0 ? 0 : off;
    }
    // Rounds the skew to the nearest frame, halves upward: 10 samples at spf 4 are 2.5 frames,
    // stored as 3. spf is at least 1 by now, so the division is sound, and the limit is tested as
    // a double because converting an oversized double to int is undefined.
    double frames = static_cast<double>(skew) / sig.spf + 0.5;
    sig.skew = frames > INT_MAX ? INT_MAX : static_cast<int>(frames);

    bool has_baseline = false;
    sig.gain = 0;
    if (tok.size() > 2) {
        const char *g = tok[2].text.c_str();
        char *gend = nullptr;
        // The field reads gain(baseline)/units: "200(1024)/mV" gives gain 200, baseline 1024 and
        // units "mV". Without a number gend stays at the start, so "/mV" still yields its units,
        // with gain 0.
        sig.gain = std::strtod(g, &gend);
        if (gend == g) sig.gain = 0;
        const char *rest = gend;
        if (*rest == '(') {
            sig.baseline = to_int(rest + 1);
            has_baseline = true;
        }
        if (const char *slash = std::strchr(rest, '/')) {
            // Set by the slash alone: "200/" has units that are an empty string, which differs
            // from having no units field.
            sig.has_units = true;
            sig.units.assign(slash + 1);
            if (sig.units.size() > kMaxUnits) sig.units.resize(kMaxUnits);
        }
    }
    sig.adcres = tok.size() > 3 ? to_int(tok[3].text.c_str()) : default_adcres(sig.fmt);
    // Must be settled before initval and baseline, which both fall back on it.
    sig.adczero = tok.size() > 4 ? to_int(tok[4].text.c_str()) : 0;
    sig.initval = tok.size() > 5 ? to_int(tok[5].text.c_str()) : sig.adczero;
    if (tok.size() > 6) {
        sig.cksum = to_int(tok[6].text.c_str());
        sig.has_cksum = true;
        // A checksum covers the whole signal, so the record's length goes with it; without the
        // field nsamp stays 0.
        sig.nsamp = head.nsamp;
    }
    sig.bsize = tok.size() > 7 ? to_int(tok[7].text.c_str()) : 0;
    // A baseline of 0 written in parentheses is a real value, hence the flag instead of a test for
    // 0.
    if (!has_baseline) sig.baseline = sig.adczero;

    bool has_desc = false;
    if (tok.size() > 7) {
        const char *p = tok[7].after;
        // Just one separator is dropped, so further blanks before the text become part of the
        // description.
        if (p < line.end) ++p;  // the single separator that ends the bsize token
        const char *e = line.end;
        // The description runs up to CR/LF.
        if (p < e) {
            const char *cr = static_cast<const char *>(std::memchr(p, '\r', static_cast<size_t>(e - p)));
            if (cr) e = cr;
        }
        // When nothing is left after the bsize field, for example only a CR, the default
        // description is used.
        if (p < e) {
            sig.desc.assign(p, e);
            if (sig.desc.size() > kMaxDescription) sig.desc.resize(kMaxDescription);
            has_desc = true;
        }
    }
    if (!has_desc) sig.desc = "record " + record + ", signal " + std::to_string(index);
    return 0;
}

}  // namespace

std::string strip_hea(const std::string &record) {
    // Removes one suffix at most: "x.hea.hea" becomes "x.hea".
    if (record.size() >= 4 && record.compare(record.size() - 4, 4, ".hea") == 0)
        return record.substr(0, record.size() - 4);
    return record;
}

std::string record_base_name(const std::string &record) {
    // A name that ends in a separator gives an empty string.
    size_t cut = record.find_last_of("/\\:");
    return cut == std::string::npos ? record : record.substr(cut + 1);
}

int parse_header(const std::string &text, const std::string &record, NameCheck check,
                 HeaderInfo &out) {
    // Cleared first and then filled in line order, so after an error `out` still holds what was
    // parsed before it. read_header depends on this to apply a good record line when a later line
    // fails.
    out = HeaderInfo();
    out.record = record;
    if (text.empty()) {
        report("init: record %s header is empty\n", record.c_str());
        return -2;
    }
    std::vector<Line> lines = split_lines(text);
    // Has to run before the skipping loop, which would pass over "#wfdb" as a comment. The version
    // is looked for on the very first line and nowhere else.
    if (!lines.empty() && !version_acceptable(lines[0], record)) return -1;

    size_t i = 0;
    while (i < lines.size() && is_skipped(lines[i])) ++i;
    if (i >= lines.size()) {
        report("init: can't find record name in record %s header\n", record.c_str());
        return -2;
    }
    std::vector<Token> tok = tokens_of(lines[i], 4);
    const char *nsamp_end = nullptr;
    {
        const std::string &first = tok[0].text;
        // "100s/3" is split into name "100s" and 3 segments. A count that is negative or not a
        // number becomes 0, and the header is then parsed as an ordinary one with signal lines.
        size_t slash = first.find('/');
        out.name = first.substr(0, slash);
        if (slash != std::string::npos) {
            long nseg = std::strtol(first.c_str() + slash + 1, nullptr, 10);
            out.nseg = nseg < 0 ? 0 : (nseg > INT_MAX ? INT_MAX : static_cast<int>(nseg));
            if (out.nseg == 0) out.nseg = 0;
        }
    }
    if (!name_matches(out.name, record, check)) {
        report("init: record name in record %s header is incorrect\n", record.c_str());
        return -2;
    }
    if (tok.size() < 2) {
        report("init: obsolete format in record %s header\n", record.c_str());
        return -2;
    }
    {
        long n = std::strtol(tok[1].text.c_str(), nullptr, 10);
        out.nsig = static_cast<unsigned>(n);
    }
    if (tok.size() > 2) {
        const char *fs = tok[2].text.c_str();
        char *end = nullptr;
        double freq = std::strtod(fs, &end);
        // Written as a negation so that NaN, for which each comparison is false, is rejected too.
        if (end == fs || !(freq > 0)) {
            report("init: sampling frequency in record %s header is incorrect\n", record.c_str());
            return -2;
        }
        out.has_freq = true;
        out.freq = freq;
        // "360/1000(5)" gives freq 360, cfreq 1000 and basecount 5. The parenthesis counts only
        // directly after the counter frequency.
        if (*end == '/') {
            char *cend = nullptr;
            out.cfreq = std::strtod(end + 1, &cend);
            out.has_cfreq = true;
            if (*cend == '(') out.basecount = std::strtod(cend + 1, nullptr);
        }
    }
    if (tok.size() > 3) {
        long n = to_long(tok[3].text.c_str());
        if (n < 0) {
            report("init: number of samples in record %s header is incorrect\n", record.c_str());
            return -2;
        }
        out.nsamp = n;
        out.has_nsamp = true;
        nsamp_end = tok[3].after;
    }
    if (nsamp_end) {
        // Trims the blanks at both ends but keeps those inside, so a time and a date stay together
        // in one string.
        const char *p = nsamp_end;
        const char *e = lines[i].end;
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
        while (e > p && (e[-1] == '\r' || e[-1] == '\n' || e[-1] == ' ' || e[-1] == '\t')) --e;
        out.base_time.assign(p, e);
    }
    ++i;

    // A master header ends here: its `signals` stays empty, whatever nsig says, and lines after
    // the last expected segment are not looked at.
    if (out.nseg > 0) {
        long samp0 = 0;
        for (int s = 0; s < out.nseg; ++s) {
            while (i < lines.size() && is_skipped(lines[i])) ++i;
            if (i >= lines.size()) {
                report("init: unexpected EOF in header file for record %s\n", record.c_str());
                return -2;
            }
            std::vector<Token> st = tokens_of(lines[i], 2);
            ++i;
            SegmentSpec seg;
            seg.name = st[0].text;
            if (seg.name[0] == '+') {
                report("init: `%s' is not a valid segment name in record %s\n", seg.name.c_str(),
                       record.c_str());
                return -2;
            }
            if (seg.name.size() > kMaxRecordName) {
                report("init: `%s' is too long for a segment name in record %s\n",
                       seg.name.c_str(), record.c_str());
                return -2;
            }
            // A missing length becomes -1 and so fails the same test as a negative one; 0 is a
            // valid length.
            long n = st.size() > 1 ? to_long(st[1].text.c_str()) : -1;
            if (st.size() < 2 || n < 0) {
                report("init: length must be specified for segment %s in record %s\n",
                       seg.name.c_str(), record.c_str());
                return -2;
            }
            seg.nsamp = n;
            seg.samp0 = samp0;
            // Lengths 1000, 500 and 200 give starts 0, 1000 and 1500. The sum sticks at LONG_MAX
            // because signed overflow would be undefined.
            samp0 = (LONG_MAX - samp0 < n) ? LONG_MAX : samp0 + n;
            out.segments.push_back(std::move(seg));
        }
        return 0;
    }

    // Counts up whenever the file name differs from that of the line before, so signals of one
    // file must stand on adjacent lines: files a, a, b give groups 0, 0, 1, but a, b, a give 0, 1,
    // 2. Within a group, format and block size have to agree.
    unsigned group = 0;
    for (unsigned s = 0; s < out.nsig; ++s) {
        while (i < lines.size() && is_skipped(lines[i])) ++i;
        if (i >= lines.size()) {
            report("init: unexpected EOF in header file for record %s\n", record.c_str());
            return -2;
        }
        SignalSpec sig;
        int rc = parse_signal_line(lines[i], record, s, out, sig);
        ++i;
        if (rc < 0) return rc;
        if (s > 0) {
            const SignalSpec &prev = out.signals.back();
            if (sig.fname != prev.fname) ++group;
            else if (sig.fmt != prev.fmt || sig.bsize != prev.bsize) {
                report("init: error in specification of signal %d or %d\n", static_cast<int>(s - 1), static_cast<int>(s));
                return -2;
            }
        }
        sig.group = group;
        out.signals.push_back(std::move(sig));
    }
    return 0;
}

bool read_whole_input(const std::string &type, const std::string &record, std::string &text,
                      size_t limit) {
    // If the open fails, `text` keeps its old content. An empty file succeeds with empty text.
    std::unique_ptr<InputFile> f = open_input(type, record);
    if (!f) return false;
    text.clear();
    char buffer[65536];
    while (text.size() < limit) {
        // Shrinks the last read so that the text never grows past `limit`.
        size_t want = std::min(sizeof buffer, limit - text.size());
        size_t n = f->read(buffer, want);
        if (n == 0) break;
        text.append(buffer, n);
    }
    return true;
}

int read_header(const std::string &record, HeaderInfo &out, unsigned flags,
                const std::string &master_file) {
    int rc;
    const bool edf = is_edf_name(record);
    if (edf) {
        std::string base_time;
        rc = read_edf_header(record, out, base_time);
        if (rc < 0) return rc;
        out.base_time = base_time;
    } else {
        // A segment name is header data: it never stands for standard input.
        if ((flags & kHeaderInSegment) && record == "-") {
            report("init: a multi-segment header may not name standard input ('-') as a segment\n");
            return -1;
        }
        std::unique_ptr<InputFile> f = (flags & kHeaderInSegment) && !master_file.empty()
                                           ? open_segment_header(record, master_file)
                                           : open_input("hea", record);
        if (!f) {
            report("init: can't open header for record %s\n", record.c_str());
            return -1;
        }
        std::string text;
        char buffer[65536];
        const size_t limit = 64u << 20;  // no real header comes near this
        while (text.size() < limit) {
            size_t n = f->read(buffer, sizeof buffer);
            if (n == 0) break;
            text.append(buffer, n);
        }
        // A URL is recognised from the name the file was opened under, not from the requested
        // record, since the search path may have led to a remote file.
        NameCheck check = (record == "-" || is_url(f->name())) ? NameCheck::None : NameCheck::Local;
        rc = parse_header(text, record, check, out);
        out.file_name = f->name();
        // A version or record name error leaves both flags false and returns at once. A bad signal
        // or segment line goes on with rc still negative, which is returned once the record line's
        // parameters are applied.
        if (rc < 0) {
            // The record line's parameters are applied before a later line fails.
            if (!out.has_freq && !out.has_nsamp) return rc;
        }
    }
    // Comes before the shared state is touched, so a rejected nested master changes none of it.
    if (rc == 0 && (flags & kHeaderInSegment) && out.nseg > 0) {
        report("init: record %s cannot be nested in another multi-segment record\n",
               record.c_str());
        return -2;
    }
    if (flags & kHeaderNoParameters) return rc;
    // EDF files are read in high resolution.
    if (edf) instance().record.gv_mode |= WFDB_HIGHRES;

    RecordState &r = instance().record;
    if (out.has_freq) {
        // The first frequency to be set stays in force: a later header that differs causes a
        // warning but does not replace it.
        if (r.frame_freq > 0 && r.frame_freq != out.freq) {
            report("warning (init):\n");
            report(" record %s sampling frequency differs", record.c_str());
            report(" from that of previously opened record\n");
        } else {
            r.frame_freq = out.freq;
        }
    } else if (r.frame_freq <= 0) {
        r.frame_freq = WFDB_DEFFREQ;
    }
    // Set anew by each header, unlike frame_freq, and only after frame_freq is settled, as that is
    // the fallback for a missing or non-positive counter frequency.
    r.counter_freq = (out.has_cfreq && out.cfreq > 0) ? out.cfreq : r.frame_freq;
    r.base_count = out.has_cfreq ? out.basecount : 0;
    // 0 stands for not yet known. After that the shortest stated length wins: 1000 followed by 800
    // leaves 800, while a header without a length changes nothing. A segment's length is never
    // held against the record's.
    if (r.rec_len == 0) {
        r.rec_len = out.nsamp;
    } else if (out.nsamp > 0 && out.nsamp != r.rec_len && !(flags & kHeaderInSegment)) {
        report("warning (init):\n");
        report(" record %s duration differs", record.c_str());
        report(" from that of previously opened record\n");
        if (out.nsamp < r.rec_len) r.rec_len = out.nsamp;
    }
    if (!out.base_time.empty() && r.base_time_ms == 0) {
        // setbasetime takes a writable C string, so it gets a NUL-terminated copy and `out` keeps
        // its text.
        std::vector<char> arg(out.base_time.begin(), out.base_time.end());
        arg.push_back('\0');
        if (setbasetime(arg.data()) < 0) return -2;
    }
    if (rc < 0) return rc;

    if (out.nseg > 0) {
        long sum = 0;
        if (!out.segments.empty()) {
            // Saturated like the segment starts: stated lengths may be absurd.
            const SegmentSpec &last = out.segments.back();
            // Each start is the sum of the lengths before it, so the last start plus the last
            // length is the total.
            sum = LONG_MAX - last.samp0 < last.nsamp ? LONG_MAX : last.samp0 + last.nsamp;
        }
        // Compares with the shared length, which an earlier shorter record may have set, not with
        // this header's own field. It only warns; rec_len stays as it is.
        if (r.rec_len != 0 && r.rec_len != sum) {
            report("warning (init): in record %s, stated record length (%ld)\n", record.c_str(),
                   r.rec_len);
            report(" does not match sum of segment lengths (%ld)\n", sum);
        }
    }
    // Samples per frame are those of this header's own signals: a master
    // header has none, so it counts as one sample per frame until a segment
    // is read.
    int spf_max = 1;
    for (const SignalSpec &s : out.signals)
        if (s.spf > spf_max) spf_max = s.spf;
    // Replaced by each header, not kept as a maximum over all the records read.
    r.spf_max = spf_max;
    // With a frame frequency of 250 and signals of 1 and 4 samples per frame, this is 1000 in high
    // resolution mode and 250 otherwise.
    r.samp_freq = (r.gv_mode & WFDB_HIGHRES) ? r.frame_freq * r.spf_max : r.frame_freq;
    return 0;
}

// For "#wfdb 10.7", a record line, signal lines and "# age 69" the result is the single string "
// age 69". A '#' line between signal lines counts as well. The '#' must be the very first
// character, whereas is_skipped allows blanks before it.
std::vector<std::string> header_info_strings(const std::string &text) {
    std::vector<std::string> out;
    std::vector<Line> lines = split_lines(text);
    size_t i = 0;
    while (i < lines.size() && lines[i].begin < lines[i].end && *lines[i].begin == '#') ++i;
    while (i < lines.size() && !(lines[i].begin < lines[i].end && *lines[i].begin == '#')) ++i;
    for (; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (l.begin < l.end && *l.begin == '#') {
            // Stopping at begin + 1 keeps the trim off the '#', so a bare "#" gives an empty
            // string.
            const char *e = l.end;
            while (e > l.begin + 1 && (e[-1] == '\r' || e[-1] == '\n')) --e;
            out.emplace_back(l.begin + 1, e);
        }
    }
    return out;
}

// Unlike header_info_strings this keeps the leading '#' lines, since an .info file has no record
// line for them to precede.
std::vector<std::string> info_file_strings(const std::string &text) {
    std::vector<std::string> out;
    for (const Line &l : split_lines(text)) {
        if (l.begin < l.end && *l.begin == '#') {
            const char *e = l.end;
            while (e > l.begin + 1 && (e[-1] == '\r' || e[-1] == '\n')) --e;
            out.emplace_back(l.begin + 1, e);
        }
    }
    return out;
}

}  // namespace wfdb
