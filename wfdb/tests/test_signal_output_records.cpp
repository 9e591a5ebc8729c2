// Conformance with files the WFDB library wrote: real records read with our
// reader and written again with osigfopen/putvec/newheader give the same
// signal file bytes and the same header lines.
#include "output_fixture.hpp"

#include <climits>
#include <cstdlib>

using namespace output_test;

namespace {

// Reads real records with isigopen and getframe, writes them again with osigfopen, putvec and
// newheader, and compares the copies with the originals. copy_record does the work; the tests give
// it a record, a naming rule and, for one record, a prolog length. It relies on the record path
// that SetUp hands to the library, and closes everything before returning, so the tests read
// finished files. Without the shared records the tests are skipped.
class RecordCopy : public OutputTest {
protected:
    // realpath allocates its result, so it is copied and freed. GTEST_SKIP returns from SetUp and
    // the test body doesn't run.
    void SetUp() override {
        OutputTest::SetUp();
        // The library never opens names containing "..": use the real path.
        char *real = realpath(VORD_SHARED_RECORDS, nullptr);
        if (!real) GTEST_SKIP() << "no shared records at " << VORD_SHARED_RECORDS;
        records_ = real;
        std::free(real);
        if (!exists(records_ + "/100s.hea")) GTEST_SKIP() << "no shared records at " << records_;
        setwfdb(&records_[0]);
    }
    // The header's lines after the record line, as written with CR LF.
    static std::vector<std::string> lines(const std::string &text) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            at = end + 1;
        }
        return out;
    }
    // Copies record `name` (all signals) to files named by `rename` and the
    // header `copy`; returns the number of frames.
    long copy_record(const char *name, std::string (*rename)(const std::string &), long prolog = 0) {
        std::string rec = name;
        // With no array and a count of 0, isigopen only returns the number of signals.
        int n = isigopen(&rec[0], nullptr, 0);
        EXPECT_GT(n, 0);
        if (n <= 0) return 0;
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
        EXPECT_EQ(isigopen(&rec[0], si.data(), n), n);
        WFDB_Frequency f = sampfreq(nullptr);
        // Sized once and never resized, because the descriptors passed to osigfopen point into
        // these strings.
        std::vector<std::string> names(si.size()), descs(si.size());
        std::vector<WFDB_Siginfo> out = si;
        for (size_t s = 0; s < si.size(); ++s) {
            names[s] = rename(si[s].fname);
            descs[s] = si[s].desc;
            out[s].fname = &names[s][0];
            out[s].desc = &descs[s][0];
        }
        EXPECT_EQ(osigfopen(out.data(), static_cast<unsigned>(n)), n);
        // The prolog lies before sample 0, so it is written after the open and ahead of the first
        // putvec.
        if (prolog > 0) {
            std::string head = read_file(records_ + "/" + si[0].fname).substr(0, static_cast<size_t>(prolog));
            EXPECT_EQ(wfdbputprolog(&head[0], prolog, 0), 0);
        }
        // A frame holds spf samples for each signal, so the buffer size is the sum of spf, not n.
        size_t frame = 0;
        for (const auto &d : si) frame += static_cast<size_t>(d.spf);
        std::vector<WFDB_Sample> v(frame);
        long frames = 0;
        while (getframe(v.data()) == n) {
            EXPECT_EQ(putvec(v.data()), n) << "frame " << frames;
            ++frames;
        }
        setsampfreq(f);
        EXPECT_EQ(newheader(const_cast<char *>("copy")), 0);
        wfdbquit();
        return frames;
    }
    std::string records_;
};

