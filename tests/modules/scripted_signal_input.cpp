// Signal input modules over the scripted library: the arguments that reach
// the library, the order of the calls, how statuses come back, and every
// refusal made before the library is called.
#include <cmath>
#include <string>
#include <vector>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

// Our library's extensions that VORD_getvec / VORD_getframe ask for the size
// of one read; defined here (and exported by the test program) so the tests
// decide the answer.
static int g_vector_size = 0;
// The two sizes are set separately so that a test can tell which one a module asks for: with 2
// signals but 4 samples per frame, the limits of VORD_getvec and VORD_getframe differ.
static int g_frame_size = 0;
// C linkage keeps the name unmangled and default visibility lets it be exported, so a module
// loaded at run time can resolve this definition by name. The answer is read at each call, so a
// test may change the size between two module calls.
extern "C" __attribute__((visibility("default"))) int wfdb_input_vector_size(void) { return g_vector_size; }
extern "C" __attribute__((visibility("default"))) int wfdb_input_frame_size(void) { return g_frame_size; }

namespace {

using Calls = std::vector<std::string>;

// Fixture of the tests below. The sizes are globals that some tests lower, so SetUp puts them back
// to 8 before each test; otherwise a test would depend on which one ran before it.
class SignalInput : public scripted::Test {
protected:
    void SetUp() override {
        scripted::Test::SetUp();
        // As with a record of 8 signals open: wide enough for every read below.
        g_vector_size = 8;
        g_frame_size = 8;
        reads_ = 0;
    }
    static int reads_;
};
int SignalInput::reads_ = 0;

// A scripted getvec/getframe: `width` values per read (10*r + k for read r,
// value k), status `ok` for the first `good` reads, then `fail`.
struct Reader {
    // With the defaults a reader succeeds for longer than these tests read, so a test changes only
    // what it is about. The width is what the reader writes, which may be more than the columns
    // the caller asked for.
    int width = 2, good = 1000, ok = 2, fail = -1;
    // The number of reads made so far, and also the index of the next one. Setting it to 0 rewinds
    // the scripted record, and a test can read it afterwards to see where the module stopped.
    int calls = 0;
    int operator()(WFDB_Sample *v) {
        int r = calls++;
        // The values are written before the status is chosen, so a failing read fills the buffer
        // too. The buffer needs room for `width` values: read 3 of width 2 writes 30 and 31.
        for (int k = 0; k < width; ++k) v[k] = 10 * r + k;
        // The index counts from zero, so good = 5 lets reads 0 to 4 succeed and makes the sixth
        // call the first to return `fail`.
        return r < good ? ok : fail;
    }
};

// ---- VORD_getvec / VORD_getframe ----

TEST_F(SignalInput, GetvecInputCounts) {
    // Both ends of the accepted range are probed, none and four, since one to three inputs are
    // valid. One array can stand in all four places because the count is refused before the
    // library is called.
    Arr a = num(1);
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        EXPECT_EQ(call(module, {}).message, "At least one input argument.");
        EXPECT_EQ(call(module, {a.get(), a.get(), a.get(), a.get()}).message, "Too many input arguments");
    }
    // Checked once after the loop: the log gathers the calls of both modules, so an empty log
    // clears both.
    EXPECT_TRUE(scripted::calls().empty());
}

// With two inputs the module reads on from where the record stands, so the expected log holds no
// isigsettime. The loop also shows that the matrix comes back when no output is asked for (nlhs
// 0).
TEST_F(SignalInput, GetvecCountRowsFromTheCurrentPosition) {
    // Static, because the handler lambda captures nothing and can reach only objects of static
    // storage. It therefore outlives one turn of the loop and has to be assigned afresh before
    // each use.
    static Reader reader;
    Arr n = num(2), count = num(3);
    for (int nlhs : {0, 1}) {
        // A reset drops the handlers along with the log, so the handler has to be installed after
        // it.
        scripted::reset();
        reader = Reader();
        scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
        Result res = call("VORD_getvec", {n.get(), count.get()}, nlhs);
        ASSERT_FALSE(res.raised) << res.message;
        ASSERT_NE(res.out, nullptr);
        EXPECT_EQ(scripted::calls(), (Calls{"getvec(ptr)", "getvec(ptr)", "getvec(ptr)"}));
        ASSERT_EQ(mxGetM(res.out.get()), 3u);
        ASSERT_EQ(mxGetN(res.out.get()), 2u);
        // Column order: samples of one signal run down a column.
        std::vector<double> data(mxGetPr(res.out.get()), mxGetPr(res.out.get()) + 6);
        // Value k of read r lands at index k * 3 + r of this 3-by-2 matrix. The second value of
        // the last read, 21, is therefore at 1 * 3 + 2 = 5, the last element.
        EXPECT_EQ(data, (std::vector<double>{0, 10, 20, 1, 11, 21}));
    }
}

