// VORD_getvec and VORD_getframe read whole runs of rows through our library's
// bulk entry points; built with the row loop only (as over another WFDB
// library) they must give exactly the same: matrices, raised messages,
// printed text, the library's last message and the input position after
// each call, in every reading mode, on hand-made records and on every record
// of the shared folder (skipped when it is absent).
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>
#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"


using namespace vordtest;

namespace {

Entry plain_module(const char *path) {
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        return nullptr;
    }
    return reinterpret_cast<Entry>(dlsym(handle, "mexFunction"));
}

struct Outcome {
    std::string what;
    bool raised = false;
    std::string message, printed, library_message;
    size_t rows = 0, cols = 0;
    std::vector<uint64_t> bits;  // the matrix, bit for bit
    bool operator==(const Outcome &o) const {
        return raised == o.raised && message == o.message && printed == o.printed &&
               library_message == o.library_message && rows == o.rows && cols == o.cols && bits == o.bits;
    }
};

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
    os << o.what << ": raised " << o.raised << " '" << o.message << "' printed '" << o.printed << "' library '"
       << o.library_message << "' " << o.rows << "x" << o.cols << " [";
    for (size_t i = 0; i < o.bits.size() && i < 8; ++i) os << " " << o.bits[i];
    return os << " ...]";
}

std::string library_message() {
    const char *e = wfdberror();
    return e ? e : "";
}

struct Mode {
    int gvmode;
    double ifreq_factor;  // setifreq(sampfreq * factor) after the open; 0: none
};
const Mode kModes[] = {
    {WFDB_LOWRES, 0},   {WFDB_HIGHRES, 0},   {WFDB_LOWRES | WFDB_GVPAD, 0}, {WFDB_LOWRES, 0.5},
    {WFDB_HIGHRES | WFDB_GVPAD, 0}, {WFDB_HIGHRES, 1.5}, {WFDB_LOWRES, 1.25},
};

class BulkReads : public ScratchFolderTest {
protected:
    bool long_record_ = false;
    long length_ = 0;  // of the record compared, in frames
    // The call sequence for one record in one mode, with the module entries
    // of one path; every outcome and, after some, the next vector the
    // library gives (the input position).
    std::vector<Outcome> run(const std::string &record, const Mode &mode, Entry getvec_entry, Entry getframe_entry) {
        wfdbquit();
        setgvmode(mode.gvmode);
        std::vector<char> name(record.begin(), record.end());
        name.push_back('\0');
        int n = isigopen(name.data(), nullptr, 0);
        std::vector<WFDB_Siginfo> si(n > 0 ? static_cast<size_t>(n) : 1);
        if (n > 0) isigopen(name.data(), si.data(), n);
        if (mode.ifreq_factor > 0 && sampfreq(nullptr) > 0) setifreq(sampfreq(nullptr) * mode.ifreq_factor);
        std::vector<Outcome> out;
        auto probe = [&](const std::string &what) {
            std::vector<WFDB_Sample> v(1 << 16, 12345);
            Outcome o;
            o.what = what + " then getvec";
            int status = getvec(v.data());
            o.rows = 1;
            o.cols = static_cast<size_t>(wfdb_input_vector_size());
            o.bits.push_back(static_cast<uint64_t>(static_cast<int64_t>(status)));
            for (size_t k = 0; k < o.cols; ++k) o.bits.push_back(static_cast<uint64_t>(static_cast<int64_t>(v[k])));
            out.push_back(o);
        };
        for (int frames = 0; frames < 2; ++frames) {
            Entry entry = frames ? getframe_entry : getvec_entry;
            const double w = frames ? wfdb_input_frame_size() : wfdb_input_vector_size();
            auto module = [&](const std::string &what, std::vector<double> args) {
                std::vector<Arr> held;
                std::vector<const mxArray *> inputs;
                for (double a : args) {
                    held.push_back(num(a));
                    inputs.push_back(held.back().get());
                }
                Result r = call(entry, inputs);
                Outcome o;
                o.what = std::string(frames ? "getframe" : "getvec") + what;
                o.raised = r.raised;
                o.message = r.message;
                o.printed = r.printed;
                o.library_message = library_message();
                if (r.out) {
                    o.rows = mxGetM(r.out.get());
                    o.cols = mxGetN(r.out.get());
                    const double *p = mxGetPr(r.out.get());
                    o.bits.resize(o.rows * o.cols);
                    if (!o.bits.empty()) std::memcpy(o.bits.data(), p, o.bits.size() * sizeof(double));
                }
                out.push_back(o);
                probe(o.what);
            };
            module("(W)", {w});
            if (!long_record_) module("(W) again", {w});
            module("(W, 5, 3)", {w, 5, 3});
            // Past the end of most records (a matrix of a few MB at most).
            module("(W, past the end)", {w, std::floor(std::min(2e5, 2e6 / std::max(w, 1.0)))});
            module("(W, 20, 0)", {w, 20, 0});
            // A few rows more than a skew reads ahead, after a seek.
            module("(W, 8, 100)", {w, 8, 100});
            // From inside one segment of a long record to inside a later one.
            if (length_ >= 10000) module("(W, 15000, 2500)", {w, 15000, 2500});
            if (w > 1) module("(W-1, 7, 1)", {w - 1, 7, 1});
            module("(W, 0)", {w, 0});
            module("(W, 3) from the position", {w, 3});
        }
        wfdbquit();
        setgvmode(0);
        return out;
    }