// 100s.dat and copy.dat are both 8 characters long, so everything from position 8 of a signal line
// must match.
TEST_F(RecordCopy, Format212Record100s) {
    long frames = copy_record("100s", [](const std::string &) { return std::string("copy.dat"); });
    EXPECT_EQ(frames, 21600);
    EXPECT_EQ(read_file("copy.dat"), read_file(records_ + "/100s.dat"));
    auto ours = lines(read_file("copy.hea"));
    auto theirs = lines(read_file(records_ + "/100s.hea"));
    ASSERT_GE(ours.size(), 3u);
    EXPECT_EQ(ours[0], "copy 2 360 21600");
    EXPECT_EQ(ours[1], "copy.dat" + theirs[1].substr(8));
    EXPECT_EQ(ours[2], "copy.dat" + theirs[2].substr(8));
    EXPECT_EQ(read_file("copy.hea").substr(0, 18), "copy 2 360 21600\r\n");
}

TEST_F(RecordCopy, EveryFixedFormatOfBinformats) {
    if (!exists(records_ + "/binformats.hea")) GTEST_SKIP() << "no binformats";
    // Dropping the 10 characters of binformats leaves suffixes such as .d0, which keep the signals
    // in separate files.
    long frames = copy_record("binformats", [](const std::string &f) { return "copy" + f.substr(10); });
    EXPECT_EQ(frames, 499);
    auto ours = lines(read_file("copy.hea"));
    auto theirs = lines(read_file(records_ + "/binformats.hea"));
    ASSERT_GE(ours.size(), 11u);
    EXPECT_EQ(ours[0], "copy 10 200 499");
    for (int s = 0; s < 10; ++s) {
        const std::string suffix = ".d" + std::to_string(s);
        EXPECT_EQ(read_file("copy" + suffix), read_file(records_ + "/binformats" + suffix)) << suffix;
        EXPECT_EQ(ours[1 + s], "copy" + theirs[1 + s].substr(10)) << suffix;
    }
}

TEST_F(RecordCopy, PackedFormatsAndSamplesPerFrame) {
    const struct {
        const char *record, *file;
        long frames;
    } cases[] = {
        {"310derive", "310derive.dat", 1026},
        {"311derive", "311derive.dat", 1026},
        {"test01_00s_frame", "test01_00s.dat", 4000},
    };
    for (const auto &c : cases) {
        if (!exists(records_ + "/" + c.file)) continue;
        EXPECT_EQ(copy_record(c.record, [](const std::string &) { return std::string("copy.dat"); }), c.frames)
            << c.record;
        EXPECT_EQ(read_file("copy.dat"), read_file(records_ + "/" + c.file)) << c.record;
    }
    // copy.hea is overwritten by each copy, so this is the header of the last record copied.
    auto ours = lines(read_file("copy.hea"));
    ASSERT_GE(ours.size(), 3u);
    EXPECT_EQ(ours[2].substr(0, 22), "copy.dat 16x2 100/mV 1");
}

// 24 + 82500 * 3 * 2 is 495024 bytes. The original may be longer, so only its beginning is
// compared. The prolog length returns in the header as +24.
TEST_F(RecordCopy, PrologBeforeSampleZero) {
    if (!exists(records_ + "/a103l.mat")) GTEST_SKIP() << "no a103l";
    EXPECT_EQ(copy_record("a103l", [](const std::string &) { return std::string("copy.mat"); }, 24), 82500);
    std::string theirs = read_file(records_ + "/a103l.mat");
    std::string ours = read_file("copy.mat");
    ASSERT_LE(ours.size(), theirs.size());
    EXPECT_EQ(ours, theirs.substr(0, ours.size()));
    EXPECT_EQ(ours.size(), 24u + 82500u * 3 * 2);
    auto header = lines(read_file("copy.hea"));
    ASSERT_GE(header.size(), 4u);
    // That header was not written by the library: its gains are in another
    // notation than %.12g.
    EXPECT_EQ(header[1], "copy.mat 16+24 7247/mV 16 0 -171 -27403 0 II");
    EXPECT_EQ(header[2], "copy.mat 16+24 10520/mV 16 0 9127 -301 0 V");
    EXPECT_EQ(header[3], "copy.mat 16+24 12530/NU 16 0 6042 -17391 0 PLETH");
}

}  // namespace
