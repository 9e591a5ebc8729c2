// Header lines as newheader/setheader write them (byte-exact against the
// documented observations), putinfo/setinfo, setsampfreq and setmsheader.
#include <cmath>

#include "output_fixture.hpp"

#include "signal_output.hpp"

// Drives the header-writing calls and compares the resulting files byte for byte. Signal
// descriptions become WFDB_Siginfo arrays through infos, then go either straight to setheader or
// through osigfopen and putvec to newheader, and the text is read back from disk. Record
// parameters live in the shared wfdb::instance(), so values set by one step are still there for
// the next. Order matters: outputs are opened before samples are put, a header or info file must
// be open before putinfo, and wfdbquit closes what is left.
extern "C" int setinfo(char *record);
extern "C" void wfdb_freeinfo(void);

using namespace output_test;

namespace {

// Both helpers go through setheader, which needs no open output signals, and both reuse one file
// name, so they can be called in a loop with each result replacing the last.
class HeaderWrite : public OutputTest {
protected:
    // setheader of one described signal with the record parameters as they
    // are; returns the signal line (without CR LF).
    std::string signal_line(Signal &s) {
        std::vector<Signal> one{s};
        auto si = infos(one);
        EXPECT_EQ(setheader(const_cast<char *>("h"), si.data(), 1), 0);
        std::string text = read_file("h.hea");
        // The header is a record line and a signal line, each ended by CR LF. With "h 1 0 0" the
        // first end is at 7, so the signal line starts at 9. If no line end is found, a + 2 wraps
        // round to 1, which is harmless because the check below tests a as well as b.
        size_t a = text.find("\r\n");
        size_t b = text.find("\r\n", a + 2);
        if (a == std::string::npos || b == std::string::npos) return "<bad>";
        return text.substr(a + 2, b - a - 2);
    }
    std::string record_line() {
        // With no signals the array may be null and the header is just its record line, which is
        // why the expected texts of the record cases start with "r 0".
        EXPECT_EQ(setheader(const_cast<char *>("r"), nullptr, 0), 0);
        std::string text = read_file("r.hea");
        return text.substr(0, text.find("\r\n"));
    }
};

TEST_F(HeaderWrite, DocumentedThreeSignalRecord) {
    // The first two signals share group 0 and one file; the third is alone in group 1. The header
    // still gets one line per signal, repeating the file name.
    std::vector<Signal> sig{Signal("rec1.dat", 212), Signal("rec1.dat", 212), Signal("rec1b.dat", 16, 1)};
    sig[0].desc = "ECG lead I";
    sig[0].units = "mV";
    sig[0].has_units = true;
    sig[1].desc = "ECG lead II";
    sig[1].info.gain = 0;
    // The baseline is written in brackets because it differs from the ADC zero of 0, and a gain of
    // 0 is written as it stands: "0(5)".
    sig[1].info.baseline = 5;
    sig[2].desc = "BP";
    sig[2].units = "mmHg";
    sig[2].has_units = true;
    sig[2].info.gain = 12.5;
    sig[2].info.adcres = 16;
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 3), 3);
    // The first frame gives the initial values -100, 0 and 1000. The checksums are the column
    // sums: -100 + 4 * 150 = 500, then -10, then 4 * 1000 + 1010 = 5010. The five frames give the
    // record length.
    int frames[5][3] = {{-100, 0, 1000}, {150, -10, 1000}, {150, 0, 1000}, {150, 0, 1000}, {150, 0, 1010}};
    for (auto &f : frames) ASSERT_EQ(putvec(f), 3);
    ASSERT_EQ(setsampfreq(360), 0);
    // 12:34:56.789 on 1 February 2003 (Julian day 2452672).
    wfdb::instance().record.base_time_ms = ((12 * 60 + 34) * 60 + 56) * 1000L + 789;
    // The header puts the day before the month, so this comes out as 01/02/2003. Both values must
    // be set before newheader, which writes them out.
    wfdb::instance().record.base_date = 2452672;
    ASSERT_EQ(newheader(const_cast<char *>("rec1")), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("an info string")), 0);
    // putinfo adds the "#" and keeps the text as given, so the leading space survives as "# second
    // info".
    ASSERT_EQ(putinfo(const_cast<char *>(" second info")), 0);
    const std::string expected =
        "rec1 3 360 5 12:34:56.789 01/02/2003\r\n"
        "rec1.dat 212 200/mV 12 0 -100 500 0 ECG lead I\r\n"
        "rec1.dat 212 0(5) 12 0 0 -10 0 ECG lead II\r\n"
        "rec1b.dat 16 12.5/mmHg 16 0 1000 5010 0 BP\r\n"
        "#an info string\r\n"
        "# second info\r\n";
    EXPECT_EQ(read_file("rec1.hea"), expected);  // flushed while still open
    wfdbquit();
    EXPECT_EQ(read_file("rec1.hea"), expected);
    // wfdbquit closed the header, so there is nothing left for putinfo to append to.
    EXPECT_EQ(putinfo(const_cast<char *>("late")), -1);
}

