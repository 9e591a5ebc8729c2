// Signal input modules over our real library: small records written byte
// for byte into a scratch folder, and the shared records (skipped when the
// folder is absent).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// MATLAB matrices are stored column by column, so the copy lists signal 0 from top to bottom, then
// signal 1, and so on. The array must be a real double matrix that exists, which is why most
// callers first assert that the call did not raise.
std::vector<double> column_order(const mxArray *a) {
    const double *p = mxGetPr(a);
    return std::vector<double>(p, p + mxGetM(a) * mxGetN(a));
}

// Each test starts with three small records on disk, r, t and c, whose sums and lengths can be
// checked by hand. The modules are called through the real library, so what one call leaves
// behind, such as the open record and its position, is seen by the next.
class SignalInputE2E : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The getvec mode belongs to the library and outlives a test. Without this reset, a test
        // that ended in high resolution would change the rates and vector counts seen by the next
        // one; TearDown does the same for tests of other fixtures.
        setgvmode(0);
        // r: two signals, spf 2 and 1, 4 frames with checksums.
        // frames: (a0 a1 b) = (1 3 10) (5 7 20) (9 11 30) (13 15 40)
        write_file(dir_ + "/r.dat", fmt16({1, 3, 10, 5, 7, 20, 9, 11, 30, 13, 15, 40}));
        // Both signals share r.dat, and 16x2 means format 16 with two samples per frame. The
        // checksums are plain sums: 1+3+5+7+9+11+13+15 = 64 and 10+20+30+40 = 100, so they must
        // change with the data. The CRLF line ends and the two info lines, one with a blank after
        // the # and one without, are used by the getinfo test.
        write_file(dir_ + "/r.hea",
                   "r 2 100 4\r\nr.dat 16x2 200 12 0 1 64 0 fast\r\nr.dat 16 200 12 0 10 100 0 slow\r\n"
                   "# first info\r\n#second\r\n");
        // t: truncated: the header states 6 frames over 4.
        write_file(dir_ + "/t.dat", fmt16({1, 2, 3, 4}));
        // The checksum 10 = 1+2+3+4 matches the four samples present, so the stated length of 6 is
        // the one thing wrong with this record.
        write_file(dir_ + "/t.hea", "t 1 100 6\nt.dat 16 200 12 0 1 10 0 x\n");
        // c: a wrong checksum.
        write_file(dir_ + "/c.dat", fmt16({1, 2, 3}));
        // The samples add up to 6 and the header states 7; the length is right, so a read gets to
        // the end before it fails.
        write_file(dir_ + "/c.hea", "c 1 100 3\nc.dat 16 200 12 0 1 7 0 x\n");
    }
    void TearDown() override {
        setgvmode(0);
        ScratchFolderTest::TearDown();
    }
    // ASSERT needs a function that returns void, and its early return leaves this helper, not the
    // calling test. Opening a second record in one test replaces the first.
    void open(const char *record) {
        Arr r = str(record);
        Result res = call("VORD_isigopen", {r.get()});
        ASSERT_FALSE(res.raised) << res.message;
    }
};

TEST_F(SignalInputE2E, GetvecAllCountAndTime) {
    open("r");
    Arr two = num(2), three = num(3), one = num(1), t = num(2);
    Result all = call("VORD_getvec", {two.get()});
    ASSERT_FALSE(all.raised) << all.message;
    // Low resolution: the spf-2 signal gives the rounded mean of its pair.
    EXPECT_EQ(column_order(all.out.get()), (std::vector<double>{2, 6, 10, 14, 10, 20, 30, 40}));
    // Signals, count and time: one vector from time 2, counted from 0, is the third frame (9 11
    // 30), which gives 10 and 30. The position is then 3.
    Result some = call("VORD_getvec", {two.get(), one.get(), t.get()});
    ASSERT_FALSE(some.raised);
    EXPECT_EQ(column_order(some.out.get()), (std::vector<double>{10, 30}));
    // Three more from the current position run into the end of the data.
    Result past = call("VORD_getvec", {two.get(), three.get()});
    // Only the frame at 3 is left, so the second of the three reads meets the end with -1. A
    // stated count that cannot be met is an error, and the vector already read is not returned.
    EXPECT_TRUE(past.raised);
    EXPECT_EQ(past.message, "Unexpected Failure");
    EXPECT_EQ(past.printed, "Error code: -1\n");
}

