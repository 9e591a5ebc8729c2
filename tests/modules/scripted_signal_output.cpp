// Signal output and header modules over the scripted library: what reaches
// the library, how its statuses come back, and every refusal made before it
// is called.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

// Our library's extension that VORD_putvec asks before writing; defined here
// (and exported by the test program) so the tests decide its answer (-1:
// "cannot tell", which skips the checks it serves).
static int g_frame_size = -1;
// The tests use three kinds of answer: a positive one is the least number of columns a row needs,
// 0 means that no output is open, and -1 lets the rows through untested.
extern "C" __attribute__((visibility("default"))) int wfdb_output_frame_size(void) { return g_frame_size; }

namespace {

using Calls = std::vector<std::string>;

// Values for n struct elements whose fields all stay [].
std::vector<std::vector<Arr>> blank(std::size_t n) { return std::vector<std::vector<Arr>>(n); }

// Tests that set the frame size leave it changed; the next SetUp puts it back to -1, so that a
// later putvec test is not refused for columns it has nothing to do with.
class SignalOutput : public scripted::Test {
protected:
    void SetUp() override {
        scripted::Test::SetUp();
        g_frame_size = -1;
    }
};

// Fills the records osigopen is given, as the library does.
int fill_records(WFDB_Siginfo *si, unsigned n, int answer) {
    // The records hold plain char pointers that the module reads after this function has returned.
    // Static arrays keep those texts alive; local ones would be gone by then.
    static char fname[] = "t.dat", desc[] = "lead", units[] = "mV";
    for (unsigned i = 0; i < n; ++i) {
        // Clears the members not set below, such as nsamp and cksum, so that the module does not
        // convert stray memory.
        si[i] = WFDB_Siginfo{};
        si[i].fname = fname;
        si[i].desc = desc;
        // Element 1 carries the edge cases and element 0 the ordinary ones: null units must come
        // out as empty text, and the largest 32-bit group must not turn into -1.
        si[i].units = i == 1 ? nullptr : units;
        si[i].gain = 200.25;
        si[i].initval = -5;
        si[i].group = i == 1 ? 4294967295u : i;
        si[i].fmt = 212;
        si[i].spf = 1;
        si[i].adcres = 12;
        si[i].adczero = 3;
        si[i].baseline = 7;
    }
    // The answer does not depend on n, so a test can claim one number of opened signals while
    // another number of records was filled.
    return answer;
}

// ---- VORD_osigopen ----

TEST_F(SignalOutput, OsigopenInputCountAndRecordType) {
    Arr r = str("rec"), n = num(1), bad = num(3);
    Result one = call("VORD_osigopen", {r.get()});
    Result three = call("VORD_osigopen", {r.get(), n.get(), n.get()});
    EXPECT_EQ(one.message, "Two input arguments required.");
    EXPECT_EQ(three.message, "Two input arguments required.");
    // The record is tested before NSIG is read (NSIG here is not even a number).
    Result numeric = call("VORD_osigopen", {bad.get(), r.get()});
    EXPECT_EQ(numeric.message, "RECORD must be a string.");
    EXPECT_TRUE(scripted::calls().empty());
}

TEST_F(SignalOutput, OsigopenReturnsTheOpenedDescriptions) {
    // 2.9 becomes 2, which is both the number passed to the library and the number of rows in the
    // result.
    Arr r = str("tmpl"), n = num(2.9);
    for (int nlhs : {0, 1}) {
        scripted::reset();
        scripted::script().osigopen = [](char *, WFDB_Siginfo *si, unsigned k) { return fill_records(si, k, 2); };
        Result res = call("VORD_osigopen", {r.get(), n.get()}, nlhs);
        ASSERT_FALSE(res.raised) << res.message;
        ASSERT_NE(res.out, nullptr);
        EXPECT_EQ(scripted::calls(), Calls{"osigopen(\"tmpl\", ptr, 2)"});
        EXPECT_EQ(mxGetM(res.out.get()), 2u);
        EXPECT_EQ(mxGetN(res.out.get()), 1u);
        EXPECT_EQ(field_names(res.out.get()),
                  (std::vector<std::string>{"fname", "desc", "units", "gain", "initval", "group", "fmt", "spf",
                                            "bsize", "adcres", "adczero", "baseline", "nsamp", "cksum"}));
        EXPECT_EQ(field_text(res.out.get(), 0, "fname"), "t.dat");
        EXPECT_EQ(field_text(res.out.get(), 1, "units"), "");  // null units
        EXPECT_EQ(field_number(res.out.get(), 0, "gain"), 200.25);
        EXPECT_EQ(field_number(res.out.get(), 0, "initval"), -5);
        EXPECT_EQ(field_number(res.out.get(), 1, "group"), 4294967295.0);
        EXPECT_EQ(field_number(res.out.get(), 1, "baseline"), 7);
    }
}

TEST_F(SignalOutput, OsigopenZeroSignals) {
    // Zero signals are a valid request: the library is still called, with count 0, and the result
    // is 0-by-1 with all 14 fields, so code that asks for a field name works on it too.
    Arr r = str("tmpl"), n = num(0);
    Result res = call("VORD_osigopen", {r.get(), n.get()});
    ASSERT_FALSE(res.raised) << res.message;
    EXPECT_EQ(mxGetM(res.out.get()), 0u);
    EXPECT_EQ(mxGetN(res.out.get()), 1u);
    EXPECT_EQ(field_names(res.out.get()).size(), 14u);
    EXPECT_EQ(scripted::calls(), Calls{"osigopen(\"tmpl\", ptr, 0)"});
}

TEST_F(SignalOutput, OsigopenStatuses) {
    const struct {
        // With NSIG = 2 a negative status is a library failure, while 1 and 3 are positive but
        // wrong counts. Either way no struct comes back, even though the buffer was filled.
        int status;
        const char *message;
        const char *printed;
    } cases[] = {
        {-2, "Failure: incorrect header file format", ""},
        {-1, "Failure: unable to read header file", ""},
        {-3, "Failure: unable to open output signal(s)", ""},
        {-5, "Unknown error", "Error code: -5\n"},
        {3, "Number of outputs does not match NSIG", ""},
        {1, "Number of outputs does not match NSIG", ""},
    };
    Arr r = str("tmpl"), n = num(2);
    for (const auto &c : cases) {
        scripted::reset();
        static int answer;
        answer = c.status;
        scripted::script().osigopen = [](char *, WFDB_Siginfo *si, unsigned k) { return fill_records(si, k, answer); };
        Result res = call("VORD_osigopen", {r.get(), n.get()});
        EXPECT_TRUE(res.raised) << c.status;
        EXPECT_EQ(res.message, c.message) << c.status;
        EXPECT_EQ(res.printed, c.printed) << c.status;
        EXPECT_EQ(res.out, nullptr);
    }
}

TEST_F(SignalOutput, OsigopenRefusesAnNsigThatCannotBeAnArray) {
    Arr r = str("tmpl"), neg = num(-1), huge = num(3e9);
    // No length can be made from a negative number, so both must stop before the library is handed
    // a buffer; the test fixes the refusal but not its wording.
    EXPECT_TRUE(call("VORD_osigopen", {r.get(), neg.get()}).raised);
    EXPECT_TRUE(call("VORD_osigopen", {r.get(), huge.get()}).raised);  // -2^31 by truncation
    EXPECT_TRUE(scripted::calls().empty());
}

// ---- VORD_osigfopen ----

std::vector<Sig> three_signals() {
    std::vector<Sig> s(3);
    const char *names[] = {"a.dat", "a.dat", "b.dat"};
    for (int i = 0; i < 3; ++i) {
        s[i].fname = names[i];
        s[i].desc = "d" + std::to_string(i);
        s[i].units = "mV";
        // Gives the groups 0, 0, 1, in step with the file names: signals 0 and 1 share a.dat and
        // signal 2 has b.dat alone.
        s[i].group = i / 2;
        s[i].initval = 10 + i;
        // Non-zero values let a test tell whether a module carried them over: VORD_osigfopen
        // leaves nsamp and cksum at 0, and VORD_setheader passes them on.
        s[i].nsamp = 99;
        s[i].cksum = 77;
        s[i].fmt = 212;
    }
    return s;
}

TEST_F(SignalOutput, OsigfopenHandsOverEveryElementInOrder) {
    auto sigs = three_signals();
    sigs.push_back(sigs[2]);
    sigs[3].desc = "d3";
    Arr row = sig_struct({sigs[0], sigs[1], sigs[2]}, 1);  // 1-by-3
    Arr square = sig_struct(sigs, 2);                      // 2-by-2
    scripted::script().osigfopen = [](WFDB_Siginfo *, unsigned n) { return static_cast<int>(n); };
    Result a = call("VORD_osigfopen", {row.get()}, 0);
    Result b = call("VORD_osigfopen", {square.get()}, 0);
    EXPECT_FALSE(a.raised || b.raised);
    EXPECT_EQ(a.out, nullptr);
    auto calls = scripted::calls_of("osigfopen");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text(), "osigfopen(ptr, 3)");
    EXPECT_EQ(calls[1].text(), "osigfopen(ptr, 4)");
    ASSERT_EQ(calls[1].siginfo.size(), 4u);
    // Host arrays run down the columns, so the elements (1,1), (2,1), (1,2), (2,2) arrive as d0,
    // d1, d2, d3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[1].siginfo[i].desc, "d" + std::to_string(i));
    for (const auto &s : calls[0].siginfo) {
        EXPECT_EQ(s.nsamp, 0);  // never taken from the struct
        EXPECT_EQ(s.cksum, 0);
    }
    EXPECT_EQ(calls[0].siginfo[2].fname, "b.dat");
    EXPECT_EQ(calls[0].siginfo[2].group, 1u);
    EXPECT_EQ(calls[0].siginfo[1].initval, 11);
}

