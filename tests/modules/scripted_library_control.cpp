// Library control and timing-setting modules over the scripted library: what
// reaches the library, what comes back, and the input-count refusals.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

namespace {

using Calls = std::vector<std::string>;

// Adds nothing to the shared fixture; the separate type gives these tests a suite name of their
// own.
class LibraryControl : public scripted::Test {};

TEST_F(LibraryControl, ActionModulesIgnoreTheirInputsAndReturnNothing) {
    Arr one = num(1), text = str("x"), c = cell(1, 2, std::vector<Arr>(2));
    // None, one and three inputs of mixed kinds, the last including a cell made from null handles.
    // Neither the count nor the type may cause a refusal.
    const std::vector<std::vector<const mxArray *>> input_sets = {
        {}, {one.get()}, {one.get(), text.get(), c.get()}};
    for (const char *name : {"wfdbquit", "wfdbflush", "wfdbquiet", "wfdbverbose"}) {
        for (const auto &inputs : input_sets) {
            for (int nlhs : {0, 1}) {
                // The log must start empty for each combination of module, inputs and output
                // count, since it is compared whole below.
                scripted::reset();
                Result r = call(std::string("VORD_") + name, inputs, nlhs);
                EXPECT_FALSE(r.raised) << name << ": " << r.message;
                EXPECT_EQ(r.out, nullptr) << name;
                // Closing and flushing make written data durable: the module
                // then asks for a write failure the library kept.
                const bool durable = std::string(name) == "wfdbquit" || std::string(name) == "wfdbflush";
                // The expected list is ordered: the action comes first and the failure query
                // second, because a query made earlier would miss a failure caused by the action
                // itself.
                Calls want{std::string(name) + "()"};
                if (durable) want.push_back("wfdb_write_failure()");
                EXPECT_EQ(scripted::calls(), want) << name;
            }
        }
    }
}

TEST_F(LibraryControl, KeptWriteFailuresAreRaisedWhereDataMustBeDurable) {
    // Each module does its work first, then raises what the library kept.
    Arr rec = str("r"), zero = num(0), none = structs(0, 0, {}, {});
    struct Case {
        const char *module;
        std::vector<const mxArray *> inputs;
        std::string first_call;
    };
    // Inputs are the least each module accepts, such as zero signals for `setheader`, so a raise
    // can come only from the kept failure.
    const std::vector<Case> cases = {
        {"VORD_wfdbquit", {}, "wfdbquit()"},
        {"VORD_wfdbflush", {}, "wfdbflush()"},
        {"VORD_oannclose", {zero.get()}, "oannclose(0)"},
        {"VORD_newheader", {rec.get()}, "newheader(\"r\")"},
        {"VORD_setheader", {rec.get(), none.get(), zero.get()}, "setheader(\"r\", ptr, 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        scripted::reset();
        scripted::script().sampfreq = [](char *) { return 250.0; };
        // Answers with the same failure whenever it is asked, so the result does not depend on how
        // often a module asks.
        scripted::script().wfdb_write_failure = [] {
            return "osigclose: write error in signal group 0: r.dat: No space left on device";
        };
        Result r = call(c.module, c.inputs, 0);
        EXPECT_EQ(r.message, "Failure: osigclose: write error in signal group 0: r.dat: No space left on device");
        // A module may make other library calls before its main one, so only the last two entries
        // are compared: the work, then the query.
        auto calls = scripted::calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], c.first_call);
        EXPECT_EQ(calls.back(), "wfdb_write_failure()");
        // Nothing kept: no raise.
        scripted::script().wfdb_write_failure = nullptr;
        // With the handler removed the query falls back to a null result, and the same inputs now
        // succeed. The log keeps growing here, but `calls` was copied before this and is not read
        // again.
        EXPECT_FALSE(call(c.module, c.inputs, 0).raised);
    }
}

TEST_F(LibraryControl, TextModulesCopyTheLibraryText) {
    // Static storage lets the handlers below use these texts without captures. They are writable
    // arrays because the handlers return `char *`, and the last check shows that the modules did
    // not alter them.
    static char error_text[] = "init: can't open header for record x\n";
    static char path_text[] = ". /db";
    Arr ignored = num(5);
    for (int nlhs : {0, 1}) {
        scripted::reset();
        scripted::script().wfdberror = [] { return error_text; };
        scripted::script().getwfdb = [] { return path_text; };
        // `wfdberror` gets an input it has no use for and `getwfdb` gets none; both must succeed.
        Result e = call("VORD_wfdberror", {ignored.get()}, nlhs);
        Result p = call("VORD_getwfdb", {}, nlhs);
        ASSERT_FALSE(e.raised || p.raised);
        // Filled also when no output was requested.
        ASSERT_NE(e.out, nullptr);
        ASSERT_NE(p.out, nullptr);
        // The trailing line end is part of the expected text. This module keeps it, whereas the
        // `setifreq` refusal message drops it.
        EXPECT_EQ(text(e.out.get()), error_text);
        EXPECT_EQ(text(p.out.get()), path_text);
        EXPECT_EQ(scripted::calls(), (Calls{"wfdberror()", "getwfdb()"}));
    }
    // The library's text is left as it was.
    EXPECT_STREQ(error_text, "init: can't open header for record x\n");
}