// One set of record parameters and the line it must give. The values are stored directly in the
// shared record, which lets a case hold a counter frequency of -1.
struct RecordCase {
    double freq, cfreq, basecount;
    long base_ms, base_date;
    const char *expected;
};

// Frequencies carry at most 12 significant digits. The counter frequency is left out when it
// equals the frame frequency or is not positive, unless a base count needs it, as in "360/0(5)". A
// zero start time is left out unless a date follows, and then reads "0:00". Times are padded on
// the left to the width of "hh:mm:ss", milliseconds appear only when not zero, and hours run past
// 24: 90000000 ms is 25:00:00. Day and month have two digits, but year 5 stays "5".
TEST_F(HeaderWrite, RecordLineFields) {
    const RecordCase cases[] = {
        {360, 360, 0, 0, 0, "r 0 360 0"},
        {360, 720, 0, 0, 0, "r 0 360/720 0"},
        {360, 720, 5.25, 0, 0, "r 0 360/720(5.25) 0"},
        {360, 0, 5, 0, 0, "r 0 360/0(5) 0"},
        {360, -1, 0, 0, 0, "r 0 360 0"},
        {1.0 / 3, 0, 0, 0, 0, "r 0 0.333333333333 0"},
        {62.4725, 999.56, 0, 0, 0, "r 0 62.4725/999.56 0"},
        {1e-20, 0, 0, 0, 0, "r 0 1e-20 0"},
        {123456789012345.0, 0, 0, 0, 0, "r 0 1.23456789012e+14 0"},
        {0, 0, 0, 0, 0, "r 0 0 0"},
        {360, 0, 0, 36000000, 0, "r 0 360 0 10:00:00"},
        {360, 0, 0, 32700000, 0, "r 0 360 0  9:05:00"},
        {360, 0, 0, 600000, 0, "r 0 360 0    10:00"},
        {360, 0, 0, 500, 0, "r 0 360 0     0:00.500"},
        {360, 0, 0, 3723457, 0, "r 0 360 0  1:02:03.457"},
        {360, 0, 0, 0, 2452642, "r 0 360 0 0:00 02/01/2003"},
        {360, 0, 0, 1, 0, "r 0 360 0     0:00.001"},
        {360, 0, 0, 90000000, 0, "r 0 360 0 25:00:00"},
        {360, 0, 0, 86400000, 0, "r 0 360 0 24:00:00"},
        {360, 0, 0, 360000000, 0, "r 0 360 0 100:00:00"},
        {360, 0, 0, 1000, 0, "r 0 360 0     0:01"},
        {360, 0, 0, 36000000, 1722977, "r 0 360 0 10:00:00 03/04/5"},
    };
    for (const auto &c : cases) {
        // The record outlives each round, so all five fields are set again; one left out would
        // carry over from the case before.
        auto &r = wfdb::instance().record;
        r.frame_freq = c.freq;
        r.counter_freq = c.cfreq;
        r.base_count = c.basecount;
        r.base_time_ms = c.base_ms;
        r.base_date = c.base_date;
        EXPECT_EQ(record_line(), c.expected);
    }
}

