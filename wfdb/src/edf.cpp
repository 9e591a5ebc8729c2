// EDF and BDF files named as records: their fixed-width ASCII header gives
// the signal descriptions; the data records are WFDB frames of format 16
// (EDF) or 24 (BDF) after the header.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "edf.hpp"
#include "files.hpp"
#include "instance.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {
namespace {

// A header field: `width` bytes at `at`, trailing and leading spaces removed.
std::string field(const std::string &h, size_t at, size_t width) {
    // A field that starts past the end comes back empty instead of making substr throw.
    if (at >= h.size()) return std::string();
    std::string f = h.substr(at, std::min(width, h.size() - at));
    size_t b = f.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = f.find_last_not_of(' ');
    return f.substr(b, e - b + 1);
}

// An empty or non-numeric field gives 0, so callers have to range-check wherever 0 is not
// acceptable.
long number(const std::string &h, size_t at, size_t width) {
    return std::strtol(field(h, at, width).c_str(), nullptr, 10);
}

double real(const std::string &h, size_t at, size_t width) {
    return std::strtod(field(h, at, width).c_str(), nullptr);
}

}  // namespace

// Only the last path element counts: "a.b/100" is not an EDF name, while "a/100.edf" is.
bool is_edf_name(const std::string &record) {
    size_t slash = record.find_last_of('/');
    std::string last = slash == std::string::npos ? record : record.substr(slash + 1);
    return last.find('.') != std::string::npos;
}

// out is reset first, so after a failure it holds only the record name. base_time is written only
// when both the date and time fields are eight characters long; otherwise the caller's text stays.
int parse_edf_header(const std::string &bytes, const std::string &record, HeaderInfo &out,
                     std::string &base_time, const std::string &file_name) {
    const std::string &shown = file_name.empty() ? record : file_name;
    out = HeaderInfo();
    out.record = record;
    out.name = record;
    // EDF starts with "0" padded to eight bytes. For BDF the comparison starts at the second byte
    // and leaves the first one unchecked.
    bool edf = bytes.size() >= 8 && bytes.compare(0, 8, "0       ") == 0;
    bool bdf = bytes.size() >= 8 && bytes.compare(1, 7, "BIOSEMI") == 0;
    if (!edf && !bdf) {
        report("init: '%s' is not EDF or EDF+\n", shown.c_str());
        return -2;
    }
    if (bytes.size() < 256) {
        report("init: '%s' is not EDF or EDF+\n", shown.c_str());
        return -2;
    }
    long header_bytes = number(bytes, 184, 8);
    long records = number(bytes, 236, 8);
    double duration = real(bytes, 244, 8);
    long ns = number(bytes, 252, 4);
    // The range test on ns comes first, which keeps the size arithmetic small. Two signals need a
    // header of exactly 768 bytes. Writing the last test as !(duration > 0) also rejects a NaN.
    if (ns < 0 || ns > 100000 || header_bytes != 256 + 256 * ns ||
        bytes.size() < static_cast<size_t>(header_bytes) || !(duration > 0)) {
        report("init: '%s' is not EDF or EDF+\n", shown.c_str());
        return -2;
    }
    out.nsig = static_cast<unsigned>(ns);
    out.has_freq = true;
    // One data record is one frame, so this is the frame rate: records of 10 seconds give 0.1. A
    // signal's own rate is this times its spf.
    out.freq = 1.0 / duration;
    // A count of zero or less, such as the -1 of a recording with unknown length, leaves the
    // length unset.
    out.has_nsamp = records > 0;
    out.nsamp = records > 0 ? records : 0;
    // Start date dd.mm.yy and time hh.mm.ss; years 85-99 are 19yy.
    std::string date = field(bytes, 168, 8), time = field(bytes, 176, 8);
    if (date.size() == 8 && time.size() == 8) {
        int yy = std::atoi(date.substr(6, 2).c_str());
        int year = yy >= 85 ? 1900 + yy : 2000 + yy;
        base_time = time.substr(0, 2) + ":" + time.substr(3, 2) + ":" + time.substr(6, 2) + " " +
                    date.substr(0, 2) + "/" + date.substr(3, 2) + "/" + std::to_string(year);
    }
    const size_t n = static_cast<size_t>(ns);
    // The per-signal header is stored by column: all labels, then all of the next field, and so
    // on. The offsets therefore depend on n, and the 80-byte columns are skipped. With two signals
    // dim is 448, pmin 464 and spf 688.
    const size_t label = 256, dim = label + n * (16 + 80), pmin = dim + n * 8, pmax = pmin + n * 8,
                 dmin = pmax + n * 8, dmax = dmin + n * 8, spf = dmax + n * 8 + n * 80;
    for (size_t s = 0; s < n; ++s) {
        SignalSpec sig;
        sig.fname = record;
        sig.fmt = edf ? 16 : 24;
        // All signals share one file and one offset, since their samples are interleaved in each
        // data record.
        sig.offset = header_bytes;
        long k = number(bytes, spf + s * 8, 8);
        // The clamp comes before the narrowing to int, and it keeps each signal at one sample per
        // frame or more.
        sig.spf = k < 1 ? 1 : (k > 1000000 ? 1000000 : static_cast<int>(k));
        double p0 = real(bytes, pmin + s * 8, 8), p1 = real(bytes, pmax + s * 8, 8);
        long d0 = number(bytes, dmin + s * 8, 8), d1 = number(bytes, dmax + s * 8, 8);
        // Gain is digital steps per physical unit, and baseline is the digital value at physical
        // zero. Digital -2048..2047 over physical -1024..1023.5 gives gain 2 and baseline 0. Equal
        // physical limits give gain 0 instead of a division by zero.
        sig.gain = (p1 != p0) ? static_cast<double>(d1 - d0) / (p1 - p0) : 0;
        sig.baseline = static_cast<int>(std::lround(d1 - p1 * sig.gain));
        sig.adczero = static_cast<int>((d1 + 1 + d0) / 2);
        sig.initval = sig.adczero;
        int bits = 0;
        // Counts the bits needed for the digital range: 4095 gives 12, and an empty or reversed
        // range gives 0.
        for (unsigned long v = static_cast<unsigned long>(d1 > d0 ? d1 - d0 : 0); v; v >>= 1) ++bits;
        sig.adcres = bits;
        sig.desc = field(bytes, label + s * 16, 16);
        std::string units = field(bytes, dim + s * 8, 8);
        if (!units.empty()) {
            sig.has_units = true;
            sig.units = units;
        }
        out.signals.push_back(std::move(sig));
    }
    return 0;
}

int read_edf_header(const std::string &record, HeaderInfo &out, std::string &base_time) {
    std::unique_ptr<InputFile> f = open_input("", record);
    if (!f) {
        report("init: can't open %s\n", record.c_str());
        return -1;
    }
    // The fixed part tells the header's length; read that much.
    std::string bytes(256, '\0');
    // A short read shrinks the buffer, so a truncated file reaches the parser at its true length
    // and is rejected there.
    bytes.resize(f->read(&bytes[0], 256));
    if (bytes.size() == 256) {
        long ns = number(bytes, 252, 4);
        // The count comes straight from the file, so it is bounded before it sizes an allocation.
        if (ns > 0 && ns <= 100000) {
            std::string rest(static_cast<size_t>(ns) * 256, '\0');
            rest.resize(f->read(&rest[0], rest.size()));
            bytes += rest;
        }
    }
    int rc = parse_edf_header(bytes, record, out, base_time, f->name());
    // This must follow the parse, which resets out and would erase the name.
    out.file_name = f->name();
    return rc;
}

}  // namespace wfdb
