// Signal output modules over our real library: records written through the
// modules, checked byte by byte against the header and signal formats, and
// read back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// Format 212 from its definition: pairs of 12-bit values in 3 bytes, a
// trailing single value in 2.
std::string pack212(const std::vector<int> &stream) {
    // For the pair -100 and 0 the low byte of -100 is 9C and its next four bits are F, so the
    // bytes are 9C 0F 00.
    std::string out;
    for (size_t i = 0; i < stream.size(); i += 2) {
        int a = stream[i];
        out.push_back(static_cast<char>(a & 0xff));
        // An odd count leaves a last value without a partner; a single 5 becomes 05 00.
        if (i + 1 < stream.size()) {
            int b = stream[i + 1];
            // The low half holds bits 8 to 11 of the first value, the high half those of the
            // second. The masks cut off the sign extension of negative values: 150 and -10 give 96
            // F0 F6.
            out.push_back(static_cast<char>(((a >> 8) & 0x0f) | (((b >> 8) & 0x0f) << 4)));
            out.push_back(static_cast<char>(b & 0xff));
        } else {
            out.push_back(static_cast<char>((a >> 8) & 0x0f));
        }
    }
    return out;
}

// Fixture for tests that compare whole header files byte for byte, so library settings that would
// show up in a header must start from known values.
class SignalOutputE2E : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The library keeps the counter frequency and base count for the whole process. Left over
        // from an earlier test, they could appear next to the sampling frequency in the record
        // line.
        setcfreq(0);
        setbasecount(0);
    }
};

TEST_F(SignalOutputE2E, ThreeSignalRecordWrittenAndReadBack) {
    std::vector<Sig> s(3);
    // Signals 0 and 1 go to one file and are interleaved there; signal 2 has its own file and
    // therefore its own group.
    s[0].fname = "rec1.dat"; s[0].desc = "ECG lead I"; s[0].units = "mV"; s[0].fmt = 212;
    s[1].fname = "rec1.dat"; s[1].desc = "ECG lead II"; s[1].gain = 0; s[1].baseline = 5; s[1].fmt = 212;
    s[2].fname = "rec1b.dat"; s[2].desc = "BP"; s[2].units = "mmHg"; s[2].gain = 12.5; s[2].adcres = 16;
    s[2].group = 1;
    s[2].fmt = 16;
    // units '' for signal 1: an empty text writes no units field.
    Arr S = sig_struct(s);
    // Each row is a frame and each column a signal. The columns add up to 500, -10 and 5010, which
    // are the checksums expected in the header.
    const int frames[5][3] = {{-100, 0, 1000}, {150, -10, 1000}, {150, 0, 1000}, {150, 0, 1000}, {150, 0, 1010}};
    std::vector<double> column_order;
    // Matrices are stored column by column, so the data begins -100, 150, 150, 150, 150 and then
    // continues with the second signal.
    for (int c = 0; c < 3; ++c)
        for (auto &f : frames) column_order.push_back(f[c]);
    Arr X = nums(5, 3, column_order);
    Arr freq = num(360), base = str("12:34:56.789 01/02/2003"), name = str("rec1");
    std::vector<Arr> infos;
    infos.push_back(str("an info string"));
    infos.push_back(str(" second info"));
    Arr info = cell(1, 2, std::move(infos));

    // The order matters. The signals are opened before samples are put, and the header comes after
    // the samples because it records their count, initial values and checksums. Frequency and base
    // time must be set before the header is written, the info strings are added to a header that
    // exists, and quitting closes the files before they are read.
    for (auto step : std::vector<std::pair<const char *, std::vector<const mxArray *>>>{
             {"VORD_osigfopen", {S.get()}},
             {"VORD_putvec", {X.get()}},
             {"VORD_setsampfreq", {freq.get()}},
             {"VORD_setbasetime", {base.get()}},
             {"VORD_newheader", {name.get()}},
             {"VORD_putinfo", {info.get()}},
             {"VORD_wfdbquit", {}}}) {
        Result r = call(step.first, step.second, 0);
        ASSERT_FALSE(r.raised) << step.first << ": " << r.message;
    }
    // A baseline is written only where it differs from the ADC zero, hence 0(5) for the second
    // signal alone. The info text follows the # directly, so the leading space of the second
    // string is kept.
    EXPECT_EQ(read_file("rec1.hea"),
              "rec1 3 360 5 12:34:56.789 01/02/2003\r\n"
              "rec1.dat 212 200/mV 12 0 -100 500 0 ECG lead I\r\n"
              "rec1.dat 212 0(5) 12 0 0 -10 0 ECG lead II\r\n"
              "rec1b.dat 16 12.5/mmHg 16 0 1000 5010 0 BP\r\n"
              "#an info string\r\n"
              "# second info\r\n");
    // Each file holds only the signals of its group: a takes columns 0 and 1 in turn, b takes
    // column 2.
    std::vector<int> a, b;
    for (auto &f : frames) {
        a.push_back(f[0]);
        a.push_back(f[1]);
        b.push_back(f[2]);
    }
    EXPECT_EQ(read_file("rec1.dat"), pack212(a));
    EXPECT_EQ(read_file("rec1b.dat"), fmt16(b));

    // Read back through the modules' library.
    Result opened = call("VORD_isigopen", {name.get()});
    ASSERT_FALSE(opened.raised) << opened.message;
    EXPECT_EQ(field_number(opened.out.get(), 2, "nsamp"), 5);
    int v[3];
    for (auto &f : frames) {
        ASSERT_EQ(getvec(v), 3);
        EXPECT_EQ(std::vector<int>(v, v + 3), std::vector<int>(f, f + 3));
    }
    // At the end of the data the library compares the sums with the header; -1 is a plain end,
    // while a mismatch would give -4.
    EXPECT_EQ(getvec(v), -1);  // checksums matched
}

