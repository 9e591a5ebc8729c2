// VORD_isigopen over our real library: records written byte for byte into a
// scratch folder, and the real records of the shared folder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// Fixture whose tests write a header and its signal files into the scratch folder, open the record
// through VORD_isigopen and compare the returned struct array with the header text. Each row of
// that array is one open signal.
class SignalOpen : public ScratchFolderTest {
protected:
    // The base set-up runs first. The path then names the current folder ahead of the shared one,
    // so a record written by a test is found before a shared record of the same name.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (shared_exists()) set_path(std::string(". ") + VORD_SHARED_RECORDS);
    }
    // A plain file at that path counts as absent. The tests on shared records call this as well,
    // to skip themselves when SetUp could not add the folder.
    static bool shared_exists() {
        struct stat st;
        return stat(VORD_SHARED_RECORDS, &st) == 0 && S_ISDIR(st.st_mode);
    }
    // The local r owns the name until the call has returned. nlhs is the number of outputs
    // requested; zero is a case of its own, see SignalsStayOpenForTheLibrary.
    Result open(const std::string &record, int nlhs = 1) {
        Arr r = str(record);
        return call("VORD_isigopen", {r.get()}, nlhs);
    }
};

TEST_F(SignalOpen, DescribesEveryFieldOfAWrittenRecord) {
    // After the file name a signal line gives format, gain(baseline)/units, ADC resolution, ADC
    // zero, initial value, checksum, block size and description. For the first signal that is gain
    // 100, baseline -3, units uV, 12 bits, zero 5, initial value 7 and checksum 1234.
    write_file("tiny.hea",
          "tiny 3 250 4\n"
          "tiny.dat 16 100(-3)/uV 12 5 7 1234 0 first signal\n"
          "tiny.dat 16 200.25 10 0 -2 -77 0 second\n"
          "other.dat 16 0 16 0 0 0 0\n");
    // Two signals share this file, so the eight values are four frames, (7,-2), (1,3), (4,5) and
    // (6,7), as the record line announces. The first signal sums to 18, not to the 1234 of its
    // header: opening reports the checksum as written and does not compare it with the data.
    write_file("tiny.dat", fmt16({7, -2, 1, 3, 4, 5, 6, 7}));
    write_file("other.dat", fmt16({0, 0, 0, 0}));
    Result r = open("tiny");
    ASSERT_FALSE(r.raised) << r.message;
    const mxArray *s = r.out.get();
    ASSERT_TRUE(mxIsStruct(s));
    // An ASSERT, because the checks below read rows 0 to 2 and must not run on a shorter array.
    ASSERT_EQ(mxGetM(s), 3u);
    EXPECT_EQ(mxGetN(s), 1u);
    EXPECT_EQ(field_text(s, 0, "fname"), "tiny.dat");
    EXPECT_EQ(field_text(s, 0, "desc"), "first signal");
    EXPECT_EQ(field_text(s, 0, "units"), "uV");
    EXPECT_EQ(field_number(s, 0, "gain"), 100);
    EXPECT_EQ(field_number(s, 0, "baseline"), -3);
    EXPECT_EQ(field_number(s, 0, "adcres"), 12);
    EXPECT_EQ(field_number(s, 0, "adczero"), 5);
    EXPECT_EQ(field_number(s, 0, "initval"), 7);
    EXPECT_EQ(field_number(s, 0, "cksum"), 1234);
    EXPECT_EQ(field_number(s, 0, "nsamp"), 4);
    EXPECT_EQ(field_number(s, 0, "fmt"), 16);
    EXPECT_EQ(field_number(s, 0, "spf"), 1);
    EXPECT_EQ(field_number(s, 0, "bsize"), 0);
    // Signals on consecutive lines that name the same file form one group, so rows 0 and 1 both
    // report group 0.
    EXPECT_EQ(field_number(s, 0, "group"), 0);
    EXPECT_EQ(field_text(s, 1, "desc"), "second");
    EXPECT_EQ(field_text(s, 1, "units"), "");  // none in the header: millivolts
    EXPECT_EQ(field_number(s, 1, "gain"), 200.25);
    EXPECT_EQ(field_number(s, 1, "baseline"), 0);  // defaults to adczero
    EXPECT_EQ(field_number(s, 1, "initval"), -2);
    EXPECT_EQ(field_number(s, 1, "cksum"), -77);
    EXPECT_EQ(field_number(s, 1, "group"), 0);
    EXPECT_EQ(field_text(s, 2, "fname"), "other.dat");
    EXPECT_EQ(field_number(s, 2, "group"), 1);  // a second file is a second group
    EXPECT_EQ(field_number(s, 2, "adcres"), 16);
}

