// timstr, mstimstr, strtim, datstr, strdat and setbasetime against the
// library's documented results.
#include <gtest/gtest.h>

#include <wfdb/wfdb.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "conversion_fixture.hpp"
#include "instance.hpp"

namespace {

// The record parameters the conversions depend on.
struct Setting {
    double freq = 0;        // sampling frequency (also the frame frequency)
    long base_ms = 0;       // base time, ms since midnight
    long base_date = 0;     // base date (Julian day)
    double in_freq = 0;     // setifreq frequency
    double cfreq = 0;       // counter frequency
    double base_count = 0;
};

void apply(const Setting &s) {
    wfdb::RecordState &r = wfdb::instance().record;
    r = wfdb::RecordState{};
    r.frame_freq = s.freq;
    r.samp_freq = s.freq;
    r.base_time_ms = s.base_ms;
    r.base_date = s.base_date;
    r.in_freq = s.in_freq;
    r.counter_freq = s.cfreq;
    r.base_count = s.base_count;
    wfdb::instance().output.out_time = 0;
}

class TimeConversions : public ::testing::Test {
  protected:
    void SetUp() override {
        wfdbquiet();
        apply(Setting{});
    }
    void TearDown() override { apply(Setting{}); }
};

constexpr long k102030 = (10 * 3600 + 20 * 60 + 30) * 1000L;
constexpr long k100000 = 10 * 3600 * 1000L;
constexpr long kJan1st2000 = 2451545;
constexpr long kDec25th2020 = 2459209;

struct TimCase {
    Setting setting;
    long t;
    const char *tim;    // timstr; null: not checked
    const char *mstim;  // mstimstr; null: not checked
};

TEST_F(TimeConversions, TimstrAndMstimstrForms) {
    const Setting f360{360};
    const Setting none{};
    const TimCase cases[] = {
        // Elapsed intervals at 360 Hz: leading blanks, rounding, hours past 24.
        {f360, 0, "    0:00", "    0:00.000"},
        {f360, 1, "    0:00", "    0:00.003"},
        {f360, 359, "    0:00", "    0:00.997"},
        {f360, 360, "    0:01", "    0:01.000"},
        {f360, 21600, "    1:00", "    1:00.000"},
        {f360, 1296000, " 1:00:00", " 1:00:00.000"},
        {f360, 32400000, "25:00:00", "25:00:00.000"},
        {f360, -361, "    0:01", "    0:01.003"},  // no base time: magnitude
        // Milliseconds rounded before timstr drops them.
        {{2001}, 2000, "    0:01", "    0:01.000"},
        // No frequency: seconds.
        {none, 86399, "23:59:59", "23:59:59.000"},
        {none, 3600, " 1:00:00", " 1:00:00.000"},
        {none, 360000, "100:00:00", "100:00:00.000"},
        {none, 90, "    1:30", nullptr},
        {none, 3725, " 1:02:05", nullptr},
        {{3}, 1, nullptr, "    0:00.333"},
        {{3}, 2, nullptr, "    0:00.667"},
        {{0.5}, 1, "    0:02", nullptr},
        // The resampling frequency takes precedence.
        {{360, 0, 0, 180}, 180, "    0:01", "    0:01.000"},
        // Time of day once a base time is set.
        {{360, k102030}, 0, "[10:20:30]", "[10:20:30.000]"},
        {{360, k102030}, -1, nullptr, "[10:20:30.003]"},
        {{360, k102030}, -32400000, "[11:20:30 1]", nullptr},
        {{360, k102030}, 1, "    0:00", "    0:00.003"},  // positive: always an interval
        {{360, k102030, kDec25th2020}, 0, "[10:20:30 25/12/2020]", nullptr},
        {{360, k102030, kDec25th2020}, -32400000, "[11:20:30 26/12/2020]", nullptr},
        // A date alone (midnight).
        {{100, 0, kJan1st2000}, 0, "[00:00:00 01/01/2000]", nullptr},
        {{100, 0, kJan1st2000}, -100, nullptr, "[00:00:01.000 01/01/2000]"},
        {{100, 0, kJan1st2000}, -8640000, "[00:00:00 02/01/2000]", nullptr},
        // Day counts without a date.
        {{100, 23 * 3600 * 1000L}, -360000, "[00:00:00 1]", nullptr},
        {{100, 23 * 3600 * 1000L}, -25 * 360000L, "[00:00:00 2]", nullptr},
        {{100, 23 * 3600 * 1000L}, -5, nullptr, "[23:00:00.050]"},
    };
    for (const TimCase &c : cases) {
        apply(c.setting);
        SCOPED_TRACE("f " + std::to_string(c.setting.freq) + ", base " +
                     std::to_string(c.setting.base_ms) + ", t " + std::to_string(c.t));
        if (c.tim) EXPECT_STREQ(timstr(c.t), c.tim);
        if (c.mstim) EXPECT_STREQ(mstimstr(c.t), c.mstim);
    }
}

TEST_F(TimeConversions, TimeTextsShareOneBuffer) {
    apply({360});
    char *a = timstr(360);
    char *b = mstimstr(1);
    char *c = datstr(kJan1st2000);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_STREQ(a, " 01/01/2000");
}

TEST_F(TimeConversions, ExtremeTimesDoNotBreak) {
    const double freqs[] = {1e-300, 1e-9, 1, 360, 1e300};
    const long times[] = {LONG_MIN, LONG_MIN + 1, -1, 0, 1, LONG_MAX};
    for (double f : freqs)
        for (long base : {0L, k102030, -k102030})
            for (long t : times) {
                apply({f, base, base ? kJan1st2000 : 0});
                ASSERT_NE(timstr(t), nullptr);
                ASSERT_NE(mstimstr(t), nullptr);
                EXPECT_LT(std::strlen(mstimstr(t)), 128u);
            }
}

struct StrtimCase {
    Setting setting;
    const char *text;
    long expected;
};

TEST_F(TimeConversions, StrtimSyntax) {
    const Setting f250{250};
    const Setting base{100, k100000, kJan1st2000};
    const StrtimCase cases[] = {
        // Clock times and plain numbers (seconds).
        {f250, "1:30", 22500},
        {f250, "12345", 3086250},
        {f250, "1", 250},
        {f250, "0.002", 1},
        {f250, "0.001", 0},
        {f250, "-1", -249},
        {f250, "2:14.875", 33719},
        {f250, "4:02:01", 3630250},
        {f250, "1:2:3:4", 930750},
        {f250, "abc", 0},
        {f250, "", 0},
        {f250, "1e2", 25000},
        {f250, "0x10", 4000},
        {f250, "12:", 180000},
        {f250, ":30", 7500},
        {f250, " \t\r\n1", 250},
        {{360}, "100", 36000},
        {{360}, "1:30", 32400},
        {{360}, "10:00", 216000},
        {{}, "90", 90},  // no frequency: seconds
        // Sample numbers.
        {f250, "s12345", 12345},
        {f250, "s-5", -5},
        {{360}, "s100", 100},
        // Counter values.
        {f250, "c100", 100},
        {{100, 0, 0, 0, 10, 5.5}, "c10", 45},
        {{100, 0, 0, 0, 10, 5.5}, "c0", -55},
        // Times of day without a base time.
        {f250, "[10:00:00]", -9000000},
        {f250, "[00:00:01 1]", -21600250},
        {f250, "[00:00:01 x]", -250},
        {f250, "[10:00:00", 0},
        // Times of day after a base time and date.
        {base, "[10:00:01]", -100},
        {base, "[10:00:00]", 0},
        {base, "[09:00:00]", 359999},
        {base, "[10:00:00 2]", -17280000},
        {base, "[10:00:00 02/01/2000]", -8640000},
        {base, "[10:00:00 31/12/1999]", 0},
        {base, "[10:00:00.015]", -2},
        {base, "[10:00]", 3539999},
    };
    for (const StrtimCase &c : cases) {
        apply(c.setting);
        SCOPED_TRACE(std::string("'") + c.text + "' at " + std::to_string(c.setting.freq));
        std::string text = c.text;
        EXPECT_EQ(strtim(&text[0]), c.expected);
        EXPECT_EQ(text, c.text);  // the caller's text is left alone
    }
    EXPECT_EQ(strtim(nullptr), 0);
}

TEST_F(TimeConversions, StrtimRecordPositions) {
    wfdb::RecordState &r = wfdb::instance().record;
    char e[] = "e", f10[] = "f10", f36[] = "f36", o[] = "o";
    // Record length, in samples of the current resolution.
    apply({360});
    r.rec_len = 4000;
    EXPECT_EQ(strtim(e), 4000);
    r.spf_max = 2;
    EXPECT_EQ(strtim(e), 4000);  // low resolution: frames
    r.gv_mode = WFDB_HIGHRES;
    EXPECT_EQ(strtim(e), 8000);
    apply({360, 0, 0, 180});
    r.rec_len = 21600;
    EXPECT_EQ(strtim(e), 21600);  // not rescaled by the input frequency
    apply({360});
    EXPECT_EQ(strtim(e), 0);  // unknown length
    // Frame numbers.
    apply({250});
    r.samp_freq = 500;
    r.spf_max = 2;
    r.gv_mode = WFDB_HIGHRES;
    EXPECT_EQ(strtim(f10), 20);
    apply({360, 0, 0, 180});
    EXPECT_EQ(strtim(f36), 18);
    apply({});
    EXPECT_EQ(strtim(f36), 36);  // no frame frequency: taken as it is
    // Output position.
    wfdb::instance().output.out_time = 7;
    EXPECT_EQ(strtim(o), 7);
}

TEST_F(TimeConversions, StrtimExtremeTextsDoNotBreak) {
    const char *texts[] = {"1e300", "-1e300", "nan", "inf", "c1e300", "f99999999999999999999",
                           "[1e300]", "[1 1e300]", "[1 1/1/99999999999999999]", "1:1e308:1e308"};
    for (double f : {1.0, 360.0, 1e300})
        for (const char *t : texts) {
            apply({f, k100000, kJan1st2000, 0, 1e-300, 1});
            std::string text = t;
            strtim(&text[0]);  // must not crash or trap under the sanitizers
        }
    apply({360});
    char big[] = "1e300";
    EXPECT_EQ(strtim(big), LONG_MIN);  // what the C cast gives on x86
}

TEST_F(TimeConversions, StrtimReadsBackWhatMstimstrWrites) {
    // Up to 1000 Hz a millisecond is finer than a sample interval, so the
    // text of a time names that time again: as an interval, and as a time
    // of day (with a date, across days) once a base is set.
    for (double f : {1.0, 128.0, 250.0, 360.0, 1000.0}) {
        for (long t = 0; t < 40L * 86400 * 1000; t = t * 3 + 7) {
            apply({f});
            std::string interval = mstimstr(t);
            ASSERT_EQ(strtim(&interval[0]), t) << f << " " << interval;
            apply({f, k102030, kDec25th2020});
            std::string of_day = mstimstr(-t);
            ASSERT_EQ(strtim(&of_day[0]), -t) << f << " " << of_day;
        }
    }
}

struct DateCase {
    long julian;
    const char *text;
};

TEST_F(TimeConversions, DatstrTexts) {
    const DateCase cases[] = {
        {2440588, " 01/01/1970"},  {kJan1st2000, " 01/01/2000"}, {kDec25th2020, " 25/12/2020"},
        {0, " 01/01/-4713"},       {2299160, " 04/10/1582"},     {2299161, " 15/10/1582"},
        {1721424, " 01/01/1"},     {1721423, " 31/12/-1"},       {1753639, " 15/03/89"},
        {1720785, " 03/04/-2"},
    };
    for (const DateCase &c : cases) EXPECT_STREQ(datstr(c.julian), c.text) << c.julian;
    for (long j : {LONG_MIN, -1L, LONG_MAX}) EXPECT_NE(datstr(j), nullptr);
}

struct StrdatCase {
    const char *text;
    long julian;
};

TEST_F(TimeConversions, StrdatTexts) {
    const StrdatCase cases[] = {
        {"1/1/1970", 2440588},
        {"1/1/2000", kJan1st2000},
        {"15/3/89", 1753639},
        {"31/2/2020", 2458911},  // no month-length check
        {" 25/12/2020", kDec25th2020},
        {"25/12/2020xyz", kDec25th2020},
        {"1/1/-1", 1720785},
        {"01/01/1", 1721515},  // January and February of year 1 are 91 days late
        {"23/02/1", 1721568},
        {"0/1/2000", 0},
        {"32/1/2000", 0},
        {"1/13/2000", 0},
        {"1/0/2000", 0},
        {"1/1/0", 0},
        {"2000", 0},
        {"1/2000", 0},
        {"1-1-2000", 0},
        {"abc", 0},
        {"", 0},
        {"1/1/99999999999999999999", 0},
    };
    for (const StrdatCase &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(strdat(&text[0]), c.julian) << c.text;
    }
    EXPECT_EQ(strdat(nullptr), 0);
}

// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
long gregorian_julian(long y, long m, long d) {
    return (1461 * (y + 4800 + (m - 14) / 12)) / 4 + (367 * (m - 2 - 12 * ((m - 14) / 12))) / 12 -
           (3 * ((y + 4900 + (m - 14) / 12) / 100)) / 4 + d - 32075;
}

TEST_F(TimeConversions, CalendarAgreesAndRoundTrips) {
    // Gregorian range: datstr agrees with an independent calendar and strdat
    // inverts it.
    for (long j = 2299161; j <= 5373484; j += 97) {
        std::string text = datstr(j);
        int d, m, y;
        ASSERT_EQ(std::sscanf(text.c_str(), " %d/%d/%d", &d, &m, &y), 3) << text;
        ASSERT_EQ(gregorian_julian(y, m, d), j) << text;
        ASSERT_EQ(strdat(&text[0]), j) << text;
    }
    // Julian calendar range (years 1 to 1582), except January and February of
    // year 1.
    for (long j = 1721424 + 59; j < 2299161; j += 53) {
        std::string text = datstr(j);
        ASSERT_EQ(strdat(&text[0]), j) << text;
    }
}

struct BaseTimeCase {
    const char *text;
    int result;
    long base_ms;
    long base_date;
};

TEST_F(TimeConversions, SetbasetimeForms) {
    const BaseTimeCase cases[] = {
        {"10:00:00", 0, k100000, 0},
        {" 9:05:00", 0, (9 * 3600 + 5 * 60) * 1000L, 0},
        {"9:05", 0, (9 * 60 + 5) * 1000L, 0},
        {"90", 0, 90000, 0},
        {"1:2", 0, 62000, 0},
        {"0:00:00.5", 0, 500, 0},
        {"1:2:3.4567", 0, 3723457, 0},
        {"0:0:0.0005", 0, 1, 0},
        {"10:00:00x", 0, k100000, 0},
        {"25:00:00", 0, 25 * 3600 * 1000L, 0},
        {"-5:00:00", 0, -5 * 3600 * 1000L + 1, 0},  // (long)(x + 0.5) truncates toward zero, once
        {"0 1/1/2000", 0, 0, kJan1st2000},
        {"0:00:00 1/1/2000", 0, 0, kJan1st2000},
        {"10:20:30 25/12/2020", 0, k102030, kDec25th2020},
        {"  10:00:00   5/6/2007", 0, k100000, 2454257},
        {"10:00:00\t1/1/2000", 0, k100000, 0},  // only a space separates
        {"10:00:00 32/1/2000", 0, k100000, 0},  // invalid date ignored
        {"10:00:00 abc", 0, k100000, 0},
        {"abc", -1, 0, 0},
        {"0:00:00", -1, 0, 0},
        {"0:0:0.0004", -1, 0, 0},
        {"   ", -1, 0, 0},
    };
    for (const BaseTimeCase &c : cases) {
        apply({360, 1234, 5678});  // a failing call clears the previous base
        std::string text = c.text;
        EXPECT_EQ(setbasetime(&text[0]), c.result) << c.text;
        EXPECT_EQ(text, c.text);  // never written into
        EXPECT_EQ(wfdb::instance().record.base_time_ms, c.base_ms) << c.text;
        EXPECT_EQ(wfdb::instance().record.base_date, c.base_date) << c.text;
    }
}

TEST_F(TimeConversions, SetbasetimeMessageShowsWholeText) {
    char text[] = "0:00:00 x";
    EXPECT_EQ(setbasetime(text), -1);
    EXPECT_EQ(wfdb::instance().messages.last, "setbasetime: incorrect time format, '0:00:00 x'\n");
    EXPECT_STREQ(text, "0:00:00 x");
}

TEST_F(TimeConversions, SetbasetimeResultsAsDisplayed) {
    apply({360});
    char late[] = "23:59:59.9999";
    ASSERT_EQ(setbasetime(late), 0);
    EXPECT_STREQ(timstr(0), "[00:00:00 1]");
    char day[] = "25:00:00";
    ASSERT_EQ(setbasetime(day), 0);
    EXPECT_STREQ(timstr(0), "[01:00:00 1]");
    // A bracketed time of day is relative to the base before it: negative,
    // and displayed as the garbage the library shows.
    char bracket[] = "[10:00:00]";
    apply({360});
    ASSERT_EQ(setbasetime(bracket), 0);
    EXPECT_EQ(wfdb::instance().record.base_time_ms, -36000000);
    EXPECT_STREQ(timstr(0), "[-10:00:00]");
    char dated[] = "10:20:30 25/12/2020";
    ASSERT_EQ(setbasetime(dated), 0);
    EXPECT_STREQ(timstr(0), "[10:20:30 25/12/2020]");
}

// Negative base times are the parsed milliseconds as they are (no second
// rounding), as the reference library shows them: one sequence, each step
// on the base the step before left.
TEST_F(TimeConversions, NegativeBaseTimesAsTheReferenceShowsThem) {
    struct Step {
        double freq;
        const char *base;     // setbasetime's text, or null: keep the base
        bool fresh;           // start from no base time
        const char *call;     // "mstimstr", "timstr" or "strtim"
        const char *arg;      // strtim's text, or the time for the other two
        const char *want;
    } steps[] = {
        {100, "-1:00:00", true, "mstimstr", "-1", "[00:-59:-59.-988]"},
        {100, "[08:00:00]", true, "timstr", "0", "[-8:00:00]"},
        {0.5, nullptr, false, "strtim", "[0:0:1 1]", "-57601"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(std::string(st.call) + " " + st.arg);
        if (st.fresh) apply({st.freq});
        ASSERT_EQ(setsampfreq(st.freq), 0);
        if (st.base) {
            std::string text = st.base;
            ASSERT_EQ(setbasetime(&text[0]), 0);
        }
        std::string arg = st.arg;
        std::string got = std::string(st.call) == "strtim" ? std::to_string(strtim(&arg[0]))
                          : std::string(st.call) == "timstr" ? timstr(std::stol(arg))
                                                             : mstimstr(std::stol(arg));
        EXPECT_EQ(got, st.want);
    }
}

TEST_F(TimeConversions, SetbasetimeWithoutTextTakesTheClock) {
    std::time_t now = std::time(nullptr);
    long today = static_cast<long>(now / 86400) + 2440588;  // UTC day
    for (char *arg : {static_cast<char *>(nullptr), const_cast<char *>("")}) {
        apply({});
        ASSERT_EQ(setbasetime(arg), 0);
        const wfdb::RecordState &r = wfdb::instance().record;
        EXPECT_GE(r.base_time_ms, 0);
        EXPECT_LT(r.base_time_ms, 86400000);
        EXPECT_EQ(r.base_time_ms % 1000, 0);  // whole seconds
        EXPECT_NEAR(r.base_date, today, 1);   // local and UTC days differ by at most one
    }
}

TEST_F(TimeConversions, BaseTimeParserForHeaders) {
    long ms = -1, date = -1;
    EXPECT_TRUE(wfdb::parse_base_time(" 9:05:00 25/12/2020", ms, date));
    EXPECT_EQ(ms, (9 * 3600 + 5 * 60) * 1000L);
    EXPECT_EQ(date, kDec25th2020);
    EXPECT_FALSE(wfdb::parse_base_time("0:00:00", ms, date));
    EXPECT_EQ(wfdb::instance().record.base_time_ms, 0);  // the record is untouched
    EXPECT_EQ(wfdb::parse_date("25/12/2020"), kDec25th2020);
    EXPECT_EQ(wfdb::date_text(kDec25th2020), " 25/12/2020");
}

using TimeOfRecords = conversion_test::RecordFolder;

// One signal with two samples per frame, four frames of zeros, a base time
// and date in the header.
TEST_F(TimeOfRecords, PositionsAndBaseTimeOfAnOpenRecord) {
    write("two.hea", "two 1 180 4 10:20:30 25/12/2020\r\ntwo.dat 16x2 200 12 0 0 0 0 s0\r\n");
    write("two.dat", std::string(16, '\0'));
    char record[] = "two", e[] = "e", i[] = "i", f3[] = "f3";
    WFDB_Siginfo si[1];
    WFDB_Sample v[2];

    ASSERT_EQ(isigopen(record, si, 1), 1);
    EXPECT_STREQ(timstr(0), "[10:20:30 25/12/2020]");
    EXPECT_STREQ(mstimstr(-90), "[10:20:30.500 25/12/2020]");
    EXPECT_EQ(strtim(e), 4);
    for (int k = 0; k < 3; ++k) ASSERT_GE(getvec(v), 0);
    EXPECT_EQ(strtim(i), 3);
    wfdbquit();

    setgvmode(WFDB_HIGHRES);
    ASSERT_EQ(isigopen(record, si, 1), 1);
    EXPECT_EQ(strtim(e), 8);
    EXPECT_EQ(strtim(f3), 6);
    for (int k = 0; k < 3; ++k) ASSERT_GE(getvec(v), 0);
    EXPECT_EQ(strtim(i), 4);  // frame granularity: two frames read
}

// 360 Hz read at 180 Hz: positions are in intervals of the input frequency.
TEST_F(TimeOfRecords, PositionsAtTheInputFrequency) {
    write("res.hea", "res 1 360 100\r\nres.dat 16 200 12 0 0 0 0 s0\r\n");
    write("res.dat", std::string(200, '\0'));
    char record[] = "res", e[] = "e", i[] = "i", f36[] = "f36", one[] = "1";
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(record, si, 1), 1);
    ASSERT_EQ(setifreq(180), 0);
    ASSERT_EQ(isigsettime(10), 0);
    EXPECT_EQ(strtim(i), 11);   // the seek's re-priming reads are counted
    EXPECT_EQ(strtim(e), 100);  // frames, not rescaled
    EXPECT_EQ(strtim(f36), 18);
    EXPECT_EQ(strtim(one), 180);
    EXPECT_STREQ(timstr(180), "    0:01");
}

TEST_F(TimeOfRecords, HeaderWithZeroBaseTimeIsRefused) {
    write("zero.hea", "zero 1 100 4 0:00:00\r\nzero.dat 16 200 12 0 0 0 0 s0\r\n");
    write("zero.dat", std::string(8, '\0'));
    char record[] = "zero";
    WFDB_Siginfo si[1];
    EXPECT_EQ(isigopen(record, si, 1), -2);
    EXPECT_EQ(wfdb::instance().messages.last, "setbasetime: incorrect time format, '0:00:00'\n");
}

}  // namespace