    void compare(const std::string &record) {
        static Entry plain_getvec = plain_module(VORD_getvec_PLAIN);
        static Entry plain_getframe = plain_module(VORD_getframe_PLAIN);
        Entry bulk_getvec = load_module("VORD_getvec"), bulk_getframe = load_module("VORD_getframe");
        ASSERT_TRUE(plain_getvec && plain_getframe && bulk_getvec && bulk_getframe);
        // Long records in fewer modes, so that the suite stays quick.
        wfdbquit();
        std::vector<char> name(record.begin(), record.end());
        name.push_back('\0');
        long length = 0;
        if (isigopen(name.data(), nullptr, 0) > 0) length = strtim(const_cast<char *>("e"));
        wfdbquit();
        const size_t modes = length > 1000000 ? 1 : length > 200000 ? 4 : std::size(kModes);
        long_record_ = length > 1000000;
        length_ = length;
        for (size_t m = 0; m < modes; ++m) {
            const Mode &mode = kModes[m];
            std::vector<Outcome> a = run(record, mode, plain_getvec, plain_getframe);
            std::vector<Outcome> b = run(record, mode, bulk_getvec, bulk_getframe);
            ASSERT_EQ(a.size(), b.size()) << record;
            for (size_t i = 0; i < a.size(); ++i) {
                size_t at = 0;
                while (at < a[i].bits.size() && at < b[i].bits.size() && a[i].bits[at] == b[i].bits[at]) ++at;
                EXPECT_EQ(a[i], b[i]) << record << " mode " << mode.gvmode << " ifreq x" << mode.ifreq_factor
                                      << ", first difference at element " << at;
            }
        }
    }
};

// ---- hand-made records, byte for byte ----

std::string fmt212(const std::vector<int> &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i += 2) {
        const int a = s[i], b = i + 1 < s.size() ? s[i + 1] : 0;
        out += static_cast<char>(a & 0xff);
        out += static_cast<char>(((a >> 8) & 0x0f) | (((b >> 8) & 0x0f) << 4));
        if (i + 1 < s.size()) out += static_cast<char>(b & 0xff);
    }
    return out;
}

std::string fmt80(const std::vector<int> &s) {
    std::string out;
    for (int v : s) out += static_cast<char>((v + 128) & 0xff);
    return out;
}

// Interleaved frames of `nsig` signals, spf 1: a varied walk with an invalid
// sample (`invalid`) now and then.
std::vector<int> samples(size_t frames, size_t nsig, int range, int invalid, unsigned seed) {
    std::vector<int> s;
    unsigned x = seed;
    for (size_t f = 0; f < frames; ++f)
        for (size_t k = 0; k < nsig; ++k) {
            x = x * 1103515245u + 12345u;
            int v = static_cast<int>((x >> 8) % static_cast<unsigned>(2 * range)) - range;
            if ((x >> 4) % 13 == 0) v = invalid;
            s.push_back(v);
        }
    return s;
}

int checksum(const std::vector<int> &s, size_t nsig, size_t k) {
    int sum = 0;
    for (size_t i = k; i < s.size(); i += nsig) sum += s[i];
    return static_cast<int16_t>(sum & 0xffff);
}

// The checksum of the samples at positions [from, from + count) of every
// frame of fs samples.
std::string position_checksum(const std::vector<int> &v, size_t fs, size_t from, size_t count) {
    int sum = 0;
    for (size_t i = 0; i < v.size(); i += fs)
        for (size_t k = from; k < from + count; ++k) sum += v[i + k];
    return std::to_string(static_cast<int16_t>(sum & 0xffff));
}

std::string signal_line(const std::string &file, const std::string &fmt, const std::string &gain,
                        const std::vector<int> &s, size_t nsig, size_t k, const std::string &desc,
                        int cksum_delta = 0) {
    return file + " " + fmt + " " + gain + " 12 0 " + std::to_string(s.empty() ? 0 : s[k]) + " " +
           std::to_string(checksum(s, nsig, k) + cksum_delta) + " 0 " + desc + "\n";
}

