// Header parsing: record line, signal lines, segment lines, version line,
// info strings, and the record parameters a header read applies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "header.hpp"
#include "instance.hpp"
#include <wfdb/wfdb.h>

using namespace wfdb;

namespace {

int parse(const std::string &text, HeaderInfo &h, const std::string &record = "r") {
    return parse_header(text, record, NameCheck::Local, h);
}

// The text is kept even while wfdbquiet() stops the printing, so tests can check it. It is the
// latest message alone: where a warning is given in several pieces, this is the last piece.
std::string last_message() { return instance().messages.last; }

class HeaderParse : public ::testing::Test {
protected:
    void SetUp() override { wfdbquiet(); }
    void TearDown() override { wfdbverbose(); }
};

TEST_F(HeaderParse, RecordLineFields) {
    // One HeaderInfo is used for three parses, so the test also shows that a parse clears what an
    // earlier one left: has_cfreq and has_nsamp go back to false.
    HeaderInfo h;
    ASSERT_EQ(parse("r 2 100/1000(123.5) 650000 10:00:00 1/1/2000\n"
                    "r.dat 16 200\nr.dat 16 200\n", h), 0);
    EXPECT_EQ(h.name, "r");
    EXPECT_EQ(h.nsig, 2u);
    EXPECT_DOUBLE_EQ(h.freq, 100);
    EXPECT_TRUE(h.has_cfreq);
    EXPECT_DOUBLE_EQ(h.cfreq, 1000);
    EXPECT_DOUBLE_EQ(h.basecount, 123.5);
    EXPECT_EQ(h.nsamp, 650000);
    EXPECT_EQ(h.base_time, "10:00:00 1/1/2000");
    // 0 marks an ordinary record; a count after a slash in the record name would make it a
    // multi-segment one.
    EXPECT_EQ(h.nseg, 0);

    ASSERT_EQ(parse("r 0 100(7)\n", h), 0);
    EXPECT_FALSE(h.has_cfreq);  // a base count needs a counter frequency before it
    EXPECT_DOUBLE_EQ(h.basecount, 0);
    EXPECT_FALSE(h.has_nsamp);

    ASSERT_EQ(parse("r 0\n", h), 0);
    EXPECT_FALSE(h.has_freq);
}

TEST_F(HeaderParse, RecordLineErrors) {
    // An empty header and one with just comments get different messages. The last two cases have
    // two signals in one file: they must agree in format (16 against 212 fails) and in block size
    // (512 against 0 fails).
    struct Case {
        const char *text;
        int status;
        const char *message;
    } cases[] = {
        {"", -2, "init: record r header is empty\n"},
        {"# only a comment\n\n", -2, "init: can't find record name in record r header\n"},
        {"r\n", -2, "init: obsolete format in record r header\n"},
        {"r 1 -5\n", -2, "init: sampling frequency in record r header is incorrect\n"},
        {"r 1 abc\n", -2, "init: sampling frequency in record r header is incorrect\n"},
        {"r 1 100 -3\n", -2, "init: number of samples in record r header is incorrect\n"},
        {"q 1 100\n", -2, "init: record name in record r header is incorrect\n"},
        {"r 2 100\nr.dat 16\n", -2, "init: unexpected EOF in header file for record r\n"},
        {"r 1 100\nr.dat 17\n", -2, "init: illegal format for signal 0, record r\n"},
        {"r 1 100\nr.dat\n", -2, "init: illegal format for signal 0, record r\n"},
        {"r 2 100\nr.dat 16\nr.dat 212\n", -2, "init: error in specification of signal 0 or 1\n"},
        {"r 2 100\nr.dat 16 200 12 0 0 0 512\nr.dat 16 200 12 0 0 0 0\n", -2,
         "init: error in specification of signal 0 or 1\n"},
    };
    for (const Case &c : cases) {
        HeaderInfo h;
        EXPECT_EQ(parse(c.text, h), c.status) << c.text;
        // The status is -2 throughout, so the message is what tells the causes apart.
        EXPECT_EQ(last_message(), c.message) << c.text;
    }
}

TEST_F(HeaderParse, VersionLine) {
    HeaderInfo h;
    // The space after #wfdb is optional. Versions are compared part by part from the left: 9.9.9
    // passes although its later parts are larger, 10.4.25 is still accepted, and 10.4.26 is too
    // new, as is 11 with its missing parts. A version that is too new gives -1, unlike the -2 of a
    // malformed header.
    EXPECT_EQ(parse("#wfdb 10.4\nr 0\n", h), 0);
    EXPECT_EQ(parse("#wfdb10.4.25\nr 0\n", h), 0);
    EXPECT_EQ(parse("#wfdb 9.9.9\nr 0\n", h), 0);
    EXPECT_EQ(parse("#wfdb 10.4.26\nr 0\n", h), -1);
    EXPECT_EQ(parse("#wfdb 11\nr 0\n", h), -1);
    EXPECT_EQ(last_message(), "  (the most recent version is always available from http://physionet.org)\n");
    // Only the first line counts.
    EXPECT_EQ(parse("# x\n#wfdb 11\nr 0\n", h), 0);
}

TEST_F(HeaderParse, RecordNameMatching) {
    HeaderInfo h;
    EXPECT_EQ(parse("p1 0\n", h, "p15x"), 0);           // prefix of the requested name
    EXPECT_EQ(parse("v102s 0\n", h, "db/fixed1/v102s"), 0);  // last path element
    // The prefix rule works one way: p1 may stand for the longer p15x, but v102 is longer than the
    // requested v10 and is refused.
    EXPECT_EQ(parse("v102 0\n", h, "db/v10"), -2);
    // NameCheck::None skips the comparison, so a header named other is accepted for r.
    EXPECT_EQ(parse_header("other 0\n", "r", NameCheck::None, h), 0);
}

TEST_F(HeaderParse, SignalLineObservedExample) {
    HeaderInfo h;
    // The format field packs format, samples per frame, skew and byte offset as 212x2:3+6, and the
    // gain field packs gain, baseline and units as 100(7)/uV.
    ASSERT_EQ(parse("r 1 360 1000\nh.dat 212x2:3+6 100(7)/uV 11 3 9 0 0   two  spaces  desc  \r\n", h), 0);
    const SignalSpec &s = h.signals.at(0);
    EXPECT_EQ(s.fname, "h.dat");
    EXPECT_EQ(s.fmt, 212);
    EXPECT_EQ(s.spf, 2);
    // The header's skew of 3 counts samples; at 2 samples per frame it is 1.5 frames, rounded to
    // 2.
    EXPECT_EQ(s.skew, 2);
    EXPECT_EQ(s.offset, 6);
    EXPECT_DOUBLE_EQ(s.gain, 100);
    // The baseline in parentheses wins over the ADC zero of 3, which would otherwise be used.
    EXPECT_EQ(s.baseline, 7);
    EXPECT_TRUE(s.has_units);
    EXPECT_EQ(s.units, "uV");
    EXPECT_EQ(s.adcres, 11);
    EXPECT_EQ(s.adczero, 3);
    EXPECT_EQ(s.initval, 9);
    EXPECT_EQ(s.cksum, 0);
    // Taken from the record line, because this line has a checksum field; without one it would be
    // 0.
    EXPECT_EQ(s.nsamp, 1000);
    EXPECT_EQ(s.bsize, 0);
    // One space separates the block size from the description. The further two are part of the
    // text, as are the spaces at its end; just the line end, carriage return included, is removed.
    EXPECT_EQ(s.desc, "  two  spaces  desc  ");
}

TEST_F(HeaderParse, SkewIsRoundedToFrames) {
    // Halves are rounded up: 1 sample at 2 per frame gives 1 and 2 at 4 per frame give 1, but 1 at
    // 4 per frame gives 0. A negative skew or offset becomes 0, and x0 counts as one sample per
    // frame.
    struct Case {
        const char *fmt;
        int spf, skew;
    } cases[] = {{"16x2:3", 2, 2}, {"16x2:1", 2, 1}, {"16x4:1", 4, 0}, {"16x4:2", 4, 1},
                 {"16x4:-3", 4, 0}, {"16x0", 1, 0}, {"16:5", 1, 5}, {"16+-4", 1, 0}};
    for (const Case &c : cases) {
        HeaderInfo h;
        ASSERT_EQ(parse(std::string("r 1 100\nr.dat ") + c.fmt + "\n", h), 0) << c.fmt;
        EXPECT_EQ(h.signals[0].spf, c.spf) << c.fmt;
        EXPECT_EQ(h.signals[0].skew, c.skew) << c.fmt;
        EXPECT_EQ(h.signals[0].offset, 0) << c.fmt;
    }
}

TEST_F(HeaderParse, DefaultsOfAbsentFields) {
    // The default resolution depends on the format: 8 bits for 80, 16 for 160, 10 for 310 and 311.
    // The remaining formats here get 12, even the wider 24 and 32.
    struct Case {
        int fmt, adcres;
    } cases[] = {{0, 12}, {8, 12}, {16, 12}, {61, 12}, {80, 8}, {160, 16}, {212, 12},
                 {310, 10}, {311, 10}, {24, 12}, {32, 12}, {516, 12}};
    for (const Case &c : cases) {
        HeaderInfo h;
        ASSERT_EQ(parse("r 1 100 50\nr.dat " + std::to_string(c.fmt) + "\n", h), 0);
        const SignalSpec &s = h.signals[0];
        EXPECT_EQ(s.adcres, c.adcres) << c.fmt;
        // A gain of 0 says that none was stated; no usual gain is filled in here.
        EXPECT_DOUBLE_EQ(s.gain, 0);
        EXPECT_FALSE(s.has_units);
        EXPECT_EQ(s.nsamp, 0);  // no checksum field
        EXPECT_EQ(s.desc, "record r, signal 0");
    }
    HeaderInfo h;
    ASSERT_EQ(parse("r 1 100 50\nr.dat 16 200 0 -7\n", h), 0);
    EXPECT_EQ(h.signals[0].adcres, 0);  // a stated 0 stays 0
    // The line stops after the ADC zero, so the baseline and the initial value are both taken from
    // it.
    EXPECT_EQ(h.signals[0].baseline, -7);
    EXPECT_EQ(h.signals[0].initval, -7);
}

TEST_F(HeaderParse, GroupsFollowAdjacentFileNames) {
    HeaderInfo h;
    ASSERT_EQ(parse("r 5 100\nz 16\nz 16\n# between\n\nz 16\ny 16\nz 16\n", h), 0);
    // The comment and the empty line do not split the first group. The last z opens a new one,
    // since y lies between it and the earlier lines of the same name.
    unsigned expected[] = {0, 0, 0, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h.signals[i].group, expected[i]) << i;
}

TEST_F(HeaderParse, LongUnitsAndDescriptionsAreCut) {
    // Both are longer than the limits of 50 and 100 characters. The excess is dropped without an
    // error.
    std::string units(57, 'u'), desc(120, 'd');
    HeaderInfo h;
    ASSERT_EQ(parse("r 1 100\nr.dat 16 200/" + units + " 12 0 0 0 0 " + desc + "\n", h), 0);
    EXPECT_EQ(h.signals[0].units, std::string(50, 'u'));
    EXPECT_EQ(h.signals[0].desc, std::string(100, 'd'));
}

TEST_F(HeaderParse, SegmentLines) {
    HeaderInfo h;
    // The 3 after the slash is the number of segment lines to expect; the comment between them
    // does not count.
    ASSERT_EQ(parse("m/3 2 360 45000\n100s 21600\n# c\nnull 1800\n100s 21600\n", h, "m"), 0);
    ASSERT_EQ(h.nseg, 3);
    ASSERT_EQ(h.segments.size(), 3u);
    EXPECT_EQ(h.segments[1].name, "null");
    // samp0 is the sum of the lengths before the segment: 21600, then 21600 + 1800 = 23400. The
    // null segment takes up time like the others.
    EXPECT_EQ(h.segments[1].samp0, 21600);
    EXPECT_EQ(h.segments[2].samp0, 23400);

    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"m/1 2 360\n+x 10\n", "init: `+x' is not a valid segment name in record m\n"},
        {"m/1 2 360\nabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijk 10\n",
         "init: `abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijk' is too long for a segment "
         "name in record m\n"},
        {"m/1 2 360\nseg\n", "init: length must be specified for segment seg in record m\n"},
        {"m/1 2 360\nseg -1\n", "init: length must be specified for segment seg in record m\n"},
        {"m/2 2 360\nseg 5\n", "init: unexpected EOF in header file for record m\n"},
    };
    // A missing length and a negative one share a message. In the last case the header promises
    // two segments and ends after one.
    for (const Case &c : cases) {
        EXPECT_EQ(parse(c.text, h, "m"), -2) << c.text;
        EXPECT_EQ(last_message(), c.message);
    }
}

