// Writing headers and info strings: newheader, setheader, setmsheader,
// putinfo, setinfo, wfdb_freeinfo, and setsampfreq.
//
// The top of the output side: what a header states of the output signals
// comes through the calls signal_output.hpp offers for it, the files it
// writes are kept by output_header.cpp, and of the input only its closing
// and its info strings are asked for (setmsheader, wfdb_freeinfo).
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
#include "output_header.hpp"
#include "signal_input.hpp"
#include "signal_output.hpp"
#include "wfdb/wfdb.h"

extern "C" {
int setinfo(char *record);
void wfdb_freeinfo(void);
}

namespace wfdb {

namespace {

// Character check of names given for output (record or annotator names):
// false after `init: illegal character <c> in <what> name`.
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

// The header of `record` (".hea" already removed) for the given descriptions.
int write_header(const std::string &record, const WFDB_Siginfo *si, unsigned nsig) {
    OutputHeaderState &o = instance().output_header;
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
        const OutputSignalPlace place = output_signal_place(s);
        if (place.skew != 0) text += ":" + std::to_string(static_cast<long>(place.skew) * d.spf);
        if (place.start != 0) text += "+" + std::to_string(place.start);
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
        l.output = place.fname && *place.fname == (d.fname ? d.fname : "");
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
    output_forget_prolog_size();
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

}  // namespace wfdb

using namespace wfdb;

WFDB_API int setheader(char *record, WFDB_Siginfo *siarray, unsigned int nsig) {
    return guarded("setheader", -1, [&]() -> int {
        return write_header(hea_removed(record), siarray, siarray ? nsig : 0);
    });
}

WFDB_API int newheader(char *record) {
    return guarded("newheader", -1, [&]() -> int {
        std::vector<WFDB_Siginfo> si = output_descriptions();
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
        OutputHeaderState &o = instance().output_header;
        o.header_failed = !put_text(*file, text, false);
        o.header_uncommitted = file.get();
        o.header = std::move(file);
        output_register_exit();
        return 0;
    });
}

WFDB_API int putinfo(char *s) {
    return guarded("putinfo", -1, [&]() -> int {
        OutputHeaderState &o = instance().output_header;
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
        instance().output_header.info = std::move(file);
        output_register_exit();
        return 0;
    });
}

// Releases the info strings getinfo collected (the next getinfo collects
// them again) and closes the info file setinfo opened.
WFDB_API void wfdb_freeinfo(void) {
    guarded_void("wfdb_freeinfo", [] {
        input_forget_info();
        output_info_close();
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