TEST_F(BulkReads, HandMadeRecords) {
    // two files (two groups), formats 212 and 16, 3000 frames (several blocks)
    std::vector<int> a = samples(3000, 2, 2000, -2048, 1), b = samples(3000, 1, 30000, -32768, 2);
    write_file("two_a.dat", fmt212(a));
    write_file("two_b.dat", fmt16(b));
    write_file("two.hea", "two 3 360 3000\n" + signal_line("two_a.dat", "212", "200/mV", a, 2, 0, "I") +
                              signal_line("two_a.dat", "212", "200/mV", a, 2, 1, "II") +
                              signal_line("two_b.dat", "16", "400/mV", b, 1, 0, "III"));
    // cut: the header says 4000 frames over a file of 2500; cut1 one frame
    // short (the failing read completes nsamp: a checksum failure)
    std::vector<int> c = samples(4000, 2, 2000, -2048, 3);
    std::vector<int> c_stored(c.begin(), c.begin() + 5000);
    write_file("cut.dat", fmt212(c_stored));
    write_file("cut.hea", "cut 2 360 4000\n" + signal_line("cut.dat", "212", "200/mV", c, 2, 0, "I") +
                              signal_line("cut.dat", "212", "200/mV", c, 2, 1, "II"));
    std::vector<int> c1_stored(c.begin(), c.end() - 2);
    write_file("cut1.dat", fmt16(c1_stored));
    write_file("cut1.hea", "cut1 2 360 4000\n" + signal_line("cut1.dat", "16", "200/mV", c, 2, 0, "I") +
                               signal_line("cut1.dat", "16", "200/mV", c, 2, 1, "II"));
    // cut2, cut3: files that end inside the last frame (half a frame of
    // format 16; 212's short form of a lone sample); long: a header stating
    // fewer frames than its file holds
    std::vector<int> c2_stored(c.begin(), c.end() - 3);
    write_file("cut2.dat", fmt16(c2_stored));
    write_file("cut2.hea", "cut2 2 360 4000\n" + signal_line("cut2.dat", "16", "200/mV", c, 2, 0, "I") +
                               signal_line("cut2.dat", "16", "200/mV", c, 2, 1, "II"));
    write_file("cut3.dat", fmt212(c2_stored));
    write_file("cut3.hea", "cut3 2 360 4000\n" + signal_line("cut3.dat", "212", "200/mV", c, 2, 0, "I") +
                               signal_line("cut3.dat", "212", "200/mV", c, 2, 1, "II"));
    std::vector<int> c_head(c.begin(), c.begin() + 6000);
    write_file("long.dat", fmt212(c));
    write_file("long.hea", "long 2 360 3000\n" + signal_line("long.dat", "212", "200/mV", c_head, 2, 0, "I") +
                               signal_line("long.dat", "212", "200/mV", c_head, 2, 1, "II"));
    // bad: a wrong checksum on signal 1
    write_file("bad.dat", fmt16(c));
    write_file("bad.hea", "bad 2 360 4000\n" + signal_line("bad.dat", "16", "200/mV", c, 2, 0, "I") +
                              signal_line("bad.dat", "16", "200/mV", c, 2, 1, "II", 1));
    // hr: spf 3 and 1 (high resolution, frames)
    std::vector<int> h = samples(500, 4, 3000, -32768, 4);
    std::vector<int> h0, h1;
    for (size_t i = 0; i < h.size(); i += 4) {
        h0.insert(h0.end(), {h[i], h[i + 1], h[i + 2]});
        h1.push_back(h[i + 3]);
    }
    write_file("hr.dat", fmt16(h));
    write_file("hr.hea", "hr 2 100 500\nhr.dat 16x3 200/mV 12 0 " + std::to_string(h0[0]) + " " +
                             std::to_string(checksum(h0, 1, 0)) + " 0 fast\nhr.dat 16 200/mV 12 0 " +
                             std::to_string(h1[0]) + " " + std::to_string(checksum(h1, 1, 0)) + " 0 slow\n");
    // sk: signal 1 deskewed by 3 frames
    std::vector<int> k = samples(800, 2, 3000, -32768, 5);
    write_file("sk.dat", fmt16(k));
    write_file("sk.hea", "sk 2 250 800\n" + signal_line("sk.dat", "16", "200/mV", k, 2, 0, "I") +
                             signal_line("sk.dat", "16:3", "200/mV", k, 2, 1, "II"));
    // gath: three files of different frame sizes read side by side (16 with
    // spf 1 and 3, 212x2, 16), 12000 frames: many runs and refills, means
    // and high-resolution rows; file b's checksum fails at its last frame,
    // file c ends at frame 9000 of 12000.
    {
        std::vector<int> ga = samples(12000, 4, 3000, -32768, 11), gb = samples(12000, 2, 2000, -2048, 12),
                         gc = samples(9000, 1, 30000, -32768, 13);
        const auto sum_of = position_checksum;
        write_file("g_a.dat", fmt16(ga));
        write_file("g_b.dat", fmt212(gb));
        write_file("g_c.dat", fmt16(gc));
        // File b's sum is one off: its checksum test fails.
        const int b_sum = std::stoi(sum_of(gb, 2, 0, 2)) + 1;
        write_file("gath.hea", "gath 4 360 12000\n"
                               "g_a.dat 16 200/mV 12 0 " + std::to_string(ga[0]) + " " + sum_of(ga, 4, 0, 1) + " 0 I\n"
                               "g_a.dat 16x3 200/mV 12 0 " + std::to_string(ga[1]) + " " + sum_of(ga, 4, 1, 3) + " 0 II\n"
                               "g_b.dat 212x2 200/mV 12 0 " + std::to_string(gb[0]) + " " + std::to_string(b_sum) + " 0 III\n"
                               "g_c.dat 16 200/mV 12 0 " + std::to_string(gc[0]) + " " + sum_of(gc, 1, 0, 1) + " 0 IV\n");
    }
    // skg, skc, skt: both signals of a 212 pair deskewed (by 2 and 5
    // frames), 10000 frames read straight into the columns, the frames read
    // ahead kept for the reads after: skc's second checksum fails, skt's
    // file ends 700 frames short of its header.
    {
        std::vector<int> q = samples(10000, 2, 2000, -2048, 14);
        std::vector<int> q_cut(q.begin(), q.end() - 1400);
        write_file("skg.dat", fmt212(q));
        write_file("skt.dat", fmt212(q_cut));
        for (const char *name : {"skg", "skc", "skt"})
            write_file(std::string(name) + ".hea",
                       std::string(name) + " 2 360 10000\n" +
                           signal_line(name[2] == 't' ? "skt.dat" : "skg.dat", "212:2", "200/mV", q, 2, 0, "I") +
                           signal_line(name[2] == 't' ? "skt.dat" : "skg.dat", "212:5", "200/mV", q, 2, 1, "II",
                                       name[2] == 'c' ? 1 : 0));
        // skn: 4100 frames, so that the first refill (4096 frames) leaves
        // a straight read of fewer frames than are read ahead.
        std::vector<int> q_short(q.begin(), q.begin() + 8200);
        write_file("skn.dat", fmt212(q_short));
        write_file("skn.hea", "skn 2 360 4100\n" + signal_line("skn.dat", "212:2", "200/mV", q_short, 2, 0, "I") +
                                  signal_line("skn.dat", "212:5", "200/mV", q_short, 2, 1, "II"));
    }
    // sps: four signals of 212 of 1, 2, 4 and 1 samples a frame deskewed by
    // 0 to 3 frames, 6000 frames (many runs and refills; means of negative
    // sums and of invalid samples); sps32: format 32, 4 samples a frame
    // beside a signal deskewed by 2, with frames of values near 2^30 of one
    // sign (sums wider than 32 bits) and the format's invalid code among
    // ordinary values.
    {
        const int spf[4] = {1, 2, 4, 1};
        std::vector<int> p = samples(6000, 8, 2000, -2048, 15);
        std::string lines;
        for (size_t i = 0, at = 0; i < 4; at += static_cast<size_t>(spf[i]), ++i)
            lines += "sps.dat 212" + (spf[i] > 1 ? "x" + std::to_string(spf[i]) : "") +
                     (i ? ":" + std::to_string(i) : "") + " 200/mV 12 0 " + std::to_string(p[at]) + " " +
                     position_checksum(p, 8, at, static_cast<size_t>(spf[i])) + " 0 S" + std::to_string(i) + "\n";
        write_file("sps.dat", fmt212(p));
        write_file("sps.hea", "sps 4 250 6000\n" + lines);
        std::vector<int> w = samples(3000, 5, 3000, -32768, 16);
        std::string bytes;
        for (size_t i = 0; i < w.size(); ++i) {
            if (i % 5 < 4 && (i / 5) % 7 < 3) w[i] = ((i / 5) % 2 ? -1 : 1) * ((1 << 30) + static_cast<int>(i) * 101);
            if (i % 37 == 11) w[i] = INT32_MIN;  // stored invalid
            for (int k = 0; k < 4; ++k) bytes += static_cast<char>((static_cast<unsigned>(w[i]) >> (8 * k)) & 0xff);
        }
        write_file("sps32.dat", bytes);
        write_file("sps32.hea", "sps32 2 250 3000\nsps32.dat 32x4 200/mV 32 0 0 0 0 fast\n"
                                "sps32.dat 32:2 200/mV 32 0 0 0 0 slow\n");
    }
    // one-signal files of 212 (two frames to three bytes) and 16: o212 an odd
    // 3001 frames (the last a lone sample's short form), o16 whole; o212cut
    // and o16cut end inside the last frame (an odd sample of 212, half a
    // frame of 16) below what the header states; o212bad and o16bad a wrong
    // checksum; o212long and o16long a header stating fewer (odd) frames than
    // the file holds
    {
        std::vector<int> w = samples(3001, 1, 2000, -2048, 9), x = samples(3001, 1, 30000, -32768, 10);
        write_file("o212.dat", fmt212(w));
        write_file("o212.hea", "o212 1 360 3001\n" + signal_line("o212.dat", "212", "200/mV", w, 1, 0, "I"));
        write_file("o16.dat", fmt16(x));
        write_file("o16.hea", "o16 1 360 3001\n" + signal_line("o16.dat", "16", "400/mV", x, 1, 0, "I"));
        std::vector<int> w_cut(w.begin(), w.begin() + 2501), x_cut(x.begin(), x.begin() + 2501);
        write_file("o212cut.dat", fmt212(w_cut));
        write_file("o212cut.hea", "o212cut 1 360 3001\n" + signal_line("o212cut.dat", "212", "200/mV", w, 1, 0, "I"));
        write_file("o16cut.dat", fmt16(x_cut).substr(0, 2 * 2501 - 1));
        write_file("o16cut.hea", "o16cut 1 360 3001\n" + signal_line("o16cut.dat", "16", "200/mV", x, 1, 0, "I"));
        write_file("o212bad.hea", "o212bad 1 360 3001\n" + signal_line("o212.dat", "212", "200/mV", w, 1, 0, "I", 1));
        write_file("o16bad.hea", "o16bad 1 360 3001\n" + signal_line("o16.dat", "16", "200/mV", x, 1, 0, "I", -1));
        std::vector<int> w_head(w.begin(), w.begin() + 2001), x_head(x.begin(), x.begin() + 2001);
        write_file("o212long.hea",
                   "o212long 1 360 2001\n" + signal_line("o212.dat", "212", "200/mV", w_head, 1, 0, "I"));
        write_file("o16long.hea", "o16long 1 360 2001\n" + signal_line("o16.dat", "16", "200/mV", x_head, 1, 0, "I"));
        // o212sk: one signal deskewed by 3 frames
        write_file("o212sk.hea", "o212sk 1 360 3001\n" + signal_line("o212.dat", "212:3", "200/mV", w, 1, 0, "I"));
    }
    // empty: no frames
    write_file("empty.dat", "");
    write_file("empty.hea", "empty 1 100 0\nempty.dat 16 200/mV 12 0 0 0 0 x\n");

    // ms: variable layout with a leading gap, a scaled format-80 segment
    // without ABP, a segment that maps unchanged, an inner gap and a segment
    // holding V alone
    write_file("ms_layout.hea", "ms_layout 3 100 0\n~ 0 200/mV 12 0 0 0 0 II\n~ 0 200/mV 12 0 0 0 0 V\n"
                                "~ 0 100(-10)/mmHg 12 0 0 0 0 ABP\n");
    std::vector<int> m1 = samples(2000, 2, 120, -128, 6);
    write_file("ms1.dat", fmt80(m1));
    write_file("ms1.hea", "ms1 2 100 2000\n" + signal_line("ms1.dat", "80", "100/mV", m1, 2, 0, "II") +
                              signal_line("ms1.dat", "80", "200(3)/mV", m1, 2, 1, "V"));
    std::vector<int> m2 = samples(1500, 3, 3000, -32768, 7);
    write_file("ms2.dat", fmt16(m2));
    write_file("ms2.hea", "ms2 3 100 1500\n" + signal_line("ms2.dat", "16", "200/mV", m2, 3, 0, "II") +
                              signal_line("ms2.dat", "16", "200/mV", m2, 3, 1, "V") +
                              signal_line("ms2.dat", "16", "100(-10)/mmHg", m2, 3, 2, "ABP"));
    std::vector<int> m3 = samples(700, 1, 3000, -32768, 8);
    write_file("ms3.dat", fmt16(m3));
    write_file("ms3.hea", "ms3 1 100 700\n" + signal_line("ms3.dat", "16", "200/mV", m3, 1, 0, "V"));
    write_file("ms.hea", "ms/6 3 100 4230\nms_layout 0\n~ 25\nms1 2000\nms2 1500\n~ 5\nms3 700\n");
    // msb: segments longer than a window: msb1 of two signal files (II
    // scaled by a whole factor, V by 2/3, ABP in format 80 of the layout's
    // gain), a gap, msb2 holding V alone whose file ends 1000 frames before
    // the length the master header gives it, msb1 again
    write_file("msb_layout.hea", "msb_layout 3 100 0\n~ 0 200/mV 12 0 0 0 0 II\n~ 0 200/mV 12 0 0 0 0 V\n"
                                 "~ 0 100(-10)/mmHg 12 0 0 0 0 ABP\n");
    std::vector<int> b1 = samples(9000, 2, 3000, -32768, 9), b1c = samples(9000, 1, 120, -128, 10);
    write_file("msb1a.dat", fmt16(b1));
    write_file("msb1c.dat", fmt80(b1c));
    write_file("msb1.hea", "msb1 3 100 9000\n" + signal_line("msb1a.dat", "16", "100(7)/mV", b1, 2, 0, "II") +
                               signal_line("msb1a.dat", "16", "300(-2)/mV", b1, 2, 1, "V") +
                               signal_line("msb1c.dat", "80", "100(-10)/mmHg", b1c, 1, 0, "ABP"));
    std::vector<int> b2 = samples(5000, 1, 3000, -32768, 11);
    write_file("msb2.dat", fmt16(b2));
    write_file("msb2.hea", "msb2 1 100\n" + signal_line("msb2.dat", "16", "200/mV", b2, 1, 0, "V"));
    write_file("msb.hea", "msb/5 3 100 24300\nmsb_layout 0\n~ 300\nmsb1 9000\nmsb2 6000\nmsb1 9000\n");
    // fx: fixed layout: a segment, a gap, the same segment again; miss: a
    // segment that does not exist
    write_file("fx.hea", "fx/3 2 360 7000\ntwo_a 3000\n~ 1000\ntwo_a 3000\n");
    write_file("two_a.hea", "two_a 2 360 3000\n" + signal_line("two_a.dat", "212", "200/mV", a, 2, 0, "I") +
                                signal_line("two_a.dat", "212", "200/mV", a, 2, 1, "II"));
    write_file("miss.hea", "miss/3 2 360 9000\ntwo_a 3000\nnowhere 3000\ntwo_a 3000\n");

    for (const char *record :
         {"two", "cut", "cut1", "cut2", "cut3", "long", "bad", "hr", "sk", "gath", "sps", "sps32", "skg", "skc", "skt", "skn", "o212", "o16",
          "o212cut", "o16cut", "o212bad", "o16bad", "o212long", "o16long", "o212sk", "empty", "ms", "msb", "fx", "miss",
          "none"}) {
        SCOPED_TRACE(record);
        compare(record);
    }
}

