// Library control and timing-setting modules over our real library, on small
// records each test writes byte for byte into a scratch folder.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// Each test runs in its own scratch folder, which is the whole WFDB path.
class LibraryControlE2E : public ScratchFolderTest {};

TEST_F(LibraryControlE2E, WfdbfileAndGetwfdb) {
    mkdir("w1", 0755);
    // A header for zero signals is a complete record, so no signal file is needed.
    write_file("w1/rec1.hea", "rec1 0\r\n");
    Arr hea = str("hea"), rec = str("w1/rec1"), missing = str("none"), up = str("../w1/rec1");
    Result r = call("VORD_wfdbfile", {hea.get(), rec.get()});
    ASSERT_FALSE(r.raised) << r.message;
    // The result starts with the path entry the file was found under, here "."; a missing file and
    // a name with ".." both give an empty text and raise nothing.
    EXPECT_EQ(text(r.out.get()), "./w1/rec1.hea");
    r = call("VORD_wfdbfile", {hea.get(), missing.get()});
    EXPECT_EQ(text(r.out.get()), "");
    r = call("VORD_wfdbfile", {hea.get(), up.get()});
    EXPECT_EQ(text(r.out.get()), "");
    r = call("VORD_getwfdb", {});
    EXPECT_EQ(text(r.out.get()), ".");
}

TEST_F(LibraryControlE2E, ErrorTextAfterAFailedOpenAndQuietness) {
    Arr rec = str("vord_missing");
    call("VORD_wfdbverbose", {});
    // Capture covers the open call alone, so the text compared below must be its whole output.
    testing::internal::CaptureStderr();
    Result open = call("VORD_isigopen", {rec.get()});
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(open.raised);
    const std::string message = "init: can't open header for record vord_missing\n";
    EXPECT_EQ(printed, message);
    Result e = call("VORD_wfdberror", {});
    EXPECT_EQ(text(e.out.get()), message);

    call("VORD_wfdbquiet", {});
    // A second name shows that the stored text comes from this failure and not from the one above:
    // quiet mode stops the printing, not the recording.
    Arr other = str("vord_missing2");
    testing::internal::CaptureStderr();
    call("VORD_isigopen", {other.get()});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    e = call("VORD_wfdberror", {});
    EXPECT_EQ(text(e.out.get()), "init: can't open header for record vord_missing2\n");
}

TEST_F(LibraryControlE2E, CounterSettingsEndWithQuit) {
    Arr f = num(1000), c = num(0.25);
    call("VORD_setcfreq", {f.get()});
    call("VORD_setbasecount", {c.get()});
    EXPECT_EQ(number(call("VORD_getcfreq", {}).out.get()), 1000);
    EXPECT_EQ(number(call("VORD_getbasecount", {}).out.get()), 0.25);
    call("VORD_wfdbquit", {});
    EXPECT_EQ(number(call("VORD_getbasecount", {}).out.get()), 0);
    // The counter frequency is set to 0 by hand, which makes getcfreq fall back to the frame
    // frequency.
    Arr zero = num(0);
    call("VORD_setcfreq", {zero.get()});
    // No record: the frame frequency, 0 after wfdbquit.
    EXPECT_EQ(number(call("VORD_getcfreq", {}).out.get()), 0);
    call("VORD_setbasecount", {zero.get()});
}

TEST_F(LibraryControlE2E, ResampledReading) {
    // 100 Hz, one signal: 0, 1, -1, 100, -100, 200, -300, ...
    write_file("vrf.hea", "vrf 1 100 10\r\nvrf.dat 16 200 12 0 0\r\n");
    write_file("vrf.dat", fmt16({0, 1, -1, 100, -100, 200, -300, 400, -500, 600}));
    Arr rec = str("vrf");
    ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
    EXPECT_EQ(number(call("VORD_getifreq", {}).out.get()), 100);
    EXPECT_EQ(number(call("VORD_getspf", {}).out.get()), 1);
    Arr f = num(200);
    ASSERT_FALSE(call("VORD_setifreq", {f.get()}).raised);
    EXPECT_EQ(number(call("VORD_getifreq", {}).out.get()), 200);
    std::vector<int> got;
    WFDB_Sample v[1];
    // Eleven outputs need the first six stored samples, so the loop stops before the end of the
    // data.
    for (int i = 0; i < 11 && getvec(v) > 0; ++i) got.push_back(v[0]);
    // Going from 100 to 200 Hz puts a midpoint between neighbouring samples: 100 and -100 give 0,
    // -100 and 200 give 50. Midpoints on a half go either way, 0.5 to 1 and 49.5 to 49, so the
    // list fixes the library's exact arithmetic.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 1, 0, -1, 49, 100, 0, -100, 50, 200}));

    // A refused frequency raises with the library's reason and leaves the
    // record's own.
    Arr bad = num(-2.5);
    // The raised message ends with the library's text without its final newline; wfdberror below
    // still returns it with one.
    EXPECT_EQ(call("VORD_setifreq", {bad.get()}).message,
              "The input frequency was refused: setifreq: improper frequency -2.5 (must be > 0)");
    EXPECT_EQ(text(call("VORD_wfdberror", {}).out.get()),
              "setifreq: improper frequency -2.5 (must be > 0)\n");
    EXPECT_EQ(number(call("VORD_getifreq", {}).out.get()), 100);
    Arr huge = num(1e9);
    // 200 Hz is set again first, so the 100 read afterwards shows that the refusal dropped it.
    ASSERT_FALSE(call("VORD_setifreq", {f.get()}).raised);
    EXPECT_EQ(call("VORD_setifreq", {huge.get()}).message,
              "The input frequency was refused: setifreq: can't resample 100 Hz to 1e+09 Hz");
    EXPECT_EQ(number(call("VORD_getifreq", {}).out.get()), 100);
}