TEST_F(SignalOpen, HeaSuffixNamesTheSameRecord) {
    // The library cuts the suffix off in place: in the module's own copy.
    write_file("suffix.hea", "suffix 1 250 1\nsuffix.dat 16 200 12 0 3 0 0 only\n");
    write_file("suffix.dat", fmt16({3}));
    // The name is held here instead of going through open(), so that its text can be compared
    // after the call.
    Arr name = str("suffix.hea");
    Result r = call("VORD_isigopen", {name.get()});
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_EQ(mxGetM(r.out.get()), 1u);
    EXPECT_EQ(field_text(r.out.get(), 0, "desc"), "only");
    EXPECT_EQ(text(name.get()), "suffix.hea");
}

TEST_F(SignalOpen, MissingHeaderRaises) {
    Result r = open("no-such-record");
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.message, "Failure: unable to read header file");
    // The failure arrives in the error alone; no library message may be printed beside it.
    EXPECT_EQ(r.printed, "");
}

TEST_F(SignalOpen, MalformedHeaderRaises) {
    write_file("bad.hea", "bad 1 250 -5\nbad.dat 16\n");  // a negative number of samples
    Result r = open("bad");
    EXPECT_TRUE(r.raised);
    // A header that is found but cannot be parsed gives another message than a missing one, so a
    // caller can tell the two apart.
    EXPECT_EQ(r.message, "Failure: incorrect header file format");
}

TEST_F(SignalOpen, RecordWithoutSignalsGivesAnEmptyColumn) {
    // The record line announces 0 signals, so no signal lines and no signal file are needed.
    write_file("nosig.hea", "nosig 0 360 650000\n");
    Result r = open("nosig");
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_TRUE(mxIsStruct(r.out.get()));
    // The result is 0 by 1 and still carries its 14 fields, so code that loops over the rows or
    // asks for field names needs no special case for such a record.
    EXPECT_EQ(mxGetM(r.out.get()), 0u);
    EXPECT_EQ(mxGetN(r.out.get()), 1u);
    EXPECT_EQ(field_names(r.out.get()).size(), 14u);
}

TEST_F(SignalOpen, UnreadableSignalFilesGiveTheSignalsThatOpened) {
    // The header announces two groups; only the second one's file exists.
    write_file("half.hea", "half 2 250 2\nabsent.dat 16 200 12 0 0 0 0 a\nthere.dat 16 200 12 0 0 0 0 b\n");
    write_file("there.dat", fmt16({1, 2}));
    Result r = open("half");
    ASSERT_FALSE(r.raised) << r.message;
    // The signal whose file is absent is left out without an error. A caller must therefore not
    // take the signal count of the header for the number of rows.
    ASSERT_EQ(mxGetM(r.out.get()), 1u);
    EXPECT_EQ(field_text(r.out.get(), 0, "desc"), "b");
    EXPECT_EQ(field_number(r.out.get(), 0, "group"), 0);  // renumbered among the open groups
}

TEST_F(SignalOpen, SignalsStayOpenForTheLibrary) {
    // The initial values 10 and 20 are those of the first frame in two.dat, whose frames are
    // (10,20), (11,21) and (12,22).
    write_file("two.hea", "two 2 250 3\ntwo.dat 16 200 12 0 10 0 0\ntwo.dat 16 200 12 0 20 0 0\n");
    write_file("two.dat", fmt16({10, 20, 11, 21, 12, 22}));
    Result r = open("two", 0);  // no output requested: still stored
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_NE(r.out, nullptr);
    EXPECT_EQ(mxGetM(r.out.get()), 2u);
    WFDB_Sample v[2] = {};
    // getvec goes straight to the library, not through a module, so it can deliver frames only if
    // VORD_isigopen left the signals open. It returns the number of signals read, here 2.
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[1], 21);
}