// The shared records in four shards (run in parallel by ctest).
class BulkReadsShared : public BulkReads, public ::testing::WithParamInterface<int> {};

TEST_P(BulkReadsShared, EverySharedRecord) {
    char resolved[PATH_MAX];
    if (!realpath(VORD_SHARED_RECORDS, resolved)) GTEST_SKIP() << "no shared records";
    set_path(resolved);
    std::vector<std::string> records;
    std::string root = resolved;
    FILE *list = popen(("cd '" + root + "' && find . -name '*.hea' | sort").c_str(), "r");
    ASSERT_NE(list, nullptr);
    char line[4096];
    while (std::fgets(line, sizeof line, list)) {
        std::string r = line;
        while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
        records.push_back(r.substr(2, r.size() - 6));  // without "./" and ".hea"
    }
    pclose(list);
    ASSERT_GT(records.size(), 10u);
    for (size_t i = static_cast<size_t>(GetParam()); i < records.size(); i += 4) {
        SCOPED_TRACE(records[i]);
        compare(records[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, BulkReadsShared, ::testing::Range(0, 4));

}  // namespace

namespace {

// Headers whose stated lengths have no files behind them: a gap longer than
// any matrix is refused without being read, and many short segments are
// read once each.
TEST_F(BulkReads, LongGapsAndManySegments) {
    write_file("s.dat", fmt16({1, 2, 3, 4, 5}));
    write_file("s.hea", "s 1 100 5\ns.dat 16 200/mV 12 0 1 15 0 x\n");
    write_file("gap.hea", "gap/2 1 100 2599999999999745\ns 5\n~ 2599999999999740\n");
    std::string many = "many/20000 1 100 100000\n";
    for (int i = 0; i < 20000; ++i) many += i % 2 ? "~ 5\n" : "s 5\n";
    write_file("many.hea", many);
    Arr one = num(1), gap = str("gap"), m = str("many");
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        ASSERT_FALSE(call("VORD_isigopen", {gap.get()}).raised);
        EXPECT_EQ(call(module, {one.get()}).message, "COUNT is too large: the matrix cannot be made.");
        ASSERT_FALSE(call("VORD_isigopen", {m.get()}).raised);
        Result r = call(module, {one.get()});
        ASSERT_FALSE(r.raised) << r.message;
        ASSERT_EQ(mxGetM(r.out.get()), 100000u);
        const double *p = mxGetPr(r.out.get());
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[4], 5);
        EXPECT_EQ(p[5], WFDB_INVALID_SAMPLE);
        EXPECT_EQ(p[99994], 5);
        EXPECT_EQ(p[99995], WFDB_INVALID_SAMPLE);
    }
}

}  // namespace

