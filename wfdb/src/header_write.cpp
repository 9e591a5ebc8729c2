// Writing headers and info strings: newheader, setheader, setmsheader,
// putinfo, setinfo, wfdb_freeinfo, wfdbputprolog, and setsampfreq.
//
// The lines are exactly what the WFDB library writes: %.12g numbers, fields
// omitted by its rules, CR LF line ends.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conversions.hpp"
#include "header.hpp"
#include "instance.hpp"
#include "signal_input.hpp"
#include "wfdb/wfdb.h"

extern "C" {
int setinfo(char *record);
void wfdb_freeinfo(void);
}

namespace wfdb {

namespace {

std::string format_g(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", x);
    return buf;
}

// The base time as an elapsed interval at 1000 Hz: seconds resolution when
// it is a whole number of seconds, milliseconds otherwise.
std::string format_base_time(long ms) {
    if (ms == 0) return "0:00";
    long t = ms < 0 ? -ms : ms;
    long s = t / 1000;
    int frac = static_cast<int>(t % 1000);
    long hh = s / 3600, mm = (s / 60) % 60, ss = s % 60;
    char buf[64];
    if (hh > 0)
        std::snprintf(buf, sizeof buf, "%2ld:%02ld:%02ld", hh, mm, ss);
    else
        std::snprintf(buf, sizeof buf, "   %2ld:%02ld", mm, ss);
    std::string text = buf;
    if (frac != 0) {
        std::snprintf(buf, sizeof buf, ".%03d", frac);
        text += buf;
    }
    return text;
}

// `<freq>[/<cfreq>[(<basecount>)]]` as the record line carries it.
std::string format_frequencies(double freq, double cfreq, double basecount) {
    std::string text = format_g(freq);
    if ((cfreq > 0 && cfreq != freq) || basecount != 0) {
        text += "/" + format_g(cfreq);
        if (basecount != 0) text += "(" + format_g(basecount) + ")";
    }
    return text;
}

// ` <time>[<date>]` when a base time or date is set.
std::string format_base(long base_time_ms, long base_date) {
    if (base_time_ms == 0 && base_date == 0) return "";
    std::string text = " " + format_base_time(base_time_ms);
    if (base_date != 0) text += date_text(base_date);
    return text;
}

// The first token of a units text (leading blanks skipped); empty if none.
std::string units_token(const char *units) {
    if (!units) return "";
    const char *p = units;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (*p && blank(*p)) ++p;
    const char *q = p;
    while (*q && !blank(*q)) ++q;
    return std::string(p, q);
}

// The first line of a description after leading line ends; `present` is false
// when there is none.
std::string description_line(const char *desc, bool &present) {
    present = false;
    if (!desc) return "";
    const char *p = desc;
    while (*p == '\r' || *p == '\n') ++p;
    if (!*p) return "";
    const char *q = p;
    while (*q && *q != '\r' && *q != '\n') ++q;
    present = true;
    return std::string(p, q);
}

// Writes the whole text, then flushes when asked; false on a write failure.
bool put_text(OutputFile &file, const std::string &text, bool flush) {
    bool ok = file.write(text.data(), text.size());
    if (flush && !file.flush()) ok = false;
    return ok;
}

// A file opened for appending (info files keep what earlier sessions wrote).
class AppendFile final : public OutputFile {
public:
    AppendFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~AppendFile() override { close(); }
    bool write(const void *data, size_t n) override {
        if (fd_ < 0) return false;
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            ssize_t put = ::write(fd_, p, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (error_ == 0) error_ = put < 0 ? errno : ENOSPC;
                return false;
            }
            p += put;
            n -= static_cast<size_t>(put);
        }
        return true;
    }
    bool flush() override { return fd_ >= 0; }
    bool close() override {
        if (fd_ < 0) return true;
        bool ok = ::close(fd_) == 0;
        if (!ok && error_ == 0) error_ = errno;
        fd_ = -1;
        return ok;
    }
    const std::string &name() const override { return name_; }
    int error_number() const override { return error_; }

private:
    int fd_;
    std::string name_;
    int error_ = 0;
};

std::unique_ptr<OutputFile> open_append(const std::string &name) {
    int fd;
    do {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    return std::make_unique<AppendFile>(fd, name);
}

std::string header_text(const SavedHeader &h) {
    std::string text = h.record + " " + std::to_string(h.signals.size()) + " " + h.frequencies + " " +
                       std::to_string(h.signals.empty() ? 0L : h.signals[0].nsamp) + h.base + "\r\n";
    for (const HeaderSignalLine &l : h.signals)
        text += l.before + " " + std::to_string(static_cast<short>(l.cksum & 0xffff)) + " " + l.after + "\r\n";
    for (const std::string &line : h.info) text += "#" + line + "\r\n";
    return text;
}

// Writes header `h` whole over the old one (a temporary file renamed over
// it: a reader never finds it empty or in part). Returns the file, open for
// putinfo, or null after a message naming the file.
std::unique_ptr<OutputFile> replace_header(const SavedHeader &h, const char *fn) {
    auto file = open_replacement("hea", h.record);
    if (!file) {
        report("%s: can't create header for record %s\n", fn, h.record.c_str());
        return nullptr;
    }
    if (!put_text(*file, header_text(h), false) || !file->commit()) {
        // A header that did not reach the disk is a failure, not a success;
        // the old header, if any, stays as it was.
        file->close();
        report("osigclose: write error in header file %s\n", output_failure_text(*file).c_str());
        return nullptr;
    }
    return file;
}

// The header of `record` (".hea" already removed) for the given descriptions.
int write_header(const std::string &record, const WFDB_Siginfo *si, unsigned nsig) {
    OutputState &o = instance().output;
    output_header_close();
    if (!output_name_ok(record.c_str(), "record")) return -1;
    // The samples counted so far go to their files first, so that a header
    // is never written for data that a full disk then refuses.
    output_flush_signals();
    const RecordState &r = instance().record;
    SavedHeader h;
    h.record = record;
    h.frequencies = format_frequencies(r.frame_freq, r.counter_freq, r.base_count);
    h.base = format_base(r.base_time_ms, r.base_date);
    for (unsigned s = 0; s < nsig; ++s) {
        const WFDB_Siginfo &d = si[s];
        HeaderSignalLine l;
        std::string &text = l.before;
        text += d.fname ? d.fname : "";
        text += " " + std::to_string(d.fmt);
        if (d.spf > 1) text += "x" + std::to_string(d.spf);
        if (s < o.signals.size() && o.signals[s].skew != 0)
            text += ":" + std::to_string(static_cast<long>(o.signals[s].skew) * d.spf);
        long start = s < o.signals.size() ? o.groups[o.signals[s].group].start : 0;
        if (start == 0) start = o.prolog_size;
        if (start != 0) text += "+" + std::to_string(start);
        text += " " + format_g(d.gain);
        if (d.baseline != d.adczero) text += "(" + std::to_string(d.baseline) + ")";
        std::string units = units_token(d.units);
        if (!units.empty()) text += "/" + units;
        text += " " + std::to_string(d.adcres) + " " + std::to_string(d.adczero) + " " +
                std::to_string(d.initval);
        l.after = std::to_string(d.bsize);
        bool has_desc;
        std::string desc = description_line(d.desc, has_desc);
        if (has_desc) l.after += " " + desc;
        l.nsamp = l.wanted_nsamp = d.nsamp;
        l.cksum = l.wanted_cksum = d.cksum;
        l.output = s < o.signals.size() && o.signals[s].fname == (d.fname ? d.fname : "");
        h.signals.push_back(std::move(l));
    }
    // Once a signal file has refused samples, or while a FLAC encoder holds
    // the last block, the counts are more than the files hold: the header
    // states the frames every file holds in full, with their checksums, or
    // no length where that cannot be told (closing the signals completes it).
    if (!output_signals_held()) {
        std::vector<long> sums;
        long frames = output_durable_frames(sums);
        for (size_t s = 0; s < h.signals.size(); ++s) {
            HeaderSignalLine &l = h.signals[s];
            if (!l.output || (frames >= 0 && l.nsamp <= frames)) continue;
            l.nsamp = frames > 0 ? frames : 0;
            if (frames > 0) l.cksum = static_cast<int>(sums[s] & 0xffff);
        }
    }
    o.prolog_size = 0;
    auto file = replace_header(h, "newheader");
    if (!file) return -1;
    o.header = std::move(file);
    h.valid = h.open = true;
    o.saved_header = std::move(h);
    output_register_exit();
    return 0;
}

std::string hea_removed(const char *record) { return strip_hea(record ? record : ""); }

}  // namespace

bool output_header_close() {
    OutputState &o = instance().output;
    if (!o.header) return true;
    // A header not yet in place that cannot be put there is lost whole: that
    // is kept even when putinfo told of its own line.
    bool closed = true;
    if (o.header_uncommitted) {
        closed = o.header_uncommitted->commit();
        o.header_uncommitted = nullptr;
    }
    closed = o.header->close() && closed;
    bool ok = closed && !o.header_failed;
    std::string what = output_failure_text(*o.header);
    o.header.reset();
    o.header_failed = false;
    o.saved_header.open = false;
    // A failure putinfo or wfdbflush already told of is not kept again.
    if (!closed) report_write_failure("osigclose: write error in header file %s\n", what.c_str());
    else if (!ok) report("osigclose: write error in header file %s\n", what.c_str());
    return ok;
}

bool output_header_correct(bool lost, long frames, const std::vector<long> &checksums) {
    OutputState &o = instance().output;
    SavedHeader &h = o.saved_header;
    if (!h.valid) return true;
    bool changed = false;
    for (size_t s = 0; s < h.signals.size(); ++s) {
        HeaderSignalLine &l = h.signals[s];
        if (!l.output) continue;
        long nsamp = l.wanted_nsamp;
        int cksum = l.wanted_cksum;
        if (lost && l.wanted_nsamp != 0 && (frames < 0 || frames < l.wanted_nsamp)) {
            nsamp = frames > 0 ? frames : 0;
            if (frames > 0) cksum = s < checksums.size() ? static_cast<int>(checksums[s] & 0xffff) : 0;
            // What is stated already is no more than the files hold.
            if (l.nsamp <= nsamp && l.nsamp != 0) continue;
        }
        if (nsamp == l.nsamp && (nsamp == 0 || cksum == l.cksum)) continue;
        l.nsamp = nsamp;
        l.cksum = cksum;
        changed = true;
    }
    if (!changed) return true;
    if (h.open) output_header_close();
    auto file = replace_header(h, "osigclose");
    if (!file) {
        report_write_failure("osigclose: header %s.hea states samples its signal files lack\n", h.record.c_str());
        return false;
    }
    return file->close();
}

bool output_info_close() {
    OutputState &o = instance().output;
    if (!o.info) return true;
    bool closed = o.info->close();
    bool ok = closed && !o.info_failed;
    std::string what = output_failure_text(*o.info);
    o.info.reset();
    o.info_failed = false;
    if (!closed) report_write_failure("setinfo: write error in info file %s\n", what.c_str());
    else if (!ok) report("setinfo: write error in info file %s\n", what.c_str());
    return ok;
}

bool output_name_ok(const char *name, const char *what) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name ? name : "");
    for (;; ++p) {
        unsigned c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '~' || c == '-' || c == '/';
        if (!ok) {
            if (c == 0 && p != reinterpret_cast<const unsigned char *>(name)) return true;
            report("init: illegal character %u in %s name\n", c, what);
            return false;
        }
    }
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API int setheader(char *record, WFDB_Siginfo *siarray, unsigned int nsig) {
    return guarded("setheader", -1, [&]() -> int {
        return write_header(hea_removed(record), siarray, siarray ? nsig : 0);
    });
}