// The edit is a plain function pointer, so the lambdas in the table must not capture anything.
struct LineCase {
    const char *what;
    void (*edit)(Signal &);
    const char *expected;
};

// A samples-per-frame value below 2 adds no "x" part. Units are cut to their first word, and blank
// ones drop the slash too. A description loses leading line ends and stops at the next one, but
// keeps its spaces: " " gives two trailing spaces, one of them the separator. Checksums are
// written as signed 16-bit numbers: 70000 - 65536 = 4464 and 40000 - 65536 = -25536.
TEST_F(HeaderWrite, SignalLineFields) {
    const LineCase cases[] = {
        {"plain", [](Signal &) {}, "s.dat 16 200 12 0 0 0 0"},
        {"spf 2", [](Signal &s) { s.info.spf = 2; }, "s.dat 16x2 200 12 0 0 0 0"},
        {"spf 0", [](Signal &s) { s.info.spf = 0; }, "s.dat 16 200 12 0 0 0 0"},
        {"spf -3", [](Signal &s) { s.info.spf = -3; }, "s.dat 16 200 12 0 0 0 0"},
        {"gain 1/3", [](Signal &s) { s.info.gain = 1.0 / 3; }, "s.dat 16 0.333333333333 12 0 0 0 0"},
        {"gain 1e-11", [](Signal &s) { s.info.gain = 1e-11; }, "s.dat 16 1e-11 12 0 0 0 0"},
        {"gain 1e5", [](Signal &s) { s.info.gain = 1e5; }, "s.dat 16 100000 12 0 0 0 0"},
        {"gain long", [](Signal &s) { s.info.gain = 1234567.891234567; }, "s.dat 16 1234567.89123 12 0 0 0 0"},
        {"gain negative", [](Signal &s) { s.info.gain = -19.34; }, "s.dat 16 -19.34 12 0 0 0 0"},
        {"gain 0 with units", [](Signal &s) { s.info.gain = 0; s.units = "mV"; s.has_units = true; },
         "s.dat 16 0/mV 12 0 0 0 0"},
        {"baseline", [](Signal &s) { s.info.baseline = -7; s.info.adczero = 3; }, "s.dat 16 200(-7) 12 3 0 0 0"},
        {"baseline = adczero", [](Signal &s) { s.info.baseline = 3; s.info.adczero = 3; }, "s.dat 16 200 12 3 0 0 0"},
        {"units first token", [](Signal &s) { s.units = "  mV extra"; s.has_units = true; }, "s.dat 16 200/mV 12 0 0 0 0"},
        {"units tabs", [](Signal &s) { s.units = "\tmV\t"; s.has_units = true; }, "s.dat 16 200/mV 12 0 0 0 0"},
        {"units a b", [](Signal &s) { s.units = "a\tb"; s.has_units = true; }, "s.dat 16 200/a 12 0 0 0 0"},
        {"units CR", [](Signal &s) { s.units = "x\ry"; s.has_units = true; }, "s.dat 16 200/x 12 0 0 0 0"},
        {"units blank", [](Signal &s) { s.units = "   "; s.has_units = true; }, "s.dat 16 200 12 0 0 0 0"},
        {"units empty", [](Signal &s) { s.units = ""; s.has_units = true; }, "s.dat 16 200 12 0 0 0 0"},
        {"adcres 0 kept", [](Signal &s) { s.info.adcres = 0; }, "s.dat 16 200 0 0 0 0 0"},
        {"counts", [](Signal &s) { s.info.initval = -5; s.info.cksum = 70000; s.info.bsize = 512; },
         "s.dat 16 200 12 0 -5 4464 512"},
        {"checksum negative", [](Signal &s) { s.info.cksum = 40000; }, "s.dat 16 200 12 0 0 -25536 0"},
        {"desc", [](Signal &s) { s.desc = "line1\r\nline2"; }, "s.dat 16 200 12 0 0 0 0 line1"},
        {"desc leading line ends", [](Signal &s) { s.desc = "\r\n\r\nabc\ndef"; }, "s.dat 16 200 12 0 0 0 0 abc"},
        {"desc spaces kept", [](Signal &s) { s.desc = "  abc  "; }, "s.dat 16 200 12 0 0 0 0   abc  "},
        {"desc one space", [](Signal &s) { s.desc = " "; }, "s.dat 16 200 12 0 0 0 0  "},
        {"desc newline only", [](Signal &s) { s.desc = "\n"; }, "s.dat 16 200 12 0 0 0 0"},
        {"desc CR only", [](Signal &s) { s.desc = "\r"; }, "s.dat 16 200 12 0 0 0 0"},
    };
    for (const auto &c : cases) {
        // A fresh signal per case keeps one edit from showing up in the next case's line.
        Signal s("s.dat", 16);
        c.edit(s);
        EXPECT_EQ(signal_line(s), c.expected) << c.what;
    }
}