TEST_F(HeaderParse, InfoStrings) {
    std::string text =
        "# leading\nr 2 100\nr.dat 16\n# between\nr.dat 16\n# after\nnot info\n#x\r\n";
    // Comments before the record line are left out, and so is the line without a #. The text after
    // the # is kept as it is, so " between" has its space, while the carriage return after x goes.
    std::vector<std::string> info = header_info_strings(text);
    std::vector<std::string> expected = {" between", " after", "x"};
    EXPECT_EQ(info, expected);
    // An info file has no record line to wait for, so its first comment counts at once.
    EXPECT_EQ(info_file_strings("#pre\ninf2x\n"), std::vector<std::string>{"pre"});
}

TEST(HeaderNames, StripAndBaseName) {
    EXPECT_EQ(strip_hea("100.hea"), "100");
    EXPECT_EQ(strip_hea("100"), "100");
    EXPECT_EQ(record_base_name("a/b/c"), "c");
    // A backslash and a colon separate path elements just as a slash does.
    EXPECT_EQ(record_base_name("a\\b:c"), "c");
}

// Header reads through the path and the parameters they apply.
class HeaderRead : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_hea_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        wfdbquit();
        // The frequency and length of the first header read carry over to later ones, so what an
        // earlier test left has to be cleared before the next one starts.
        instance().record = RecordState{};
        // The path is just the new folder, so records are not found elsewhere by chance.
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        instance().record = RecordState{};
        wfdbverbose();
    }
    void write(const std::string &name, const std::string &text) {
        // Binary mode keeps the line ends exactly as the test gives them.
        std::FILE *f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string dir_;
};

