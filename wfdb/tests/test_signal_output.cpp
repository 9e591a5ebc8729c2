// Output signals: osigfopen checks, putvec storage of every fixed format
// (byte-exact against the documented layouts), checksums and counts, block
// padding, write failures and the flush at exit.
#include "output_fixture.hpp"

#include <sys/wait.h>

#include <climits>
#include <random>

#include "signal_output.hpp"
#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

using namespace output_test;

namespace {

class SignalOutput : public OutputTest {};

// Opens one signal of `fmt` in file "x.dat", writes `values` one frame each,
// closes, and returns the file's bytes.
std::string write_one(int fmt, const std::vector<int> &values, int *last_status = nullptr) {
    std::vector<Signal> sig{Signal("x.dat", fmt)};
    auto si = infos(sig);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void
    // and this one returns the bytes.
    EXPECT_EQ(osigfopen(si.data(), 1), 1);
    for (int v : values) {
        int status = putvec(&v);
        if (last_status) *last_status = status;
    }
    // Closing comes before reading: a last incomplete unit, such as an odd sample in format 212,
    // reaches the file by now, so the returned bytes are the whole output.
    wfdbquit();
    return read_file("x.dat");
}

// Format 212 packs two 12-bit samples in three bytes: the low byte of the first, a byte with both
// high nibbles (the first sample's in the low half), then the low byte of the second. Frame {300,
// -4} is 0x12c and 0xffc, which gives 2c f1 fc.
TEST_F(SignalOutput, Format212TwoSignalsWorkedExample) {
    std::vector<Signal> sig{Signal("a.dat", 212), Signal("a.dat", 212)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    int frames[5][2] = {{-100, 0}, {0, -1}, {100, -2}, {200, -3}, {300, -4}};
    for (auto &f : frames) EXPECT_EQ(putvec(f), 2);
    wfdbquit();
    EXPECT_EQ(hex(read_file("a.dat")), "9c 0f 00 00 f0 ff 64 f0 fe c8 f0 fd 2c f1 fc");
}

// The expected bytes are written as hex() prints them: lowercase pairs with single spaces. The
// table for invalid samples reuses this type, and there the bytes are those of one sample.
struct FormatCase {
    int fmt;
    std::string expected;  // bytes of the stream 0, 1, -1, 100
};

// The formats differ in byte order, offset and packing. 16 is little-endian and 61 big-endian; 80
// and 160 add 128 and 32768, so 100 becomes e4 in format 80 and 64 80 in format 160. Format 8
// stores differences: 0, 1, -1, 100 gives 0, 1, -2, 101, that is 00 01 fe 65.
TEST_F(SignalOutput, EachFixedFormatStoresTheDocumentedBytes) {
    const FormatCase cases[] = {
        {16, "00 00 01 00 ff ff 64 00"},
        {61, "00 00 00 01 ff ff 00 64"},
        {80, "80 81 7f e4"},
        {160, "00 80 01 80 ff 7f 64 80"},
        {24, "00 00 00 01 00 00 ff ff ff 64 00 00"},
        {32, "00 00 00 00 01 00 00 00 ff ff ff ff 64 00 00 00"},
        {212, "00 00 01 ff 0f 64"},
        {8, "00 01 fe 65"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hex(write_one(c.fmt, {0, 1, -1, 100})), c.expected) << "format " << c.fmt;
    }
    // Three-sample units of 310 and 311.
    EXPECT_EQ(hex(write_one(310, {0, 1, -1})), "00 f8 02 f8");
    // 311 puts three 10-bit samples in one little-endian 32-bit word, from the low bits up: 1 <<
    // 10 plus 0x3ff << 20 is 0x3ff00400. 310 above uses two 16-bit words, each with one sample
    // shifted left by one bit, and splits the third sample over the top five bits of both, hence
    // f8 twice.
    EXPECT_EQ(hex(write_one(311, {0, 1, -1})), "00 04 f0 3f");
}

// Seventeen samples leave a remainder in each packed format. 212 has 8 pairs (24 bytes) and a lone
// sample in 2 bytes, 26 in all. 310 and 311 have 5 full units (20 bytes) and two samples left
// over, which take a whole 4-byte unit. Format 16 has no units to fill: 17 * 2 = 34.
TEST_F(SignalOutput, TrailingPartialUnitsAtClose) {
    std::vector<int> seventeen(17, 5);
    EXPECT_EQ(write_one(212, seventeen).size(), 26u);
    EXPECT_EQ(write_one(310, seventeen).size(), 24u);
    EXPECT_EQ(write_one(311, seventeen).size(), 24u);
    EXPECT_EQ(write_one(16, seventeen).size(), 34u);
}

// The code for an invalid sample is the most negative value the format can hold: -32768 is 00 80
// in format 16, and -128 plus the offset of 128 is 00 in format 80. In 212 it is 0x800, written
// here as a lone sample in two bytes.
TEST_F(SignalOutput, InvalidSampleBecomesTheFormatsCode) {
    const FormatCase cases[] = {
        {16, "00 80"}, {61, "80 00"}, {80, "00"}, {160, "00 00"},
        {24, "00 00 80"}, {32, "00 00 00 80"}, {212, "00 08"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(write_one(c.fmt, {WFDB_INVALID_SAMPLE})), c.expected) << "format " << c.fmt;
}

// 70000 is 0x11170. Sixteen bits of it leave 0x1170 and twelve bits leave 0x170, so the value
// wraps and is not clamped to the largest one, unlike the differences of format 8.
TEST_F(SignalOutput, OutOfRangeValuesKeepTheLowBits) {
    EXPECT_EQ(hex(write_one(16, {70000})), "70 11");  // 4464
    EXPECT_EQ(hex(write_one(212, {70000})), "70 01");  // 368
}

// A difference must fit in -128..127. From 100 to -100 is -200, stored as -128, so a reader gets
// -28. The next difference is taken from that -28, not from the input -100: 200 + 28 = 228 is
// stored as 127, giving 99. Measuring from the stored value lets the output catch up with the
// input instead of drifting away from it.
TEST_F(SignalOutput, Format8ClampsDifferencesAndReportsIt) {
    std::vector<Signal> sig{Signal("d.dat", 8)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    const int input[] = {0, 1, -1, 100, -100, 200};
    // putvec returns 0 for the two clamped samples, though it has stored them: the file below
    // holds six bytes, one for each call.
    const int status[] = {1, 1, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        int v = input[i];
        EXPECT_EQ(putvec(&v), status[i]) << "sample " << i;
    }
    EXPECT_EQ(wfdb::instance().output.signals[0].initval, 0);
    EXPECT_EQ(wfdb::output_checksum(0), 0 + 1 - 1 + 100 - 28 + 99);  // the stored values
    wfdbquit();
    EXPECT_EQ(hex(read_file("d.dat")), "00 01 fe 65 80 7f");
}

TEST_F(SignalOutput, ChecksumsCountsAndInitialValues) {
    // Two files: a.dat holds an spf-2 signal and a plain one, b.dat one signal.
    std::vector<Signal> sig{Signal("a.dat", 16, 0, 2), Signal("a.dat", 16, 0), Signal("b.dat", 212, 1)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 3), 3);
    for (int f = 0; f < 5; ++f) {
        // One frame lists the samples signal by signal: two for the spf-2 signal, then one for
        // each of the others. putvec returns the number of signals, 3, not the 4 samples it takes.
        int v[4] = {f, 10 * f, 70000 + f, -f - 7};
        EXPECT_EQ(putvec(v), 3);
    }
    const auto &o = wfdb::instance().output;
    EXPECT_EQ(o.signals[0].initval, 0);
    // Both samples of each frame count: the sum of f + 10 * f for f = 0..4 is 11 * 10 = 110.
    EXPECT_EQ(wfdb::output_checksum(0), 110);
    EXPECT_EQ(wfdb::output_frames(0), 5);
    EXPECT_EQ(wfdb::output_frames(2), 5);
    // There is no signal 3, and asking for its count gives 0.
    EXPECT_EQ(wfdb::output_frames(3), 0);
    EXPECT_EQ(o.signals[1].initval, 70000);  // not truncated to the format
    // The sum is kept wider than 16 bits and uses the values given to putvec, not the wrapped ones
    // in the file: 350010.
    EXPECT_EQ(wfdb::output_checksum(1), 5 * 70000 + 10);
    EXPECT_EQ(o.signals[2].initval, -7);
    EXPECT_EQ(o.out_time, 5);
    EXPECT_EQ(wfdb_output_frame_size(), 4);  // samples one putvec takes
    wfdbquit();
    // a.dat interleaves frame by frame: a0 a1 b0 per frame.
    std::string a = read_file("a.dat");
    ASSERT_EQ(a.size(), 5u * 3 * 2);
    // Bytes 6 to 11 are the second frame, f = 1: samples 1 and 10 of the first signal, then 70001
    // (0x11171), whose low 16 bits are stored as 71 11.
    EXPECT_EQ(hex(a.substr(6, 6)), "01 00 0a 00 71 11");
    EXPECT_EQ(read_file("b.dat").size(), 8u);  // 5 samples of 212: two units and a short one
}

TEST_F(SignalOutput, PutvecWithoutOutputSignals) {
    EXPECT_EQ(wfdb_output_frame_size(), 0);
    int v[2] = {1, 2};
    EXPECT_EQ(putvec(v), 0);
}

// One sample takes two bytes, yet the file must fill a whole block of 3 MiB, so nearly all of it
// is padding written at close.
TEST_F(SignalOutput, BlockSizeFarLargerThanTheData) {
    std::vector<Signal> sig{Signal("big.dat", 16)};
    sig[0].info.bsize = 3 << 20;
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    int v = 1;
    putvec(&v);
    wfdbquit();
    EXPECT_EQ(read_file("big.dat").size(), 3u << 20);
}

// 300 samples are 600 bytes, which take two blocks of 512. The remaining 1024 - 600 = 424 bytes
// are zeros, and the last sample stays directly before them at byte 598.
TEST_F(SignalOutput, BlockSizePadsTheLastBlock) {
    std::vector<Signal> sig{Signal("p.dat", 16)};
    sig[0].info.bsize = 512;
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    for (int i = 0; i < 300; ++i) putvec(&i);
    wfdbquit();
    std::string data = read_file("p.dat");
    ASSERT_EQ(data.size(), 1024u);
    EXPECT_EQ(data.substr(600), std::string(424, '\0'));
    EXPECT_EQ(hex(data.substr(598, 2)), "2b 01");  // 299
}

// A format-0 signal named "~" has no file, but it keeps its place in the frame and in putvec's
// result. The 3 goes nowhere and the 4 belongs to the second signal.
TEST_F(SignalOutput, FormatZeroWithAndWithoutFile) {
    std::vector<Signal> sig{Signal("~", 0), Signal("z.dat", 0, 1)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    int v[2] = {3, 4};
    EXPECT_EQ(putvec(v), 2);
    EXPECT_FALSE(exists("~"));
    EXPECT_EQ(wfdb::instance().output.signals[1].fmt, 16);  // a named format-0 file is written as 16
    wfdbquit();
    EXPECT_EQ(hex(read_file("z.dat")), "04 00");
}

// Two format-0 signals in one named file: one format-16 file holding both.
TEST_F(SignalOutput, TwoFormatZeroSignalsInOneNamedFile) {
    std::vector<Signal> sig{Signal("zz.dat", 0), Signal("zz.dat", 0)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    int v[2][2] = {{3, 4}, {-1, 300}};
    EXPECT_EQ(putvec(v[0]), 2);
    EXPECT_EQ(putvec(v[1]), 2);
    setsampfreq(100);
    // The header is written while the outputs are open, since it takes its lengths, initial values
    // and checksums from them. Here the signals start at 3 and 4 and sum to 3 - 1 = 2 and 4 + 300
    // = 304.
    ASSERT_EQ(newheader(const_cast<char *>("zz")), 0);
    wfdbquit();
    EXPECT_EQ(hex(read_file("zz.dat")), "03 00 04 00 ff ff 2c 01");
    EXPECT_EQ(read_file("zz.hea"),
              "zz 2 100 2\r\nzz.dat 16 200 12 0 3 2 0\r\nzz.dat 16 200 12 0 4 304 0\r\n");
}

// Each case spoils one valid description. A plain function pointer is enough for edit because the
// lambdas capture nothing.
struct SpecCase {
    const char *what;
    void (*edit)(std::vector<Signal> &);
    std::string message;
};

TEST_F(SignalOutput, OsigfopenRefusesBadDescriptions) {
    const SpecCase cases[] = {
        {"long texts", [](std::vector<Signal> &s) { s[1].desc = std::string(206 - s[1].fname.size(), 'd'); },
         "osigfopen: error in specification of signal 1\n"},
        {"negative block size", [](std::vector<Signal> &s) { s[0].info.bsize = -1; },
         "osigfopen: error in specification of signal 0\n"},
        {"unknown format", [](std::vector<Signal> &s) { s[2].info.fmt = 17; },
         "osigfopen: error in specification of signal 2\n"},
        {"same file, new group", [](std::vector<Signal> &s) { s[1].info.group = 1; s[2].info.group = 2; },
         "osigfopen: incorrect file name or group for signal 1\n"},
        {"other file, same group", [](std::vector<Signal> &s) { s[2].info.group = 0; },
         "osigfopen: incorrect file name or group for signal 2\n"},
        {"first entry in group 1", [](std::vector<Signal> &s) { for (auto &x : s) x.info.group++; },
         "osigfopen: incorrect file name or group for signal 0\n"},
        {"group jump", [](std::vector<Signal> &s) { s[2].info.group = 2; },
         "osigfopen: incorrect file name or group for signal 2\n"},
        {"formats differ in a group", [](std::vector<Signal> &s) { s[1].info.fmt = 212; },
         "osigfopen: error in specification of signal 0 or 1\n"},
    };
    for (const auto &c : cases) {
        // The starting point is valid and rebuilt for each case: two signals share a.dat in group
        // 0 and b.dat is group 1. Groups must start at 0, rise by at most one and change exactly
        // when the file name does, so the edits that break this are reported for the first signal
        // that does not fit.
        std::vector<Signal> sig{Signal("a.dat", 16), Signal("a.dat", 16), Signal("b.dat", 16, 1)};
        c.edit(sig);
        auto si = infos(sig);
        EXPECT_EQ(osigfopen(si.data(), 3), -2) << c.what;
        EXPECT_EQ(last_message(), c.message) << c.what;
        // A refusal leaves no output signals behind, not even those listed before the bad one.
        EXPECT_TRUE(wfdb::instance().output.signals.empty()) << c.what;
    }
    // Exactly 200 characters of name and description are accepted.
    std::vector<Signal> sig{Signal("a.dat", 16)};
    sig[0].desc = std::string(195, 'd');
    auto si = infos(sig);
    EXPECT_EQ(osigfopen(si.data(), 1), 1);
}

// "plain" is a regular file, so no file can be created beneath it. The first signal's file could
// be opened, but the failure of the second drops both, and putvec then has nothing to write to.
TEST_F(SignalOutput, OsigfopenCannotCreateTheFile) {
    write_file("plain", "x");
    std::vector<Signal> sig{Signal("ok.dat", 16), Signal("plain/x.dat", 16, 1)};
    auto si = infos(sig);
    EXPECT_EQ(osigfopen(si.data(), 2), -3);
    EXPECT_EQ(last_message(), "osigfopen: can't open plain/x.dat\n");
    EXPECT_TRUE(wfdb::instance().output.signals.empty());
    int v[2] = {1, 2};
    EXPECT_EQ(putvec(v), 0);
}

TEST_F(SignalOutput, OsigfopenWithNothingClosesTheOutputs) {
    std::vector<Signal> sig{Signal("c.dat", 16)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    int v = 7;
    putvec(&v);
    EXPECT_EQ(osigfopen(nullptr, 0), 0);
    EXPECT_EQ(hex(read_file("c.dat")), "07 00");  // flushed and closed
    EXPECT_EQ(putvec(&v), 0);
}

// /dev/full accepts being opened and fails each write with "No space left on device". Buffering
// hides that at first, so the loop writes up to 2^21 samples (4 MiB) until a buffer has to be
// emptied and putvec returns -1.
TEST_F(SignalOutput, WriteErrorsAreFailures) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::vector<Signal> sig{Signal("/dev/full", 16)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    int status = 1;
    std::vector<int> v(1, 9);
    for (int i = 0; i < (1 << 21) && status >= 0; ++i) status = putvec(v.data());
    EXPECT_EQ(status, -1);
    EXPECT_EQ(last_message(), "putvec: write error in signal 0\n");
    // Closing reports the loss too, and the next osigfopen says so.
    EXPECT_EQ(osigfopen(nullptr, 0), -4);
    EXPECT_EQ(last_message(), "osigclose: write error in signal group 0: /dev/full: No space left on device\n");

    // A loss found only at close: a few samples still in the buffers.
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    // This one sample stays in the buffer, so putvec succeeds and the error first shows when
    // closing empties it.
    EXPECT_EQ(putvec(v.data()), 1);
    EXPECT_EQ(osigfopen(nullptr, 0), -4);
}

// The flush at exit can only be seen from outside, so a child process writes and ends, and the
// parent reads its files. The child uses exit codes instead of gtest assertions to report
// failures.
TEST_F(SignalOutput, DataIsWrittenWhenTheProcessEndsWithoutWfdbquit) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<Signal> sig{Signal("exit.dat", 212), Signal("exit.dat", 212)};
        auto si = infos(sig);
        // _exit skips the exit handlers, unlike std::exit below, which runs them and so gives the
        // library its chance to write the buffered data. Codes 3 and 4 tell the parent which call
        // failed.
        if (osigfopen(si.data(), 2) != 2) _exit(3);
        for (int i = 0; i < 1001; ++i) {
            int v[2] = {i % 2000, -(i % 2000)};
            putvec(v);
        }
        if (newheader(const_cast<char *>("exit")) != 0) _exit(4);
        std::exit(0);  // no wfdbquit
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("exit.dat").size(), 1001u * 3);
    // The frequency is 0 in this header because the child sets none; 1001 is the number of frames.
    EXPECT_EQ(read_file("exit.hea").substr(0, 14), "exit 2 0 1001\r");
}

// One frame is 600000 bytes while the stream buffer may hold at most 262144, so a single putvec
// has to empty the buffer several times. The last check looks at samples 999 and 1000 of the
// second frame, where the values go from 999 (e7 03) back to 0.
TEST_F(SignalOutput, LargeSpfDoesNotNeedAHugeBuffer) {
    std::vector<Signal> sig{Signal("big.dat", 16, 0, 300000)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    EXPECT_LE(wfdb::instance().output.groups[0].stream.size(), 1u << 18);
    std::vector<int> frame(300000);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<int>(i % 1000);
    EXPECT_EQ(putvec(frame.data()), 1);
    EXPECT_EQ(putvec(frame.data()), 1);
    wfdbquit();
    std::string data = read_file("big.dat");
    ASSERT_EQ(data.size(), 1200000u);
    EXPECT_EQ(hex(data.substr(600000 + 2 * 999, 4)), "e7 03 00 00");
}

// A size of 0 selects the default, 8192, and the result is the size now in force. A negative size
// gives -2, and a change while outputs are open gives -1.
TEST_F(SignalOutput, SetobsizeOnlyWhileNoOutputsAreOpen) {
    EXPECT_EQ(setobsize(0), 8192);
    EXPECT_EQ(setobsize(1000), 1000);
    EXPECT_EQ(setobsize(-5), -2);
    EXPECT_EQ(last_message(), "setobsize: illegal buffer size -5\n");
    std::vector<Signal> sig{Signal("o.dat", 16)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    EXPECT_EQ(setobsize(100), -1);
    EXPECT_EQ(last_message(), "setobsize: can't change buffer size after osig[f]open\n");
}

// Each line exercises different defaults: the first has no baseline, the second stops after the
// initial value, and the third gives 0 samples per frame and a baseline of 3 that differs from its
// ADC zero of 1.
const char kTemplate[] =
    "tmpl 3 250\r\n"
    "t0.dat 212 100/mV 11 5 7 0 0 first\r\n"
    "t0.dat 212 200 12 0 0\r\n"
    "t1.dat 16x0 50(3)/uV 16 1 -4 0 0 third\r\n";

// osigopen takes the signal descriptions from an existing header and opens their files for
// writing. Fields left out are filled in: the baseline of signal 0 is its ADC zero, 5, and signal
// 1 gets a description made from the record name without ".hea". Lengths and checksums start at 0
// because nothing has been written yet.
TEST_F(SignalOutput, OsigopenFromATemplateHeader) {
    write_file("tmpl.hea", kTemplate);
    WFDB_Siginfo si[3];
    char name[] = "tmpl.hea";
    ASSERT_EQ(osigopen(name, si, 3), 3);
    EXPECT_STREQ(name, "tmpl.hea");  // the caller's text is not cut
    EXPECT_EQ(wfdb::instance().record.frame_freq, 250);
    EXPECT_STREQ(si[0].fname, "t0.dat");
    EXPECT_STREQ(si[0].desc, "first");
    EXPECT_STREQ(si[0].units, "mV");
    EXPECT_EQ(si[0].gain, 100);
    EXPECT_EQ(si[0].adcres, 11);
    EXPECT_EQ(si[0].adczero, 5);
    EXPECT_EQ(si[0].initval, 7);
    EXPECT_EQ(si[0].baseline, 5);
    EXPECT_EQ(si[0].fmt, 212);
    EXPECT_EQ(si[1].units, nullptr);
    EXPECT_STREQ(si[1].desc, "record tmpl, signal 1");
    EXPECT_EQ(si[1].group, 0u);
    EXPECT_EQ(si[2].group, 1u);
    EXPECT_EQ(si[2].spf, 1);  // x0 opens as 1
    EXPECT_EQ(si[2].baseline, 3);
    EXPECT_EQ(si[2].initval, -4);
    for (const auto &d : si) {
        EXPECT_EQ(d.nsamp, 0);
        EXPECT_EQ(d.cksum, 0);
    }
    int v[3] = {1, 2, 3};
    EXPECT_EQ(putvec(v), 3);
    wfdbquit();
    EXPECT_EQ(hex(read_file("t0.dat")), "01 00 02");
    EXPECT_EQ(hex(read_file("t1.dat")), "03 00");
}

TEST_F(SignalOutput, OsigopenKeepsOpenSignalsWithPlus) {
    write_file("tmpl.hea", kTemplate);
    write_file("more.hea", "more 1 250\r\nm.dat 16 200 12 0 0\r\n");
    WFDB_Siginfo si[1];
    WFDB_Siginfo first[2];
    ASSERT_EQ(osigopen(const_cast<char *>("tmpl"), first, 2), 2);
    ASSERT_EQ(osigopen(const_cast<char *>("+more"), si, 1), 1);
    // Group 0 in more.hea becomes 1 here, after the group of t0.dat that is already open. Without
    // this shift two files would share a group.
    EXPECT_EQ(si[0].group, 1u);
    EXPECT_STREQ(first[0].desc, "first");  // still valid after more signals were added
    EXPECT_STREQ(si[0].fname, "m.dat");
    int v[3] = {1, 2, 3};
    EXPECT_EQ(putvec(v), 3);
    // Without '+' the open signals are closed first.
    ASSERT_EQ(osigopen(const_cast<char *>("more"), si, 1), 1);
    EXPECT_EQ(si[0].group, 0u);
    // With the old signals closed, the new one takes v[0]. m.dat is created afresh and ends as 01
    // 00, not with the 3 written to it before.
    EXPECT_EQ(putvec(v), 1);
    wfdbquit();
    EXPECT_EQ(hex(read_file("t0.dat")), "01 00 02");
    EXPECT_EQ(hex(read_file("m.dat")), "01 00");
}

// The results tell the causes apart: -3 for too few signals in the header or an output file that
// cannot be created, -1 for a header that is not found, -2 for one that cannot be used, here with
// a frequency of -5.
TEST_F(SignalOutput, OsigopenFailures) {
    write_file("tmpl.hea", kTemplate);
    WFDB_Siginfo si[4];
    EXPECT_EQ(osigopen(const_cast<char *>("tmpl"), si, 4), -3);
    EXPECT_EQ(last_message(), "osigopen: record tmpl has fewer signals than needed\n");
    EXPECT_EQ(osigopen(const_cast<char *>("absent"), si, 1), -1);
    write_file("bad.hea", "bad 1 -5\r\nb.dat 16\r\n");
    EXPECT_EQ(osigopen(const_cast<char *>("bad"), si, 1), -2);
    write_file("plain", "x");
    write_file("nofile.hea", "nofile 1 250\r\nplain/x.dat 16 200 12 0 0\r\n");
    EXPECT_EQ(osigopen(const_cast<char *>("nofile"), si, 1), -3);
    EXPECT_EQ(last_message(), "osigopen: can't open plain/x.dat\n");
    // Zero signals only closes the outputs.
    ASSERT_EQ(osigopen(const_cast<char *>("tmpl"), si, 1), 1);
    EXPECT_EQ(osigopen(const_cast<char *>("tmpl"), si, 0), 0);
    int v = 1;
    EXPECT_EQ(putvec(&v), 0);
}

TEST_F(SignalOutput, WfdbflushPutsWrittenSamplesOnDisk) {
    std::vector<Signal> sig{Signal("f16.dat", 16), Signal("f212.dat", 212, 1)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    for (int i = 0; i < 1001; ++i) {
        int v[2] = {i, -i};
        putvec(v);
    }
    wfdbflush();
    EXPECT_EQ(read_file("f16.dat").size(), 2002u);
    EXPECT_EQ(read_file("f212.dat").size(), 1502u);  // the odd sample in its short form
    wfdbquit();
    // Closing after a flush must not write the odd sample a second time: 500 pairs and one short
    // unit stay 1500 + 2 bytes.
    EXPECT_EQ(read_file("f212.dat").size(), 1502u);

    // The documented sequence: 3 samples -> 5 bytes; one more -> 6 bytes.
    std::vector<Signal> one{Signal("g.dat", 212)};
    si = infos(one);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    int v[4] = {1, 2, 3, 4};
    for (int i = 0; i < 3; ++i) putvec(&v[i]);
    wfdbflush();
    EXPECT_EQ(hex(read_file("g.dat")), "01 00 02 03 00");
    // The flush wrote the third sample in its short form but did not end the unit. The fourth
    // sample completes the same unit, adding one byte instead of starting a new pair.
    putvec(&v[3]);
    wfdbflush();
    EXPECT_EQ(hex(read_file("g.dat")), "01 00 02 03 00 04");
    wfdbquit();
    EXPECT_EQ(hex(read_file("g.dat")), "01 00 02 03 00 04");
}

TEST_F(SignalOutput, FlacGroupsNeedOneSpf) {
    std::vector<Signal> sig{Signal("fl.dat", 516, 0, 2), Signal("fl.dat", 516, 0, 1)};
    auto si = infos(sig);
    EXPECT_EQ(osigfopen(si.data(), 2), -2);
    EXPECT_EQ(last_message(), "osigfopen: every signal in a FLAC file must have the same sampling frequency\n");
    EXPECT_TRUE(wfdb::instance().output.signals.empty());
    sig[1].info.spf = 2;
    // The list is built again so that it carries the changed spf. Both signals now have two
    // samples per frame, so putvec takes four values and returns 2.
    si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    int v[4] = {1, 2, 3, 4};
    EXPECT_EQ(putvec(v), 2);
    wfdbquit();
    EXPECT_EQ(read_file("fl.dat").substr(0, 4), "fLaC");
}

TEST_F(SignalOutput, RandomDescriptionsNeverBreakTheWriter) {
    // The fixed seed makes a run repeatable with one standard library. The distributions may give
    // other values with another, so the checks below do not depend on exact counts.
    std::mt19937 rng(12345);
    // The range of fmt below must match these 16 entries. 17 and -1 are there to be refused.
    const int formats[] = {0, 8, 16, 61, 80, 160, 212, 310, 311, 24, 32, 508, 516, 524, 17, -1};
    int opened = 0, refused = 0;
    for (int round = 0; round < 150; ++round) {
        std::uniform_int_distribution<int> count(1, 6), fmt(0, 15), spf(-2, 4), coin(0, 3);
        int n = count(rng);
        std::vector<Signal> sig;
        unsigned group = 0;
        for (int s = 0; s < n; ++s) {
            if (s > 0 && coin(rng) == 0) ++group;  // sometimes a new file
            int f = formats[fmt(rng)];
            // Signals in one group must share a format, and the block size is copied below for the
            // same group too. Without this, most descriptions of several signals would be refused
            // and the writer would hardly be tested.
            if (s > 0 && sig.back().info.group == group) f = sig.back().info.fmt;
            std::string name = coin(rng) == 0 && f == 0 ? "~" : "r" + std::to_string(group) + ".dat";
            // One time in four the group is one too high for the file name, which gives group
            // jumps and a first signal outside group 0.
            sig.emplace_back(name, f, coin(rng) == 0 ? group + 1 : group, spf(rng));
            const int bsizes[] = {0, 0, 7, 512};
            sig.back().info.bsize = s > 0 && sig[s - 1].info.group == sig.back().info.group
                                        ? sig[s - 1].info.bsize
                                        : bsizes[coin(rng)];
        }
        auto si = infos(sig);
        int status = osigfopen(si.data(), static_cast<unsigned>(n));
        ASSERT_TRUE(status == n || status == -2 || status == -3) << "round " << round << ": " << status;
        const int width = wfdb_output_frame_size();
        if (status != n) {
            EXPECT_EQ(width, 0);
            ++refused;
            continue;
        }
        ++opened;
        std::vector<int> v(static_cast<size_t>(width) + 1);
        // The range goes past 16 bits on both sides, so the narrower formats must wrap or clamp.
        // That is why a result of 0 from putvec is accepted below as well as n.
        std::uniform_int_distribution<int> value(-40000, 40000);
        for (int frame = 0; frame < 40; ++frame) {
            for (int &x : v) x = coin(rng) == 0 ? WFDB_INVALID_SAMPLE : value(rng);
            int put = putvec(v.data());
            ASSERT_TRUE(put == n || put == 0) << "round " << round;
        }
        ASSERT_EQ(newheader(const_cast<char *>("rnd")), 0);
        wfdbquit();
        EXPECT_EQ(read_file("rnd.hea").substr(0, 5 + std::to_string(n).size()), "rnd " + std::to_string(n) + " ");
    }
    // Both kinds occur, so both paths were exercised.
    EXPECT_GT(opened, 20);
    EXPECT_GT(refused, 20);
}

}  // namespace
