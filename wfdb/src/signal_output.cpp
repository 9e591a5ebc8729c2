// Signal output: osigopen, osigfopen, putvec, setobsize, the output groups,
// and what is set on them beside the samples (wfdbsetskew, wfdbsetstart,
// wfdbputprolog).
//
// putvec appends each frame's stored values to its group's pending stream;
// whole blocks of the stream are encoded at once and handed to the file in one
// write, so no system call or allocation happens per sample.
#include "signal_output.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

#include "annotations.hpp"
#include "codec.hpp"
#include "flac.hpp"
#include "header.hpp"
#include "instance.hpp"
#include "output_header.hpp"
#include "wfdb/wfdb.h"
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

namespace wfdb {

namespace {

// Samples of a group's stream encoded per block.
constexpr size_t kBlockSamples = 1u << 16;

bool legal_format(int fmt) {
    static const int formats[] = WFDB_FMT_LIST;
    for (int f : formats)
        if (f == fmt) return true;
    return false;
}

// What an input value of WFDB_INVALID_SAMPLE is stored as.
int32_t invalid_code_of(int fmt) {
    switch (fmt) {
    case 80: case 508: return -128;
    case 212: return -2048;
    case 310: case 311: return -512;
    case 24: case 524: return -8388608;
    case 32: return INT32_MIN;
    default: return -32768;  // 0, 8, 16, 61, 160, 516
    }
}

// Encodes the complete packing units of the pending stream (all of it when
// `final`, the trailing partial unit in its short form) and writes them.
// Out of line: putvec's common path stays small.
__attribute__((noinline)) bool write_pending(OutputGroup &g, bool final) {
    if (g.fill == 0) return !g.failed;
    if (g.flac) {
        // FLAC takes whole frames; the buffer always ends at a frame boundary.
        size_t frames = g.fill / g.frame_samples;
        if (frames > 0 && !g.failed && !g.flac->write_frames(g.stream.data(), frames)) g.failed = true;
        size_t count = frames * g.frame_samples, rest = g.fill - count;
        if (rest > 0) std::memmove(g.stream.data(), g.stream.data() + count, rest * sizeof(int32_t));
        g.fill = rest;
        return !g.failed;
    }
    if (!g.file || !g.codec) {  // discarded output
        g.fill = 0;
        return true;
    }
    const size_t unit = static_cast<size_t>(g.codec->unit_samples);
    size_t count = final ? g.fill : g.fill - g.fill % unit;
    if (count > 0) {
        size_t need = encoded_size(*g.codec, count);
        if (g.bytes.size() < need) g.bytes.resize(need);
        size_t n = g.codec->encode(g.stream.data(), count, g.bytes.data());
        if (!g.failed && !g.file->write(g.bytes.data(), n)) g.failed = true;
        g.bytes_written += n;
        size_t rest = g.fill - count;
        if (rest > 0) std::memmove(g.stream.data(), g.stream.data() + count, rest * sizeof(int32_t));
        g.fill = rest;
    }
    return !g.failed;
}

// Flushes, pads the last block and closes one group; false after a message
// when anything written to it was lost.
bool close_group(OutputGroup &g, unsigned index) {
    bool ok = write_pending(g, true);
    // The encoder and the file stay (closed) until every group is closed:
    // what a file holds after a loss is told from them.
    if (g.flac && !g.flac->finish()) {
        ok = false;
        // A frame cut short would make the rest of the stream undecodable.
        g.flac->cut_to_whole_frames();
    }
    std::string what = g.file ? output_failure_text(*g.file) : std::string("signal file");
    if (g.file) {
        if (g.bsize > 0 && ok) {
            uint64_t tail = g.bytes_written % static_cast<uint64_t>(g.bsize);
            uint64_t pad = tail == 0 ? 0 : static_cast<uint64_t>(g.bsize) - tail;
            // In pieces: a block size can be far larger than any buffer we keep.
            std::vector<uint8_t> zeros(static_cast<size_t>(std::min<uint64_t>(pad, 1u << 16)), 0);
            while (pad > 0 && ok) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(pad, zeros.size()));
                if (!g.file->write(zeros.data(), n)) ok = false;
                g.bytes_written += n;
                pad -= n;
            }
        }
        if (!g.file->close()) ok = false;
        what = output_failure_text(*g.file);
    }
    if (!ok || g.failed) {
        // A loss putvec already returned as a status is not kept again.
        if (g.reported)
            report("osigclose: write error in signal group %u: %s\n", index, what.c_str());
        else
            report_write_failure("osigclose: write error in signal group %u: %s\n", index, what.c_str());
        return false;
    }
    return true;
}