TEST_F(LibraryControlE2E, SkewAndStartOfInputSignals) {
    // 16:3+6 means format 16, a skew of 3 samples and a start at byte 6; the filler bytes written
    // in front of both signals fill exactly that gap.
    write_file("vsk.hea", "vsk 2 100 8\r\nvsk0.dat 16:3+6 200 12 0 0\r\nvsk1.dat 16+10 200 12 0 0\r\n");
    write_file("vsk0.dat", std::string(6, '\x7f') + fmt16({0, 10, 20, 30, 40, 50, 60, 70}));
    write_file("vsk1.dat", std::string(10, '\x7f') + fmt16({100, 101, 102, 103, 104, 105, 106, 107}));
    Arr rec = str("vsk");
    ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
    // 1.9 is truncated to signal 1. Signals 2 and -1 are not open and give 0, the same as a signal
    // with no skew.
    Arr s0 = num(0), s1 = num(1.9), s2 = num(2), neg = num(-1);
    EXPECT_EQ(number(call("VORD_wfdbgetskew", {s0.get()}).out.get()), 3);
    EXPECT_EQ(number(call("VORD_wfdbgetskew", {s1.get()}).out.get()), 0);
    EXPECT_EQ(number(call("VORD_wfdbgetskew", {neg.get()}).out.get()), 0);
    EXPECT_EQ(number(call("VORD_wfdbgetstart", {s0.get()}).out.get()), 6);
    EXPECT_EQ(number(call("VORD_wfdbgetstart", {s1.get()}).out.get()), 10);
    EXPECT_EQ(number(call("VORD_wfdbgetstart", {s2.get()}).out.get()), 0);
    WFDB_Sample v[2];
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[0], 30);  // deskewed: stored sample 3
    EXPECT_EQ(v[1], 100);
}

TEST_F(LibraryControlE2E, SkewAndStartWrittenByNewheader) {
    setsampfreq(100);
    char fname[] = "vout.dat", desc[] = "x", units[] = "mV";
    // Value initialization zeroes the members not set below, such as the baseline and the initial
    // value.
    WFDB_Siginfo si{};
    si.fname = fname;
    si.desc = desc;
    si.units = units;
    si.gain = 200;
    si.fmt = 16;
    si.spf = 1;
    si.adcres = 12;
    ASSERT_EQ(osigfopen(&si, 1), 1);
    Arr s = num(0), k = num(3.9), n = num(512.9);
    // Skew and start must be set before newheader, which writes the header from the current output
    // settings. Both inputs are truncated, 3.9 to 3 and 512.9 to 512, seen below as 16:3+512.
    ASSERT_FALSE(call("VORD_wfdbsetskew", {s.get(), k.get()}).raised);
    ASSERT_FALSE(call("VORD_wfdbsetstart", {s.get(), n.get()}).raised);
    WFDB_Sample v[1] = {5};
    ASSERT_EQ(putvec(v), 1);
    char rec[] = "vout";
    ASSERT_EQ(newheader(rec), 0);
    call("VORD_wfdbquit", {});
    std::string header = read_file("vout.hea");
    EXPECT_NE(header.find("vout.dat 16:3+512 "), std::string::npos) << header;
}

TEST_F(LibraryControlE2E, FlushWritesBufferedSamples) {
    setsampfreq(100);
    char fname[] = "vfl.dat", desc[] = "x";
    WFDB_Siginfo si{};
    si.fname = fname;
    si.desc = desc;
    si.gain = 200;
    si.fmt = 16;
    si.spf = 1;
    ASSERT_EQ(osigfopen(&si, 1), 1);
    WFDB_Sample v[1] = {0x1234};
    ASSERT_EQ(putvec(v), 1);
    ASSERT_FALSE(call("VORD_wfdbflush", {}).raised);
    // The signal is still open here, so the flush is what puts the bytes in the file. Format 16
    // stores the low byte first: 0x1234 becomes 34 12.
    EXPECT_EQ(read_file("vfl.dat"), fmt16({0x1234}));
}

}  // namespace
