// The writers: the fuzz bytes describe output signals (formats, files and
// groups, samples per frame, gains, descriptions), their samples, an optional
// flush midway, and annotations (types, times, subtypes, channels, numbers,
// aux texts). Everything is written through the library, read back through
// it and compared: any difference aborts, which libFuzzer reports.
#include "fuzz_common.hpp"

#include <vector>

namespace {

// Cursor over the fuzz input. Past the end byte() gives 0 and p stays at end, so a short input
// still describes a complete case and end - p is never negative.
struct Bytes {
    const uint8_t *p, *end;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
    int32_t word() {
        uint32_t v = byte();
        v |= static_cast<uint32_t>(byte()) << 8;
        v |= static_cast<uint32_t>(byte()) << 16;
        v |= static_cast<uint32_t>(byte()) << 24;
        return static_cast<int32_t>(v);
    }
};

[[noreturn]] void differs(const std::string &what) {
    std::fprintf(stderr, "fuzz_writers: read back differs: %s\n", what.c_str());
    std::abort();
}

struct Format {
    int fmt;
    int32_t max;  // samples in [-max, max]; -max - 1 is the format's invalid code
};
// For format 8, max bounds the running sample value; the difference between neighbouring samples
// is limited separately in check_signals.
const Format kFormats[] = {{16, 32767}, {212, 2047}, {8, 2047},  {80, 127},     {310, 511},  {311, 511},
                           {61, 32767}, {160, 32767}, {24, 8388607}, {32, 2147483647}, {508, 127}, {516, 32767},
                           {524, 8388607}};

// Makes 1 to max_len characters, never an empty word: with max_len 20, a byte of 45 gives 1 + 45 %
// 20 = 6. The alphabet has no blanks, so a word stays in one piece in a header line.
std::string word_of(Bytes &b, size_t max_len) {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    size_t n = 1 + b.byte() % max_len;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chars[b.byte() % (sizeof chars - 1)];
    return s;
}

// Builds a description and samples that the library must accept, writes them, then reopens the
// record and requires the same description, frequency and samples.
void check_signals(Bytes &b) {
    int nsig = 1 + b.byte() % 4;
    static const double freqs[] = {360, 250, 1000, 128, 62.5};
    double freq = freqs[b.byte() % 5];
    uint8_t flags = b.byte();
    std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
    // These strings own the text that si points to. The vectors get their full size here and must
    // not be resized while si is in use, or its pointers would dangle.
    std::vector<std::string> fnames(nsig), descs(nsig), units(nsig);
    std::vector<int32_t> maxima(nsig);
    int group = -1, fmt_index = 0;
    for (int s = 0; s < nsig; ++s) {
        // Bit 0 of k asks to share the previous signal's file, bit 1 picks 1 or 2 samples per
        // frame and bit 2 the gain. For a later signal k = 7 means same file, spf 2 (unless the
        // FLAC rule below changes it) and gain 200.
        uint8_t k = b.byte();
        bool same_file = s > 0 && (k & 1);
        // Signal 0 always takes this branch, so groups start at 0. A signal that shares a file
        // keeps group and fmt_index unchanged, since one file has one format.
        if (!same_file) {
            ++group;
            fmt_index = b.byte() % (sizeof kFormats / sizeof kFormats[0]);
            fnames[s] = "w" + std::to_string(group) + ".dat";
        } else {
            fnames[s] = fnames[s - 1];
        }
        descs[s] = word_of(b, 20);
        units[s] = word_of(b, 8);
        maxima[s] = kFormats[fmt_index].max;
        si[s] = WFDB_Siginfo{};
        si[s].fname = &fnames[s][0];
        si[s].desc = &descs[s][0];
        si[s].units = &units[s][0];
        si[s].fmt = kFormats[fmt_index].fmt;
        si[s].group = group;
        si[s].spf = 1 + (k >> 1) % 2;
        // A FLAC stream's channels share one rate: one spf per FLAC file.
        if (same_file && si[s].fmt > 500) si[s].spf = si[s - 1].spf;
        si[s].gain = (k >> 2) % 2 ? 200 : 12.5;
        si[s].adcres = 12;
        si[s].adczero = static_cast<int8_t>(b.byte());
        si[s].baseline = static_cast<int8_t>(b.byte());
    }
    setsampfreq(freq);
    if (osigfopen(si.data(), static_cast<unsigned>(nsig)) != nsig) {
        wfdbverbose();  // the library's own message says why
        osigfopen(si.data(), static_cast<unsigned>(nsig));
        differs("osigfopen refused a valid description");
    }
    size_t frame = 0;
    for (const WFDB_Siginfo &s : si) frame += static_cast<size_t>(s.spf);
    // Two input bytes make one sample: 100 bytes left and 3 samples per frame give 100 / 6 = 16
    // frames. With 0 frames only the description, the frequency and the end of the data are
    // checked.
    long frames = std::min<long>(600, static_cast<long>(b.end - b.p) / static_cast<long>(2 * frame));
    std::vector<WFDB_Sample> all(static_cast<size_t>(frames) * frame);
    // Starting at 0 matches the zero initval left by WFDB_Siginfo{}, from which format 8 counts
    // its first difference.
    std::vector<int32_t> last(static_cast<size_t>(nsig), 0);  // each signal's previous sample
    for (long f = 0; f < frames; ++f) {
        size_t at = 0;
        for (int s = 0; s < nsig; ++s)
            for (int k = 0; k < si[s].spf; ++k, ++at) {
                int32_t m = maxima[s];
                int16_t raw = static_cast<int16_t>(b.byte() | b.byte() << 8);
                int32_t v;
                // raw % 128 lies in -127..127. A step that would leave the range is taken the
                // other way: from 2000, a step of 100 would pass 2047, so v becomes 1900.
                if (si[s].fmt == 8) {  // differences of at most 127 per sample
                    v = last[s] + raw % 128;
                    if (v > m || v < -m) v = last[s] - raw % 128;
                } else {
                    // Scales the 16-bit value to the format's range; with m = 127, 16384 becomes
                    // 63. The product needs 64 bits because m can be 2147483647.
                    v = static_cast<int32_t>(static_cast<int64_t>(raw) * m / 32768);
                }
                if (v > m) v = m;
                if (v < -m) v = -m;
                last[s] = v;
                all[static_cast<size_t>(f) * frame + at] = v;
            }
        if (putvec(&all[static_cast<size_t>(f) * frame]) < 0) differs("putvec failed");
        // With 5 frames the flush follows frame 2, so later samples must continue correctly after
        // a partly written buffer.
        if ((flags & 1) && f == frames / 2) wfdbflush();
    }
    char rec[] = "w";
    // The header describes the open output signals and their length, so it is written after the
    // last putvec and before wfdbquit closes them.
    if (newheader(rec) != 0) differs("newheader failed");
    wfdbquit();

    std::vector<WFDB_Siginfo> in(static_cast<size_t>(nsig));
    char rec2[] = "w";
    if (isigopen(rec2, in.data(), nsig) != nsig) differs("isigopen of the written record");
    // The length is compared only when frames were written, because a header length of 0 means
    // unspecified.
    for (int s = 0; s < nsig; ++s) {
        if (in[s].fmt != si[s].fmt || in[s].spf != si[s].spf || in[s].group != si[s].group ||
            std::strcmp(in[s].desc, descs[s].c_str()) != 0 || std::strcmp(in[s].units, units[s].c_str()) != 0 ||
            in[s].gain != si[s].gain || in[s].baseline != si[s].baseline || in[s].adczero != si[s].adczero ||
            (frames > 0 && in[s].nsamp != frames))
            differs("description of signal " + std::to_string(s));
    }
    // The strings in in are compared above, so they can be freed only now.
    fuzz::free_siginfo(in.data(), nsig);
    if (sampfreq(nullptr) != freq) differs("sampling frequency");
    std::vector<WFDB_Sample> v(frame);
    for (long f = 0; f < frames; ++f) {
        // getframe delivers every sample of each signal's spf, so v has the same layout as one
        // frame of all.
        int st = getframe(v.data());
        if (st != nsig) differs("getframe status " + std::to_string(st) + " at frame " + std::to_string(f));
        for (size_t i = 0; i < frame; ++i)
            if (v[i] != all[static_cast<size_t>(f) * frame + i])
                differs("sample " + std::to_string(i) + " of frame " + std::to_string(f) + ": " +
                        std::to_string(v[i]) + " for " + std::to_string(all[static_cast<size_t>(f) * frame + i]));
    }
    // Formats 310 and 311 store two leftover samples in a whole group, which
    // reads back with an extra 0 sample (as the format's files always have).
    bool packed3 = false;
    for (const WFDB_Siginfo &s : si) packed3 = packed3 || s.fmt == 310 || s.fmt == 311;
    // -1 is the ordinary end of the data; another frame or a different error status aborts.
    if (!packed3 && getframe(v.data()) != -1) differs("no end after the last frame");
    wfdbquit();
}

// Collects the annotations in memory first, writes them all, then reads them back in the same
// order.
void check_annotations(Bytes &b) {
    // A record with no signals, which gives the annotator its sampling frequency. The terminating
    // null is not written.
    static const char hea[] = "w 0 360\n";
    fuzz::write_file("w.hea", hea, sizeof hea - 1);
    char rec[] = "w", an[] = "atr";
    WFDB_Anninfo ai{an, WFDB_WRITE};
    if (annopen(rec, &ai, 1) != 0) differs("annopen for writing");
    // aux holds a length byte followed by the text; a.aux stays null until the writing loop.
    struct Written {
        WFDB_Annotation a;
        std::string aux;
    };
    std::vector<Written> out;
    WFDB_Time t = 0;
    static const long jumps[] = {1, 2, 1023, 1024, 65535, 100000, 2147483647L};
    while (b.more() && out.size() < 300) {
        uint8_t k = b.byte();
        // Times strictly increase. k = 239 adds 1 + 239 % 200 = 40, while k = 240 takes jumps[240
        // % 7] = jumps[2], which is 1023.
        t += k < 240 ? 1 + k % 200 : jumps[k % 7];
        Written w{};
        w.a.time = t;
        // Gives 1 to 49, leaving out 0 (NOTQRS), which does not stand for an annotation.
        w.a.anntyp = static_cast<char>(1 + b.byte() % 49);
        // The low four bits choose which optional fields are filled; the rest keep the zeros from
        // Written w{}.
        uint8_t f = b.byte();
        if (f & 1) w.a.subtyp = static_cast<signed char>(b.byte());
        if (f & 2) w.a.chan = static_cast<signed char>(b.byte());
        if (f & 4) w.a.num = static_cast<signed char>(b.byte());
        if (f & 8) {
            std::string text = word_of(b, 12);
            w.aux = std::string(1, static_cast<char>(text.size())) + text;
        }
        out.push_back(w);
    }
    // Pointers into aux are taken only once out has stopped growing: push_back copies the strings
    // and may move them, which would leave earlier pointers dangling.
    for (Written &w : out) {
        w.a.aux = w.aux.empty() ? nullptr : reinterpret_cast<unsigned char *>(&w.aux[0]);
        if (putann(0, &w.a) != 0) differs("putann failed");
    }
    wfdbquit();
    WFDB_Anninfo ri{an, WFDB_READ};
    char rec2[] = "w";
    if (annopen(rec2, &ri, 1) != 0) differs("annopen of the written annotations");
    WFDB_Annotation a;
    for (size_t i = 0; i < out.size(); ++i) {
        if (getann(0, &a) != 0) differs("annotation " + std::to_string(i) + " missing");
        const WFDB_Annotation &w = out[i].a;
        // The first aux byte is the length, so the text starts one byte later. A null aux counts
        // as empty on both sides.
        std::string aux = a.aux ? std::string(reinterpret_cast<char *>(a.aux) + 1, a.aux[0]) : "";
        std::string want = out[i].aux.empty() ? "" : out[i].aux.substr(1);
        if (a.time != w.time || a.anntyp != w.anntyp || a.subtyp != w.subtyp || a.chan != w.chan ||
            a.num != w.num || aux != want)
            differs("annotation " + std::to_string(i));
    }
    if (getann(0, &a) != -1) differs("no end after the last annotation");
    wfdbquit();
}

}  // namespace

// Bit 0 of the first byte chooses the check; the remaining bytes feed it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::init_once();
    if (size < 1) return 0;
    Bytes b{data + 1, data + size};
    if (data[0] & 1) check_annotations(b);
    else check_signals(b);
    return 0;
}