TEST_F(HeaderRead, AppliesRecordParameters) {
    write("a.hea", "a 0 100/1000(123.5) 50\n");
    write("b.hea", "b 0 200/-5 40\n");
    HeaderInfo h;
    ASSERT_EQ(read_header("a", h), 0);
    // A reference to the live state, not a copy, so the checks after the second read see its
    // changes.
    RecordState &r = instance().record;
    EXPECT_DOUBLE_EQ(r.frame_freq, 100);
    EXPECT_DOUBLE_EQ(r.counter_freq, 1000);
    EXPECT_DOUBLE_EQ(r.base_count, 123.5);
    EXPECT_EQ(r.rec_len, 50);
    // A second record keeps the first frequency and the shorter length.
    ASSERT_EQ(read_header("b", h), 0);
    EXPECT_DOUBLE_EQ(r.frame_freq, 100);
    // A counter frequency that is not positive falls back to the frame frequency in force, which
    // is the 100 kept from record a and not the 200 of this header.
    EXPECT_DOUBLE_EQ(r.counter_freq, 100);  // -5: the frame frequency
    EXPECT_DOUBLE_EQ(r.base_count, 0);
    EXPECT_EQ(r.rec_len, 40);
    EXPECT_EQ(last_message(), " from that of previously opened record\n");
}

