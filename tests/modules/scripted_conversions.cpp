// Conversion modules over the scripted library: what reaches the library,
// how results come back, the shapes of outputs, and the refusals.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

namespace {

using Calls = std::vector<std::string>;
using Inputs = std::vector<const mxArray *>;

// Adds nothing to the base fixture; it only gives the tests below a common suite name.
class Conversions : public scripted::Test {};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- amplitudes ----

// The four amplitude modules, each scripted to answer with a result that
// shows which value reached it.
struct AmpModule {
    // The bare name: tests put "VORD_" in front to call the module, and expect this same name at
    // the start of each entry in the call log.
    const char *name;
    bool truncates;  // the value goes to the library as an integer
};
// The amplitude tests loop over this table. A new row also needs an answer in script_amplitudes
// and a branch in scripted_answer, or its results are compared with the last branch, the negated
// value.
const AmpModule kAmpModules[] = {
    {"aduphys", true}, {"physadu", false}, {"adumuv", true}, {"muvadu", true}};

// Gives each function its own formula, so that a result shows both which function was asked and
// which value it got. The formulas must stay in step with scripted_answer. Tests that use it call
// it after scripted::reset().
void script_amplitudes() {
    scripted::Script &s = scripted::script();
    // The quarter is exact in binary and shows that the fraction of the answer survives: 10.7
    // reaches the library as 10 and comes back as 10.25.
    s.aduphys = [](WFDB_Signal, WFDB_Sample a) { return a + 0.25; };
    // Multiplying by ten makes a fraction visible in an integer answer: 2.5 gives 25, where a
    // value truncated on the way in would give 20.
    s.physadu = [](WFDB_Signal, double v) { return static_cast<WFDB_Sample>(v * 10); };
    s.adumuv = [](WFDB_Signal, WFDB_Sample a) { return a * 3; };
    s.muvadu = [](WFDB_Signal, int v) { return -v; };
}

// What the scripted answer is for a value as it reached the library.
double scripted_answer(const std::string &name, double value) {
    if (name == "aduphys") return value + 0.25;
    // Repeats the scripted multiplication and cast exactly, so the tests can compare with strict
    // equality.
    if (name == "physadu") return static_cast<int>(value * 10);
    if (name == "adumuv") return value * 3;
    // Reached for muvadu. A value of 0 gives negative zero here, which still compares equal to the
    // integer 0 that comes back.
    return -value;
}

// Writes a number the way the call log shows it, so 10.7 stays "10.7" and 10.0 becomes "10". The
// %g format keeps six significant digits, so expected values with more digits than that can't be
// told apart.
std::string rendered(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Runs the same six values through each module in three shapes. The output must have the shape of
// the input, and element i of the output must answer element i of the input in memory order.
TEST_F(Conversions, AmplitudeResultsKeepShapeAndPositions) {
    struct Shape {
        size_t rows, cols;
    };
    // Fractions on both signs tell truncation from rounding and from flooring: 10.7 must pass as
    // 10, not 11, and -10.7 as -10, not -11. A value between -1 and 0 would not fit here, because
    // trunc gives negative zero, which renders as "-0" while an integer shows "0".
    const std::vector<double> values = {10.7, -10.7, 3, -2.9, 0, 2.5};
    for (const AmpModule &m : kAmpModules) {
        for (Shape shape : {Shape{2, 3}, Shape{1, 6}, Shape{6, 1}}) {
            scripted::reset();
            script_amplitudes();
            Arr signal = num(2), v = nums(shape.rows, shape.cols, values);
            Result r = call(std::string("VORD_") + m.name, {signal.get(), v.get()});
            ASSERT_FALSE(r.raised) << m.name << ": " << r.message;
            // An ASSERT, because the lines below dereference the output.
            ASSERT_NE(r.out, nullptr);
            EXPECT_EQ(mxGetM(r.out.get()), shape.rows) << m.name;
            EXPECT_EQ(mxGetN(r.out.get()), shape.cols) << m.name;
            Calls want;
            for (size_t i = 0; i < values.size(); ++i) {
                double passed = m.truncates ? std::trunc(values[i]) : values[i];
                want.push_back(std::string(m.name) + "(2, " + rendered(passed) + ")");
                EXPECT_EQ(number(r.out.get(), i), scripted_answer(m.name, passed)) << m.name << " " << i;
            }
            // Comparing the whole log proves one call for each element, in memory order and with
            // nothing extra.
            EXPECT_EQ(scripted::calls(), want) << m.name;
        }
    }
}

// Pins how a double becomes the library's unsigned signal number: the fraction is dropped, values
// wrap modulo 2^32, and NaN becomes 0. So -1 arrives as 4294967295, and 2^32 + 5 arrives as 5.
TEST_F(Conversions, AmplitudeSignalNumbers) {
    struct Case {
        double signal;
        const char *rendered;
    };
    const Case cases[] = {{1.9, "1"}, {0, "0"}, {-1, "4294967295"}, {4294967296.0 + 5, "5"}, {kNaN, "0"}};
    for (const AmpModule &m : kAmpModules)
        for (const Case &c : cases) {
            scripted::reset();
            // Two values, so two calls are expected. No answers are scripted, since only the
            // logged arguments matter here.
            Arr signal = num(c.signal), v = nums(1, 2, {1, 2});
            Result r = call(std::string("VORD_") + m.name, {signal.get(), v.get()});
            ASSERT_FALSE(r.raised) << r.message;
            Calls calls = scripted::calls();
            ASSERT_EQ(calls.size(), 2u);
            // Cuts the entry at the first comma to leave the function name and signal number, for
            // example "aduphys(1" from "aduphys(1, 1)".
            EXPECT_EQ(calls[0].substr(0, calls[0].find(',')),
                      std::string(m.name) + "(" + c.rendered) << m.name;
        }
}

TEST_F(Conversions, AmplitudeEmptyValuesCallNothing) {
    for (const AmpModule &m : kAmpModules) {
        scripted::reset();
        // A 0-by-5 array has no elements but does have a column count, which the output must keep
        // instead of collapsing to 0-by-0.
        Arr signal = num(0), v = nums(0, 5, {});
        // The trailing 0 is the number of outputs requested. MATLAB still takes a first output in
        // that case, for "ans", so the module has to fill it.
        Result r = call(std::string("VORD_") + m.name, {signal.get(), v.get()}, 0);
        ASSERT_FALSE(r.raised) << r.message;
        ASSERT_NE(r.out, nullptr);  // filled with no output requested
        EXPECT_EQ(mxGetM(r.out.get()), 0u);
        EXPECT_EQ(mxGetN(r.out.get()), 5u);
        EXPECT_TRUE(scripted::calls().empty()) << m.name;
    }
}

// Covers two tolerated inputs at once: imaginary parts are dropped, and a third argument is
// ignored whatever its class.
TEST_F(Conversions, AmplitudeComplexValuesUseRealParts) {
    for (const AmpModule &m : kAmpModules) {
        scripted::reset();
        script_amplitudes();
        Arr signal = num(0);
        Arr v(mxCreateDoubleMatrix(1, 2, mxCOMPLEX));
        mxGetPr(v.get())[0] = 4;
        mxGetPr(v.get())[1] = 6;
        // The imaginary parts are far larger than the real ones, so any use of them would change
        // the results and the log.
        mxGetPi(v.get())[0] = 100;
        mxGetPi(v.get())[1] = 200;
        Arr extra = str("ignored");
        Result r = call(std::string("VORD_") + m.name, {signal.get(), v.get(), extra.get()});
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_FALSE(mxIsComplex(r.out.get()));
        EXPECT_EQ(number(r.out.get(), 0), scripted_answer(m.name, 4));
        EXPECT_EQ(number(r.out.get(), 1), scripted_answer(m.name, 6));
        EXPECT_EQ(scripted::calls(),
                  (Calls{std::string(m.name) + "(0, 4)", std::string(m.name) + "(0, 6)"}));
    }
}

TEST_F(Conversions, AmplitudeLargeResultsComeBackExactly) {
    // The smallest int must come back as the double -2147483648, with its sign and all its digits.
    scripted::script().physadu = [](WFDB_Signal, double) { return std::numeric_limits<int>::min(); };
    // This value needs double precision; a pass through single precision would lose the fraction.
    scripted::script().aduphys = [](WFDB_Signal, WFDB_Sample) { return 10737418.235; };
    Arr signal = num(0), big = num(1e10);
    // The log is checked once for both calls, so physadu has to run before aduphys, with no reset
    // in between.
    EXPECT_EQ(number(call("VORD_physadu", {signal.get(), big.get()}).out.get()), -2147483648.0);
    EXPECT_EQ(number(call("VORD_aduphys", {signal.get(), big.get()}).out.get()), 10737418.235);
    // Values beyond the int range reach the library as -2^31.
    EXPECT_EQ(scripted::calls(), (Calls{"physadu(0, 1e+10)", "aduphys(0, -2147483648)"}));
}

// A bad input must raise the exact message, leave the output unset and never reach the library.
TEST_F(Conversions, AmplitudeRefusalsComeBeforeTheLibrary) {
    Arr zero = num(0), values = nums(1, 2, {1, 2}), ints = int32s(1, 2, {1, 2}), text = str("0"),
        none = empty();
    struct Case {
        Inputs inputs;
        const char *message;  // after "VORD_<name> " for the count message
    };
    // A null message marks the wrong-count rows, whose text contains the module name and so is put
    // together in the loop. Each of the other rows has the right count and a single fault.
    const Case cases[] = {
        {{}, nullptr},
        {{zero.get()}, nullptr},
        {{zero.get(), ints.get()}, "The values must be a double array."},
        {{text.get(), values.get()}, "The signal number must be a double."},
        {{none.get(), values.get()}, "The signal number must not be empty."},
    };
    for (const AmpModule &m : kAmpModules)
        for (const Case &c : cases) {
            scripted::reset();
            std::string name = std::string("VORD_") + m.name;
            Result r = call(name, c.inputs);
            EXPECT_TRUE(r.raised);
            EXPECT_EQ(r.out, nullptr);
            std::string want = c.message ? c.message : name + " needs a signal number and an array of values.";
            EXPECT_EQ(r.message, want);
            EXPECT_TRUE(scripted::calls().empty());
        }
}

// ---- times and dates ----

TEST_F(Conversions, NumberToTextPassesATruncatedValue) {
    // Static, so the lambdas below can return it without capturing it. The leading blanks are
    // deliberate: they must still be there in the MATLAB string.
    static char answer[] = "    1:30";
    struct Case {
        double value;
        const char *passed;
    };
    // Times have the library's 64 bits (beyond 2^31 as given; what no time
    // can be is refused); dates keep the signed 32-bit truncation.
    const Case cases[] = {{90.9, "90"},         {-0.7, "0"},           {-90.9, "-90"},
                          {3e9, "-2147483648"}, {kInf, "-2147483648"}, {-kInf, "-2147483648"},
                          {kNaN, "-2147483648"}, {2147483647, "2147483647"}};
    // The last two rows tell 64-bit times from 32-bit ones. -4294967396.9 is truncated toward zero
    // to -4294967396, which is -(2^32 + 100); keeping only the low 32 bits would leave -100.
    const Case time_cases[] = {{90.9, "90"}, {-0.7, "0"}, {-90.9, "-90"}, {2147483647, "2147483647"},
                               {3e9 + 0.5, "3000000000"}, {-4294967396.9, "-4294967396"}};
    // Dates and times take different tables. Both are copied into vectors because the arrays
    // differ in length, and the two arms of the conditional need one type.
    for (const char *name : {"timstr", "mstimstr", "datstr"})
        for (const Case &c : std::string(name) == "datstr" ? std::vector<Case>(std::begin(cases), std::end(cases))
                                                           : std::vector<Case>(std::begin(time_cases), std::end(time_cases))) {
            scripted::reset();
            scripted::script().timstr = [](WFDB_Time) { return answer; };
            scripted::script().mstimstr = [](WFDB_Time) { return answer; };
            scripted::script().datstr = [](WFDB_Date) { return answer; };
            Arr v = num(c.value);
            Result r = call(std::string("VORD_") + name, {v.get()}, 0);
            ASSERT_FALSE(r.raised) << r.message;
            ASSERT_NE(r.out, nullptr);
            EXPECT_EQ(text(r.out.get()), answer);
            // All three functions give the same answer, so only the name in the log shows that the
            // module called the right one.
            EXPECT_EQ(scripted::calls(), Calls{std::string(name) + "(" + c.passed + ")"});
        }
    EXPECT_STREQ(answer, "    1:30");  // the library's text is left alone
    // Drops the entry from the last accepted value, so that the final check covers the refused
    // times alone.
    scripted::reset();
    // datstr is left out: as its table above shows, it accepts NaN and the infinities. 1e19 is
    // finite but lies beyond 2^63, about 9.22e18.
    for (const char *name : {"VORD_timstr", "VORD_mstimstr"})
        for (double bad : {kNaN, kInf, -kInf, 1e19}) {
            Arr v = num(bad);
            // rfind with position 0 tests for a prefix, so the rest of the message is left open.
            EXPECT_EQ(call(name, {v.get()}, 0).message.rfind("The time is out of range: ", 0), 0u) << name << " " << bad;
        }
    EXPECT_TRUE(scripted::calls().empty());
}

TEST_F(Conversions, NumberToTextUsesTheFirstElementOnly) {
    static char answer[] = " 01/01/2000";
    scripted::script().datstr = [](WFDB_Date) { return answer; };
    // The later elements are valid numbers too, so a module that looped over the array would show
    // up as extra calls in the log.
    Arr v = nums(1, 5, {2451545, 1, 2, 3, 4});
    Result r = call("VORD_datstr", {v.get()});
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(text(r.out.get()), " 01/01/2000");
    EXPECT_EQ(mxGetM(r.out.get()), 1u);
    EXPECT_EQ(scripted::calls(), Calls{"datstr(2451545)"});
}

// No answer is scripted here, unlike in the tests above. The module must return an empty char
// array and not raise an error.
TEST_F(Conversions, NumberToTextNullGivesEmptyString) {
    for (const char *name : {"timstr", "mstimstr", "datstr"}) {
        scripted::reset();
        Arr v = num(1);
        Result r = call(std::string("VORD_") + name, {v.get()});
        ASSERT_FALSE(r.raised);
        ASSERT_NE(r.out, nullptr);
        // The class is checked apart from the text, because an empty text alone doesn't prove that
        // the output is a char array.
        EXPECT_TRUE(mxIsChar(r.out.get()));
        EXPECT_EQ(text(r.out.get()), "");
    }
}

TEST_F(Conversions, NumberToTextRefusals) {
    Arr one = num(1), two = num(2), txt = str("10"), none = empty(), ints = int32s(1, 1, {5});
    struct Case {
        Inputs inputs;
        std::string message;
    };
    for (const char *name : {"timstr", "mstimstr", "datstr"}) {
        std::string what = std::string(name) == "datstr" ? "date" : "time";
        // Built inside the loop because the messages name a "date" or a "time" depending on the
        // module.
        const Case cases[] = {
            {{}, "One input argument required."},
            {{one.get(), two.get()}, "One input argument required."},
            {{txt.get()}, "The " + what + " must be a double."},
            {{ints.get()}, "The " + what + " must be a double."},
            {{none.get()}, "The " + what + " must not be empty."},
        };
        for (const Case &c : cases) {
            scripted::reset();
            Result r = call(std::string("VORD_") + name, c.inputs);
            EXPECT_TRUE(r.raised) << name;
            EXPECT_EQ(r.message, c.message) << name;
            EXPECT_TRUE(scripted::calls().empty());
        }
    }
}

TEST_F(Conversions, TextToNumberPassesTheText) {
    struct Case {
        // The case holds the array itself, not a bare pointer, which keeps it alive for both
        // modules. The loop therefore goes over the cases by reference.
        Arr input;
        // Includes the quotes that the log puts around text arguments, which make an empty text
        // visible as "".
        const char *passed;
        long answer;
    };
    // The 2-by-2 text has the rows "13" and ":0"; read down its columns it gives "1:30".
    Case cases[] = {
        {str("1:30"), "\"1:30\"", 22500},
        {str(""), "\"\"", 0},                        // empty text still goes to the library
        {str("[10:00:00]"), "\"[10:00:00]\"", -9000000},  // negative answers pass unchanged
        {chars(2, 2, "1:30"), "\"1:30\"", 7},        // column order
    };
    for (const char *name : {"strtim", "strdat"})
        for (Case &c : cases) {
            scripted::reset();
            // A plain copy, so that the lambdas capture just the number and not the case with its
            // array.
            long answer = c.answer;
            scripted::script().strtim = [answer](char *) { return answer; };
            scripted::script().strdat = [answer](char *) { return answer; };
            Result r = call(std::string("VORD_") + name, {c.input.get()}, 0);
            ASSERT_FALSE(r.raised) << r.message;
            ASSERT_NE(r.out, nullptr);
            EXPECT_EQ(number(r.out.get()), static_cast<double>(c.answer));
            EXPECT_EQ(scripted::calls(), Calls{std::string(name) + "(" + c.passed + ")"});
        }
}

TEST_F(Conversions, TextToNumberRefusals) {
    Arr n = num(5), a = str("1"), b = str("2");
    struct Case {
        Inputs inputs;
        const char *message;
    };
    // The row with two numbers is wrong in both count and class; getting the count message shows
    // which check runs first.
    const Case cases[] = {
        {{}, "One input argument required."},
        {{a.get(), b.get()}, "One input argument required."},  // the count first
        {{n.get(), n.get()}, "One input argument required."},
        {{n.get()}, "Input must be a string"},
    };
    for (const char *name : {"strtim", "strdat"})
        for (const Case &c : cases) {
            scripted::reset();
            Result r = call(std::string("VORD_") + name, c.inputs);
            EXPECT_TRUE(r.raised);
            EXPECT_EQ(r.message, c.message);
            EXPECT_TRUE(scripted::calls().empty());
        }
}

// ---- annotation codes ----

// Scripts the three code-to-text functions to answer "<name>:<code>" (null
// for code 99).
void script_code_texts() {
    // One buffer serves all three functions and is overwritten by each answer, so a module must
    // copy a text before it asks for the next. If it kept the pointers for codes 1, 5 and 28, the
    // earlier entries would not hold their own texts. Static storage keeps the returned pointer
    // valid after the lambda ends.
    static std::string buffer;
    auto answer = [](const char *name, int code) -> char * {
        if (code == 99) return nullptr;
        buffer = std::string(name) + ":" + std::to_string(code);
        return &buffer[0];
    };
    scripted::script().annstr = [answer](int c) { return answer("annstr", c); };
    scripted::script().anndesc = [answer](int c) { return answer("anndesc", c); };
    scripted::script().ecgstr = [answer](int c) { return answer("ecgstr", c); };
}

// Several codes give a cell column with one text per code, whatever the input shape: 1-by-3
// becomes 3-by-1, and 2-by-2 becomes 4-by-1 in memory order.
TEST_F(Conversions, CodesToTextsShapes) {
    struct Case {
        size_t rows, cols;
        std::vector<double> codes;
        std::vector<std::string> codes_passed;
    };
    // The last two rows pin the conversion to int: -0.5 becomes 0, -1.5 becomes -1, and 3e9, which
    // is beyond the int range, becomes -2147483648.
    const Case cases[] = {
        {1, 3, {1, 5, 28}, {"1", "5", "28"}},
        {3, 1, {1, 5, 28}, {"1", "5", "28"}},
        {2, 2, {1, 2, 3, 4}, {"1", "2", "3", "4"}},  // (1,1) (2,1) (1,2) (2,2)
        {1, 2, {1.9, -0.5}, {"1", "0"}},
        {1, 2, {-1.5, 3e9}, {"-1", "-2147483648"}},
    };
    for (const char *name : {"annstr", "anndesc", "ecgstr"})
        for (const Case &c : cases) {
            scripted::reset();
            script_code_texts();
            Arr codes = nums(c.rows, c.cols, c.codes);
            Result r = call(std::string("VORD_") + name, {codes.get()});
            ASSERT_FALSE(r.raised) << r.message;
            ASSERT_TRUE(mxIsCell(r.out.get()));
            EXPECT_EQ(mxGetM(r.out.get()), c.codes.size());
            EXPECT_EQ(mxGetN(r.out.get()), 1u);
            Calls want;
            std::vector<std::string> texts;
            // The expected texts are built from the codes as passed, not as given, because the
            // script answers with the integer it receives.
            for (const std::string &p : c.codes_passed) {
                want.push_back(std::string(name) + "(" + p + ")");
                texts.push_back(std::string(name) + ":" + p);
            }
            EXPECT_EQ(scripted::calls(), want);
            EXPECT_EQ(cell_texts(r.out.get()), texts);
        }
}

// Covers the cases in which the output is not a filled column: one code gives a plain string, and
// no codes give a 0-by-1 cell.
TEST_F(Conversions, CodesToTextsSingleAndEmpty) {
    for (const char *name : {"annstr", "anndesc", "ecgstr"}) {
        scripted::reset();
        script_code_texts();
        Arr one = num(1.9), none = empty(), null_code = num(99), mixed = nums(1, 2, {99, 7});
        Result single = call(std::string("VORD_") + name, {one.get()}, 0);
        ASSERT_FALSE(single.raised);
        ASSERT_TRUE(mxIsChar(single.out.get()));  // one element: a string, not a cell
        EXPECT_EQ(text(single.out.get()), std::string(name) + ":1");
        Result nothing = call(std::string("VORD_") + name, {none.get()});
        ASSERT_TRUE(mxIsCell(nothing.out.get()));
        EXPECT_EQ(mxGetM(nothing.out.get()), 0u);
        EXPECT_EQ(mxGetN(nothing.out.get()), 1u);
        EXPECT_EQ(scripted::calls().size(), 1u);  // the empty input called nothing
        // An empty input of another class has no element to misread: also a 0-by-1 cell.
        Arr empty_text = str(""), empty_cell = cell(0, 0, {});
        // These are not double arrays, yet they are accepted, while CodesToTextsRefusals expects
        // the non-empty text "N" to be refused. Emptiness must therefore be decided before the
        // class is checked.
        for (const mxArray *e : {empty_text.get(), empty_cell.get()}) {
            Result r = call(std::string("VORD_") + name, {e});
            ASSERT_FALSE(r.raised) << r.message;
            ASSERT_TRUE(mxIsCell(r.out.get()));
            EXPECT_EQ(mxGetM(r.out.get()), 0u);
            EXPECT_EQ(mxGetN(r.out.get()), 1u);
        }
        // Still the single call made for code 1.9, so neither of these empty inputs reached the
        // library.
        EXPECT_EQ(scripted::calls().size(), 1u);
        // A null text from the library gives the empty string.
        Result null_text = call(std::string("VORD_") + name, {null_code.get()});
        EXPECT_EQ(text(null_text.out.get()), "");
        Result null_cell = call(std::string("VORD_") + name, {mixed.get()});
        // A null for the first code must not end the loop or shift the later texts: code 7 still
        // lands in the second cell.
        EXPECT_EQ(cell_texts(null_cell.out.get()), (std::vector<std::string>{"", std::string(name) + ":7"}));
    }
}

// Only the count and the class can be refused here; an empty input is valid for these modules.
TEST_F(Conversions, CodesToTextsRefusals) {
    Arr one = num(1), ints = int32s(1, 2, {1, 2}), txt = str("N");
    struct Case {
        Inputs inputs;
        const char *message;
    };
    const Case cases[] = {
        {{}, "One input argument required."},
        {{one.get(), one.get()}, "One input argument required."},
        {{ints.get()}, "The annotation codes must be a double array."},
        {{txt.get()}, "The annotation codes must be a double array."},
    };
    for (const char *name : {"annstr", "anndesc", "ecgstr"})
        for (const Case &c : cases) {
            scripted::reset();
            Result r = call(std::string("VORD_") + name, c.inputs);
            EXPECT_TRUE(r.raised);
            EXPECT_EQ(r.message, c.message);
            EXPECT_TRUE(scripted::calls().empty());
        }
}

// The reverse direction: a string gives one number, and a cell gives a column of numbers with one
// per cell. The log builds up over the first four calls and is compared once, so their order
// matters.
TEST_F(Conversions, TextsToCodes) {
    for (const char *name : {"strann", "strecg"}) {
        scripted::reset();
        // Answers the text's length, negated for texts starting with '-'.
        auto answer = [](char *s) {
            int n = static_cast<int>(std::string(s).size());
            // Safe for the empty text as well: s[0] is then the terminator, and the length 0 is
            // returned.
            return s[0] == '-' ? -n : n;
        };
        scripted::script().strann = answer;
        scripted::script().strecg = answer;
        Arr one = str("NN"), blank = str("");
        Result r1 = call(std::string("VORD_") + name, {one.get()}, 0);
        ASSERT_FALSE(r1.raised);
        EXPECT_FALSE(mxIsCell(r1.out.get()));
        EXPECT_EQ(number(r1.out.get()), 2);
        Result r2 = call(std::string("VORD_") + name, {blank.get()});
        EXPECT_EQ(number(r2.out.get()), 0);

        // The elements are moved into the cell below, so the vector is not used again afterwards.
        std::vector<Arr> four;
        four.push_back(str("N"));
        four.push_back(str("-V"));
        four.push_back(num(7));  // not a text: the empty text
        four.push_back(nullptr);  // unset cell: the empty text
        Arr c4 = cell(1, 4, std::move(four));
        Result r3 = call(std::string("VORD_") + name, {c4.get()});
        ASSERT_FALSE(r3.raised) << r3.message;
        EXPECT_EQ(mxGetM(r3.out.get()), 4u);
        EXPECT_EQ(mxGetN(r3.out.get()), 1u);
        // The lengths of "N" and "-V" give 1 and -2. The number 7 and the unset cell both count as
        // empty texts and give 0.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(number(r3.out.get(), i), (std::vector<double>{1, -2, 0, 0}[i]));

        std::vector<Arr> single;
        single.push_back(str("ABC"));
        Arr c1 = cell(1, 1, std::move(single));
        Result r4 = call(std::string("VORD_") + name, {c1.get()});
        // A cell with one element gives a plain number, just as a bare string does.
        ASSERT_FALSE(mxIsCell(r4.out.get()));
        EXPECT_EQ(mxGetM(r4.out.get()), 1u);
        EXPECT_EQ(number(r4.out.get()), 3);

        std::string n = name;
        // Seven calls for seven texts. The two cells without a text still cost a call each, with
        // "", so a result of 0 there comes from the library and is not filled in by the module.
        EXPECT_EQ(scripted::calls(), (Calls{n + "(\"NN\")", n + "(\"\")", n + "(\"N\")", n + "(\"-V\")",
                                            n + "(\"\")", n + "(\"\")", n + "(\"ABC\")"}));

        // Starts a fresh log for the empty cell and installs the answers again for the calls that
        // follow.
        scripted::reset();
        scripted::script().strann = answer;
        scripted::script().strecg = answer;
        // A 0-by-0 cell must give a 0-by-1 result without any call.
        Arr c0 = cell(0, 0, {});
        Result r5 = call(std::string("VORD_") + name, {c0.get()});
        EXPECT_EQ(mxGetM(r5.out.get()), 0u);
        EXPECT_EQ(mxGetN(r5.out.get()), 1u);
        EXPECT_TRUE(scripted::calls().empty());

        // The lengths 1 to 4 number the cells in memory order, so element i of the result must be
        // i + 1. Reading along the rows of the 2-by-2 cell would give 1, 3, 2, 4.
        std::vector<Arr> grid;
        for (const char *t : {"a", "bb", "ccc", "dddd"}) grid.push_back(str(t));
        Arr c22 = cell(2, 2, std::move(grid));
        Result r6 = call(std::string("VORD_") + name, {c22.get()});
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(number(r6.out.get(), i), static_cast<double>(i + 1));
    }
}

// The text itself is valid, so the count of zero or two inputs is the sole reason for the refusal.
TEST_F(Conversions, TextsToCodesInputCount) {
    Arr a = str("N");
    for (const char *name : {"strann", "strecg"})
        for (const Inputs &inputs : {Inputs{}, Inputs{a.get(), a.get()}}) {
            scripted::reset();
            Result r = call(std::string("VORD_") + name, inputs);
            EXPECT_TRUE(r.raised);
            EXPECT_EQ(r.message, "One input argument required.");
            EXPECT_TRUE(scripted::calls().empty());
        }
}

}  // namespace