// The record line, then the signal lines, of a header file as tokens.
std::vector<std::vector<std::string>> signal_lines(const std::string &file) {
    // A file that cannot be opened gives an empty list, which the caller's check on the number of
    // lines catches.
    std::ifstream in(file);
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed. Without this, a blank line ending in CR LF would
        // still hold the CR, pass the empty test below and add a list without tokens.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        // Splitting at white space breaks a description of several words into several tokens, so a
        // caller that indexes the tokens has to check their number first.
        for (std::string w; words >> w;) tokens.push_back(w);
        lines.push_back(tokens);
    }
    return lines;
}

TEST_F(SignalOpen, Record100sAsItsHeaderSays) {
    if (!shared_exists()) GTEST_SKIP() << "no shared records at " << VORD_SHARED_RECORDS;
    // The header is read by its full path, while open("100s") below finds the record through the
    // path set in SetUp.
    auto lines = signal_lines(std::string(VORD_SHARED_RECORDS) + "/100s.hea");
    ASSERT_EQ(lines.size(), 3u);
    // Four tokens guarantee that lines[0][3], the sample count compared below, exists.
    ASSERT_EQ(lines[0].size(), 4u);  // 100s 2 360 21600
    Result r = open("100s");
    ASSERT_FALSE(r.raised) << r.message;
    const mxArray *s = r.out.get();
    ASSERT_EQ(mxGetM(s), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // fname fmt gain adcres adczero initval cksum bsize desc
        const auto &t = lines[i + 1];
        // Guards t[8] and also shows that the description is a single word.
        ASSERT_EQ(t.size(), 9u);
        EXPECT_EQ(field_text(s, i, "fname"), t[0]);
        EXPECT_EQ(field_number(s, i, "fmt"), std::stod(t[1]));
        EXPECT_EQ(field_number(s, i, "gain"), std::stod(t[2]));
        EXPECT_EQ(field_number(s, i, "adcres"), std::stod(t[3]));
        EXPECT_EQ(field_number(s, i, "adczero"), std::stod(t[4]));
        // The gain field has no baseline in parentheses, so the baseline falls back to the ADC
        // zero and both are compared with t[4].
        EXPECT_EQ(field_number(s, i, "baseline"), std::stod(t[4]));
        EXPECT_EQ(field_number(s, i, "initval"), std::stod(t[5]));
        EXPECT_EQ(field_number(s, i, "cksum"), std::stod(t[6]));
        EXPECT_EQ(field_number(s, i, "bsize"), std::stod(t[7]));
        EXPECT_EQ(field_text(s, i, "desc"), t[8]);
        EXPECT_EQ(field_number(s, i, "nsamp"), std::stod(lines[0][3]));
        EXPECT_EQ(field_text(s, i, "units"), "");
        EXPECT_EQ(field_number(s, i, "spf"), 1);
        EXPECT_EQ(field_number(s, i, "group"), 0);
    }
    // The values themselves, as the header file has them.
    EXPECT_EQ(field_text(s, 0, "fname"), "100s.dat");
    // Fixed numbers also notice a changed shared file, which the loop above would follow without
    // complaint.
    EXPECT_EQ(field_number(s, 0, "fmt"), 212);
    EXPECT_EQ(field_number(s, 0, "gain"), 200);
    EXPECT_EQ(field_number(s, 0, "adcres"), 11);
    EXPECT_EQ(field_number(s, 0, "adczero"), 1024);
    EXPECT_EQ(field_number(s, 0, "initval"), 995);
    EXPECT_EQ(field_number(s, 1, "cksum"), -3962);
    EXPECT_EQ(field_text(s, 1, "desc"), "V5");
}

TEST_F(SignalOpen, HeaderOnlyRecordOpensNoSignals) {
    if (!shared_exists()) GTEST_SKIP() << "no shared records at " << VORD_SHARED_RECORDS;
    // 100a.hea has no signal lines.
    Result r = open("100a");
    ASSERT_FALSE(r.raised) << r.message;
    // Unlike nosig above, this is a real record, and it must give the same empty array with its 14
    // fields.
    EXPECT_EQ(mxGetM(r.out.get()), 0u);
    EXPECT_EQ(field_names(r.out.get()).size(), 14u);
}

}  // namespace