TEST_F(SignalOutput, OsigfopenRaisesTheLibrarysRefusal) {
    // Nothing is open after a refusal: the samples written next would be lost.
    static char message[] = "osigfopen: incorrect file name or group for signal 2\n";
    struct Case {
        int status;
        const char *kept;  // what wfdb_write_failure holds
        std::string raised, printed;
    };
    // The library's error text ends in a newline, which is gone from the raised message. For -4
    // the failure text kept by the library, when there is one, replaces both the general wording
    // and that error text. For -6 neither is used: the code is printed.
    const std::vector<Case> cases = {
        {-2, nullptr, "Failure: incorrect signal description: osigfopen: incorrect file name or group for signal 2", ""},
        {-3, nullptr, "Failure: unable to open output signal(s): osigfopen: incorrect file name or group for signal 2", ""},
        {-4, "osigclose: write error in signal group 0: a.dat: No space left on device",
         "Failure: osigclose: write error in signal group 0: a.dat: No space left on device", ""},
        {-4, nullptr,
         "Failure: write error while closing the output signals: osigfopen: incorrect file name or group for signal 2",
         ""},
        {-6, nullptr, "Unknown error", "Error code: -6\n"},
    };
    Arr s = sig_struct(three_signals());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        scripted::reset();
        static int status;
        static const char *kept;
        status = c.status;
        kept = c.kept;
        scripted::script().osigfopen = [](WFDB_Siginfo *, unsigned) { return status; };
        scripted::script().wfdberror = [] { return message; };
        scripted::script().wfdb_write_failure = [] { return kept; };
        Result r = call("VORD_osigfopen", {s.get()}, 0);
        EXPECT_EQ(r.message, c.raised);
        EXPECT_EQ(r.printed, c.printed);
    }
}