namespace {

// The one-input form reads the whole record or raises: on a damaged record
// it raises the failure a fresh open meets, whatever the position, the mode
// and the earlier calls (a seek turns the library's length and checksum
// checks off; the whole read starts afresh). Both builds of each module.
TEST_F(BulkReads, WholeReadOfADamagedRecordRaisesFromAnyState) {
    // Two signals of format 16 at 100 Hz, 1000 frames stated.
    std::vector<int> x = samples(1000, 2, 3000, 5, 9);
    const std::string both = signal_line("%.dat", "16", "200/mV", x, 2, 0, "I") +
                             signal_line("%.dat", "16", "200/mV", x, 2, 1, "II");
    auto named = [](std::string text, const std::string &name) {
        for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, name);
        return text;
    };
    // short: 500.5 frames behind the header; cut1: one frame short (the
    // failing read completes the length: a checksum failure); empty: no
    // bytes at all; sum: whole, with a wrong checksum.
    write_file("short.dat", fmt16(std::vector<int>(x.begin(), x.begin() + 1001)));
    write_file("short.hea", "short 2 100 1000\n" + named(both, "short"));
    write_file("cut1.dat", fmt16(std::vector<int>(x.begin(), x.end() - 2)));
    write_file("cut1.hea", "cut1 2 100 1000\n" + named(both, "cut1"));
    write_file("empty.dat", "");
    write_file("empty.hea", "empty 2 100 1000\n" + named(both, "empty"));
    write_file("sum.dat", fmt16(x));
    write_file("sum.hea", "sum 2 100 1000\n" + signal_line("sum.dat", "16", "200/mV", x, 2, 0, "I") +
                              signal_line("sum.dat", "16", "200/mV", x, 2, 1, "II", 1));
    // second: two files, the second holding 400 of its 1000 frames.
    std::vector<int> a = samples(1000, 1, 3000, 5, 10), b = samples(1000, 1, 3000, 5, 11);
    write_file("second_a.dat", fmt16(a));
    write_file("second_b.dat", fmt16(std::vector<int>(b.begin(), b.begin() + 400)));
    write_file("second.hea", "second 2 100 1000\n" + signal_line("second_a.dat", "16", "200/mV", a, 1, 0, "I") +
                                 signal_line("second_b.dat", "16", "200/mV", b, 1, 0, "II"));
    // hr: a signal of 2 samples per frame beside one of 1, 1000 frames
    // stated over 600.
    std::vector<int> h = samples(1000, 3, 3000, 5, 12), h0, h1;
    for (size_t i = 0; i < h.size(); i += 3) {
        h0.insert(h0.end(), {h[i], h[i + 1]});
        h1.push_back(h[i + 2]);
    }
    write_file("hr.dat", fmt16(std::vector<int>(h.begin(), h.begin() + 1800)));
    write_file("hr.hea", "hr 2 100 1000\nhr.dat 16x2 200/mV 12 0 " + std::to_string(h0[0]) + " " +
                             std::to_string(checksum(h0, 1, 0)) + " 0 fast\nhr.dat 16 200/mV 12 0 " +
                             std::to_string(h1[0]) + " " + std::to_string(checksum(h1, 1, 0)) + " 0 slow\n");
    // miss: a segment that does not exist after one of 500 frames.
    std::vector<int> s = samples(500, 2, 3000, 5, 13);
    write_file("seg.dat", fmt16(s));
    write_file("seg.hea", "seg 2 100 500\n" + signal_line("seg.dat", "16", "200/mV", s, 2, 0, "I") +
                              signal_line("seg.dat", "16", "200/mV", s, 2, 1, "II"));
    write_file("miss.hea", "miss/2 2 100 1000\nseg 500\nnowhere 500\n");
    // cutseg: its second segment's file holds 300 of the 500 frames its
    // header (with checksums) and the master header state.
    std::vector<int> c = samples(500, 2, 3000, 5, 14);
    write_file("cutseg_2.dat", fmt16(std::vector<int>(c.begin(), c.begin() + 600)));
    write_file("cutseg_2.hea", "cutseg_2 2 100 500\n" +
                                   signal_line("cutseg_2.dat", "16", "200/mV", c, 2, 0, "I") +
                                   signal_line("cutseg_2.dat", "16", "200/mV", c, 2, 1, "II"));
    write_file("cutseg.hea", "cutseg/2 2 100 1000\nseg 500\ncutseg_2 500\n");