// Units and description are shortened in the file, so this checks that the shortening is not done
// in the caller's own strings.
TEST_F(HeaderWrite, CallersTextsAreLeftAlone) {
    Signal s("s.dat", 16);
    s.units = "  mV extra";
    s.has_units = true;
    s.desc = "line1\r\nline2";
    std::vector<Signal> one{s};
    auto si = infos(one);
    // A name that already ends in ".hea" gives keep.hea, and the record line says "keep" without
    // the suffix. The array is writable, so cutting the suffix off in place would be noticed.
    char name[] = "keep.hea";
    ASSERT_EQ(setheader(name, si.data(), 1), 0);
    EXPECT_STREQ(si[0].units, "  mV extra");
    EXPECT_STREQ(si[0].desc, "line1\r\nline2");
    EXPECT_STREQ(name, "keep.hea");
    EXPECT_TRUE(exists("keep.hea"));
    EXPECT_EQ(read_file("keep.hea").substr(0, 5), "keep ");
}

TEST_F(HeaderWrite, SkewAndStartOffsetsOfOpenOutputs) {
    // Signal a has 2 samples per frame in group 0, b has 1 in group 1, so the two lines can show
    // different skews and offsets.
    std::vector<Signal> sig{Signal("a.dat", 16, 0, 2), Signal("b.dat", 16, 1)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    // The skew is given in frames but written in samples: 3 frames * 2 samples per frame gives
    // ":6".
    wfdb::output_set_skew(0, 3);
    wfdb::output_set_skew(5, 9);  // not open: ignored
    wfdb::output_set_start(1, 24);  // group 1, and the fallback for every line
    ASSERT_EQ(newheader(const_cast<char *>("sk")), 0);
    EXPECT_EQ(read_file("sk.hea"),
              "sk 2 0 0\r\na.dat 16x2:6+24 200 12 0 0 0 0\r\nb.dat 16+24 200 12 0 0 0 0\r\n");
    wfdb::output_set_start(9, 16);  // not an open signal: fallback only
    // Signal a has no offset of its own and takes the new fallback of 16, while b keeps the 24 set
    // for it earlier.
    ASSERT_EQ(newheader(const_cast<char *>("sk")), 0);
    EXPECT_EQ(read_file("sk.hea"),
              "sk 2 0 0\r\na.dat 16x2:6+16 200 12 0 0 0 0\r\nb.dat 16+24 200 12 0 0 0 0\r\n");
    ASSERT_EQ(newheader(const_cast<char *>("sk")), 0);  // the fallback is used once
    EXPECT_EQ(read_file("sk.hea"),
              "sk 2 0 0\r\na.dat 16x2:6 200 12 0 0 0 0\r\nb.dat 16+24 200 12 0 0 0 0\r\n");
}

// The 5 prolog bytes come before the samples in p.dat, so its signal line gets "+5", while q.dat,
// in the other group, starts at byte 0.
TEST_F(HeaderWrite, PrologMovesSampleZero) {
    std::vector<Signal> sig{Signal("p.dat", 16), Signal("q.dat", 16, 1)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    char prolog[] = "HELLO";
    ASSERT_EQ(wfdbputprolog(prolog, 5, 0), 0);
    // Without this the q.dat line would take the fallback and claim an offset of 5 as well.
    wfdb::output_set_start(1, 0);  // clears the fallback the prolog left
    int v[2] = {1, 2};
    putvec(v);
    ASSERT_EQ(newheader(const_cast<char *>("pp")), 0);
    wfdbquit();
    // The length is given because the sample 1 is stored as bytes 01 00, and the zero byte would
    // end a plain C string early.
    EXPECT_EQ(read_file("p.dat"), std::string("HELLO\x01\x00", 7));
    EXPECT_EQ(read_file("pp.hea"),
              "pp 2 0 1\r\np.dat 16+5 200 12 0 1 1 0\r\nq.dat 16 200 12 0 2 2 0\r\n");
}

// The message gives the code of the first character refused: 46 for ".", 43 for "+", 32 for a
// space. An empty name is reported as 0, its terminator.
TEST_F(HeaderWrite, IllegalRecordNames) {
    const struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"h.i", "init: illegal character 46 in record name\n"},
        {"+hj", "init: illegal character 43 in record name\n"},
        {"", "init: illegal character 0 in record name\n"},
        {"a b", "init: illegal character 32 in record name\n"},
    };
    for (const auto &c : cases) {
        // The calls take a writable char pointer, so the literal is copied. For the empty name,
        // &name[0] points at the terminator.
        std::string name = c.name;
        EXPECT_EQ(setheader(&name[0], nullptr, 0), -1) << c.name;
        EXPECT_EQ(last_message(), c.message) << c.name;
        EXPECT_EQ(newheader(&name[0]), -1) << c.name;
    }
    // Slash, underscore, hyphen, digits and tilde are accepted, and the record line repeats the
    // name with its folder.
    char fine[] = "Sub_dir/rec-1~";
    EXPECT_EQ(setheader(fine, nullptr, 0), 0);
    EXPECT_EQ(read_file("Sub_dir/rec-1~.hea"), "Sub_dir/rec-1~ 0 0 0\r\n");
}