TEST_F(LibraryControl, NullTextsGiveTheEmptyString) {
    // No handler is set, so the scripted functions return null. The modules turn that into an
    // empty char array, not into a missing output or an error.
    for (const char *name : {"VORD_wfdberror", "VORD_getwfdb"}) {
        Result r = call(name, {});
        ASSERT_FALSE(r.raised) << r.message;
        ASSERT_NE(r.out, nullptr);
        EXPECT_TRUE(mxIsChar(r.out.get()));
        EXPECT_EQ(text(r.out.get()), "");
    }
    // Tested apart from the loop because `wfdbfile` refuses a call without inputs.
    Arr type = str("hea");
    Result r = call("VORD_wfdbfile", {type.get()});
    ASSERT_NE(r.out, nullptr);
    EXPECT_EQ(text(r.out.get()), "");
}

TEST_F(LibraryControl, WfdbfileArguments) {
    static char found[] = "./w1/rec1.hea";
    Arr hea = str("hea"), rec = str("w1/rec1"), blank = str(""), number = num(3),
        grid = chars(2, 2, "acbd");
    // The record has three distinct forms here: left out gives null, empty text gives "", and a
    // non-text value also gives "". The last differs from `VORD_isigopen`, which raises for a
    // record that is not text.
    struct Case {
        std::vector<const mxArray *> inputs;
        const char *want;
    } cases[] = {
        {{hea.get()}, "wfdbfile(\"hea\", null)"},              // one input: null record
        {{hea.get(), rec.get()}, "wfdbfile(\"hea\", \"w1/rec1\")"},
        {{hea.get(), blank.get()}, "wfdbfile(\"hea\", \"\")"},  // empty, not null
        {{blank.get(), rec.get()}, "wfdbfile(\"\", \"w1/rec1\")"},
        {{number.get(), number.get()}, "wfdbfile(\"\", \"\")"},  // not text: empty text
        {{grid.get()}, "wfdbfile(\"acbd\", null)"},              // column order
    };
    for (const Case &c : cases) {
        scripted::reset();
        scripted::script().wfdbfile = [](char *, char *) { return found; };
        // Zero outputs are requested, yet the found path must still be stored.
        Result r = call("VORD_wfdbfile", c.inputs, 0);
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(scripted::calls(), Calls{c.want});
        ASSERT_NE(r.out, nullptr);
        EXPECT_EQ(text(r.out.get()), found);
    }
}

TEST_F(LibraryControl, WfdbfileInputCount) {
    Arr a = str("hea");
    // Counts just outside the accepted range of one to two, both refused before the library is
    // called.
    for (const auto &inputs : std::vector<std::vector<const mxArray *>>{{}, {a.get(), a.get(), a.get()}}) {
        scripted::reset();
        Result r = call("VORD_wfdbfile", inputs);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, "One or two arguments required");
        EXPECT_TRUE(scripted::calls().empty());
    }
}

TEST_F(LibraryControl, GettersPassTheValueOn) {
    // The values would show a lossy conversion: -3 loses its sign if treated as unsigned,
    // 123.456789 changes if narrowed to float, and 1e300 overflows float.
    scripted::script().getspf = [] { return -3; };
    scripted::script().getifreq = [] { return 123.456789; };
    scripted::script().getcfreq = [] { return -0.5; };
    scripted::script().getbasecount = [] { return 1e300; };
    Arr ignored = str("ignored");
    struct Case {
        const char *module, *call;
        double want;
    } cases[] = {
        {"VORD_getspf", "getspf()", -3},
        {"VORD_getifreq", "getifreq()", 123.456789},
        {"VORD_getcfreq", "getcfreq()", -0.5},
        {"VORD_getbasecount", "getbasecount()", 1e300},
    };
    for (const Case &c : cases) {
        for (const auto &inputs : std::vector<std::vector<const mxArray *>>{{}, {ignored.get()}}) {
            // The handlers are set once for all cases, and a reset would drop them. The log is
            // therefore left to grow, and the test checks that it gains exactly one entry.
            size_t before = scripted::calls().size();
            Result r = call(c.module, inputs, 0);
            ASSERT_FALSE(r.raised) << r.message;
            ASSERT_NE(r.out, nullptr);
            EXPECT_EQ(number(r.out.get()), c.want) << c.module;
            ASSERT_EQ(scripted::calls().size(), before + 1);
            EXPECT_EQ(scripted::calls().back(), c.call);
        }
    }
}