    const std::string eof = "Failure: unexpected physical end of file", sum = "Failure: checksum error";
    const struct {
        const char *record;
        std::string message;
    } records[] = {{"short", eof}, {"cut1", sum}, {"empty", eof}, {"sum", sum},
                   {"second", eof}, {"hr", eof}, {"miss", eof}, {"cutseg", eof}};
    enum Before { fresh, failed_once, seeked, counted_from_0, resampled };
    const char *before_name[] = {"fresh", "after a failure", "after isigsettime(5)", "after (W, 1, 0)",
                                 "after setifreq(150)"};
    static Entry plain_getvec = plain_module(VORD_getvec_PLAIN);
    static Entry plain_getframe = plain_module(VORD_getframe_PLAIN);
    const Entry entries[] = {load_module("VORD_getvec"), load_module("VORD_getframe"), plain_getvec, plain_getframe};
    const char *entry_name[] = {"getvec", "getframe", "getvec (row loop)", "getframe (row loop)"};
    for (const auto &r : records)
        for (int mode : {WFDB_LOWRES, WFDB_HIGHRES})
            for (int before = fresh; before <= resampled; ++before)
                for (int e = 0; e < 4; ++e) {
                    SCOPED_TRACE(std::string(r.record) + (mode ? " high resolution " : " ") + before_name[before] +
                                 ", " + entry_name[e]);
                    wfdbquit();
                    setgvmode(mode);
                    Arr name = str(r.record);
                    ASSERT_FALSE(call("VORD_isigopen", {name.get()}).raised);
                    const bool frames = e % 2 == 1;
                    Arr w = num(frames ? wfdb_input_frame_size() : wfdb_input_vector_size());
                    Arr one = num(1), zero = num(0), five = num(5);
                    if (before == failed_once) EXPECT_TRUE(call(entries[e], {w.get()}).raised);
                    if (before == seeked) call("VORD_isigsettime", {five.get()});  // fails on empty
                    if (before == counted_from_0) call(entries[e], {w.get(), one.get(), zero.get()});
                    if (before == resampled) ASSERT_EQ(setifreq(150), 0);
                    Result res = call(entries[e], {w.get()});
                    EXPECT_TRUE(res.raised);
                    EXPECT_EQ(res.message, r.message);
                }
    setgvmode(WFDB_LOWRES);
}

}  // namespace