TEST_F(SignalInputE2E, GetframeGivesEverySample) {
    open("r");
    // A frame of r holds 2 + 1 = 3 samples, so the width is 3 here, where getvec takes the number
    // of signals, 2.
    Arr three = num(3), two = num(2), t = num(1);
    Result all = call("VORD_getframe", {three.get()});
    ASSERT_FALSE(all.raised) << all.message;
    ASSERT_EQ(mxGetM(all.out.get()), 4u);
    EXPECT_EQ(column_order(all.out.get()),
              (std::vector<double>{1, 5, 9, 13, 3, 7, 11, 15, 10, 20, 30, 40}));
    // Two frames from frame 1 are (5 7 20) and (9 11 30); read by column that is 5 9, 7 11, 20 30.
    Result some = call("VORD_getframe", {three.get(), two.get(), t.get()});
    ASSERT_FALSE(some.raised);
    EXPECT_EQ(column_order(some.out.get()), (std::vector<double>{5, 9, 7, 11, 20, 30}));
    // A width smaller than a frame: the matrix keeps it, nothing overflows.
    Arr narrow = num(1);
    Result small = call("VORD_getframe", {narrow.get(), two.get(), t.get()});
    ASSERT_FALSE(small.raised);
    EXPECT_EQ(column_order(small.out.get()), (std::vector<double>{5, 9}));
}

TEST_F(SignalInputE2E, HighResolutionMode) {
    Arr high = str("WFDB_HIGHRES"), low = str("WFDB_LOWRES");
    // The mode is set before the record is opened, over the 0 that SetUp left.
    ASSERT_FALSE(call("VORD_setgvmode", {high.get()}).raised);
    open("r");
    Arr two = num(2), four = num(4), zero = num(0);
    Result res = call("VORD_getvec", {two.get(), four.get(), zero.get()});
    ASSERT_FALSE(res.raised) << res.message;
    // Four vectors at the doubled rate span two frames. The fast signal gives its own samples 1 3
    // 5 7, and the slow one repeats each value to fill the pair: 10 10 20 20.
    EXPECT_EQ(column_order(res.out.get()), (std::vector<double>{1, 3, 5, 7, 10, 10, 20, 20}));
    Result f = call("VORD_sampfreq", {});
    EXPECT_EQ(number(f.out.get()), 200);
    // Without a record name VORD_sampfreq answers for the open record in the current mode. The
    // change takes effect without a new open: 100 frames with 2 samples each give 200, then 100
    // again.
    ASSERT_FALSE(call("VORD_setgvmode", {low.get()}).raised);
    f = call("VORD_sampfreq", {});
    EXPECT_EQ(number(f.out.get()), 100);
}

TEST_F(SignalInputE2E, TruncatedAndChecksumStatuses) {
    open("t");
    Arr one = num(1), six = num(6), zero = num(0);
    // Samples 0 to 3 can be read and the fifth read finds no data. This status has its own
    // message, so no error code is printed, unlike the plain end of data in GetvecAllCountAndTime.
    Result res = call("VORD_getvec", {one.get(), six.get(), zero.get()});
    EXPECT_EQ(res.message, "Failure: unexpected physical end of file");
    EXPECT_EQ(res.printed, "");
    // The one-input form reads from sample 0 as a fresh open does (the seek
    // above turned the length check off) and meets the same failure.
    Result all = call("VORD_getvec", {one.get()});
    EXPECT_EQ(all.message, "Failure: unexpected physical end of file");

    open("c");
    Arr three = num(3);
    // Reading exactly the three samples of the record is enough to meet the checksum error; no
    // read past the end is needed.
    res = call("VORD_getvec", {one.get(), three.get(), zero.get()});
    EXPECT_EQ(res.message, "Failure: checksum error");
}

TEST_F(SignalInputE2E, Positioning) {
    open("r");
    // The time 3.9 is cut to 3, not rounded to 4, which would lie past the last frame. Frame 3 is
    // (13 15 40), so the vector read next is 14 and 40.
    Arr two = num(2), one = num(1), t = num(3.9), far = num(100);
    ASSERT_FALSE(call("VORD_isigsettime", {t.get()}).raised);
    Result v = call("VORD_getvec", {two.get(), one.get()});
    EXPECT_EQ(column_order(v.out.get()), (std::vector<double>{14, 40}));
    EXPECT_EQ(call("VORD_isigsettime", {far.get()}).message, "Failure: EOF reached or improper seek");
    // Group numbers start at 1 for the caller. Both signals of r come from one file and so form
    // one group: 1 is accepted and 2 is refused.
    Arr g1 = num(1), g2 = num(2), t1 = num(1);
    ASSERT_FALSE(call("VORD_isgsettime", {g1.get(), t1.get()}).raised);
    v = call("VORD_getvec", {two.get(), one.get()});
    EXPECT_EQ(column_order(v.out.get()), (std::vector<double>{6, 20}));
    EXPECT_EQ(call("VORD_isgsettime", {g2.get(), t1.get()}).message,
              "Failure: incorrect signal group number specified");
    // The group is valid here, so the message is about the time, not the group.
    EXPECT_EQ(call("VORD_isgsettime", {g1.get(), far.get()}).message, "Failure: EOF reached or improper seek");
}

