// Conversion modules over our real library: the documented texts and values
// end to end, with frequencies, base times and calibrations from real records.
#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <wfdb/wfdb.h>

#include "harness.hpp"

using namespace vordtest;

namespace {

// Every test starts and ends with a closed library and its own frequency.
class ConversionsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        wfdbquiet();
        // Clears what an earlier test in the same process left open, since the library keeps its
        // state in globals.
        wfdbquit();
        // getwfdb may give null, from which no std::string can be built, so null becomes an empty
        // path.
        saved_path_ = getwfdb() ? getwfdb() : "";
    }
    void TearDown() override {
        wfdbquit();
        setwfdb(&saved_path_[0]);
    }
    // Puts the shared records on the path; false when they are absent.
    bool use_shared_records() {
        // The library opens no name with "..": give it the folder's real path.
        char *real = ::realpath(VORD_SHARED_RECORDS, nullptr);
        if (!real) return false;
        std::string path = real;
        std::free(real);
        setwfdb(&path[0]);
        return true;
    }
    std::string saved_path_;
};

std::string text_of(const std::string &module, const mxArray *input) {
    Result r = call(module, {input});
    EXPECT_FALSE(r.raised) << module << ": " << r.message;
    return r.out ? text(r.out.get()) : "<none>";
}

// -1e300 stands for a missing output and matches no expected value here. Of a larger result the
// first element is returned.
double number_of(const std::string &module, std::vector<const mxArray *> inputs) {
    Result r = call(module, inputs);
    EXPECT_FALSE(r.raised) << module << ": " << r.message;
    return r.out ? number(r.out.get()) : -1e300;
}