namespace {

// A deskewed pair read straight into the columns where the file ends within
// the read, fewer frames on than the skew reads ahead: the frames still
// ahead from before and the file's last ones give the rows after, as the
// reads one by one give them.
TEST_F(BulkReads, SkewedPairEndingWithinAStraightRead) {
    // 4099 frames: the first refill decodes 4096 of them.
    std::vector<int> q = samples(4099, 2, 2000, -2048, 15);
    write_file("end.dat", fmt212(q));
    write_file("end.hea", "end 2 360\nend.dat 212:2 200/mV 12 0 0\nend.dat 212:5 200/mV 12 0 0\n");
    set_path(".");
    char record[] = "end";
    WFDB_Siginfo si[2];
    ASSERT_EQ(isigopen(record, si, 2), 2);
    std::vector<WFDB_Sample> v(2);
    std::vector<int> rows;
    int st;
    while ((st = getvec(v.data())) > 0) rows.insert(rows.end(), v.begin(), v.end());
    ASSERT_EQ(st, -1);
    ASSERT_EQ(rows.size(), 2u * (4099 - 5));
    wfdbquit();
    ASSERT_EQ(isigopen(record, si, 2), 2);
    const size_t ask = 10000, n = rows.size() / 2;
    std::vector<double> m(2 * ask);
    int status = 0;
    EXPECT_EQ(wfdb_read_rows(getvec, v.data(), m.data(), ask, 2, ask, 0, &status, nullptr),
              static_cast<long long>(n));
    EXPECT_EQ(status, -1);
    for (size_t r = 0; r < n; ++r)
        for (size_t k = 0; k < 2; ++k) ASSERT_EQ(m[k * ask + r], rows[2 * r + k]) << "row " << r << " signal " << k;
    wfdbquit();
}

}  // namespace

namespace {

// The buffer given to a bulk read holds the last row read, as after the
// reads one by one: two files, one of them with spf 3, in both resolutions,
// through getvec and getframe.
TEST_F(BulkReads, BufferHoldsTheLastRowRead) {
    std::vector<int> a = samples(5000, 4, 3000, -32768, 21), b = samples(5000, 1, 3000, -32768, 22);
    write_file("lr_a.dat", fmt16(a));
    write_file("lr_b.dat", fmt16(b));
    write_file("lr.hea", "lr 3 100\nlr_a.dat 16 200/mV 12 0 0\nlr_a.dat 16x3 200/mV 12 0 0\nlr_b.dat 16 200/mV 12 0 0\n");
    set_path(".");
    char record[] = "lr";
    for (int mode : {WFDB_LOWRES, WFDB_HIGHRES})
        for (int frames = 0; frames < 2; ++frames)
            for (int half = 0; half < 2; ++half) {
                SCOPED_TRACE(std::string(mode ? "high resolution" : "low resolution") + (frames ? ", getframe" : ", getvec") +
                             (half ? ", one row more" : ""));
                wfdbquit();
                setgvmode(mode);
                WFDB_Siginfo si[3];
                ASSERT_EQ(isigopen(record, si, 3), 3);
                int (*read)(WFDB_Sample *) = frames ? getframe : getvec;
                const unsigned width = static_cast<unsigned>(frames ? wfdb_input_frame_size() : wfdb_input_vector_size());
                // Whole frames (in high resolution 2333 of them, 3 rows each), or one row
                // more (there: a frame half read).
                const size_t rows = (mode == WFDB_HIGHRES && !frames ? 6999 : 3999) + static_cast<size_t>(half);
                std::vector<WFDB_Sample> buffer(width, 12345), one(width);
                std::vector<double> m(rows * width);
                int status = 0;
                ASSERT_EQ(wfdb_read_rows(read, buffer.data(), m.data(), rows, width, rows, 0, &status, nullptr),
                          static_cast<long long>(rows));
                for (unsigned k = 0; k < width; ++k) EXPECT_EQ(buffer[k], m[k * rows + rows - 1]) << "value " << k;
                // And the next read follows on from it.
                wfdbquit();
                setgvmode(mode);
                ASSERT_EQ(isigopen(record, si, 3), 3);
                for (size_t r = 0; r <= rows; ++r) ASSERT_GT(read(one.data()), 0);
                ASSERT_EQ(isigopen(record, si, 3), 3);
                wfdb_read_rows(read, buffer.data(), m.data(), rows, width, rows, 0, &status, nullptr);
                ASSERT_GT(read(buffer.data()), 0);
                EXPECT_EQ(buffer, one);
            }
    wfdbquit();
    setgvmode(WFDB_LOWRES);
}

}  // namespace