TEST_F(SignalInput, GetvecWithTimePositionsFirstAndIgnoresTheStatus) {
    static Reader reader;
    reader = Reader();
    scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
    // The seek reports a failure here, yet the call must still succeed and read its rows: this
    // module does not turn the status of its own positioning into an error.
    scripted::script().isigsettime = [](WFDB_Time) { return -1; };
    // Fractions are dropped, not rounded: the count 2.7 gives two rows and the time 99.9 reaches
    // the library as 99.
    Arr n = num(2), count = num(2.7), t = num(99.9);
    Result res = call("VORD_getvec", {n.get(), count.get(), t.get()});
    ASSERT_FALSE(res.raised) << res.message;
    EXPECT_EQ(scripted::calls(), (Calls{"isigsettime(99)", "getvec(ptr)", "getvec(ptr)"}));
    EXPECT_EQ(mxGetM(res.out.get()), 2u);
}

// A count of 0 is valid and differs from leaving the count out, which would read the whole record.
// The result keeps its column count, 0 by 2.
TEST_F(SignalInput, GetvecZeroCountReadsNothing) {
    Arr n = num(2), zero = num(0);
    Result res = call("VORD_getvec", {n.get(), zero.get()});
    ASSERT_FALSE(res.raised);
    EXPECT_EQ(mxGetM(res.out.get()), 0u);
    EXPECT_EQ(mxGetN(res.out.get()), 2u);
    EXPECT_TRUE(scripted::calls_of("getvec").empty());
}

TEST_F(SignalInput, GetvecOneInputCountsThenReadsFromZero) {
    static Reader reader;
    reader = Reader();
    // Reads 0 to 4 succeed and the sixth returns -1, which is how the counting pass finds the end.
    reader.good = 5;
    // The counting pass sees 5 vectors; the filling pass reads them again
    // (the scripted reader keeps counting, so its values go on).
    scripted::script().getvec = [](WFDB_Sample *v) {
        int st = reader(v);
        // The status of the sixth read is already in `st`, so the counting pass still sees the -1.
        // Only the reads after it, those of the filling pass, find the raised limit.
        if (reader.calls == 6) reader.good = 1000;  // the reading pass succeeds
        return st;
    };
    Arr n = num(2);
    Result res = call("VORD_getvec", {n.get()});
    ASSERT_FALSE(res.raised) << res.message;
    // Counting costs one read more than there are rows, since only the failing read shows the end.
    // The filling pass knows the count and makes exactly 5 reads, after going back to sample 0.
    Calls expected = {"isigsettime(0)"};
    for (int i = 0; i < 6; ++i) expected.push_back("getvec(ptr)");
    expected.push_back("isigsettime(0)");
    for (int i = 0; i < 5; ++i) expected.push_back("getvec(ptr)");
    EXPECT_EQ(scripted::calls(), expected);
    EXPECT_EQ(mxGetM(res.out.get()), 5u);
    EXPECT_EQ(number(res.out.get(), 0), 60);  // the 7th read of the scripted reader
}