TEST_F(HeaderWrite, HeaderThatCannotBeCreated) {
    // A regular file stands where the folder would have to be, so creation fails whatever rights
    // the user running the test has.
    write_file("plain", "x");
    char name[] = "plain/h";
    EXPECT_EQ(setheader(name, nullptr, 0), -1);
    EXPECT_EQ(last_message(), "newheader: can't create header for record plain/h\n");
    // The failed setheader leaves no header open, so an info string has nowhere to go.
    EXPECT_EQ(putinfo(const_cast<char *>("x")), -1);
    EXPECT_EQ(last_message(), "putinfo: caller has not specified a record name\n");
}

// Follows putinfo through its targets: none, an open header, an info file, and none again after
// each way of closing. A refused string must not turn up in either file.
TEST_F(HeaderWrite, PutinfoTargets) {
    EXPECT_EQ(putinfo(const_cast<char *>("x")), -1);
    char h[] = "ih";
    ASSERT_EQ(setheader(h, nullptr, 0), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("one")), 0);
    EXPECT_EQ(osigfopen(nullptr, 0), 0);  // closes the header
    EXPECT_EQ(putinfo(const_cast<char *>("two")), -1);
    EXPECT_EQ(read_file("ih.hea"), "ih 0 0 0\r\n#one\r\n");

    // setinfo: an info file, appended to across sessions, preferred over the header.
    char inf[] = "inf1";
    ASSERT_EQ(setinfo(inf), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("first info line")), 0);
    ASSERT_EQ(putinfo(const_cast<char *>(" second")), 0);
    // A null record closes the info file and counts as success; the next putinfo then fails.
    EXPECT_EQ(setinfo(nullptr), 0);
    EXPECT_EQ(putinfo(const_cast<char *>("lost")), -1);
    // Opening the same info file again must append, so "third" follows the two earlier lines.
    ASSERT_EQ(setinfo(inf), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("third")), 0);
    wfdbquit();
    EXPECT_EQ(read_file("inf1.info"), "#first info line\r\n# second\r\n#third\r\n");
    char bad[] = "bad.name";
    EXPECT_EQ(setinfo(bad), -1);

    // wfdb_freeinfo closes the info file too.
    ASSERT_EQ(setinfo(inf), 0);
    wfdb_freeinfo();
    EXPECT_EQ(putinfo(const_cast<char *>("after free")), -1);
    EXPECT_EQ(read_file("inf1.info"), "#first info line\r\n# second\r\n#third\r\n");
}