TEST_F(SignalOutputE2E, TemplateRecordThroughOsigopen) {
    // Binary mode keeps the CR LF line ends exactly as given.
    std::FILE *f = std::fopen("tmpl.hea", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("tmpl 2 250\r\nt.dat 16 100/uV 16 0 0 0 0 one\r\nt.dat 16 100/uV 16 0 0 0 0 two\r\n", f);
    std::fclose(f);
    Arr name = str("tmpl"), n = num(2), three = num(3);
    // Three signals are asked of a template that describes two. The same call with 2 succeeds
    // next, so the refusal does not block a later opening.
    Result fewer = call("VORD_osigopen", {name.get(), three.get()});
    EXPECT_EQ(fewer.message, "Failure: unable to open output signal(s)");
    Result r = call("VORD_osigopen", {name.get(), n.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(field_text(r.out.get(), 1, "desc"), "two");
    EXPECT_EQ(field_text(r.out.get(), 0, "units"), "uV");
    // Stored by columns, this is the frames (1,-1), (2,-2) and (3,-3).
    Arr X = nums(3, 2, {1, 2, 3, -1, -2, -3});
    ASSERT_FALSE(call("VORD_putvec", {X.get()}).raised);
    // One column for two signals would make the library read past the row.
    Arr narrow = nums(3, 1, {1, 2, 3});
    // The refused matrix must leave no trace: t.dat below holds only the six values of the first
    // call.
    Result refused = call("VORD_putvec", {narrow.get()});
    EXPECT_TRUE(refused.raised);
    EXPECT_NE(refused.message.find("fewer columns"), std::string::npos) << refused.message;
    Arr out = str("copy");
    ASSERT_FALSE(call("VORD_newheader", {out.get()}).raised);
    // Closes the output, so that buffered samples are in the file before it is read.
    wfdbquit();
    EXPECT_EQ(read_file("t.dat"), fmt16({1, -1, 2, -2, 3, -3}));
    // Gain, units and descriptions come from the template. The count 3, the initial values 1 and
    // -1 and the sums 6 and -6 come from the samples written.
    EXPECT_EQ(read_file("copy.hea"),
              "copy 2 250 3\r\nt.dat 16 100/uV 16 0 1 6 0 one\r\nt.dat 16 100/uV 16 0 -1 -6 0 two\r\n");
}

TEST_F(SignalOutputE2E, SetheaderFromAnEditedDescription) {
    std::FILE *f = std::fopen("src.hea", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("src 1 100 4\r\nsrc.dat 16 200/mV 12 0 5 20 0 lead\r\n", f);
    std::fclose(f);
    f = std::fopen("src.dat", "wb");
    ASSERT_NE(f, nullptr);
    // Four samples of 5 agree with the header's count 4, initial value 5 and checksum 20.
    const std::string data = fmt16({5, 5, 5, 5});
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    Arr name = str("src");
    Result r = call("VORD_isigopen", {name.get()});
    ASSERT_FALSE(r.raised) << r.message;
    // The array takes over the new text, so nothing here frees it.
    mxSetField(r.out.get(), 0, "desc", mxCreateString("edited lead"));
    Arr out = str("dst"), one = num(1);
    // No output signal is open here: the header is built from the description alone, and count,
    // initial value and checksum carry over from src.
    Result w = call("VORD_setheader", {out.get(), r.out.get(), one.get()});
    ASSERT_FALSE(w.raised) << w.message;
    wfdbquit();
    EXPECT_EQ(read_file("dst.hea"), "dst 1 100 4\r\nsrc.dat 16 200/mV 12 0 5 20 0 edited lead\r\n");
}

TEST_F(SignalOutputE2E, WriteFailureRaises) {
    struct stat st;
    // /dev/full is a Linux device that can be opened but fails writes with "no space left", which
    // imitates a full disk.
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    std::vector<Sig> s(1);
    s[0].fname = "/dev/full";
    Arr S = sig_struct(s);
    ASSERT_FALSE(call("VORD_osigfopen", {S.get()}).raised);
    // 524288 samples exceed what is buffered, so the failure shows in VORD_putvec itself; a short
    // matrix would be accepted and fail only later.
    const size_t rows = 1 << 19;
    Arr X = nums(rows, 1, std::vector<double>(rows, 7));
    Result r = call("VORD_putvec", {X.get()});
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "Failure: write error");
}

}  // namespace
