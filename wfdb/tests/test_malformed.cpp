// Malformed records made here byte by byte: truncated headers and signal
// files, wrong counts, absurd numbers of signals, samples per frame, skews,
// offsets and block sizes, missing segments, annotation files cut inside an
// aux text or a skip, NUL bytes in names. Each case must end with a clear
// status and message, within a bounded number of reads, and without any large
// allocation (every operator new of the process is measured here).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>

// ---- allocation meter: the largest single request and the peak in use ----
namespace {
std::atomic<size_t> g_in_use{0}, g_peak{0}, g_largest{0};
constexpr size_t kHeader = 16;  // keeps the default new alignment

void *metered_alloc(size_t n) {
    void *p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t *>(p) = n;
    size_t now = g_in_use += n;
    for (size_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {}
    for (size_t big = g_largest; n > big && !g_largest.compare_exchange_weak(big, n);) {}
    return static_cast<char *>(p) + kHeader;
}
void metered_free(void *q) {
    if (!q) return;
    void *p = static_cast<char *>(q) - kHeader;
    g_in_use -= *static_cast<size_t *>(p);
    std::free(p);
}
}  // namespace

void *operator new(size_t n) { return metered_alloc(n); }
void *operator new[](size_t n) { return metered_alloc(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept {
    try { return metered_alloc(n); } catch (...) { return nullptr; }
}
void *operator new[](size_t n, const std::nothrow_t &) noexcept {
    try { return metered_alloc(n); } catch (...) { return nullptr; }
}
void operator delete(void *p) noexcept { metered_free(p); }
void operator delete[](void *p) noexcept { metered_free(p); }
void operator delete(void *p, size_t) noexcept { metered_free(p); }
void operator delete[](void *p, size_t) noexcept { metered_free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { metered_free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { metered_free(p); }

namespace {

// A case may allocate buffers for a record and its files, never more.
constexpr size_t kMaxBytes = 16u << 20;
// A read loop that has not ended after this many calls is endless.
constexpr int kMaxReads = 100000;

using Bytes = std::string;

Bytes le16(std::initializer_list<int> words) {
    Bytes b;
    for (int w : words) {
        b += static_cast<char>(w & 0xff);
        b += static_cast<char>((w >> 8) & 0xff);
    }
    return b;
}
// One MIT annotation word: 6-bit code, 10-bit field.
int word(int code, int field) { return (code << 10) | (field & 0x3ff); }

struct File {
    std::string name;
    Bytes bytes;
};

enum class Action {
    Open,      // isigopen(record, 64 records, 64): its status
    Read,      // isigopen, then getvec to the end: the final getvec status
    Frames,    // isigopen, then getframe to the end
    Seek,      // isigopen, then isigsettime(far) : its status
    Annot,     // annopen(record, atr): its status
    AnnRead,   // annopen, then getann to the end: the final getann status
    AhaRead,   // the same for an AHA-format annotator
};

struct Case {
    const char *what;
    std::vector<File> files;
    const char *record;
    Action action;
    int status;           // expected status of the action
    const char *message;  // expected last library message ("" = none)
    long reads = -1;      // for Read/AnnRead: successful reads before the end (-1: not checked)
};

class Malformed : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_malformed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        wfdbquit();
        setgvmode(0);
        wfdb::instance().record = wfdb::RecordState{};
        wfdb::instance().messages = wfdb::MessageState{};
        wfdbquiet();
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        wfdb::instance().record = wfdb::RecordState{};
        wfdbverbose();
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!std::system(cmd.c_str());
    }
    void write(const File &f) {
        std::FILE *out = std::fopen((dir_ + "/" + f.name).c_str(), "wb");
        ASSERT_NE(out, nullptr) << f.name;
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
        std::fclose(out);
    }
    std::string dir_;
};

// The last library message of the case ("" = none: each case starts with none).
std::string last_message() { return wfdb::instance().messages.last; }

// Runs the case's action; returns its status and counts successful reads.
int run(const Case &c, long &reads) {
    std::vector<char> record(c.record, c.record + std::strlen(c.record) + 1);
    reads = 0;
    if (c.action == Action::Annot || c.action == Action::AnnRead || c.action == Action::AhaRead) {
        WFDB_Anninfo ai{const_cast<char *>("atr"), c.action == Action::AhaRead ? WFDB_AHA_READ : WFDB_READ};
        int st = annopen(record.data(), &ai, 1);
        if (c.action == Action::Annot || st < 0) return st;
        WFDB_Annotation a;
        for (int i = 0; i < kMaxReads; ++i) {
            st = getann(0, &a);
            if (st != 0) return st;
            ++reads;
        }
        return 1000;  // never ended
    }
    std::vector<WFDB_Siginfo> si(64);
    int n = isigopen(record.data(), si.data(), 64);
    for (int i = 0; i < n; ++i) {  // the caller's copies
        std::free(si[static_cast<size_t>(i)].fname);
        std::free(si[static_cast<size_t>(i)].desc);
        std::free(si[static_cast<size_t>(i)].units);
    }
    if (c.action == Action::Open || n <= 0) return n;
    if (c.action == Action::Seek) return isigsettime(1000000);
    std::vector<WFDB_Sample> v(1 << 16);
    for (int i = 0; i < kMaxReads; ++i) {
        int st = c.action == Action::Frames ? getframe(v.data()) : getvec(v.data());
        if (st < 0) return st;
        ++reads;
    }
    return 1000;  // never ended
}

TEST_P(Malformed, ClearStatusBoundedWorkSmallMemory) {
    const Case &c = GetParam();
    for (const File &f : c.files) write(f);
    size_t base = g_in_use;
    g_peak = base;
    g_largest = 0;
    long reads = 0;
    int status = run(c, reads);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(last_message(), c.message) << c.what;
    if (c.reads >= 0) EXPECT_EQ(reads, c.reads) << c.what;
    EXPECT_LT(g_largest.load(), kMaxBytes) << c.what;
    EXPECT_LT(g_peak.load() - base, kMaxBytes) << c.what;
}

const std::string kSamples10 = le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

// One 16-byte AHA annotation record: code letter, absolute time, serial.
Bytes aha(char letter, long time, int serial) {
    Bytes b(16, '\0');
    b[1] = letter;
    b[2] = static_cast<char>((time >> 16) & 0xff);
    b[3] = static_cast<char>((time >> 24) & 0xff);
    b[4] = static_cast<char>(time & 0xff);
    b[5] = static_cast<char>((time >> 8) & 0xff);
    b[6] = static_cast<char>(serial & 0xff);
    b[7] = static_cast<char>((serial >> 8) & 0xff);
    return b;
}

// A header of n signal lines, all in one file.
std::string many_signals(int n) {
    std::string h = "r " + std::to_string(n) + " 360\n";
    for (int i = 0; i < n; ++i) h += "r.dat 16\n";
    return h;
}
const std::string k19 = "9223372036854775807";  // LONG_MAX
const std::string kNul("r.d\0at", 6);

const Case kCases[] = {
    // -- headers --
    {"empty header", {{"r.hea", ""}}, "r", Action::Open, -2, "init: record r header is empty\n"},
    {"header cut inside the record line", {{"r.hea", "r 2 3"}}, "r", Action::Open, -2,
     "init: unexpected EOF in header file for record r\n"},
    {"header cut inside the signal lines", {{"r.hea", "r 3 360 10\nr.dat 16 200 12 0 0 0 0 a\nr.d"}},
     "r", Action::Open, -2, "init: illegal format for signal 1, record r\n"},
    {"fewer signal lines than signals", {{"r.hea", "r 3 360\nr.dat 16\n"}}, "r", Action::Open, -2,
     "init: unexpected EOF in header file for record r\n"},
    {"two thousand million signals", {{"r.hea", "r 2000000000 360\nr.dat 16\n"}}, "r", Action::Open,
     -2, "init: unexpected EOF in header file for record r\n"},
    {"signal count beyond int", {{"r.hea", "r " + k19 + " 360\nr.dat 16\n"}}, "r", Action::Open, -2,
     "init: unexpected EOF in header file for record r\n"},
    // The count is read unsigned: -4 asks for more signal lines than any file has.
    {"negative signal count", {{"r.hea", "r -4 360\n"}}, "r", Action::Open, -2,
     "init: unexpected EOF in header file for record r\n"},
    {"negative number of samples", {{"r.hea", "r 1 360 -5\nr.dat 16\n"}}, "r", Action::Open, -2,
     "init: number of samples in record r header is incorrect\n"},
    {"frequency beyond double", {{"r.hea", "r 1 1e999\nr.dat 16\n"}, {"r.dat", kSamples10}}, "r",
     Action::Read, -1, "", 10},
    {"samples per frame beyond int", {{"r.hea", "r 1 360\nr.dat 16x" + k19 + "\n"}, {"r.dat", kSamples10}},
     "r", Action::Open, -3, "isigopen: total frame size too large in record r\n"},
    {"two thousand million samples per frame",
     {{"r.hea", "r 1 360\nr.dat 16x2000000000\n"}, {"r.dat", kSamples10}}, "r", Action::Open, -3,
     "isigopen: total frame size too large in record r\n"},
    {"total frame size beyond int",
     {{"r.hea", "r 2 360\nr.dat 16x2000000000\nr.dat 16x2000000000\n"}, {"r.dat", kSamples10}}, "r",
     Action::Open, -3, "isigopen: total frame size too large in record r\n"},
    {"absurd skew", {{"r.hea", "r 1 360\nr.dat 16:2000000000\n"}, {"r.dat", kSamples10}}, "r",
     Action::Open, -3, "isigopen: maximum skew too large in record r\n"},
    {"byte offset beyond the file", {{"r.hea", "r 1 360\nr.dat 16+" + k19 + "\n"}, {"r.dat", kSamples10}},
     "r", Action::Read, -1, "", 0},
    // Checksum 0 is stated, so the read that completes the length reports it.
    {"absurd block size",
     {{"r.hea", "r 1 360 10\nr.dat 16 200 12 0 0 0 2000000000\n"}, {"r.dat", kSamples10}}, "r",
     Action::Read, -4, "getvec: checksum error in signal 0\n", 9},
    {"absurd record length, short file",
     {{"r.hea", "r 1 360 " + k19 + "\nr.dat 16 200 12 0 1 0 0\n"}, {"r.dat", kSamples10}}, "r",
     Action::Read, -3, "getvec: unexpected EOF in signal 0\n", 10},
    {"seek far beyond a short file", {{"r.hea", "r 1 360\nr.dat 16\n"}, {"r.dat", kSamples10}}, "r",
     Action::Seek, -1, ""},
    {"twenty thousand signals in one group, more than the slots",
     {{"r.hea", many_signals(20000)}, {"r.dat", kSamples10}}, "r", Action::Open, 0,
     "isigopen: none of the signals for record r is readable\n"},
    {"a header line of a million characters",
     {{"r.hea", "r 1 360\nr.dat 16 200 12 0 0 0 0 " + std::string(1000000, 'd') + "\n"},
      {"r.dat", kSamples10}}, "r", Action::Read, -1, "", 10},
    {"NUL byte in the signal file name", {{"r.hea", "r 1 360\n" + kNul + " 16\n"}, {"r.dat", kSamples10}},
     "r", Action::Open, 0, "isigopen: none of the signals for record r is readable\n"},
    {"NUL byte in the record line", {{"r.hea", std::string("r\0x 1 360\nr.dat 16\n", 19)}}, "r",
     Action::Open, -2, "init: record name in record r header is incorrect\n"},
    // -- signal files --
    {"format 16 file cut inside a sample",
     {{"r.hea", "r 1 360 6\nr.dat 16 200 12 0 1 0 0\n"}, {"r.dat", kSamples10.substr(0, 7)}}, "r",
     Action::Read, -3, "getvec: unexpected EOF in signal 0\n", 3},
    {"format 212 file cut inside a pair",
     {{"r.hea", "r 2 360 4\nr.dat 212 200 12 0 0 0 0\nr.dat 212 200 12 0 0 0 0\n"},
      {"r.dat", std::string("\x01\x00\x02\x03\x00", 5)}}, "r", Action::Read, -3,
     "getvec: unexpected EOF in signal 1\n", 1},
    // One frame short: the end and the checksum are both reported.
    {"format 310 file cut inside a word",
     {{"r.hea", "r 3 360 2\nr.dat 310 200 10 0 0 0 0\nr.dat 310 200 10 0 0 0 0\n"
                "r.dat 310 200 10 0 0 0 0\n"},
      {"r.dat", std::string("\x02\x00\x04\x00\x06", 5)}}, "r", Action::Read, -4,
     "getvec: checksum error in signal 2\n", 1},
    {"empty signal file, no length", {{"r.hea", "r 1 360\nr.dat 16\n"}, {"r.dat", ""}}, "r", Action::Read,
     -1, "", 0},
    // -- multi-segment records --
    {"missing segment",
     {{"m.hea", "m/2 1 360 20\ns1 10\ns2 10\n"}, {"s1.hea", "s1 1 360 10\ns1.dat 16\n"},
      {"s1.dat", kSamples10}}, "m", Action::Read, -3, "getvec: error opening segment s2\n", 10},
    {"two thousand million segments", {{"m.hea", "m/2000000000 1 360\ns1 10\n"}}, "m", Action::Open, -2,
     "init: unexpected EOF in header file for record m\n"},
    {"segment lengths beyond long",
     {{"m.hea", "m/2 1 360\ns1 10\ns2 " + k19 + "\n"}, {"s1.hea", "s1 1 360 10\ns1.dat 16\n"},
      {"s1.dat", kSamples10}}, "m", Action::Read, -3, "getvec: error opening segment s2\n", 10},
    {"nested multi-segment record",
     {{"m.hea", "m/1 1 360 10\nn 10\n"}, {"n.hea", "n/1 1 360 10\ns1 10\n"},
      {"s1.hea", "s1 1 360 10\ns1.dat 16\n"}, {"s1.dat", kSamples10}}, "m", Action::Open, -2,
     "init: record n cannot be nested in another multi-segment record\n"},
    {"NUL byte in a segment name",
     {{"m.hea", std::string("m/1 1 360 10\ns\0001 10\n", 20)}, {"s1.hea", "s1 1 360 10\ns1.dat 16\n"},
      {"s1.dat", kSamples10}}, "m", Action::Open, -1, "init: can't open header for record s\n"},
    // -- annotation files (MIT format) --
    {"annotation file cut inside an aux text",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(63, 6)}) + "ab"}}, "r", Action::AnnRead,
     -3, "getann: unexpected EOF in annotator atr\n", 0},
    {"aux text longer than the rest of the file",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(1, 5), word(63, 1000)}) + "abcd"}}, "r",
     Action::AnnRead, -3, "getann: unexpected EOF in annotator atr\n", 1},
    {"annotation file cut inside a skip",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(59, 0), 0})}}, "r", Action::AnnRead, -3,
     "getann: unexpected EOF in annotator atr\n", 1},
    // The reader works one annotation ahead: the one being assembled is lost.
    {"annotation file of an odd length",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(1, 5)}) + "\x01"}}, "r", Action::AnnRead,
     -3, "getann: unexpected EOF in annotator atr\n", 1},
    {"annotation file without its end mark",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(1, 5)})}}, "r", Action::AnnRead, -3,
     "getann: unexpected EOF in annotator atr\n", 1},
    {"skip to the largest time, then more",
     {{"r.hea", "r 0 360\n"},
      {"r.atr", le16({word(59, 0), 0x7fff, 0xffff, word(1, 1023), word(1, 1023), 0})}}, "r",
     Action::AnnRead, -1, ""},
    // -- annotation files (AHA format) --
    {"AHA file cut inside a record",
     {{"r.hea", "r 0 360\n"}, {"r.atr", aha('N', 10, 1) + aha('V', 20, 2).substr(0, 9)}}, "r",
     Action::AhaRead, -3, "getann: unexpected EOF in annotator atr\n"},
    {"AHA file without its end record",
     {{"r.hea", "r 0 360\n"}, {"r.atr", aha('N', 10, 1) + aha('V', 20, 2)}}, "r", Action::AhaRead, -3,
     "getann: unexpected EOF in annotator atr\n"},
    {"AHA time beyond 32 bits of samples",
     {{"r.hea", "r 0 360\n"}, {"r.atr", aha('N', 0x7fffffff, 1) + aha('N', -1, 2) + Bytes(16, '\xff')}},
     "r", Action::AhaRead, -1, "", 2},
    {"aux text of NUL bytes",
     {{"r.hea", "r 0 360\n"}, {"r.atr", le16({word(1, 10), word(63, 4), 0, 0, 0})}}, "r",
     Action::AnnRead, -1, "", 1},
};

std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    std::string n;
    for (const char *p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Malformed, ::testing::ValuesIn(kCases), case_name);

}  // namespace

namespace {
// The meter itself sees a request above the limit (so the checks above can fail).
TEST(AllocationMeter, SeesLargeRequests) {
    g_largest = 0;
    std::vector<char> big(kMaxBytes + 1, 'x');
    std::FILE *sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    std::fwrite(big.data(), 1, 1, sink);
    std::fclose(sink);
    EXPECT_GT(g_largest.load(), kMaxBytes);
}
}  // namespace