TEST_F(ConversionsE2E, AnnotationCodeTexts) {
    // 42 lies inside the code table but has no description, while 50 lies past its end, so the two
    // take different paths below.
    Arr codes = nums(1, 3, {1, 5, 28}), one = num(1), undefined = num(42), outside = num(50);
    Result r = call("VORD_annstr", {codes.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(mxGetM(r.out.get()), 3u);
    EXPECT_EQ(cell_texts(r.out.get()), (std::vector<std::string>{"N", "V", "+"}));
    EXPECT_EQ(text_of("VORD_anndesc", one.get()), "Normal beat");
    EXPECT_EQ(text_of("VORD_anndesc", undefined.get()), "");  // no description: NULL
    EXPECT_EQ(text_of("VORD_anndesc", outside.get()), "illegal annotation code");
    EXPECT_EQ(text_of("VORD_annstr", outside.get()), "[50]");

    std::vector<Arr> nv;
    nv.push_back(str("N"));
    nv.push_back(str("V"));
    Arr names = cell(1, 2, std::move(nv));
    Result codes_back = call("VORD_strann", {names.get()});
    ASSERT_FALSE(codes_back.raised);
    EXPECT_EQ(mxGetM(codes_back.out.get()), 2u);
    EXPECT_EQ(number(codes_back.out.get(), 0), 1);
    EXPECT_EQ(number(codes_back.out.get(), 1), 5);
    Arr bracket = str("[15]"), space = str(" "), r_on_t = str("r");
    EXPECT_EQ(number_of("VORD_strann", {bracket.get()}), 15);
    // A space is the mnemonic of code 0, which is also the result for unknown text, so this value
    // alone does not tell the two apart.
    EXPECT_EQ(number_of("VORD_strann", {space.get()}), 0);
    EXPECT_EQ(number_of("VORD_strecg", {r_on_t.get()}), 41);
}

TEST_F(ConversionsE2E, ChangedTablesReachTheModules) {
    char mnemonic[] = "XX";
    ASSERT_EQ(setannstr(-42, mnemonic), 0);
    Arr code = num(42), xx = str("XX");
    EXPECT_EQ(text_of("VORD_annstr", code.get()), "XX");
    EXPECT_EQ(number_of("VORD_strann", {xx.get()}), 42);
    EXPECT_EQ(text_of("VORD_ecgstr", code.get()), "[42]");  // the ecgstr table is separate
    EXPECT_EQ(number_of("VORD_strecg", {xx.get()}), 0);
    // The table belongs to the whole process, so a leftover "XX" could change what later tests
    // read for code 42.
    char restore[] = "[42]";
    setannstr(-42, restore);
}

TEST_F(ConversionsE2E, TimesAtTheSetFrequency) {
    ASSERT_EQ(setsampfreq(250), 0);
    Arr one = num(1), minute = str("1:00"), t = num(15000);
    EXPECT_EQ(text_of("VORD_mstimstr", one.get()), "    0:00.004");
    EXPECT_EQ(number_of("VORD_strtim", {minute.get()}), 15000);
    EXPECT_EQ(text_of("VORD_timstr", t.get()), "    1:00");
    struct Case {
        const char *text;
        double time;
    };
    // A plain number is seconds: 12345 * 250 = 3086250, while the s prefix means samples.
    // Fractions are rounded by adding 0.5 and truncating: 134.875 * 250 = 33718.75 gives 33719,
    // but -250 + 0.5 = -249.5 gives -249. A bracketed time comes back negated, here -(36000 * 250)
    // with no base time set.
    const Case cases[] = {{"12345", 3086250}, {"s12345", 12345}, {"-1", -249},
                          {"2:14.875", 33719}, {"[10:00:00]", -9000000}, {"", 0}};
    for (const Case &c : cases) {
        Arr s = str(c.text);
        EXPECT_EQ(number_of("VORD_strtim", {s.get()}), c.time) << c.text;
    }
}

TEST_F(ConversionsE2E, TimesBeforeAnyFrequencyAreSeconds) {
    // With no frequency set, one time unit counts as one second: 3725 = 3600 + 2 * 60 + 5.
    Arr t = num(3725), s = str("90");
    EXPECT_EQ(text_of("VORD_timstr", t.get()), " 1:02:05");
    EXPECT_EQ(number_of("VORD_strtim", {s.get()}), 90);
}

TEST_F(ConversionsE2E, TimeOfDayAfterABaseTime) {
    ASSERT_EQ(setsampfreq(100), 0);
    char base[] = "10:00:00 1/1/2000";
    ASSERT_EQ(setbasetime(base), 0);
    // Negative numbers ask for a time of day: -8640000 is 8640000 / 100 = 86400 s after the base,
    // one day later. Dates are day first.
    Arr zero = num(0), next_day = num(-8640000), later = str("[10:00:01]"), before = str("[09:00:00]");
    EXPECT_EQ(text_of("VORD_timstr", zero.get()), "[10:00:00 01/01/2000]");
    EXPECT_EQ(text_of("VORD_timstr", next_day.get()), "[10:00:00 02/01/2000]");
    EXPECT_EQ(number_of("VORD_strtim", {later.get()}), -100);
    // An hour before the base is -360000 samples; adding 0.5 and truncating gives -359999, and the
    // negation makes it 359999. Such a time is not moved to the next day.
    EXPECT_EQ(number_of("VORD_strtim", {before.get()}), 359999);
}

TEST_F(ConversionsE2E, Dates) {
    // 2451545 is the Julian day number of 1 January 2000. Of the 1x3 input, the first element
    // decides the text.
    Arr j2000 = num(2451545), first = nums(1, 3, {2459209, 0, 0}), text2020 = str(" 25/12/2020"),
        bad = str("1/13/2000");
    EXPECT_EQ(text_of("VORD_datstr", j2000.get()), " 01/01/2000");
    EXPECT_EQ(text_of("VORD_datstr", first.get()), " 25/12/2020");
    EXPECT_EQ(number_of("VORD_strdat", {text2020.get()}), 2459209);
    EXPECT_EQ(number_of("VORD_strdat", {bad.get()}), 0);
}

TEST_F(ConversionsE2E, AmplitudesWithoutOpenSignals) {
    // With no signal open, the default gain of 200 units per mV and a baseline of 0 apply: 100 /
    // 200 = 0.5. -0.0025 mV gives -0.5 and -3 microvolts give -0.6, and both round to -1, so this
    // half goes away from zero.
    Arr s0 = num(0), adu = nums(1, 2, {100, -200}), mv = nums(2, 1, {0.5, -0.0025}), muv = num(-3);
    Result r = call("VORD_aduphys", {s0.get(), adu.get()});
    ASSERT_FALSE(r.raised);
    EXPECT_EQ(number(r.out.get(), 0), 0.5);
    EXPECT_EQ(number(r.out.get(), 1), -1);
    Result p = call("VORD_physadu", {s0.get(), mv.get()});
    EXPECT_EQ(mxGetM(p.out.get()), 2u);
    EXPECT_EQ(number(p.out.get(), 0), 100);
    EXPECT_EQ(number(p.out.get(), 1), -1);
    EXPECT_EQ(number_of("VORD_muvadu", {s0.get(), muv.get()}), -1);
    EXPECT_EQ(number_of("VORD_adumuv", {s0.get(), adu.get()}), 500);
}

TEST_F(ConversionsE2E, AmplitudesOfARealRecord) {
    if (!use_shared_records()) GTEST_SKIP() << "no shared records";
    // 100s: two signals, gain 200, baseline 1024 (the ADC zero), 360 Hz, 21600 frames.
    char record[] = "100s";
    WFDB_Siginfo si[2];
    ASSERT_EQ(isigopen(record, si, 2), 2) << wfdberror();
    // The samples lie around the baseline: (1000 - 1024) / 200 = -0.12, 1024 gives 0 and 1224
    // gives 1. Signal 2 is one past the open ones, so gain 200 and baseline 0 apply to it.
    Arr s0 = num(0), s1 = num(1), s2 = num(2), adu = nums(1, 3, {1000, 1024, 1224}), one = num(1.0),
        thousand = num(1000);
    Result r = call("VORD_aduphys", {s0.get(), adu.get()});
    ASSERT_FALSE(r.raised);
    EXPECT_DOUBLE_EQ(number(r.out.get(), 0), -0.12);
    EXPECT_DOUBLE_EQ(number(r.out.get(), 1), 0);
    EXPECT_DOUBLE_EQ(number(r.out.get(), 2), 1);
    EXPECT_EQ(number_of("VORD_physadu", {s1.get(), one.get()}), 1224);
    EXPECT_EQ(number_of("VORD_adumuv", {s0.get(), thousand.get()}), 5000);  // baseline ignored
    EXPECT_EQ(number_of("VORD_physadu", {s2.get(), one.get()}), 200);      // not open: defaults
    Arr e = str("e"), minute = str("1:00"), length = num(21600);
    // "e" stands for the end of the open record, which at 360 Hz is also one minute.
    EXPECT_EQ(number_of("VORD_strtim", {e.get()}), 21600);
    EXPECT_EQ(number_of("VORD_strtim", {minute.get()}), 21600);
    EXPECT_EQ(text_of("VORD_timstr", length.get()), "    1:00");
}

// Each module converts a whole matrix in one library call; every element
// must be what the library's scalar call gives for it (the value truncated
// as the module passes it), whatever the value: NaN, infinities, values out
// of the int range, halves, for open signals and signals that are not open.
TEST_F(ConversionsE2E, WholeArraysEqualTheScalarCalls) {
    if (!use_shared_records()) GTEST_SKIP() << "no shared records";
    char record[] = "100s";
    WFDB_Siginfo si[2];
    ASSERT_EQ(isigopen(record, si, 2), 2) << wfdberror();
    const double inf = 1.0 / 0.0;
    // The list has both sides of the int limits, the infinities, NaN and both zeros: 2147483647
    // and -2147483648 still fit in an int, their outer neighbours do not.
    std::vector<double> values = {0, -0.0, 0.5, -0.5, 2.5, -2.5, 10.7, -10.7, 1024, 1224, 1e10, -1e10,
                                  2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, inf, -inf,
                                  0.0 / 0.0, 0.0025, -0.0025, 1e300};
    // The product reaches 69999 * 7919 = 554322081 and still fits in an int; the values stay
    // between -3460 and 3460.
    for (int i = 0; i < 70000; ++i) values.push_back((i * 7919 % 40001 - 20000) * 0.173);  // several blocks
    const size_t cols = 2, rows = values.size() / cols;
    values.resize(rows * cols);
    Arr in = nums(rows, cols, values);
    // Casting an out-of-range double to int is undefined, so those values become INT_MIN instead.
    // NaN fails both comparisons and ends there too, while -2147483648 passes.
    auto truncated = [](double v) { return (v > -2147483649.0 && v < 2147483648.0) ? static_cast<int>(v) : INT_MIN; };
    for (double signal : {0.0, 1.0, 5.0, -1.0}) {
        Arr s = num(signal);
        // Converting a negative double to unsigned is undefined, so -1 is written out as its
        // wrapped value.
        const WFDB_Signal sig = signal < 0 ? 4294967295u : static_cast<WFDB_Signal>(signal);
        struct {
            const char *module;
            // The truncation comes in as a parameter because a lambda with a capture does not
            // convert to a function pointer.
            double (*scalar)(WFDB_Signal, double, int (*)(double));
        } kinds[] = {
            {"VORD_aduphys", [](WFDB_Signal g, double v, int (*t)(double)) { return aduphys(g, t(v)); }},
            {"VORD_physadu", [](WFDB_Signal g, double v, int (*)(double)) { return double(physadu(g, v)); }},
            {"VORD_adumuv", [](WFDB_Signal g, double v, int (*t)(double)) { return double(adumuv(g, t(v))); }},
            {"VORD_muvadu", [](WFDB_Signal g, double v, int (*t)(double)) { return double(muvadu(g, t(v))); }},
        };
        for (const auto &k : kinds) {
            Result r = call(k.module, {s.get(), in.get()});
            ASSERT_FALSE(r.raised) << k.module << ": " << r.message;
            ASSERT_EQ(mxGetM(r.out.get()), rows);
            ASSERT_EQ(mxGetN(r.out.get()), cols);
            const double *out = mxGetPr(r.out.get());
            for (size_t i = 0; i < values.size(); ++i) {
                const double want = k.scalar(sig, values[i], truncated);
                // memcmp tells 0.0 from -0.0, which == would accept as equal.
                ASSERT_EQ(std::memcmp(&out[i], &want, sizeof want), 0)
                    << k.module << " signal " << signal << " value " << values[i] << ": " << out[i] << " " << want;
            }
        }
    }
}

TEST_F(ConversionsE2E, BaseTimeAndCounterOfRealRecords) {
    if (!use_shared_records()) GTEST_SKIP() << "no shared records";
    // 03700181: 125 Hz, starting 17:27:45 on 15/08/1994.
    char dated[] = "03700181";
    ASSERT_GT(isigopen(dated, nullptr, 0), -1) << wfdberror();
    // At 125 Hz, sample -1 is 8 ms after the start, and one second after it is -125.
    Arr zero = num(0), minus_one = num(-1), second = str("[17:27:46]");
    EXPECT_EQ(text_of("VORD_timstr", zero.get()), "[17:27:45 15/08/1994]");
    EXPECT_EQ(text_of("VORD_mstimstr", minus_one.get()), "[17:27:45.008 15/08/1994]");
    EXPECT_EQ(number_of("VORD_strtim", {second.get()}), -125);
    wfdbquit();
    // 12726: 250 Hz with a counter at 24000 Hz.
    char counted[] = "12726";
    ASSERT_GT(isigopen(counted, nullptr, 0), -1) << wfdberror();
    // 24000 counts at 24000 Hz are one second, so 250 samples.
    Arr counter = str("c24000");
    EXPECT_EQ(number_of("VORD_strtim", {counter.get()}), 250);
}

TEST_F(ConversionsE2E, StringsAreCopiesOfTheLibraryText) {
    ASSERT_EQ(setsampfreq(360), 0);
    Arr a = num(360), b = num(1296000);
    Result first = call("VORD_timstr", {a.get()});
    // Both calls come before either check; otherwise a result that merely pointed into the shared
    // buffer would still read correctly.
    Result second = call("VORD_timstr", {b.get()});  // overwrites the library's buffer
    EXPECT_EQ(text(first.out.get()), "    0:01");
    EXPECT_EQ(text(second.out.get()), " 1:00:00");
}

}  // namespace