TEST_F(SignalInput, GetvecOneInputEndsAtTheEndOfDataAndRaisesAFailure) {
    // The counting pass ends quietly at the end of the data (-1, or 0 with
    // nothing left); a failing read (-3, -4, ...) is raised as the row loop
    // raises it, at that read: a short matrix is never a success.
    struct Case {
        int fail;
        bool raised;
        const char *message, *printed;
    } cases[] = {
        {-1, false, "", ""},
        {0, false, "", ""},
        {-3, true, "Failure: unexpected physical end of file", ""},
        {-4, true, "Failure: checksum error", ""},
        {-2, true, "Unexpected Failure", "Error code: -2\n"},
    };
    static Reader reader;
    for (const Case &c : cases) {
        scripted::reset();
        reader = Reader();
        reader.good = 5;
        // Only the status of the sixth read changes from case to case; the five good rows before
        // it stay the same.
        reader.fail = c.fail;
        scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
        // Positioning at 0 starts the record again.
        scripted::script().isigsettime = [](WFDB_Time) {
            // Unlike the previous test, a seek really rewinds here, so the filling pass sees the
            // values that were counted, and `calls` holds the reads made since the last seek.
            reader.calls = 0;
            return 0;
        };
        Arr n = num(2);
        Result res = call("VORD_getvec", {n.get()});
        EXPECT_EQ(res.raised, c.raised) << c.fail;
        EXPECT_EQ(res.message, c.message) << c.fail;
        EXPECT_EQ(res.printed, c.printed) << c.fail;
        if (c.raised) {
            EXPECT_EQ(reader.calls, 6) << c.fail;  // stopped at the failing read
            // A single seek means the filling pass never began: the failure was raised while
            // counting.
            EXPECT_EQ(scripted::calls_of("isigsettime").size(), 1u);
            continue;
        }
        ASSERT_NE(res.out, nullptr);
        EXPECT_EQ(mxGetM(res.out.get()), 5u);
        // Index 4 is the fifth row of the first column, which read 4 filled with 10 * 4 + 0.
        EXPECT_EQ(number(res.out.get(), 4), 40);
        // The filling pass restarted the count at 0 and made no sixth read, so it relies on the
        // counted rows and does not look for the end again.
        EXPECT_EQ(reader.calls, 5);
    }
}

TEST_F(SignalInput, WidthBeyondOneReadIsRefusedBeforeAnyRead) {
    // Each module has its own limit, shown by giving the two sizes different values: width 3 is
    // too wide for a vector of 2 though it would fit the frame of 4, and width 5 is too wide for
    // that frame. A size of 0 gets its own message, whatever the width.
    struct Case {
        const char *module;
        int vector_size, frame_size;
        double width;
        const char *message;
    } cases[] = {
        {"VORD_getvec", 0, 0, 2, "No input signals are open."},
        {"VORD_getframe", 0, 0, 1, "No input signals are open."},
        {"VORD_getvec", 2, 4, 3, "NSIG is larger than the 2 open input signals."},
        {"VORD_getframe", 2, 4, 5, "FRAMESIZE is larger than the 4 samples of a frame."},
        {"VORD_getvec", 2, 4, 1e9, "NSIG is larger than the 2 open input signals."},
    };
    for (const Case &c : cases) {
        g_vector_size = c.vector_size;
        g_frame_size = c.frame_size;
        Arr w = num(c.width), count = num(1);
        // The width is checked on both paths, with the rows counted by the module and with a count
        // given by the caller.
        for (int nrhs : {1, 2}) {
            scripted::reset();
            Result res = nrhs == 1 ? call(c.module, {w.get()}) : call(c.module, {w.get(), count.get()});
            EXPECT_EQ(res.message, c.message) << c.module << " " << c.width;
            EXPECT_TRUE(scripted::calls().empty());
        }
    }
    // Fewer columns than a read gives: the first ones.
    g_vector_size = 4;
    // Each read writes four values but the matrix has one column, so only value 0 of each read is
    // kept: 0 from read 0 and 10 from read 1.
    static Reader reader;
    reader = Reader();
    reader.width = 4;
    scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
    Arr one = num(1), two = num(2);
    Result res = call("VORD_getvec", {one.get(), two.get()});
    ASSERT_FALSE(res.raised) << res.message;
    ASSERT_EQ(mxGetM(res.out.get()), 2u);
    ASSERT_EQ(mxGetN(res.out.get()), 1u);
    EXPECT_EQ(number(res.out.get(), 0), 0);
    EXPECT_EQ(number(res.out.get(), 1), 10);
}