// A refused frequency leaves the current one in place, which is why 250 is still there after the
// NaN. Zero is accepted.
TEST_F(HeaderWrite, Setsampfreq) {
    EXPECT_EQ(setsampfreq(-1), -1);
    EXPECT_EQ(last_message(), "setsampfreq: sampling frequency must not be negative\n");
    // NaN is no frequency either (it made getspf convert NaN to int).
    ASSERT_EQ(setsampfreq(250), 0);
    // NaN compares false with everything, so a test for negative values alone would let it
    // through.
    EXPECT_EQ(setsampfreq(std::nan("")), -1);
    EXPECT_EQ(sampfreq(nullptr), 250);
    EXPECT_EQ(getspf(), 1);
    EXPECT_EQ(setsampfreq(0), 0);
    EXPECT_EQ(wfdb::instance().record.frame_freq, 0);
    auto &r = wfdb::instance().record;
    // In high-resolution mode the sampling frequency counts samples, not frames: 100 frames per
    // second * 2 samples per frame = 200. In low-resolution mode it equals the frame frequency.
    r.spf_max = 2;
    r.gv_mode = WFDB_HIGHRES;
    EXPECT_EQ(setsampfreq(100), 0);
    EXPECT_EQ(r.frame_freq, 100);
    EXPECT_EQ(r.samp_freq, 200);
    r.gv_mode = WFDB_LOWRES;
    EXPECT_EQ(setsampfreq(128.5), 0);
    EXPECT_EQ(r.samp_freq, 128.5);
    // The record is shared state, so the changed value is put back.
    r.spf_max = 1;
}

TEST_F(HeaderWrite, FreeinfoDropsTheCollectedInfoStrings) {
    // getinfo looks for the record along the database path, so that path must include the current
    // folder.
    setwfdb(const_cast<char *>("."));
    char h[] = "gi";
    ASSERT_EQ(setheader(h, nullptr, 0), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("one")), 0);
    ASSERT_EQ(putinfo(const_cast<char *>("two")), 0);
    // The header is closed before it is read back as input.
    wfdbquit();
    char name[] = "gi";
    ASSERT_STREQ(getinfo(name), "one");
    wfdb_freeinfo();
    EXPECT_TRUE(wfdb::instance().input.info.empty());
    // Collected again from the record last named.
    char *again = getinfo(name);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "one");
}

// /dev/full can be opened, but writes to it fail for lack of space. The error therefore comes from
// writing the header, not from creating it, and must still make setheader and newheader return -1.
TEST_F(HeaderWrite, AHeaderThatCannotBeWrittenIsAFailure) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(symlink("/dev/full", "full.hea"), 0);
    char name[] = "full";
    EXPECT_EQ(setheader(name, nullptr, 0), -1);
    EXPECT_EQ(last_message(), "osigclose: write error in header file full.hea: No space left on device\n");
    EXPECT_EQ(newheader(name), -1);
    EXPECT_EQ(putinfo(const_cast<char *>("x")), -1);  // no header is open
}