TEST_F(HeaderRead, MissingFrequencyDefaultsAndMissingHeaderFails) {
    write("c.hea", "c 0\n");
    HeaderInfo h;
    ASSERT_EQ(read_header("c", h), 0);
    EXPECT_DOUBLE_EQ(instance().record.frame_freq, WFDB_DEFFREQ);
    // A header that cannot be opened gives -1; one that is found but malformed gives -2.
    EXPECT_EQ(read_header("nothere", h), -1);
    EXPECT_EQ(last_message(), "init: can't open header for record nothere\n");
}

TEST_F(HeaderRead, NestedMasterInsideASegmentIsRefused) {
    write("m.hea", "m/1 0 100\nx 5\n");
    HeaderInfo h;
    // The flag says that the header is read as a segment of another record, so the /1 that makes m
    // a multi-segment record is refused.
    EXPECT_EQ(read_header("m", h, kHeaderInSegment), -2);
    EXPECT_EQ(last_message(), "init: record m cannot be nested in another multi-segment record\n");
}

TEST_F(HeaderRead, StatedLengthMismatchWarns) {
    write("m.hea", "m/2 0 100 10\nx 4\ny 3\n");
    HeaderInfo h;
    ASSERT_EQ(read_header("m", h), 0);
    EXPECT_EQ(last_message(), " does not match sum of segment lengths (7)\n");
    // The segments add up to 4 + 3 = 7, but the stated 10 is kept; the difference brings a warning
    // and the read still succeeds.
    EXPECT_EQ(instance().record.rec_len, 10);
}