TEST_F(SignalInputE2E, SampfreqAndGetinfo) {
    Arr r = str("r"), none = str("nothing-here");
    // Given a name, the module reads the rate from that header; no record has been opened in this
    // test.
    Result f = call("VORD_sampfreq", {r.get()});
    ASSERT_FALSE(f.raised);
    EXPECT_EQ(number(f.out.get()), 100);
    EXPECT_EQ(call("VORD_sampfreq", {none.get()}).message, "Failure: unable to read header file");
    // A header that exists but states a negative rate gets a different message from one that
    // cannot be read.
    write_file(dir_ + "/bad.hea", "bad 1 -5\n");
    Arr bad = str("bad");
    EXPECT_EQ(call("VORD_sampfreq", {bad.get()}).message, "Failure: incorrect header file format");

    Result info = call("VORD_getinfo", {r.get()});
    ASSERT_FALSE(info.raised);
    // Just the # is taken off: the blank in " first info" stays, and the carriage return of the
    // line end does not reach the text.
    EXPECT_EQ(cell_texts(info.out.get()), (std::vector<std::string>{" first info", "second"}));
    write_file(dir_ + "/q.hea", "q 0 100\n");
    Arr q = str("q");
    Result empty_info = call("VORD_getinfo", {q.get()});
    // A record without info lines gives an empty char array, not an empty cell array, so callers
    // have to tell the two types apart.
    ASSERT_TRUE(mxIsChar(empty_info.out.get()));
    EXPECT_EQ(text(empty_info.out.get()), "");
}

class SignalInputRecords : public ::testing::Test {
protected:
    void SetUp() override {
        char resolved[PATH_MAX];
        // realpath returns null when the folder is absent, and the skip then leaves SetUp before
        // the library is touched. The test body is not run, but TearDown still is.
        if (!realpath(VORD_SHARED_RECORDS, resolved)) GTEST_SKIP() << "no shared records";
        wfdbquiet();
        // Closes whatever an earlier test left open before the search path changes.
        wfdbquit();
        setgvmode(0);
        set_path(resolved);
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
    }
};

TEST_F(SignalInputRecords, Record100WholeAndFromSample100) {
    Arr r = str("100");
    ASSERT_FALSE(call("VORD_isigopen", {r.get()}).raised);
    Arr two = num(2), three = num(3), t = num(100);
    Result all = call("VORD_getvec", {two.get()});
    ASSERT_FALSE(all.raised) << all.message;
    ASSERT_EQ(mxGetM(all.out.get()), 650000u);
    ASSERT_EQ(mxGetN(all.out.get()), 2u);
    const double *p = mxGetPr(all.out.get());
    double s0 = 0, s1 = 0;
    // Column 1 starts at index 650000. The samples are whole numbers and the sums stay far below
    // 2^53, so adding doubles is exact and the totals can be compared with ==.
    for (size_t i = 0; i < 650000; ++i) {
        s0 += p[i];
        s1 += p[650000 + i];
    }
    EXPECT_EQ(s0, 625781133.0);
    EXPECT_EQ(s1, 640765524.0);
    Result some = call("VORD_getvec", {two.get(), three.get(), t.get()});
    ASSERT_FALSE(some.raised);
    // The expected values come from the whole read, so this checks that a seek to 100 lands on the
    // same samples as reading straight through.
    std::vector<double> expected = {p[100], p[101], p[102], p[650100], p[650101], p[650102]};
    EXPECT_EQ(column_order(some.out.get()), expected);
}

TEST_F(SignalInputRecords, MultiSegmentInfoAndSeeks) {
    Arr m = str("multi");
    Result info = call("VORD_getinfo", {m.get()});
    ASSERT_FALSE(info.raised);
    EXPECT_EQ(mxGetM(info.out.get()), 19u);
    ASSERT_FALSE(call("VORD_isigopen", {m.get()}).raised);
    // The record has 45000 frames, numbered 0 to 44999: the first time is one past the end and
    // must be refused, the second is the last that can be read.
    Arr end = num(45000), last = num(44999), two = num(2), one = num(1);
    EXPECT_EQ(call("VORD_isigsettime", {end.get()}).message, "Failure: EOF reached or improper seek");
    ASSERT_FALSE(call("VORD_isigsettime", {last.get()}).raised);
    Result v = call("VORD_getvec", {two.get(), one.get()});
    ASSERT_FALSE(v.raised) << v.message;
}