WFDB_API int newheader(char *record) {
    return guarded("newheader", -1, [&]() -> int {
        OutputState &o = instance().output;
        std::vector<WFDB_Siginfo> si(o.signals.size());
        for (size_t s = 0; s < si.size(); ++s) {
            const OutputSignal &os = o.signals[s];
            WFDB_Siginfo &d = si[s];
            d.fname = const_cast<char *>(os.fname.c_str());
            d.desc = const_cast<char *>(os.desc.c_str());
            d.units = os.has_units ? const_cast<char *>(os.units.c_str()) : nullptr;
            d.gain = os.gain;
            d.initval = os.initval;
            d.group = os.group;
            d.fmt = os.fmt;
            d.spf = os.spf;
            d.bsize = os.bsize;
            d.adcres = os.adcres;
            d.adczero = os.adczero;
            d.baseline = os.baseline;
            d.nsamp = output_frames(static_cast<unsigned>(s));
            d.cksum = static_cast<int>(output_checksum(static_cast<unsigned>(s)) & 0xffff);
        }
        return write_header(hea_removed(record), si.data(), static_cast<unsigned>(si.size()));
    });
}

WFDB_API int setmsheader(char *record, char **segnames, unsigned int nseg) {
    return guarded("setmsheader", -1, [&]() -> int {
        input_close_all();
        output_header_close();
        std::string name = hea_removed(record);
        if (!output_name_ok(name.c_str(), "record")) return -1;
        if (nseg < 1 || !segnames) {
            report("setmsheader: record must contain at least one segment\n");
            return -1;
        }
        std::vector<std::string> names(nseg);
        std::vector<long> lengths(nseg);
        HeaderInfo first;
        for (unsigned i = 0; i < nseg; ++i) {
            names[i] = segnames[i] ? segnames[i] : "";
            if (names[i].size() > kMaxRecordName) {
                report("setmsheader: `%s' is too long for a segment name in record %s\n",
                       names[i].c_str(), name.c_str());
                return -2;
            }
            HeaderInfo seg;
            if (read_header(strip_hea(names[i]), seg, kHeaderInSegment) < 0) {
                report("setmsheader: can't read segment %s header\n", names[i].c_str());
                return -3;
            }
            if (seg.nsamp <= 0) {
                report("setmsheader: length of segment %s must be specified\n", names[i].c_str());
                return -4;
            }
            if (i == 0) first = seg;
            else if (seg.nsig != first.nsig) {
                report("setmsheader: incorrect number of signals in segment %s\n", names[i].c_str());
                return -4;
            }
            lengths[i] = seg.nsamp;
        }
        // The first segment's base time and date, parsed as setbasetime does,
        // without disturbing the record's own.
        RecordState &r = instance().record;
        long base_time = 0, base_date = 0;
        if (first.base_time.find_first_not_of(" \t\r\n") != std::string::npos &&
            !parse_base_time(first.base_time.c_str(), base_time, base_date)) {
            base_time = base_date = 0;
        }
        long total = 0;
        for (long n : lengths) total += n;
        double freq = first.has_freq ? first.freq : r.frame_freq;
        double cfreq = first.has_cfreq && first.cfreq > 0 ? first.cfreq : freq;
        std::string text = name + "/" + std::to_string(nseg) + " " + std::to_string(first.nsig) +
                           " " + format_frequencies(freq, cfreq, first.basecount) + " " +
                           std::to_string(total) + format_base(base_time, base_date) + "\r\n";
        for (unsigned i = 0; i < nseg; ++i)
            text += names[i] + " " + std::to_string(lengths[i]) + "\r\n";
        auto file = open_replacement("hea", name);
        if (!file) {
            report("setmsheader: can't create header file for record %s\n", name.c_str());
            return -1;
        }
        // Left unseen until the header is closed (putinfo may add to it), as
        // the library does; then renamed over the old header whole.
        OutputState &o = instance().output;
        o.header_failed = !put_text(*file, text, false);
        o.header_uncommitted = file.get();
        o.header = std::move(file);
        output_register_exit();
        return 0;
    });
}