TEST_F(LibraryControl, DoubleSettersPassTheFirstElementUnchanged) {
    // The 3 by 3 matrix starts with 7.5, a value found nowhere else in it, so the logged number
    // identifies the element that was read. The int32 array checks that other numeric classes are
    // converted.
    Arr matrix = nums(3, 3, {7.5, 1, 2, 3, 4, 5, 6, 8, 9}), nan = num(NAN), quarter = num(0.25),
        neg_inf = num(-INFINITY), zero = num(0), as_int = int32s(1, 1, {7});
    struct Case {
        const char *module;
        const mxArray *input;
        const char *want;
    } cases[] = {
        {"VORD_setifreq", matrix.get(), "setifreq(7.5)"},
        {"VORD_setifreq", zero.get(), "setifreq(0)"},
        {"VORD_setcfreq", nan.get(), "setcfreq(nan)"},
        {"VORD_setcfreq", neg_inf.get(), "setcfreq(-inf)"},
        {"VORD_setbasecount", quarter.get(), "setbasecount(0.25)"},
        {"VORD_setbasecount", as_int.get(), "setbasecount(7)"},
    };
    for (const Case &c : cases) {
        scripted::reset();
        Result r = call(c.module, {c.input});
        ASSERT_FALSE(r.raised) << c.module << ": " << r.message;
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(scripted::calls(), Calls{c.want});
    }
}

// A frequency the library refuses raises with the library's message (its
// line end dropped); an accepted one raises nothing.
TEST_F(LibraryControl, SetifreqRaisesWhatTheLibraryRefuses) {
    Arr f = num(1e9);
    // A result of -1 makes the module ask `wfdberror` for the reason and append it to its own
    // prefix.
    scripted::script().setifreq = [](WFDB_Frequency) { return -1; };
    scripted::script().wfdberror = [] { return const_cast<char *>("setifreq: can't resample 360 Hz to 1e+09 Hz\n"); };
    Result r = call("VORD_setifreq", {f.get()});
    EXPECT_EQ(r.message, "The input frequency was refused: setifreq: can't resample 360 Hz to 1e+09 Hz");
    EXPECT_EQ(scripted::calls(), (Calls{"setifreq(1e+09)", "wfdberror()"}));
    // The reset also removed the `wfdberror` handler, so the library text is now null. The prefix
    // is raised alone, with its trailing space.
    scripted::reset();
    scripted::script().setifreq = [](WFDB_Frequency) { return -1; };
    EXPECT_EQ(call("VORD_setifreq", {f.get()}).message, "The input frequency was refused: ");
    scripted::reset();
    // Zero means accepted. The log then holds no `wfdberror` entry, so the text is fetched only
    // after a refusal.
    scripted::script().setifreq = [](WFDB_Frequency) { return 0; };
    EXPECT_FALSE(call("VORD_setifreq", {f.get()}).raised);
    EXPECT_EQ(scripted::calls(), (Calls{"setifreq(1e+09)"}));
}

TEST_F(LibraryControl, SignalGettersTruncateTheSignalNumber) {
    // Signal numbers are cut toward zero and then taken modulo 4294967296: 2.9 gives 2, -0.5 gives
    // 0, -1 wraps to 4294967295, and 4294967301 gives 5. NaN gives 0.
    Arr a = num(2.9), b = num(-0.5), c = num(-1), d = num(NAN), e = num(4294967296.0 + 5);
    struct Case {
        const mxArray *input;
        const char *signal;
    } cases[] = {{a.get(), "2"}, {b.get(), "0"}, {c.get(), "4294967295"}, {d.get(), "0"}, {e.get(), "5"}};
    for (const Case &k : cases) {
        scripted::reset();
        scripted::script().wfdbgetskew = [](WFDB_Signal) { return -5; };
        scripted::script().wfdbgetstart = [](WFDB_Signal) { return 512L; };
        Result skew = call("VORD_wfdbgetskew", {k.input});
        Result start = call("VORD_wfdbgetstart", {k.input});
        ASSERT_FALSE(skew.raised || start.raised);
        EXPECT_EQ(number(skew.out.get()), -5);  // negative results stay negative
        EXPECT_EQ(number(start.out.get()), 512);
        // Each getter makes one call, and both must convert the same input to the same signal
        // number.
        EXPECT_EQ(scripted::calls(), (Calls{std::string("wfdbgetskew(") + k.signal + ")",
                                            std::string("wfdbgetstart(") + k.signal + ")"}));
    }
}