TEST_F(SignalInputRecords, MissingSegmentFailsTheOneInputRead) {
    Arr r = str("checkpkg/237s");
    // The open succeeds; the failure shows when the read runs through the record.
    ASSERT_FALSE(call("VORD_isigopen", {r.get()}).raised);
    Arr six = num(6);
    Result all = call("VORD_getvec", {six.get()});
    EXPECT_EQ(all.message, "Failure: unexpected physical end of file");
}

}  // namespace

namespace {

// Sample numbers at and beyond 2^31 through the modules: a record of
// 5-frame segments between long gaps (segments at 0, 2^31 + 5 and 2^32 +
// 200; the second gap reaches past 2^32 + 100), read at 2^31 +- k and 2^32 + k
// by VORD_getvec's and VORD_getframe's TIME, and after VORD_isigsettime and
// VORD_isgsettime.
TEST_F(SignalInputE2E, SampleNumbersBeyondThirtyTwoBits) {
    // Five frames of two signals, the second the negative of the first, so a swapped column shows
    // up at once. The checksums are 11+12+13+14+15 = 65 and -65.
    write_file("s.dat", fmt16({11, -11, 12, -12, 13, -13, 14, -14, 15, -15}));
    write_file("s.hea", "s 2 100 5\ns.dat 16 200 12 0 11 65 0 A\ns.dat 16 200 12 0 -11 -65 0 B\n");
    const long long two31 = 2147483648LL, two32 = 4294967296LL;
    // The second segment covers 2^31 + 5 to 2^31 + 9, so the gap starts at 2^31 + 10. Its length
    // is 2147483838, which by itself no longer fits in a signed 32-bit number.
    const long long gap2 = two32 + 200 - (two31 + 10);
    write_file("big.hea", "big/5 2 100 " + std::to_string(two32 + 205) + "\ns 5\n~ " + std::to_string(two31) +
                              "\ns 5\n~ " + std::to_string(gap2) + "\ns 5\n");
    open("big");
    const double I = WFDB_INVALID_SAMPLE;
    // The first signal of 7 vectors from each place (the second is its negative).
    const struct {
        // Example: from 2^31 + 1 the first four vectors lie in the gap, and 11 12 13 follow at
        // 2^31 + 5. The list from 2^32 + 199 has six values because the record ends at 2^32 + 205.
        // The last place, 3, makes the library seek back from the far end.
        long long from;
        std::vector<double> a;
    } places[] = {
        {two31 - 5, {I, I, I, I, I, I, I}},           {two31 + 1, {I, I, I, I, 11, 12, 13}},
        {two31 + 5, {11, 12, 13, 14, 15, I, I}},      {two31 + 8, {14, 15, I, I, I, I, I}},
        {two32 + 100, {I, I, I, I, I, I, I}},         {two32 + 197, {I, I, I, 11, 12, 13, 14}},
        {two32 + 199, {I, 11, 12, 13, 14, 15}},       {3, {14, 15, I, I, I, I, I}},
    };
    Arr two = num(2), seven = num(7), one = num(1);
    for (const auto &p : places) {
        SCOPED_TRACE(p.from);
        const size_t n = p.a.size();
        std::vector<double> want(p.a);
        // The invalid value marks a gap in both signals and must not be negated with the samples.
        for (double v : p.a) want.push_back(v == I ? I : -v);
        Arr t = num(static_cast<double>(p.from)), count = num(static_cast<double>(n));
        // With one sample per frame in both signals the two modules must give the same matrix.
        for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
            Result r = call(module, {two.get(), count.get(), t.get()});
            ASSERT_FALSE(r.raised) << module << ": " << r.message;
            EXPECT_EQ(column_order(r.out.get()), want) << module;
        }
        // The seek and the read are now separate calls: the two-input form goes on from the
        // position the seek left.
        ASSERT_FALSE(call("VORD_isigsettime", {t.get()}).raised);
        Result r = call("VORD_getvec", {two.get(), count.get()});
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(column_order(r.out.get()), want) << "after VORD_isigsettime";
        ASSERT_FALSE(call("VORD_isgsettime", {one.get(), t.get()}).raised);
        r = call("VORD_getframe", {two.get(), count.get()});
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(column_order(r.out.get()), want) << "after VORD_isgsettime";
    }
    // The length itself is the first time that does not exist.
    Arr beyond = num(static_cast<double>(two32 + 205));
    EXPECT_EQ(call("VORD_isigsettime", {beyond.get()}).message, "Failure: EOF reached or improper seek");
}

}  // namespace