WFDB_API int putinfo(char *s) {
    return guarded("putinfo", -1, [&]() -> int {
        OutputState &o = instance().output;
        OutputFile *target = o.info ? o.info.get() : o.header.get();
        if (!target) {
            report("putinfo: caller has not specified a record name\n");
            return -1;
        }
        std::string line = "#" + std::string(s ? s : "") + "\r\n";
        if (!put_text(*target, line, true)) {
            if (target == o.info.get()) {
                o.info_failed = true;
                report("setinfo: write error in info file %s\n", output_failure_text(*target).c_str());
            } else {
                o.header_failed = true;
                report("osigclose: write error in header file %s\n", output_failure_text(*target).c_str());
            }
            return -1;
        }
        if (target == o.header.get() && o.saved_header.open) o.saved_header.info.push_back(s ? s : "");
        return 0;
    });
}

WFDB_API int setinfo(char *record) {
    return guarded("setinfo", -1, [&]() -> int {
        int status = output_info_close() ? 0 : -2;
        if (!record) return status;
        std::string name = hea_removed(record);
        if (!output_name_ok(name.c_str(), "record")) return -1;
        auto file = open_append(name + ".info");
        if (!file) {
            report("setinfo: can't create info file for record %s\n", name.c_str());
            return -1;
        }
        instance().output.info = std::move(file);
        output_register_exit();
        return 0;
    });
}

