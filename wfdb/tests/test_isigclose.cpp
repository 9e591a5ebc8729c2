// isigclose: the input signals close, and nothing else does: an output record
// being written and the annotators stay open and complete afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_fixture.hpp"

using namespace output_test;

namespace {

class Isigclose : public OutputTest {
protected:
    // Record "in": one format 16 signal, samples 5, -7, 9 at 100 Hz.
    void write_input() {
        write_file("in.hea", "in 1 100 3\nin.dat 16 100 16 0 5 7 0 x\n");
        write_file("in.dat", bytes({5, 0, 0xf9, 0xff, 9, 0}));
    }
};

TEST_F(Isigclose, ClosesTheInputSignalsOnly) {
    write_input();
    setwfdb(const_cast<char *>("."));
    // An output record and an output annotator, opened before the input.
    std::vector<Signal> sig{Signal("out.dat", 16)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    WFDB_Anninfo ai{const_cast<char *>("hl"), WFDB_WRITE};
    ASSERT_EQ(annopen(const_cast<char *>("out"), &ai, 1), 0);

    WFDB_Siginfo in{};
    ASSERT_EQ(isigopen(const_cast<char *>("in"), &in, 1), 1);
    WFDB_Sample v[4] = {};
    ASSERT_GT(getvec(v), 0);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(aduphys(0, 400), 4.0);
    ASSERT_EQ(setifreq(50), 0);

    isigclose();
    // No input left: reads end, signal 0 falls back to the default gain, the
    // position is back at 0 and resampling has ended.
    EXPECT_EQ(getvec(v), -1);
    EXPECT_EQ(aduphys(0, 400), 2.0);
    EXPECT_EQ(strtim(const_cast<char *>("i")), 0);
    EXPECT_EQ(getifreq(), 100.0);
    // The record parameters read from the header stay.
    EXPECT_EQ(sampfreq(nullptr), 100.0);

    // The output signal and annotator are still open and write complete files.
    WFDB_Sample w[1] = {300};
    EXPECT_EQ(putvec(w), 1);
    WFDB_Annotation a{};
    a.time = 1;
    a.anntyp = 1;
    EXPECT_EQ(putann(0, &a), 0);
    wfdbquit();
    EXPECT_EQ(hex(read_file("out.dat")), "2c 01");
    // After the resolution note that setifreq asked for: the word 1 << 10 | 1
    // (code 1, step 1), then the end word.
    std::string ann = hex(read_file("out.hl"));
    ASSERT_GE(ann.size(), 11u);
    EXPECT_EQ(ann.substr(ann.size() - 11), "01 04 00 00");

    // A second close, and one with nothing ever opened, do nothing.
    isigclose();
    EXPECT_EQ(getvec(v), 0);
}

// A record of another length opened after the close is no continuation of
// the first: its own length, no "duration differs" warning, read from 0.
TEST_F(Isigclose, TheNextRecordOpensAfresh) {
    write_input();
    write_file("in5.hea", "in5 1 100 5\nin.dat 16 100 16 0 5 0 0 x\n");
    setwfdb(const_cast<char *>("."));
    WFDB_Siginfo in{};
    ASSERT_EQ(isigopen(const_cast<char *>("in"), &in, 1), 1);
    WFDB_Sample v[4] = {};
    ASSERT_GT(getvec(v), 0);
    ASSERT_GT(getvec(v), 0);
    EXPECT_EQ(strtim(const_cast<char *>("e")), 3);
    isigclose();
    wfdb::instance().messages.last.clear();
    ASSERT_EQ(isigopen(const_cast<char *>("in5"), &in, 1), 1);
    EXPECT_EQ(last_message(), "");
    EXPECT_EQ(strtim(const_cast<char *>("e")), 5);
    ASSERT_GT(getvec(v), 0);
    EXPECT_EQ(v[0], 5);
}

}  // namespace