// Adds segment headers for setmsheader to read. No signal files are written, since the headers
// supply the signal counts, lengths and times.
class MasterHeader : public HeaderWrite {
protected:
    void SetUp() override {
        HeaderWrite::SetUp();
        // This segment alone has a counter frequency, base count, time and date, so their presence
        // in a master header shows where they were taken from.
        write_file("c1bt.hea", "c1bt 2 100/1000(7) 6 10:11:12.5 3/4/2005\r\n"
                               "c1bt.dat 16 200 12 0 0 0 0\r\nc1bt.dat 16 200 12 0 0 0 0\r\n");
        write_file("c1.hea", "c1 2 100 6\r\nc1.dat 16 200 12 0 0 0 0\r\nc1.dat 16 200 12 0 0 0 0\r\n");
        write_file("c4.hea", "c4 2 100 4\r\nc4.dat 16 200 12 0 0 0 0\r\nc4.dat 16 200 12 0 0 0 0\r\n");
        // The last two are for the failures: one.hea has 1 signal where c1 has 2, and nolen.hea
        // states no length.
        write_file("one.hea", "one 1 100 4\r\none.dat 16 200 12 0 0 0 0\r\n");
        write_file("nolen.hea", "nolen 2 100\r\nn.dat 16\r\nn.dat 16\r\n");
    }
};

// The frequencies, base count and start time come from the first segment, with the time and date
// rewritten in full form. The length is the sum 6 + 6 + 4 = 16, and a line with name and length
// follows for each segment.
TEST_F(MasterHeader, DocumentedSegments) {
    char *segs[] = {const_cast<char *>("c1bt"), const_cast<char *>("c1"), const_cast<char *>("c4")};
    char name[] = "msB";
    ASSERT_EQ(setmsheader(name, segs, 3), 0);
    // Put in place whole when the header is closed: never seen empty.
    EXPECT_EQ(read_file("msB.hea"), "<missing>");
    // The master header already takes info strings while its file is not yet in place; they end up
    // after the segment lines.
    ASSERT_EQ(putinfo(const_cast<char *>("note")), 0);
    wfdbquit();
    EXPECT_EQ(read_file("msB.hea"),
              "msB/3 2 100/1000(7) 16 10:11:12.500 03/04/2005\r\nc1bt 6\r\nc1 6\r\nc4 4\r\n#note\r\n");
}

// The status tells the kind of failure: -1 for no segments or a bad record name, -2 for a segment
// name too long, -3 for an unreadable header, -4 for one that does not fit. Where a segment is at
// fault it comes after the good c1, so later segments are shown to be checked too.
TEST_F(MasterHeader, Failures) {
    const struct {
        std::vector<std::string> segs;
        const char *name;
        int status;
        std::string message;
    } cases[] = {
        {{}, "m", -1, "setmsheader: record must contain at least one segment\n"},
        {{"c1"}, "m.x", -1, "init: illegal character 46 in record name\n"},
        {{"c1", std::string(51, 'a')}, "m", -2,
         "setmsheader: `" + std::string(51, 'a') + "' is too long for a segment name in record m\n"},
        {{"c1", "absent"}, "m", -3, "setmsheader: can't read segment absent header\n"},
        {{"c1", "one"}, "m", -4, "setmsheader: incorrect number of signals in segment one\n"},
        {{"c1", "nolen"}, "m", -4, "setmsheader: length of segment nolen must be specified\n"},
    };
    for (const auto &c : cases) {
        std::vector<char *> segs;
        // The table is const but setmsheader takes writable pointers. The copies are complete
        // before their addresses are taken, so the pointers stay valid through the call.
        std::vector<std::string> copies = c.segs;
        for (auto &s : copies) segs.push_back(&s[0]);
        std::string name = c.name;
        EXPECT_EQ(setmsheader(&name[0], segs.data(), static_cast<unsigned>(segs.size())), c.status)
            << c.message;
        EXPECT_EQ(last_message(), c.message);
        // Closes whatever a case left open before the next one starts.
        wfdbquit();
    }
}

}  // namespace