// Closes every output signal; false if a write error was detected.
bool close_signals() {
    OutputState &o = instance().output;
    bool ok = true;
    for (size_t i = 0; i < o.groups.size(); ++i)
        if (!close_group(o.groups[i], static_cast<unsigned>(i))) ok = false;
    if (output_header_saved() && !o.groups.empty()) {
        // The last header may state samples that the final writes lost, or
        // fewer than counted while a FLAC encoder held the last block.
        std::vector<long> sums;
        long frames = ok ? 0 : output_durable_frames(sums);
        output_header_correct(!ok, frames, sums);
    }
    output_header_forget();
    o.groups.clear();
    o.signals.clear();
    o.texts.clear();
    o.nsig = 0;
    o.started = false;
    return ok;
}

// Registers the at-exit flush on the first output of the process.
void at_exit() {
    output_close_all();
    annotations_close_all();
}

// A file name a signal line can carry: not empty, no blank or control
// character.
bool header_file_name_ok(const char *name) {
    if (!name || !*name) return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if (*p <= ' ' || *p == 0x7f) return false;
    return true;
}

// A file named by a template header stays inside the folder the record is
// written to: no absolute name, no ".." component. ("-" is standard output,
// "~" no file.)
bool template_file_name_ok(const std::string &name) {
    if (name.empty() || name[0] == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool same_file(const WFDB_Siginfo &a, const WFDB_Siginfo &b) {
    if (!a.fname || !b.fname) return a.fname == b.fname;
    return std::strcmp(a.fname, b.fname) == 0;
}

// A description to open, from the caller's array or a template header.
struct Requested {
    const char *fname;
    const char *desc;
    const char *units;
    double gain;
    int initval;
    unsigned group;
    int fmt, spf, bsize, adcres, adczero, baseline;
};

// Opens the described signals after those already open (their groups
// numbered after the open groups). Returns 0, -2 or -3 (outputs closed).
int open_signals(const char *fn, const std::vector<Requested> &req) {
    OutputState &o = instance().output;
    const unsigned group_base = static_cast<unsigned>(o.groups.size());
    // The group rule and agreement within a group were checked by the caller
    // (osigfopen) or hold by construction (a template header).
    std::vector<OutputSignal> signals;
    std::vector<OutputGroup> groups;
    signals.reserve(req.size());
    for (size_t i = 0; i < req.size(); ++i) {
        const Requested &r = req[i];
        OutputSignal s;
        s.fname = r.fname ? r.fname : "";
        s.desc = r.desc ? r.desc : "";
        s.has_units = r.units != nullptr;
        if (r.units) s.units = r.units;
        s.gain = r.gain;
        s.initval = r.initval;
        s.group = group_base + r.group;
        s.fmt = r.fmt;
        s.spf = r.spf < 1 ? 1 : r.spf;
        s.bsize = r.bsize;
        s.adcres = r.adcres;
        s.adczero = r.adczero;
        s.baseline = r.baseline;
        bool new_group = i == 0 || r.group != req[i - 1].group;
        if (new_group) {
            bool no_file = s.fmt == 0 && (r.fname == nullptr || s.fname == "~");
            if (s.fmt == 0 && !no_file) s.fmt = 16;  // a named format-0 file is written as 16
            OutputGroup g;
            g.fmt = s.fmt;
            g.bsize = s.bsize;
            g.first = static_cast<unsigned>(i);
            if (!no_file) {
                g.codec = find_sample_codec(s.fmt);
                if (!g.codec && !is_flac_format(s.fmt)) {
                    report("%s: error in specification of signal %u\n", fn, static_cast<unsigned>(i));
                    close_signals();
                    return -2;
                }
                g.file = open_output("", s.fname);
                if (!g.file) {
                    report("%s: can't open %s\n", fn, s.fname.c_str());
                    for (auto &made : groups) made.file.reset();
                    close_signals();
                    return -3;
                }
            }
            groups.push_back(std::move(g));
        } else {
            s.fmt = groups.back().fmt;
        }
        s.invalid_code = invalid_code_of(s.fmt);
        OutputGroup &g = groups.back();
        g.count++;
        g.frame_samples += static_cast<size_t>(s.spf);
        g.sums.push_back(0);
        g.invalid.push_back(s.invalid_code);
        if (s.spf != 1 || s.fmt == 8) g.simple = false;
        signals.push_back(std::move(s));
    }
    // FLAC groups: one spf for all their signals, a bounded frame, an encoder.
    for (size_t k = 0; k < groups.size(); ++k) {
        OutputGroup &g = groups[k];
        if (!g.file || !is_flac_format(g.fmt)) continue;
        const OutputSignal &first = signals[g.first];
        for (unsigned i = 1; i < g.count; ++i) {
            if (signals[g.first + i].spf != first.spf) {
                report("%s: every signal in a FLAC file must have the same sampling frequency\n", fn);
                close_signals();
                return -2;
            }
        }
        std::string error;
        if (g.frame_samples <= kBlockSamples * 4)
            g.flac.reset(FlacWriter::create(*g.file, g.count, g.fmt - 500,
                                            static_cast<unsigned>(first.spf), error).release());
        else
            error = "frame too large";
        if (!g.flac) {
            report("%s: can't open %s (%s)\n", fn, first.fname.c_str(), error.c_str());
            close_signals();
            return -3;
        }
    }
    const unsigned signal_base = static_cast<unsigned>(o.signals.size());
    for (auto &g : groups) {
        g.first += signal_base;
        size_t frames = std::max<size_t>(1, kBlockSamples / std::max<size_t>(1, g.frame_samples));
        size_t cap = std::min<size_t>(frames * g.frame_samples, kBlockSamples * 4);
        cap = std::max<size_t>(cap, 64);
        if (g.flac) cap = std::max<size_t>(1, cap / g.frame_samples) * g.frame_samples;
        g.stream.resize(cap);
        o.groups.push_back(std::move(g));
    }
    for (auto &s : signals) o.signals.push_back(std::move(s));
    o.nsig = static_cast<int>(o.signals.size());
    o.started = false;
    output_register_exit();
    return 0;
}

// The slow path of putvec: appends one value, writing blocks when full.
inline void append(OutputGroup &g, int32_t value) {
    if (g.fill == g.stream.size()) write_pending(g, false);
    g.stream[g.fill++] = value;
}

// The first frame gives every signal its initial value.
__attribute__((noinline)) void start_signals(OutputState &o, const WFDB_Sample *v) {
    for (OutputSignal &sig : o.signals) {
        int32_t first = *v == WFDB_INVALID_SAMPLE ? sig.invalid_code : *v;
        if (!sig.started) {
            // The header states the value given (an invalid sample as
            // WFDB_INVALID_SAMPLE whatever the format); format 8 differences
            // start from the stored one.
            sig.initval = *v;
            sig.previous = first;
            sig.started = true;
        }
        v += sig.spf;
    }
    o.started = true;
}

// One frame of a group in the general way (several samples per frame,
// format 8, or a nearly full buffer). Returns p advanced over the frame; sets
// `clamped` if a format-8 difference was clamped.
__attribute__((noinline)) const WFDB_Sample *put_frame(OutputGroup &g, OutputSignal *sig, const WFDB_Sample *p,
                                                       bool &clamped) {
    int64_t *sums = g.sums.data();
    for (OutputSignal *end = sig + g.count; sig != end; ++sig, ++sums) {
        const int spf = sig->spf;
        long sum = 0;
        if (sig->fmt == 8) {
            int32_t prev = sig->previous;
            for (int k = 0; k < spf; ++k) {
                int32_t x = *p++;  // no invalid code: -32768 is clamped like any value
                long d = static_cast<long>(x) - prev;
                if (d > 127) { d = 127; clamped = true; }
                else if (d < -128) { d = -128; clamped = true; }
                prev = static_cast<int32_t>(prev + d);
                sum += prev;
                append(g, static_cast<int32_t>(d));
            }
            sig->previous = prev;
        } else if (g.fill + static_cast<size_t>(spf) <= g.stream.size()) {
            int32_t *dst = g.stream.data() + g.fill;
            const int32_t bad = sig->invalid_code;
            for (int k = 0; k < spf; ++k) {
                int32_t x = p[k];
                x = x == WFDB_INVALID_SAMPLE ? bad : x;
                sum += x;
                dst[k] = x;
            }
            p += spf;
            g.fill += static_cast<size_t>(spf);
        } else {
            for (int k = 0; k < spf; ++k) {
                int32_t x = *p++;
                if (x == WFDB_INVALID_SAMPLE) x = sig->invalid_code;
                sum += x;
                append(g, x);
            }
        }
        *sums += sum;
    }
    g.frames++;
    return p;
}

}  // namespace

void FlacWriterDeleter::operator()(FlacWriter *w) const { delete w; }

long output_frames(unsigned s) {
    const OutputState &o = instance().output;
    return s < o.signals.size() ? o.groups[o.signals[s].group].frames : 0;
}

long output_checksum(unsigned s) {
    const OutputState &o = instance().output;
    if (s >= o.signals.size()) return 0;
    const OutputGroup &g = o.groups[o.signals[s].group];
    return static_cast<long>(g.sums[s - g.first]);
}

long output_time() { return instance().output.out_time; }

std::vector<WFDB_Siginfo> output_descriptions() {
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
    return si;
}

OutputSignalPlace output_signal_place(unsigned s) {
    const OutputState &o = instance().output;
    OutputSignalPlace p;
    if (s < o.signals.size()) {
        p.skew = o.signals[s].skew;
        p.start = o.groups[o.signals[s].group].start;
        p.fname = &o.signals[s].fname;
    }
    if (p.start == 0) p.start = o.prolog_size;
    return p;
}

void output_forget_prolog_size() { instance().output.prolog_size = 0; }

void output_flush_signals() {
    OutputState &o = instance().output;
    for (size_t i = 0; i < o.groups.size(); ++i) {
        OutputGroup &g = o.groups[i];
        write_pending(g, false);
        if (g.file && !g.file->flush()) g.failed = true;
        // A partial 212/310/311 unit stays pending, but its short form is put
        // on disk past the end without moving the file position, so the unit
        // completed later overwrites it (seekable files without blocks only).
        if (g.file && g.codec && g.fill > 0 && g.bsize == 0 && !g.failed) {
            size_t need = encoded_size(*g.codec, g.fill);
            if (g.bytes.size() < need) g.bytes.resize(need);
            size_t n = g.codec->encode(g.stream.data(), g.fill, g.bytes.data());
            g.file->rewrite(g.bytes_written, g.bytes.data(), n);
        }
        if (g.failed && !g.reported) {
            std::string what = g.file ? output_failure_text(*g.file) : std::string("signal file");
            report_write_failure("write error in signal group %u: %s\n", static_cast<unsigned>(i),
                                 what.c_str());
            g.reported = true;
        }
    }
}

void output_flush_all() {
    output_flush_signals();
    output_header_flush();
}

namespace {

// Frames of group g that its file holds (g.frames when nothing was lost).
long held_frames(const OutputState &o, const OutputGroup &g) {
    if (g.flac) {
        std::vector<int64_t> sums;
        const uint64_t held = g.flac->durable_samples(sums) / static_cast<uint64_t>(o.signals[g.first].spf);
        return static_cast<long>(std::min<uint64_t>(held, static_cast<uint64_t>(g.frames)));
    }
    if (!g.failed) return g.frames;
    if (!g.codec || g.file->name() == "-" || g.frame_samples == 0) return -1;
    const uint64_t start = g.start > 0 ? static_cast<uint64_t>(g.start) : 0, bytes = g.file->durable_bytes();
    const uint64_t data = bytes > start ? bytes - start : 0;
    const uint64_t samples =
        data / static_cast<uint64_t>(g.codec->unit_bytes) * static_cast<uint64_t>(g.codec->unit_samples);
    return static_cast<long>(std::min<uint64_t>(samples / g.frame_samples, static_cast<uint64_t>(g.frames)));
}

}  // namespace

bool output_signals_held() {
    const OutputState &o = instance().output;
    for (const OutputGroup &g : o.groups)
        if (g.file && (g.failed || (g.flac && held_frames(o, g) < g.frames))) return false;
    return true;
}

long output_durable_frames(std::vector<long> &checksums) {
    OutputState &o = instance().output;
    long frames = -1;
    bool any = false;
    for (const OutputGroup &g : o.groups) {
        if (!g.file) continue;  // no file: nothing to lose
        const long held = held_frames(o, g);
        if (held < 0) return -1;
        if (!any || held < frames) frames = held;
        any = true;
    }
    if (frames < 0) return -1;
    checksums.assign(o.signals.size(), 0);
    for (const OutputGroup &g : o.groups) {
        if (!g.file) continue;
        if (!g.failed && !g.flac && g.frames == frames) {
            for (unsigned k = 0; k < g.count; ++k) checksums[g.first + k] = static_cast<long>(g.sums[k]);
            continue;
        }
        if (g.flac) {
            // The sums at a frame end at or before `frames` (FLAC frames end
            // only at block boundaries): where they do not fall together,
            // the header states fewer frames.
            std::vector<int64_t> sums;
            const uint64_t held = g.flac->durable_samples(sums) / static_cast<uint64_t>(o.signals[g.first].spf);
            if (held != static_cast<uint64_t>(frames)) return -1;
            for (unsigned k = 0; k < g.count; ++k) checksums[g.first + k] = static_cast<long>(sums[k]);
            continue;
        }
        // Which signal each sample of a frame belongs to, and their spf.
        std::vector<unsigned> owner;
        std::vector<int> spf;
        std::vector<int32_t> running;
        for (unsigned k = 0; k < g.count; ++k) {
            const OutputSignal &sig = o.signals[g.first + k];
            owner.insert(owner.end(), static_cast<size_t>(sig.spf), g.first + k);
            spf.push_back(sig.spf);
            running.push_back(sig.initval);
        }
        int fd = ::open(g.file->name().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        const size_t unit = static_cast<size_t>(g.codec->unit_samples);
        const size_t block = std::max<size_t>(1, kBlockSamples / (g.frame_samples * unit)) * g.frame_samples * unit;
        std::vector<uint8_t> bytes(encoded_size(*g.codec, block));
        std::vector<int32_t> values(block);
        uint64_t offset = g.start > 0 ? static_cast<uint64_t>(g.start) : 0;
        size_t left = static_cast<size_t>(frames) * g.frame_samples, pos = 0;
        bool ok = true;
        while (left > 0 && ok) {
            const size_t n = std::min(left, block), need = encoded_size(*g.codec, n);
            ssize_t got = ::pread(fd, bytes.data(), need, static_cast<off_t>(offset));
            if (got != static_cast<ssize_t>(need) || g.codec->decode(bytes.data(), need, values.data(), n) != n) {
                ok = false;
                break;
            }
            if (g.codec->differential) format8_integrate(values.data(), n, spf.data(), spf.size(), running.data());
            for (size_t i = 0; i < n; ++i, pos = pos + 1 == owner.size() ? 0 : pos + 1)
                checksums[owner[pos]] += values[i];
            offset += need;
            left -= n;
        }
        ::close(fd);
        if (!ok) return -1;
    }
    return frames;
}

bool output_signals_intact() {
    for (const OutputGroup &g : instance().output.groups)
        if (g.failed) return false;
    return true;
}

void output_close_all() {
    OutputState &o = instance().output;
    close_signals();
    output_header_close();
    output_info_close();
    o.out_time = 0;
}

void output_set_skew(unsigned s, int skew) {
    OutputState &o = instance().output;
    if (s < o.signals.size()) o.signals[s].skew = skew;
}

void output_set_start(unsigned s, long bytes) {
    OutputState &o = instance().output;
    if (s < o.signals.size()) o.groups[o.signals[s].group].start = bytes;
    o.prolog_size = bytes;
}

void output_register_exit() {
    OutputState &o = instance().output;
    if (o.exit_handler) return;
    o.exit_handler = true;
    std::atexit(at_exit);
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API int osigfopen(WFDB_Siginfo *siarray, unsigned int nsig) {
    return guarded("osigfopen", -3, [&]() -> int {
        const bool kept_before = write_failure_kept();
        int closed = close_signals() ? 0 : -4;
        if (!output_header_close()) closed = -4;
        if (!siarray || nsig == 0) {
            // The status reports what closing lost (otherwise it stays kept).
            if (closed < 0 && !kept_before) forget_write_failure();
            return closed;
        }
        std::unordered_map<std::string, unsigned> group_files;  // file -> first signal of its group
        for (unsigned s = 0; s < nsig; ++s) {
            const WFDB_Siginfo &si = siarray[s];
            size_t len = (si.fname ? std::strlen(si.fname) : 0) + (si.desc ? std::strlen(si.desc) : 0);
            bool fileless = si.fmt == 0 && (!si.fname || std::strcmp(si.fname, "~") == 0);
            if (len > 200 || si.bsize < 0 || !legal_format(si.fmt) || (!si.fname && !fileless)) {
                report("osigfopen: error in specification of signal %u\n", s);
                return -2;
            }
            // Entry 0 starts group 0; each later entry stays in its neighbour's
            // group with the same file, or starts the next group with another.
            if (s == 0 ? si.group != 0
                       : !((si.group == siarray[s - 1].group && same_file(si, siarray[s - 1])) ||
                           (si.group == siarray[s - 1].group + 1 && !same_file(si, siarray[s - 1])))) {
                report("osigfopen: incorrect file name or group for signal %u\n", s);
                return -2;
            }
            if (s > 0 && si.group == siarray[s - 1].group &&
                (si.fmt != siarray[s - 1].fmt || si.bsize != siarray[s - 1].bsize)) {
                report("osigfopen: error in specification of signal %u or %u\n", s - 1, s);
                return -2;
            }
            if (fileless || (s > 0 && si.group == siarray[s - 1].group)) continue;
            // A name the header could not carry (empty, blanks, line ends,
            // control characters) would give a record that cannot be read.
            if (!header_file_name_ok(si.fname)) {
                report("osigfopen: illegal file name for signal %u\n", s);
                return -2;
            }
            // Two groups in one file would overwrite each other.
            auto named = group_files.emplace(si.fname, s);
            if (!named.second) {
                report("osigfopen: file %s is named by the groups of signals %u and %u\n", si.fname,
                       named.first->second, s);
                return -2;
            }
        }
        std::vector<Requested> req(nsig);
        for (unsigned s = 0; s < nsig; ++s) {
            const WFDB_Siginfo &si = siarray[s];
            req[s] = Requested{si.fname, si.desc,   si.units,  si.gain,   si.initval,
                               si.group, si.fmt,    si.spf,    si.bsize,  si.adcres,
                               si.adczero, si.baseline};
        }
        int status = open_signals("osigfopen", req);
        return status < 0 ? status : static_cast<int>(nsig);
    });
}

WFDB_API int osigopen(char *record, WFDB_Siginfo *siarray, unsigned int nsig) {
    return guarded("osigopen", -3, [&]() -> int {
        std::string name = record ? record : "";
        bool keep = !name.empty() && name[0] == '+';
        if (keep) name.erase(0, 1);
        else {
            close_signals();
            output_header_close();
        }
        if (nsig == 0) return 0;
        name = strip_hea(name);
        HeaderInfo info;
        int status = read_header(name, info);
        if (status < 0) return status;
        if (info.signals.size() < nsig) {
            report("osigopen: record %s has fewer signals than needed\n", name.c_str());
            return -3;
        }
        std::vector<Requested> req(nsig);
        unsigned first_group = info.signals[0].group;
        for (unsigned s = 0; s < nsig; ++s) {
            const SignalSpec &t = info.signals[s];
            if (s > 0 && t.group == info.signals[s - 1].group &&
                (t.fmt != info.signals[s - 1].fmt || t.bsize != info.signals[s - 1].bsize)) {
                report("osigopen: error in specification of signal %u or %u\n", s - 1, s);
                return -2;
            }
            bool fileless = t.fmt == 0 && t.fname == "~";
            if (!fileless && (s == 0 || t.group != info.signals[s - 1].group) &&
                !template_file_name_ok(t.fname)) {
                report("osigopen: signal file %s of template %s is outside the record's folder\n",
                       t.fname.c_str(), name.c_str());
                return -3;
            }
            req[s] = Requested{t.fname.c_str(), t.desc.c_str(),
                               t.has_units ? t.units.c_str() : nullptr,
                               t.gain, t.initval, t.group - first_group, t.fmt, t.spf, t.bsize,
                               t.adcres, t.adczero, t.baseline};
        }
        OutputState &o = instance().output;
        const size_t base = o.signals.size();
        status = open_signals("osigopen", req);
        if (status < 0) return status;
        if (siarray) {
            for (unsigned s = 0; s < nsig; ++s) {
                const OutputSignal &os = o.signals[base + s];
                WFDB_Siginfo &si = siarray[s];
                // Texts at stable addresses: valid until the outputs are closed,
                // also when later osigopen("+...") calls add signals.
                auto keep = [&o](const std::string &t) {
                    o.texts.push_back(t);
                    return &o.texts.back()[0];
                };
                si.fname = keep(os.fname);
                si.desc = keep(os.desc);
                si.units = os.has_units ? keep(os.units) : nullptr;
                si.gain = os.gain;
                si.initval = os.initval;
                si.group = os.group;
                si.fmt = os.fmt;
                si.spf = os.spf;
                si.bsize = os.bsize;
                si.adcres = os.adcres;
                si.adczero = os.adczero;
                si.baseline = os.baseline;
                si.nsamp = 0;
                si.cksum = 0;
            }
        }
        return static_cast<int>(nsig);
    });
}

namespace wfdb {
namespace {

// putvec when the fast case below does not apply.
__attribute__((noinline)) int putvec_general(WFDB_Sample *v) {
    return guarded("putvec", -1, [&]() -> int {
        OutputState &o = instance().output;
        o.out_time++;
        if (o.signals.empty() || !v) return 0;
        if (!o.started) start_signals(o, v);
        bool clamped = false;
        const WFDB_Sample *p = v;
        for (OutputGroup &g : o.groups) {
            const unsigned count = g.count;
            const size_t fill = g.fill, cap = g.stream.size();
            if (g.simple && fill + count <= cap) {
                // One sample per signal, no differences: the common case.
                int32_t *dst = g.stream.data() + fill;
                const int32_t *bad = g.invalid.data();
                int64_t *sums = g.sums.data();
                for (unsigned k = 0; k < count; ++k) {
                    int32_t x = p[k];
                    x = x == WFDB_INVALID_SAMPLE ? bad[k] : x;
                    sums[k] += x;
                    dst[k] = x;
                }
                p += count;
                g.fill = fill + count;
                g.frames++;
            } else {
                p = put_frame(g, &o.signals[g.first], p, clamped);
            }
            if (g.fill == cap) write_pending(g, false);
            if (g.failed) {
                if (!g.reported) {
                    report("putvec: write error in signal %u\n", g.first);
                    g.reported = true;
                }
                return -1;
            }
        }
        return clamped ? 0 : o.nsig;
    });
}

}  // namespace
}  // namespace wfdb

WFDB_API int putvec(WFDB_Sample *v) {
    // The hot path: one group of simple signals whose buffer has room for
    // this vector and more (no write due), nothing failed. Nothing here can
    // throw.
    OutputState &o = instance().output;
    if (v && o.started && o.groups.size() == 1) {
        OutputGroup &g = o.groups[0];
        const unsigned count = g.count;
        const size_t fill = g.fill;
        if (g.simple && !g.failed && fill + count < g.stream.size()) {
            ++o.out_time;
            int32_t *dst = g.stream.data() + fill;
            const int32_t *bad = g.invalid.data();
            int64_t *sums = g.sums.data();
            for (unsigned k = 0; k < count; ++k) {
                int32_t x = v[k];
                x = x == WFDB_INVALID_SAMPLE ? bad[k] : x;
                sums[k] += x;
                dst[k] = x;
            }
            g.fill = fill + count;
            g.frames++;
            return o.nsig;
        }
    }
    return putvec_general(v);
}

WFDB_API void wfdbsetskew(WFDB_Signal s, int skew) {
    guarded_void("wfdbsetskew", [&] { output_set_skew(s, skew); });
}

WFDB_API void wfdbsetstart(WFDB_Signal s, long bytes) {
    guarded_void("wfdbsetstart", [&] { output_set_start(s, bytes); });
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

WFDB_API int setobsize(int size) {
    return guarded("setobsize", -1, [&]() -> int {
        OutputState &o = instance().output;
        if (!o.signals.empty()) {
            report("setobsize: can't change buffer size after osig[f]open\n");
            return -1;
        }
        if (size < 0) {
            report("setobsize: illegal buffer size %d\n", size);
            return -2;
        }
        o.buffer_size = size == 0 ? 8192 : size;
        return o.buffer_size;
    });
}

// Our extension (wfdb/vord_extensions.h): the number of samples one putvec call takes from its
// vector (the spf sum of the open output signals), so that callers holding a
// shorter buffer can refuse before the library reads past it.
WFDB_API int wfdb_output_frame_size(void) {
    return guarded("wfdb_output_frame_size", 0, [] {
        long n = 0;
        for (const OutputSignal &s : instance().output.signals) n += s.spf;
        return n > INT_MAX ? INT_MAX : static_cast<int>(n);
    });
}

namespace wfdb {
namespace {

// The conversion the modules use for a sample: truncation toward zero, and
// INT_MIN for values outside the 32-bit range, infinities and NaN.
inline int32_t truncate_sample(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Rows that can go into every group's stream without a write, or 0 when the
// block path does not apply (a group with several samples per frame, format
// 8, a failed file, or a stream that does not end at a frame boundary).
size_t rows_without_write(const OutputState &o) {
    size_t rows = SIZE_MAX;
    for (const OutputGroup &g : o.groups) {
        const size_t cap = g.stream.size(), fill = g.fill;
        if (!g.simple || g.failed || g.count == 0 || (cap - fill) % g.count != 0) return 0;
        rows = std::min(rows, (cap - fill) / g.count);
    }
    return rows == SIZE_MAX ? 0 : rows;
}

// Appends `rows` rows of the matrix (from row `first_row`) to every group, as
// that many putvec calls would, none of which writes.
void append_rows(OutputState &o, const double *data, size_t nrows, size_t first_row, size_t rows) {
    for (OutputGroup &g : o.groups) {
        const unsigned count = g.count;
        int32_t *dst = g.stream.data() + g.fill;
        for (unsigned k = 0; k < count; ++k) {
            const double *column = data + static_cast<size_t>(g.first + k) * nrows + first_row;
            const int32_t bad = g.invalid[k];
            int64_t sum = 0;
            int32_t *out = dst + k;
            for (size_t i = 0; i < rows; ++i) {
                int32_t x = truncate_sample(column[i]);
                x = x == WFDB_INVALID_SAMPLE ? bad : x;
                sum += x;
                out[i * count] = x;
            }
            g.sums[k] += sum;
        }
        g.fill += rows * count;
        g.frames += static_cast<long>(rows);
    }
    o.out_time += static_cast<long>(rows);
}

}  // namespace
}  // namespace wfdb

// Our extension (wfdb/vord_extensions.h): writes the rows of a rows-by-columns matrix of doubles,
// stored column by column, as `rows` putvec calls of its rows would (every
// element by signed 32-bit truncation: the fraction dropped, values outside
// the 32-bit range, infinities and NaN as INT_MIN), with the same values,
// statuses and messages, without a per-row call. The matrix has at least as
// many columns as one putvec call takes (wfdb_output_frame_size); columns
// beyond those are not read. Stops after the first row whose putvec status is
// negative. Returns the status of the last row handed over (that failure, or
// the last row's own status; 0 when rows is 0) and sets *done to the number
// of rows handed over, the failed one included.
WFDB_API int wfdb_putvec_columns(const double *data, unsigned long rows, unsigned long columns,
                                 unsigned long *done) {
    return guarded("wfdb_putvec_columns", -1, [&]() -> int {
        if (done) *done = 0;
        OutputState &o = instance().output;
        long need = 0;
        for (const OutputSignal &s : o.signals) need += s.spf;
        if (!data || static_cast<unsigned long>(need) > columns) {
            report("wfdb_putvec_columns: the matrix has fewer columns than a sample vector\n");
            return -2;
        }
        int status = 0;
        std::vector<WFDB_Sample> row(static_cast<size_t>(need > 0 ? need : 1));
        unsigned long i = 0;
        while (i < rows) {
            // Runs of rows that need no write go in as blocks; the row that
            // fills a stream (and so writes) goes through putvec itself.
            size_t run = o.started && !o.signals.empty() ? rows_without_write(o) : 0;
            if (run > 1) {
                size_t n = std::min<size_t>(run - 1, rows - i);
                append_rows(o, data, rows, i, n);
                i += n;
                status = o.nsig;
                if (i == rows) break;
            }
            for (long k = 0; k < need; ++k) row[k] = truncate_sample(data[i + static_cast<size_t>(k) * rows]);
            status = putvec(row.data());
            ++i;
            if (status < 0) break;
        }
        if (done) *done = i;
        return status;
    });
}