// Releases the info strings getinfo collected (the next getinfo collects
// them again) and closes the info file setinfo opened.
WFDB_API void wfdb_freeinfo(void) {
    guarded_void("wfdb_freeinfo", [] {
        InputState &in = instance().input;
        in.info.clear();
        in.info.shrink_to_fit();
        in.info_next = 0;
        in.info_collected = false;
        output_info_close();
    });
}

WFDB_API int wfdbputprolog(char *buf, long n, WFDB_Signal s) {
    return guarded("wfdbputprolog", -1, [&]() -> int {
        OutputState &o = instance().output;
        long written = 0;
        if (s < o.signals.size() && n > 0 && buf) {
            OutputGroup &g = o.groups[o.signals[s].group];
            if (g.file && g.file->write(buf, static_cast<size_t>(n))) written = n;
            g.bytes_written += static_cast<uint64_t>(written);
        }
        output_set_start(s, written);
        if (written != n) {
            report("wfdbputprolog: only %ld of %ld bytes written\n", written, n);
            return -1;
        }
        return 0;
    });
}

WFDB_API int setsampfreq(WFDB_Frequency f) {
    return guarded("setsampfreq", -1, [&]() -> int {
        if (!(f >= 0)) {  // NaN too: no frequency, and no time could be counted with it
            report("setsampfreq: sampling frequency must not be negative\n");
            return -1;
        }
        RecordState &r = instance().record;
        r.frame_freq = f;
        r.samp_freq = (r.gv_mode & WFDB_HIGHRES) ? f * r.spf_max : f;
        return 0;
    });
}