TEST_F(SignalOutput, OsigfopenRefusesWhatIsNotADescription) {
    Arr number = num(1);
    // Holds the first two fields alone; the message names the first one missing in the order
    // units, gain, and so on.
    Arr partial = structs(1, 1, {"fname", "desc"}, blank(1));
    Result none = call("VORD_osigfopen", {});
    Result notstruct = call("VORD_osigfopen", {number.get()});
    Result missing = call("VORD_osigfopen", {partial.get()});
    EXPECT_TRUE(none.raised);
    EXPECT_EQ(notstruct.message, "S must be a signal description struct array.");
    EXPECT_EQ(missing.message, "The signal description has no field 'units'.");
    EXPECT_TRUE(scripted::calls().empty());
    // An empty struct array (no fields at all) only closes the outputs.
    Arr nothing = structs(0, 0, {}, {});
    // With no element there is no field to look up, so the missing-field test does not apply; the
    // library still gets a call with count 0.
    EXPECT_FALSE(call("VORD_osigfopen", {nothing.get()}).raised);
    EXPECT_EQ(scripted::calls(), Calls{"osigfopen(ptr, 0)"});
}

// ---- VORD_putvec ----

TEST_F(SignalOutput, PutvecWritesRowByRow) {
    std::vector<double> column_order(200);
    for (int i = 0; i < 100; ++i) {
        // Row i is made of elements i and 100 + i, that is i and -i. Reading the data as if rows
        // lay together would hand over 0, 1 as the first row.
        column_order[i] = i;          // column 1
        column_order[100 + i] = -i;   // column 2
    }
    Arr data = nums(100, 2, column_order);
    // putvec gets a bare pointer, so the scripted library has to be told how many samples to log
    // for a row.
    scripted::script().putvec_length = 2;
    Result r = call("VORD_putvec", {data.get()}, 0);
    ASSERT_FALSE(r.raised) << r.message;
    auto calls = scripted::calls_of("putvec");
    ASSERT_EQ(calls.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(calls[i].samples, (std::vector<int>{i, -i})) << i;
}

TEST_F(SignalOutput, PutvecOrientationAndTruncation) {
    scripted::script().putvec_length = 3;
    // Two rows of three columns look like signals stored in rows and are refused; 3-by-3 further
    // down passes, so equal numbers are allowed.
    Arr wide = nums(2, 3, {1, 2, 3, 4, 5, 6});
    Result refused = call("VORD_putvec", {wide.get()});
    EXPECT_EQ(refused.message, "Input signals must be stored in columns");
    EXPECT_TRUE(scripted::calls().empty());
    // The 0-by-0 matrix succeeds without a call. The 0-by-2 one also holds no samples, but 0 rows
    // are fewer than 2 columns, so the orientation test refuses it.
    Arr nothing = empty(), no_rows = nums(0, 2, {});
    EXPECT_FALSE(call("VORD_putvec", {nothing.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());
    EXPECT_EQ(call("VORD_putvec", {no_rows.get()}).message, "Input signals must be stored in columns");
    // The columns are {12.9, -12.9, 3e9}, {1, 2, 3} and {4, 5, NaN}. Fractions are dropped toward
    // zero, and both 3e9, which is above the int range, and NaN end as the smallest int.
    Arr square = nums(3, 3, {12.9, -12.9, 3e9, 1, 2, 3, 4, 5, std::nan("")});
    ASSERT_FALSE(call("VORD_putvec", {square.get()}).raised);
    auto calls = scripted::calls_of("putvec");
    ASSERT_EQ(calls.size(), 3u);
    const int low = std::numeric_limits<int>::min();
    EXPECT_EQ(calls[0].samples, (std::vector<int>{12, 1, 4}));
    EXPECT_EQ(calls[1].samples, (std::vector<int>{-12, 2, 5}));
    EXPECT_EQ(calls[2].samples, (std::vector<int>{low, 3, low}));
}

TEST_F(SignalOutput, PutvecStatuses) {
    Arr data = nums(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    static int count;
    count = 0;
    scripted::script().putvec = [](WFDB_Sample *) { return ++count == 6 ? -1 : 1; };
    Result r = call("VORD_putvec", {data.get()});
    EXPECT_EQ(r.message, "Failure: write error");
    EXPECT_EQ(scripted::calls_of("putvec").size(), 6u);  // five rows handed over, the sixth failed
    scripted::reset();
    scripted::script().putvec = [](WFDB_Sample *) { return -2; };
    Result u = call("VORD_putvec", {data.get()});
    EXPECT_EQ(u.message, "Unknown error");
    EXPECT_EQ(u.printed, "");
    EXPECT_EQ(scripted::calls_of("putvec").size(), 1u);
}

TEST_F(SignalOutput, PutvecHandsOurLibraryTheWholeMatrix) {
    // One block call with the host's column-major doubles as they are; its
    // status maps as putvec's does.
    Arr data = nums(3, 2, {1.5, 2.5, 3.5, -1.5, -2.5, 1e10});
    static std::vector<double> seen;
    static int answer;
    seen.clear();
    answer = 2;
    // Setting this script makes the module take the block path: the log shows this one call and no
    // putvec. The values are copied during the call so that they can be compared after it.
    scripted::script().wfdb_putvec_columns = [](const double *x, unsigned long rows, unsigned long cols,
                                                unsigned long *done) {
        seen.assign(x, x + rows * cols);
        *done = rows;
        return answer;
    };
    Result ok = call("VORD_putvec", {data.get()}, 0);
    EXPECT_FALSE(ok.raised) << ok.message;
    EXPECT_EQ(scripted::calls(), Calls{"wfdb_putvec_columns(ptr, 3, 2, ptr)"});
    // 1.5 and 1e10 arrive unchanged, so on this path the module does not convert the samples to
    // int first.
    EXPECT_EQ(seen, (std::vector<double>{1.5, 2.5, 3.5, -1.5, -2.5, 1e10}));
    for (auto [status, message] : std::vector<std::pair<int, std::string>>{{-1, "Failure: write error"},
                                                                           {-2, "Unknown error"}}) {
        answer = status;
        Result r = call("VORD_putvec", {data.get()}, 0);
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(r.printed, "");
    }
    // No rows: nothing is called.
    scripted::reset();
    Arr none = empty();
    EXPECT_FALSE(call("VORD_putvec", {none.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());
}

TEST_F(SignalOutput, PutvecRefusesRowsShorterThanAFrame) {
    g_frame_size = 3;  // e.g. an spf-2 signal and another one
    // 4-by-2 and 3-by-0 both have no fewer rows than columns, so the orientation test does not
    // stop them and the frame size of 3 has to. The second is refused too, although it holds no
    // samples at all.
    Arr two = nums(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), none = nums(3, 0, {});
    Result r = call("VORD_putvec", {two.get()});
    EXPECT_TRUE(r.raised);
    EXPECT_NE(r.message.find("fewer columns"), std::string::npos) << r.message;
    EXPECT_TRUE(call("VORD_putvec", {none.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());
    Arr three = nums(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_FALSE(call("VORD_putvec", {three.get()}).raised);
    EXPECT_EQ(scripted::calls_of("putvec").size(), 3u);
    // Nothing open: the rows would go nowhere.
    scripted::reset();
    g_frame_size = 0;
    EXPECT_EQ(call("VORD_putvec", {three.get()}).message, "No output signals are open: the samples would be lost.");
    EXPECT_TRUE(scripted::calls().empty());
    // Without rows nothing can be lost, so the empty matrix succeeds even with no output open.
    Arr nothing = empty();
    EXPECT_FALSE(call("VORD_putvec", {nothing.get()}).raised);
}

TEST_F(SignalOutput, PutvecRefusesDataThatIsNotRealDouble) {
    // The module reads the data as full real doubles. int32 and char data have smaller elements,
    // so reading them that way would run past their end; complex data would lose their imaginary
    // part.
    Arr ints = int32s(2, 1, {1, 2}), text = str("ab");
    Arr complex(mxCreateDoubleMatrix(2, 1, mxCOMPLEX));
    Arr sparse(mxCreateSparse(3, 1, 1, mxREAL));  // its data hold one value, not three
    EXPECT_EQ(call("VORD_putvec", {sparse.get()}).message, "DATA must be a real double matrix.");
    EXPECT_TRUE(call("VORD_putvec", {}).raised);
    EXPECT_TRUE(call("VORD_putvec", {ints.get()}).raised);
    EXPECT_TRUE(call("VORD_putvec", {text.get()}).raised);
    EXPECT_TRUE(call("VORD_putvec", {complex.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());
}

// ---- VORD_newheader, VORD_setheader, VORD_putinfo ----

TEST_F(SignalOutput, Newheader) {
    Arr numeric = num(1), name = str("rec1");
    EXPECT_EQ(call("VORD_newheader", {numeric.get()}).message, "RECORD must be a string.");
    EXPECT_TRUE(call("VORD_newheader", {}).raised);
    EXPECT_TRUE(scripted::calls().empty());
    // No frequency set: a header of frequency 0 is never written.
    Result nofreq = call("VORD_newheader", {name.get()}, 0);
    EXPECT_EQ(nofreq.message, "No sampling frequency is set: call VORD_setsampfreq before writing a header.");
    // The frequency is asked for with null in place of a record name before anything is written.
    // The log ends there, so newheader was not reached.
    EXPECT_EQ(scripted::calls(), Calls{"sampfreq(null)"});
    scripted::reset();
    scripted::script().sampfreq = [](char *) { return 360.0; };
    Result ok = call("VORD_newheader", {name.get()}, 0);
    EXPECT_FALSE(ok.raised) << ok.message;
    EXPECT_EQ(ok.out, nullptr);
    // The order matters: after newheader reports success, the module still asks whether a write
    // failed, so a header is not taken as written on the status alone.
    EXPECT_EQ(scripted::calls(), (Calls{"sampfreq(null)", "newheader(\"rec1\")", "wfdb_write_failure()"}));
    // A header the library could not write is raised with its message.
    static char message[] = "newheader: can't create header for record rec1\n";
    scripted::script().newheader = [](char *) { return -1; };
    scripted::script().wfdberror = [] { return message; };
    EXPECT_EQ(call("VORD_newheader", {name.get()}, 0).message,
              "Failure: the header was not written: newheader: can't create header for record rec1");
}

TEST_F(SignalOutput, SetheaderCountsAgainstTheElements) {
    auto sigs = three_signals();
    Arr pair = sig_struct({sigs[0], sigs[1]}, 1);
    Arr column = sig_struct(sigs), row = sig_struct(sigs, 1);
    auto four = sigs;
    four.push_back(sigs[0]);
    Arr square = sig_struct(four, 2);
    // The counts cover the ends of the range: 3 against a pair is one too many, -1 is below it, 0
    // is allowed, and 2.9 is taken as 2.
    Arr name = str("hdr"), n3 = num(3), nneg = num(-1), n29 = num(2.9), n0 = num(0), numeric = num(7);
    EXPECT_EQ(call("VORD_setheader", {name.get(), pair.get(), n3.get()}).message, "NSIG must be <= length(S)");
    EXPECT_EQ(call("VORD_setheader", {name.get(), pair.get(), nneg.get()}).message, "NSIG must be <= length(S)");
    EXPECT_TRUE(call("VORD_setheader", {name.get(), pair.get()}).raised);
    EXPECT_TRUE(scripted::calls().empty());

    scripted::script().sampfreq = [](char *) { return 250.0; };
    EXPECT_FALSE(call("VORD_setheader", {name.get(), column.get(), n3.get()}).raised);
    EXPECT_FALSE(call("VORD_setheader", {name.get(), row.get(), n3.get()}).raised);
    EXPECT_FALSE(call("VORD_setheader", {name.get(), square.get(), n3.get()}).raised);
    EXPECT_FALSE(call("VORD_setheader", {name.get(), column.get(), n29.get()}).raised);
    EXPECT_FALSE(call("VORD_setheader", {name.get(), column.get(), n0.get()}).raised);
    // A record that is not text is not refused here, as VORD_newheader would do; the library gets
    // an empty name, as the last logged call shows.
    EXPECT_FALSE(call("VORD_setheader", {numeric.get(), column.get(), n29.get()}).raised);
    auto calls = scripted::calls_of("setheader");
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].text(), "setheader(\"hdr\", ptr, 3)");
    EXPECT_EQ(calls[2].siginfo.size(), 3u);
    // 2-by-2: elements (1,1), (2,1), (1,2).
    EXPECT_EQ(calls[2].siginfo[0].desc, "d0");
    EXPECT_EQ(calls[2].siginfo[1].desc, "d1");
    EXPECT_EQ(calls[2].siginfo[2].desc, "d2");
    EXPECT_EQ(calls[3].text(), "setheader(\"hdr\", ptr, 2)");
    EXPECT_EQ(calls[4].text(), "setheader(\"hdr\", ptr, 0)");
    EXPECT_EQ(calls[5].text(), "setheader(\"\", ptr, 2)");
    // nsamp and cksum come from S here.
    EXPECT_EQ(calls[0].siginfo[1].nsamp, 99);
    EXPECT_EQ(calls[0].siginfo[1].cksum, 77);
    // A header the library refuses is raised; no frequency: refused first.
    scripted::script().setheader = [](char *, WFDB_Siginfo *, unsigned) { return -1; };
    // No wfdberror text is scripted, so the message ends after the general part, with a full stop
    // in place of the colon and the library's words.
    EXPECT_EQ(call("VORD_setheader", {name.get(), column.get(), n3.get()}).message,
              "Failure: the header was not written.");
    // The reset drops the scripted frequency along with the refusing setheader, which brings back
    // the state of no frequency set.
    scripted::reset();
    EXPECT_EQ(call("VORD_setheader", {name.get(), column.get(), n3.get()}).message,
              "No sampling frequency is set: call VORD_setsampfreq before writing a header.");
    EXPECT_TRUE(scripted::calls_of("setheader").empty());
}

TEST_F(SignalOutput, SetheaderRefusesAStructWithoutTheFields) {
    Arr name = str("hdr"), n1 = num(1), n0 = num(0);
    // Has four fields in order and lacks the fifth, which is the one the message names. The fields
    // are tested before the frequency, so the log is empty.
    Arr partial = structs(1, 1, {"fname", "desc", "units", "gain"}, blank(1));
    Arr nothing = structs(0, 0, {}, {});
    EXPECT_EQ(call("VORD_setheader", {name.get(), partial.get(), n1.get()}).message,
              "The signal description has no field 'initval'.");
    EXPECT_TRUE(scripted::calls().empty());
    scripted::script().sampfreq = [](char *) { return 250.0; };
    // With count 0 no element is read, so a struct without fields passes and the library is asked
    // for a header of no signals.
    EXPECT_FALSE(call("VORD_setheader", {name.get(), nothing.get(), n0.get()}).raised);
    EXPECT_EQ(scripted::calls(), (Calls{"sampfreq(null)", "setheader(\"hdr\", ptr, 0)", "wfdb_write_failure()"}));
}

TEST_F(SignalOutput, PutinfoOneCallPerText) {
    std::vector<Arr> texts;
    texts.push_back(str("one"));
    texts.push_back(str("two"));
    texts.push_back(str("three"));
    Arr cells = cell(1, 3, std::move(texts));
    Arr single = str("alone"), none = cell(0, 0, {}), number = num(5);
    EXPECT_FALSE(call("VORD_putinfo", {cells.get()}).raised);
    EXPECT_FALSE(call("VORD_putinfo", {single.get()}).raised);
    EXPECT_FALSE(call("VORD_putinfo", {none.get()}).raised);
    EXPECT_FALSE(call("VORD_putinfo", {number.get()}).raised);
    // Four calls of the module give five library calls: three from the cell, one from the plain
    // text, none from the empty cell, and one with empty text from the number, which is not
    // refused.
    EXPECT_EQ(scripted::calls(), (Calls{"putinfo(\"one\")", "putinfo(\"two\")", "putinfo(\"three\")",
                                        "putinfo(\"alone\")", "putinfo(\"\")"}));
    scripted::reset();
    EXPECT_TRUE(call("VORD_putinfo", {}).raised);
    EXPECT_TRUE(scripted::calls().empty());
    // The first text not written is raised; the texts after it are not tried.
    static int count;
    count = 0;
    static char message[] = "putinfo: caller has not specified a record name\n";
    scripted::script().putinfo = [](char *) { return ++count == 2 ? -1 : 0; };
    scripted::script().wfdberror = [] { return message; };
    EXPECT_EQ(call("VORD_putinfo", {cells.get()}).message,
              "Failure: info text not written: putinfo: caller has not specified a record name");
    EXPECT_EQ(scripted::calls_of("putinfo").size(), 2u);
}

// ---- VORD_setsampfreq, VORD_setbasetime ----

TEST_F(SignalOutput, SetsampfreqPassesTheDouble) {
    Arr a = num(250), b = num(128.5), z = num(0), n = num(-3);
    // Zero and a negative frequency pass the module unchanged: judging the value is left to the
    // library, whose refusal is tested below.
    for (auto *x : {a.get(), b.get(), z.get(), n.get()}) EXPECT_FALSE(call("VORD_setsampfreq", {x}).raised);
    auto calls = scripted::calls_of("setsampfreq");
    ASSERT_EQ(calls.size(), 4u);
    const double expected[] = {250, 128.5, 0, -3};
    // The log holds the argument as text, so it is turned back into a double; comparing numbers
    // avoids any dependence on how 250 is spelled.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::strtod(calls[i].args[0].c_str(), nullptr), expected[i]);
}

TEST_F(SignalOutput, SetsampfreqRefusals) {
    Arr a = num(250);
    Arr ints = int32s(1, 1, {250}), single = singles(1, 1, {250}), text = str("a"), none = empty(),
        two = nums(1, 2, {1, 2});
    Arr complex(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
    EXPECT_EQ(call("VORD_setsampfreq", {}).message, "One input argument required");
    EXPECT_EQ(call("VORD_setsampfreq", {a.get(), a.get()}).message, "One input argument required");
    // The first argument is also of the wrong type, but the count is tested first and decides the
    // message.
    EXPECT_EQ(call("VORD_setsampfreq", {text.get(), a.get()}).message, "One input argument required");
    // Six ways to miss the condition: three wrong classes, a complex double, and arrays with no
    // element or with two.
    for (auto *x : {ints.get(), single.get(), text.get(), complex.get(), none.get(), two.get()})
        EXPECT_EQ(call("VORD_setsampfreq", {x}).message, "SAMPFREQ must be a non-complex scalar double");
    // A sparse scalar passes the class, complexity and size tests; its
    // refusal names the argument.
    Arr sparse(mxCreateSparse(1, 1, 1, mxREAL));
    EXPECT_EQ(call("VORD_setsampfreq", {sparse.get()}).message, "SAMPFREQ must not be sparse.");
    EXPECT_TRUE(scripted::calls().empty());
    scripted::script().setsampfreq = [](double) { return -1; };
    EXPECT_EQ(call("VORD_setsampfreq", {a.get()}).message, "Failure: illegal sampling frequency specified");
    scripted::script().setsampfreq = [](double) { return -2; };
    Result u = call("VORD_setsampfreq", {a.get()});
    EXPECT_EQ(u.message, "Unknown error");
    EXPECT_EQ(u.printed, "");
}

TEST_F(SignalOutput, Setbasetime) {
    Arr t = str("12:00:00"), number = num(5);
    EXPECT_FALSE(call("VORD_setbasetime", {}).raised);
    EXPECT_FALSE(call("VORD_setbasetime", {t.get()}).raised);
    // Without an argument the library gets a null pointer, not an empty text, so the two cases
    // stay apart for it.
    EXPECT_EQ(scripted::calls(), (Calls{"setbasetime(null)", "setbasetime(\"12:00:00\")"}));
    scripted::reset();
    EXPECT_EQ(call("VORD_setbasetime", {t.get(), t.get()}).message, "One or no input argument");
    EXPECT_EQ(call("VORD_setbasetime", {number.get()}).message, "BASETIME must be a string.");
    EXPECT_TRUE(scripted::calls().empty());
    scripted::script().setbasetime = [](char *) { return -1; };
    EXPECT_EQ(call("VORD_setbasetime", {t.get()}).message, "Failure: incorrect string format");
    scripted::script().setbasetime = [](char *) { return -2; };
    // The no-argument form reports a failure too; an unknown status is raised without printing its
    // code.
    Result u = call("VORD_setbasetime", {});
    EXPECT_EQ(u.message, "Unknown error");
    EXPECT_EQ(u.printed, "");
}

}  // namespace