namespace {

// FLAC signal files, whose STREAMINFO tells the length: whole, cut inside
// the frames (STREAMINFO promises more than the file holds), a STREAMINFO
// claiming far more, a header stating fewer frames than the stream, more or
// none, several samples per frame, a skew and an offset of FLAC samples, in
// every mode.
TEST_F(BulkReads, FlacRecords) {
    const long frames = 6000;  // blocks of 4096 FLAC samples: several of them
    const struct {
        const char *name;
        int fmt, nsig, spf;
    } written[] = {{"fl", 516, 2, 1}, {"fl8", 508, 3, 1}, {"flspf", 524, 2, 2}};
    for (const auto &w : written) {
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(w.nsig));
        const std::string dat = std::string(w.name) + ".dat";
        for (WFDB_Siginfo &s : si) {
            s = WFDB_Siginfo{};
            s.fname = const_cast<char *>(dat.c_str());
            s.desc = const_cast<char *>("x");
            s.units = const_cast<char *>("mV");
            s.gain = 200;
            s.fmt = w.fmt;
            s.spf = w.spf;
            s.adcres = 12;
        }
        setsampfreq(250);
        ASSERT_EQ(osigfopen(si.data(), static_cast<unsigned>(w.nsig)), w.nsig) << w.name;
        const size_t width = static_cast<size_t>(w.nsig * w.spf);
        std::vector<int> v = samples(static_cast<size_t>(frames), width, w.fmt == 508 ? 120 : 3000,
                                     WFDB_INVALID_SAMPLE, 20 + static_cast<unsigned>(w.fmt));
        for (long f = 0; f < frames; ++f) ASSERT_GE(putvec(v.data() + f * static_cast<long>(width)), 0);
        std::vector<char> name(w.name, w.name + std::strlen(w.name) + 1);
        ASSERT_EQ(newheader(name.data()), 0);
        wfdbquit();
    }
    // The header lines of fl with another file name, format suffix or length.
    const std::string header = read_file("fl.hea");
    const size_t line_end = header.find('\n');
    auto derived = [&](const std::string &name, const std::string &dat, const std::string &suffix,
                       const std::string &length, bool every = false) {
        std::string first = header.substr(0, line_end), rest = header.substr(line_end);
        first = name + first.substr(first.find(' '));
        if (!length.empty()) first = first.substr(0, first.rfind(' ')) + (length == "-" ? "" : " " + length);
        // The suffix on the last signal (a skew of one against the other) or
        // on every one (the group's offset).
        const size_t last = rest.rfind("fl.dat 516");
        rest.replace(last, 10, dat + " 516" + suffix);
        if (const size_t at = rest.find("fl.dat 516"); at < last) rest.replace(at, 10, dat + " 516" + (every ? suffix : ""));
        write_file(name + ".hea", first + rest);
    };
    ASSERT_NE(header.find(" 6000"), std::string::npos) << header;
    const std::string bytes = read_file("fl.dat");
    write_file("flcut.dat", bytes.substr(0, bytes.size() / 2));
    derived("flcut", "flcut.dat", "", "");
    derived("flshort", "fl.dat", "", "4000");
    derived("fllong", "fl.dat", "", "7000");
    derived("flskew", "fl.dat", ":3", "");
    derived("floff", "fl.dat", "+5", "", true);
    derived("flnolen", "fl.dat", "", "-");
    derived("flcutnolen", "flcut.dat", "", "-");
    // A damaged STREAMINFO claiming 2^36 - 1 samples (its 36-bit total: the
    // low 4 bits of byte 21 and bytes 22-25 of the file) for the same frames.
    std::string claim = bytes;
    ASSERT_EQ(claim.substr(0, 4), "fLaC");
    claim[21] = static_cast<char>(claim[21] | 0x0F);
    for (size_t i = 22; i < 26; ++i) claim[i] = static_cast<char>(0xFF);
    write_file("flclaim.dat", claim);
    derived("flclaim", "flclaim.dat", "", "-");
    for (const char *record : {"fl", "fl8", "flspf", "flcut", "flshort", "fllong", "flskew", "floff", "flnolen",
                               "flcutnolen", "flclaim"}) {
        SCOPED_TRACE(record);
        compare(record);
    }
}

}  // namespace