TEST_F(LibraryControl, SignalSettersTruncateBothInputs) {
    // The second input is cut toward zero as well, -3.7 to -3 and 512.9 to 512, but it does not
    // wrap. NaN and 3e9, which is above the int maximum of 2147483647, both become -2147483648;
    // wrapping would have turned 3e9 into -1294967296. The signal number beside it keeps the
    // wrapping rule, so -1 is logged as 4294967295.
    Arr one = num(1), skew = num(-3.7), zero = num(0), start = num(512.9), huge = num(3e9),
        nan = num(NAN), minus_one = num(-1);
    struct Case {
        const char *module;
        const mxArray *s, *v;
        const char *want;
    } cases[] = {
        {"VORD_wfdbsetskew", one.get(), skew.get(), "wfdbsetskew(1, -3)"},
        {"VORD_wfdbsetskew", minus_one.get(), nan.get(), "wfdbsetskew(4294967295, -2147483648)"},
        {"VORD_wfdbsetstart", zero.get(), start.get(), "wfdbsetstart(0, 512)"},
        {"VORD_wfdbsetstart", zero.get(), huge.get(), "wfdbsetstart(0, -2147483648)"},
    };
    for (const Case &c : cases) {
        scripted::reset();
        Result r = call(c.module, {c.s, c.v});
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(scripted::calls(), Calls{c.want});
    }
}

// Covers too few and too many inputs, so a test for a minimum alone would fail. The repeated input
// is a valid number, which leaves the count as the only reason to refuse.
TEST_F(LibraryControl, InputCountsAreTestedForEquality) {
    Arr a = num(1);
    const mxArray *x = a.get();
    struct Case {
        const char *module;
        std::vector<const mxArray *> inputs;
        const char *message;
    } cases[] = {
        {"VORD_setifreq", {}, "One input argument required"},
        {"VORD_setifreq", {x, x}, "One input argument required"},
        {"VORD_setcfreq", {}, "One input argument required"},
        {"VORD_setcfreq", {x, x}, "One input argument required"},
        {"VORD_setbasecount", {x, x, x}, "One input argument required"},
        {"VORD_wfdbgetskew", {}, "One input argument required"},
        {"VORD_wfdbgetskew", {x, x}, "One input argument required"},
        {"VORD_wfdbgetstart", {x, x}, "One input argument required"},
        {"VORD_wfdbsetskew", {x}, "Two input arguments required"},
        {"VORD_wfdbsetskew", {x, x, x}, "Two input arguments required"},
        {"VORD_wfdbsetstart", {}, "Two input arguments required"},
        {"VORD_wfdbsetstart", {x}, "Two input arguments required"},
    };
    for (const Case &c : cases) {
        scripted::reset();
        Result r = call(c.module, c.inputs);
        EXPECT_TRUE(r.raised) << c.module;
        EXPECT_EQ(r.message, c.message) << c.module;
        // A refused call must leave no trace: a setter that used its first inputs and then
        // complained about the rest would fail here.
        EXPECT_TRUE(scripted::calls().empty()) << c.module;
    }
}

TEST_F(LibraryControl, InputsWithoutANumberAreRefusedBeforeTheLibrary) {
    // Two kinds of unusable input with different messages: an array with no elements is reported
    // as empty, and a cell that does have an element as not numeric.
    Arr none = empty(), c = cell(1, 1, std::vector<Arr>(1)), one = num(1);
    struct Case {
        const char *module;
        std::vector<const mxArray *> inputs;
        const char *message;
    } cases[] = {
        {"VORD_setifreq", {none.get()}, "FREQ must not be empty."},
        {"VORD_setcfreq", {c.get()}, "FREQ must be numeric."},
        {"VORD_setbasecount", {none.get()}, "COUNT must not be empty."},
        {"VORD_wfdbgetskew", {c.get()}, "S must be numeric."},
        {"VORD_wfdbgetstart", {none.get()}, "S must not be empty."},
        {"VORD_wfdbsetskew", {one.get(), none.get()}, "K must not be empty."},
        {"VORD_wfdbsetstart", {c.get(), one.get()}, "S must be numeric."},
        {"VORD_wfdbsetstart", {one.get(), c.get()}, "N must be numeric."},
    };
    for (const Case &k : cases) {
        scripted::reset();
        Result r = call(k.module, k.inputs);
        EXPECT_TRUE(r.raised) << k.module;
        EXPECT_EQ(r.message, k.message) << k.module;
        // Also holds when the second input is the bad one: both are converted before the setter is
        // called, so a valid signal number alone never reaches the library.
        EXPECT_TRUE(scripted::calls().empty()) << k.module;
    }
}

}  // namespace