TEST_F(SignalInput, GetframeCountsAndFillsWithGetframe) {
    // As in high-resolution mode: getvec would give two vectors per frame
    // (4 for the record's 2 frames), so a count taken with it would run the
    // filling pass past the last frame.
    static Reader vec, frame;
    // The two readers disagree on the length, 4 vectors against 2 frames, so a module that counted
    // with the wrong function would return the wrong number of rows.
    vec = Reader();
    vec.good = 4;
    frame = Reader();
    frame.width = 3;
    frame.good = 2;
    scripted::script().getvec = [](WFDB_Sample *v) { return vec(v); };
    scripted::script().getframe = [](WFDB_Sample *v) { return frame(v); };
    // Positioning at 0 starts the record again.
    scripted::script().isigsettime = [](WFDB_Time) {
        // Both readers go back together, as they stand for one record with one position.
        vec.calls = frame.calls = 0;
        return 0;
    };
    Arr n = num(3);
    Result res = call("VORD_getframe", {n.get()});
    ASSERT_FALSE(res.raised) << res.message;
    // Three reads to count, the third being the one that fails, then two to fill. No getvec may
    // appear in either pass.
    EXPECT_EQ(scripted::calls(), (Calls{"isigsettime(0)", "getframe(ptr)", "getframe(ptr)", "getframe(ptr)",
                                        "isigsettime(0)", "getframe(ptr)", "getframe(ptr)"}));
    ASSERT_EQ(mxGetM(res.out.get()), 2u);
    ASSERT_EQ(mxGetN(res.out.get()), 3u);
    EXPECT_EQ(number(res.out.get(), 5), 12);  // row 2, column 3: read 1, value 2
}

TEST_F(SignalInput, ReadStatusesMapToMessages) {
    const struct {
        int status;
        const char *message;
        const char *printed;
    } cases[] = {
        {-4, "Failure: checksum error", ""},
        {-3, "Failure: unexpected physical end of file", ""},
        {-1, "Unexpected Failure", "Error code: -1\n"},
        {-7, "Unexpected Failure", "Error code: -7\n"},
    };
    // A count is given, so every status below is an error. That includes -1, which quietly ends
    // the data when the count is left out: here the caller asked for 3 rows and only 1 can be
    // read.
    Arr n = num(2), count = num(3);
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        for (const auto &c : cases) {
            scripted::reset();
            // A static inside the loop is initialized only once, so the assignment on the next
            // line is what gives each case a fresh reader.
            static Reader reader;
            reader = Reader();
            reader.good = 1;
            reader.fail = c.status;
            scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
            scripted::script().getframe = [](WFDB_Sample *v) { return reader(v); };
            Result res = call(module, {n.get(), count.get()});
            EXPECT_TRUE(res.raised);
            EXPECT_EQ(res.message, c.message) << module << c.status;
            EXPECT_EQ(res.printed, c.printed) << module << c.status;
            // The row read before the failure is not handed back: a failing call has no output.
            EXPECT_EQ(res.out, nullptr);
            EXPECT_EQ(reader.calls, 2);  // stopped at the failing read
        }
    }
}

TEST_F(SignalInput, StatusZeroCountsAsARead) {
    static Reader reader;
    reader = Reader();
    // With a count given, a status of 0 is a good read and fills its row. When the module counts
    // for itself, the same status ends the data.
    reader.ok = 0;
    scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
    Arr n = num(2), count = num(2);
    Result res = call("VORD_getvec", {n.get(), count.get()});
    ASSERT_FALSE(res.raised);
    // Index 1 is the second row of the first column. The value 10 shows that the read was made and
    // stored, not skipped.
    EXPECT_EQ(number(res.out.get(), 1), 10);
}

TEST_F(SignalInput, BufferHoldsAWholeReadWhateverTheWidth) {
    // The library writes 6 values per read although the caller asked for 1.
    g_vector_size = 6;
    g_frame_size = 6;
    static Reader reader;
    reader = Reader();
    // The scripted library writes six values whatever the caller wanted, so the module has to size
    // its buffer by the library's answer. A buffer of the one requested value would be overrun on
    // the first read.
    reader.width = 6;
    scripted::script().getvec = [](WFDB_Sample *v) { return reader(v); };
    scripted::script().getframe = [](WFDB_Sample *v) { return reader(v); };
    Arr one = num(1), count = num(4);
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        // Both modules share this reader. Without the rewind the second one would start at read 4
        // and its last value would be 70 instead of 30.
        reader.calls = 0;
        Result res = call(module, {one.get(), count.get()});
        ASSERT_FALSE(res.raised) << res.message;
        ASSERT_EQ(mxGetN(res.out.get()), 1u);  // the matrix keeps the width given
        ASSERT_EQ(mxGetM(res.out.get()), 4u);
        EXPECT_EQ(number(res.out.get(), 3), 30);
    }
}