TEST(HeaderRecords, RealHeaders) {
    // Names containing ".." are never opened: use the resolved folder.
    char resolved[4096];
    if (!realpath(VORD_SHARED_RECORDS, resolved)) GTEST_SKIP() << "no shared records";
    std::string root = resolved;
    wfdbquiet();
    wfdbquit();
    instance().record = RecordState{};
    setwfdb(const_cast<char *>(root.c_str()));
    HeaderInfo h;
    // Comment before the record line, empty line between signal lines, mixed line ends.
    ASSERT_EQ(read_header("100", h), 0);
    // The empty line between the two signal lines must not end the list early.
    ASSERT_EQ(h.signals.size(), 2u);
    EXPECT_EQ(h.signals[0].desc, "MLII");
    EXPECT_EQ(h.signals[1].desc, "V5");
    EXPECT_EQ(h.signals[1].cksum, 20052);
    EXPECT_EQ(h.signals[0].nsamp, 650000);
    EXPECT_EQ(h.signals[0].adcres, 11);
    EXPECT_EQ(h.signals[0].initval, 995);
    wfdbquit();
    ASSERT_EQ(read_header("a103l", h), 0);
    EXPECT_EQ(h.signals[1].offset, 24);
    EXPECT_DOUBLE_EQ(h.signals[1].gain, 10520);
    EXPECT_EQ(h.signals[2].units, "NU");
    wfdbquit();
    ASSERT_EQ(read_header("03700181", h), 0);
    EXPECT_EQ(h.signals[0].spf, 4);
    EXPECT_EQ(h.signals[2].skew, 4);
    EXPECT_EQ(h.signals[1].baseline, -1605);
    wfdbquit();
    // The record name may contain folders; the name in the header is matched with the last path
    // element.
    ASSERT_EQ(read_header("multi-segment/s25047/s25047-2704-05-04-10-44", h), 0);
    EXPECT_EQ(h.nseg, 20);
    // A first segment of length 0 is the layout header of a variable-layout record, and ~ names a
    // gap without signals. Neither is an error.
    EXPECT_EQ(h.segments[0].nsamp, 0);
    EXPECT_EQ(h.segments[1].name, "~");
    wfdbquit();
    wfdbverbose();
}

}  // namespace