TEST_F(SignalInput, CountsTooLargeForAMatrixAreRefusedFirst) {
    // The width 4e9 is also far beyond the 8 open signals, yet the message expected for it is
    // about the matrix. The test on the matrix size therefore has to come before the test on the
    // width.
    Arr n = num(2), minus = num(-1), huge = num(3e9), width = num(4e9), one = num(1), zero = num(0);
    for (const char *module : {"VORD_getvec", "VORD_getframe"}) {
        // No columns, but billions of reads.
        EXPECT_EQ(call(module, {zero.get(), huge.get()}).message, "COUNT is too large: the matrix cannot be made.");
        // A negative count gets the same refusal as a huge one, so it is never taken as a request
        // to read everything.
        EXPECT_EQ(call(module, {n.get(), minus.get()}).message, "COUNT is too large: the matrix cannot be made.");
        EXPECT_EQ(call(module, {n.get(), huge.get()}).message, "COUNT is too large: the matrix cannot be made.");
        EXPECT_EQ(call(module, {width.get(), one.get()}).message, "COUNT is too large: the matrix cannot be made.");
    }
    EXPECT_TRUE(scripted::calls().empty());
}

TEST_F(SignalInput, NonNumericArgumentsAreRefusedBeforeTheLibrary) {
    Arr e = empty(), n = num(2);
    // Only the fact of an error is checked here, not its text. In the calls with two inputs the
    // bad one comes second, so each module must convert all of its arguments before it touches the
    // library.
    EXPECT_TRUE(call("VORD_getvec", {e.get()}).raised);
    EXPECT_TRUE(call("VORD_getvec", {n.get(), e.get()}).raised);
    EXPECT_TRUE(call("VORD_isigsettime", {e.get()}).raised);
    EXPECT_TRUE(call("VORD_isgsettime", {n.get(), e.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());
}

// ---- VORD_isigsettime / VORD_isgsettime ----

TEST_F(SignalInput, IsigsettimeTruncatesAndMapsStatuses) {
    // The fraction is cut toward zero, which the negative value shows: -3.7 becomes -3, where
    // rounding down would give -4.
    Arr a = num(1000.9), b = num(-3.7);
    EXPECT_EQ(call("VORD_isigsettime", {}).message, "One input argument required");
    EXPECT_EQ(call("VORD_isigsettime", {a.get(), b.get()}).message, "One input argument required");
    EXPECT_TRUE(scripted::calls().empty());
    EXPECT_FALSE(call("VORD_isigsettime", {a.get()}).raised);
    EXPECT_FALSE(call("VORD_isigsettime", {b.get()}).raised);
    EXPECT_EQ(scripted::calls(), (Calls{"isigsettime(1000)", "isigsettime(-3)"}));
    // Only -1 has a message of its own. The status -2, which means a bad signal group to
    // VORD_isgsettime, is just an unknown code here.
    const struct {
        int status;
        const char *message;
    } cases[] = {{-1, "Failure: EOF reached or improper seek"}, {-3, "Unknown error code"}, {-2, "Unknown error code"}};
    for (const auto &c : cases) {
        static int answer;
        // Assigned apart from the declaration, because an initializer on a static would run for
        // the first case only and every later case would repeat its status.
        answer = c.status;
        scripted::script().isigsettime = [](WFDB_Time) { return answer; };
        Result res = call("VORD_isigsettime", {a.get()});
        EXPECT_EQ(res.message, c.message);
        // Unlike the read modules, this one does not print the code of a status it does not know.
        EXPECT_EQ(res.printed, "");
        EXPECT_EQ(res.out, nullptr);
    }
}

// Sample numbers at and beyond 2^31 reach the library's 64-bit WFDB_Time
// whole (neither wrapped modulo 2^32 nor clamped); what no time can be is
// refused before the library is called.
TEST_F(SignalInput, TimesBeyondThirtyTwoBitsReachTheLibraryWhole) {
    // The zero count makes the two read modules position the record and then stop, so each of them
    // adds one isigsettime to the log and no read.
    Arr n = num(2), zero = num(0), g = num(1);
    // The values lie on both sides of 2^31 and past 2^32. Wrapped modulo 2^32, 4294967396 would
    // arrive as 100; clamped to 32 bits, 2147483653 would arrive as 2147483647. A double holds
    // whole numbers of this size exactly.
    const struct {
        double time;
        const char *as;
    } times[] = {{2147483643.0, "2147483643"}, {2147483653.0, "2147483653"}, {4294967396.0, "4294967396"},
                 {-2147483653.0, "-2147483653"}, {3e9 + 0.9, "3000000000"}};
    for (const auto &c : times) {
        SCOPED_TRACE(c.as);
        scripted::reset();
        Arr t = num(c.time);
        EXPECT_FALSE(call("VORD_isigsettime", {t.get()}).raised);
        EXPECT_FALSE(call("VORD_isgsettime", {g.get(), t.get()}).raised);
        EXPECT_FALSE(call("VORD_getvec", {n.get(), zero.get(), t.get()}).raised);
        EXPECT_FALSE(call("VORD_getframe", {n.get(), zero.get(), t.get()}).raised);
        const std::string at = c.as;
        EXPECT_EQ(scripted::calls(), (Calls{"isigsettime(" + at + ")", "isgsettime(0, " + at + ")",
                                            "isigsettime(" + at + ")", "isigsettime(" + at + ")"}));
    }
    // Clears the four calls of the last turn, so that the empty log at the end speaks for the
    // refusals alone.
    scripted::reset();
    // NaN and the infinities have no integer value, and 1e19 is above the largest signed 64-bit
    // number, about 9.22e18.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e19}) {
        Arr t = num(bad);
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // message and leaves the rest of the text open.
        EXPECT_EQ(call("VORD_isigsettime", {t.get()}).message.rfind("TIME is out of range: ", 0), 0u);
        EXPECT_EQ(call("VORD_isgsettime", {g.get(), t.get()}).message.rfind("TIME is out of range: ", 0), 0u);
        EXPECT_EQ(call("VORD_getvec", {n.get(), zero.get(), t.get()}).message.rfind("TIME is out of range: ", 0), 0u);
    }
    EXPECT_TRUE(scripted::calls().empty());
}

TEST_F(SignalInput, IsgsettimeGroupsCountFromOne) {
    Arr t = num(5.5);
    EXPECT_EQ(call("VORD_isgsettime", {t.get()}).message, "Two inputs required");
    EXPECT_EQ(call("VORD_isgsettime", {t.get(), t.get(), t.get()}).message, "Two inputs required");
    EXPECT_TRUE(scripted::calls().empty());
    // One is subtracted before the fraction is cut. So 2.9 gives 1.9 and group 1, and 0.5 gives
    // -0.5 and group 0, while 0.0 and -0.5 both end at -1, which the unsigned group type turns
    // into 4294967295. The module passes that on and leaves the refusal to the library.
    for (double g : {1.0, 2.9, 0.5, 0.0, -0.5}) {
        Arr group = num(g);
        EXPECT_FALSE(call("VORD_isgsettime", {group.get(), t.get()}).raised);
    }
    EXPECT_EQ(scripted::calls(), (Calls{"isgsettime(0, 5)", "isgsettime(1, 5)", "isgsettime(0, 5)",
                                        "isgsettime(4294967295, 5)", "isgsettime(4294967295, 5)"}));
    // The statuses come from the library and not from the group given, so the valid group 1 serves
    // for every case.
    const struct {
        int status;
        const char *message;
    } cases[] = {{-2, "Failure: incorrect signal group number specified"},
                 {-1, "Failure: EOF reached or improper seek"},
                 {-3, "Unknown error"}};
    Arr g = num(1);
    for (const auto &c : cases) {
        static int answer;
        answer = c.status;
        scripted::script().isgsettime = [](WFDB_Group, WFDB_Time) { return answer; };
        Result res = call("VORD_isgsettime", {g.get(), t.get()});
        EXPECT_EQ(res.message, c.message);
        EXPECT_EQ(res.printed, "");
    }
}

// ---- VORD_setgvmode ----

TEST_F(SignalInput, SetgvmodeNames) {
    Arr low = str("WFDB_LOWRES"), high = str("WFDB_HIGHRES");
    EXPECT_FALSE(call("VORD_setgvmode", {low.get()}).raised);
    EXPECT_FALSE(call("VORD_setgvmode", {high.get()}).raised);
    EXPECT_EQ(scripted::calls(), (Calls{"setgvmode(0)", "setgvmode(1)"}));
}

TEST_F(SignalInput, SetgvmodeRefusals) {
    Arr n = num(1), low = str("WFDB_LOWRES");
    EXPECT_EQ(call("VORD_setgvmode", {}).message, "One input required");
    EXPECT_EQ(call("VORD_setgvmode", {low.get(), low.get()}).message, "One input required");
    EXPECT_EQ(call("VORD_setgvmode", {n.get()}).message, "MODE must be a string");
    // The name has to match exactly: another case, a trailing space, a shortened name and a
    // lengthened one are all refused.
    for (const char *text : {"wfdb_lowres", "WFDB_LOWRES ", "WFDB_LOW", "WFDB_HIGHRESX", ""}) {
        Arr m = str(text);
        Result res = call("VORD_setgvmode", {m.get()});
        EXPECT_EQ(res.message, "Use WFDB_LOWRES or WFDB_HIGHRES") << text;
        // The text is echoed as it was given, so a trailing space shows up as two spaces before
        // "unknown".
        EXPECT_EQ(res.printed, std::string("MODE: ") + text + " unknown.\n");
    }
    EXPECT_TRUE(scripted::calls().empty());
}

// ---- VORD_sampfreq ----

TEST_F(SignalInput, SampfreqRecordOrCurrent) {
    scripted::script().sampfreq = [](char *) { return 360.0; };
    Arr r = str("100s"), n = num(3);
    Result named = call("VORD_sampfreq", {r.get()});
    Result none = call("VORD_sampfreq", {});
    // Two inputs are handled like none: the library gets a null record and the arguments are not
    // looked at, so even numbers pass. A single number is refused further down.
    Result two = call("VORD_sampfreq", {n.get(), n.get()}, 0);
    for (Result *res : {&named, &none, &two}) {
        ASSERT_FALSE(res->raised);
        EXPECT_EQ(number(res->out.get()), 360.0);
    }
    EXPECT_EQ(scripted::calls(), (Calls{"sampfreq(\"100s\")", "sampfreq(null)", "sampfreq(null)"}));
    EXPECT_EQ(call("VORD_sampfreq", {n.get()}).message, "RECORD must be a string.");
    // Still the three calls made before, so the refused one did not reach the library.
    EXPECT_EQ(scripted::calls().size(), 3u);
}

TEST_F(SignalInput, SampfreqResults) {
    // The status is the result with its fraction cut: -1.5 is reported as -1, and -0.5 is printed
    // as code 0.
    const struct {
        double result;
        const char *message;
        const char *printed;
    } cases[] = {
        {-2.0, "Failure: incorrect header file format", ""},
        {-1.0, "Failure: unable to read header file", ""},
        {-1.5, "Failure: unable to read header file", ""},
        {-0.5, "Unknown error", "Error code: 0\n"},
        {-3.0, "Unknown error", "Error code: -3\n"},
    };
    Arr r = str("rec");
    for (const auto &c : cases) {
        static double answer;
        answer = c.result;
        scripted::script().sampfreq = [](char *) { return answer; };
        Result res = call("VORD_sampfreq", {r.get()});
        EXPECT_TRUE(res.raised);
        EXPECT_EQ(res.message, c.message) << c.result;
        EXPECT_EQ(res.printed, c.printed) << c.result;
    }
    // Zero is a valid frequency, although -0.5 above is an error shown with code 0. The sign has
    // to be tested on the double itself, before it is cut to an integer.
    scripted::script().sampfreq = [](char *) { return 0.0; };
    Result zero = call("VORD_sampfreq", {r.get()});
    ASSERT_FALSE(zero.raised);
    EXPECT_EQ(number(zero.out.get()), 0.0);
}

// ---- VORD_getinfo ----

// A scripted getinfo yielding `n` strings "info 0", "info 1", ... per
// getinfo(record).
struct Infos {
    int n = 0, next = 0;
    // Holds the string last returned. The next call overwrites it, so a caller that wants to keep
    // a string must copy it before asking for another.
    std::string text;
    char *operator()(char *record) {
        // A record name starts the list again and null goes on with it, so each pass of the module
        // has to begin with the name.
        if (record) next = 0;
        // `next` stays as it is at the end, so further calls with null keep returning null until a
        // name rewinds the list.
        if (next >= n) return nullptr;
        text = "info " + std::to_string(next++);
        return &text[0];
    }
};

TEST_F(SignalInput, GetinfoCellOfStrings) {
    static Infos infos;
    for (int n : {3, 1}) {
        scripted::reset();
        infos = Infos();
        infos.n = n;
        scripted::script().getinfo = [](char *r) { return infos(r); };
        Arr r = str("rec");
        Result res = call("VORD_getinfo", {r.get()});
        ASSERT_FALSE(res.raised) << res.message;
        ASSERT_TRUE(mxIsCell(res.out.get()));
        EXPECT_EQ(mxGetM(res.out.get()), static_cast<size_t>(n));
        EXPECT_EQ(mxGetN(res.out.get()), 1u);
        std::vector<std::string> expected;
        for (int i = 0; i < n; ++i) expected.push_back("info " + std::to_string(i));
        // The reader reuses one buffer, so distinct texts in the cells show that the module copied
        // each string as it came.
        EXPECT_EQ(cell_texts(res.out.get()), expected);
        // Counting pass, then the reading pass, each ending with a null.
        Calls calls = {"getinfo(\"rec\")"};
        // A pass makes n + 1 calls, the named one and n with null, the last of which finds the
        // end. For n = 3 the log therefore holds 8 calls.
        for (int i = 0; i < n; ++i) calls.push_back("getinfo(null)");
        calls.push_back("getinfo(\"rec\")");
        for (int i = 0; i < n; ++i) calls.push_back("getinfo(null)");
        EXPECT_EQ(scripted::calls(), calls);
    }
}

TEST_F(SignalInput, GetinfoWithoutStringsGivesEmptyText) {
    Arr r = str("rec");
    // No handler is set, so the first call already gives null. The result is then a char array
    // instead of a cell, and the single logged call shows that there is no second pass.
    Result res = call("VORD_getinfo", {r.get()});
    ASSERT_FALSE(res.raised);
    ASSERT_TRUE(mxIsChar(res.out.get()));
    EXPECT_EQ(text(res.out.get()), "");
    EXPECT_EQ(scripted::calls(), Calls{"getinfo(\"rec\")"});
}

TEST_F(SignalInput, GetinfoFewerStringsOnTheSecondPassLeavesCellsEmpty) {
    static Infos infos;
    infos = Infos();
    infos.n = 3;
    static int passes;
    passes = 0;
    scripted::script().getinfo = [](char *r) {
        // The second call with a name opens the filling pass. The list shrinks just before it is
        // rewound, so 3 strings are counted but only "info 0" is left to read.
        if (r && ++passes == 2) infos.n = 1;
        return infos(r);
    };
    Arr r = str("rec");
    Result res = call("VORD_getinfo", {r.get()});
    ASSERT_FALSE(res.raised);
    // The first pass fixes the size of the cell array; a shorter second pass does not shrink it.
    ASSERT_EQ(mxGetM(res.out.get()), 3u);
    EXPECT_EQ(text(mxGetCell(res.out.get(), 0)), "info 0");
    for (size_t i : {1, 2}) {
        const mxArray *c = mxGetCell(res.out.get(), i);
        // A cell that was never set reads back as a null pointer, so both that and an empty array
        // count as empty.
        EXPECT_TRUE(c == nullptr || mxIsEmpty(c)) << i;
    }
}

TEST_F(SignalInput, GetinfoRefusals) {
    Arr r = str("rec"), n = num(1);
    EXPECT_EQ(call("VORD_getinfo", {}).message, "One input argument required.");
    EXPECT_EQ(call("VORD_getinfo", {r.get(), r.get()}).message, "One input argument required.");
    EXPECT_EQ(call("VORD_getinfo", {n.get()}).message, "RECORD must be a string.");
    // One check covers all three refusals: the argument count and the type are both tested before
    // getinfo is called.
    EXPECT_TRUE(scripted::calls().empty());
}

}  // namespace
