// Library-wide controls: messages, version texts, counter settings, and what
// wfdbquit resets and keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "instance.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

// The library state is one shared instance, so a fresh MessageState first drops whatever earlier
// tests reported. With no message stored, wfdberror gives the version line. Once something is
// reported, that text takes its place.
TEST(Messages, VersionLineBeforeAnyMessage) {
    instance().messages = wfdb::MessageState{};
    std::string text = wfdberror();
    // "WFDB library version 10.4.25 (Mmm dd yyyy).\n"
    EXPECT_TRUE(std::regex_match(
        text, std::regex("WFDB library version 10\\.4\\.25 \\([A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}\\)\\.\n")))
        << text;
    wfdbquiet();
    wfdb::report("setifreq: no open input record\n");
    EXPECT_STREQ(wfdberror(), "setifreq: no open input record\n");
    // Not cleared by wfdbquit.
    wfdbquit();
    EXPECT_STREQ(wfdberror(), "setifreq: no open input record\n");
    wfdbverbose();
}

// Quiet mode suppresses only the copy sent to stderr. The formatted text is still stored, so
// wfdberror returns it either way. Each capture has to be fetched before the next one starts.
TEST(Messages, QuietStopsPrintingButKeepsTheText) {
    instance().messages = wfdb::MessageState{};
    wfdbquiet();
    testing::internal::CaptureStderr();
    wfdb::report("first %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(wfdberror(), "first 1\n");
    // wfdbquit leaves the quiet flag as it is.
    wfdbquit();
    testing::internal::CaptureStderr();
    wfdb::report("second\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    wfdbverbose();
    testing::internal::CaptureStderr();
    wfdb::report("third\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "third\n");
    EXPECT_STREQ(wfdberror(), "third\n");
}

TEST(Versions, Texts) {
    EXPECT_STREQ(wfdbversion(), "10.4.25");
    EXPECT_STREQ(wfdbdefwfdbcal(), "wfdbcal");
    EXPECT_STREQ(wfdbdefwfdb(), wfdb::default_path());
    // Only a fragment of each flag text is checked, so the folders around it may differ between
    // builds.
    EXPECT_NE(std::strstr(wfdbldflags(), "-lwfdb"), nullptr);
    EXPECT_NE(std::strstr(wfdbcflags(), "-I"), nullptr);
}

TEST(Counters, CounterFrequencyFallsBackToFrameFrequency) {
    wfdb::RecordState &r = instance().record;
    r = wfdb::RecordState{};
    r.frame_freq = 360;
    // Zero and negative settings select the fallback of 360. The 0.5 shows that the limit is zero
    // and not one.
    struct Case {
        double set, want;
    } cases[] = {{0, 360}, {-5, 360}, {1000, 1000}, {0.5, 0.5}};
    for (const Case &c : cases) {
        setcfreq(c.set);
        EXPECT_EQ(getcfreq(), c.want) << c.set;
    }
    // NaN fails every ordered comparison, so a check written as "<= 0" would let it through.
    setcfreq(NAN);  // not > 0: the frame frequency
    EXPECT_EQ(getcfreq(), 360);
    // The base count has no such limit: fractions and negative values come back unchanged.
    setbasecount(0.25);
    EXPECT_EQ(getbasecount(), 0.25);
    setbasecount(-1e9);
    EXPECT_EQ(getbasecount(), -1e9);
}

TEST(Quit, ResetsRecordParametersButKeepsSettings) {
    wfdb::RecordState &r = instance().record;
    r = wfdb::RecordState{};
    // Every field starts non-zero, so a zero after wfdbquit can only come from the reset. The
    // reference r stays valid because the fields are changed in place.
    r.frame_freq = 360;
    r.samp_freq = 720;
    r.in_freq = 180;
    r.base_time_ms = 3600000;
    r.base_date = 2451545;
    r.rec_len = 21600;
    r.spf_max = 2;
    r.gv_mode = WFDB_HIGHRES;
    setcfreq(100);
    setbasecount(42);
    wfdbquit();
    EXPECT_EQ(r.frame_freq, 0);
    EXPECT_EQ(r.samp_freq, 0);
    EXPECT_EQ(r.in_freq, 0);
    EXPECT_EQ(r.base_time_ms, 0);
    EXPECT_EQ(r.base_date, 0);
    EXPECT_EQ(r.rec_len, 0);
    EXPECT_EQ(r.spf_max, 2);
    EXPECT_EQ(r.gv_mode, WFDB_HIGHRES);
    // The counters go with the record: a header written next carries none.
    EXPECT_EQ(r.counter_freq, 0);
    EXPECT_EQ(getbasecount(), 0);
    // Had the earlier setting of 100 survived, getcfreq would return it here instead of following
    // the new sampling frequency.
    setsampfreq(250);
    EXPECT_EQ(getcfreq(), 250);
}

TEST(Quit, RestoresThePathStringOnly) {
    // A fresh PathState makes the next getwfdb take its value from the environment variable.
    instance().path = wfdb::PathState{};
    ::setenv("WFDB", "first", 1);
    EXPECT_STREQ(getwfdb(), "first");
    char other[] = "other place";
    setwfdb(other);
    wfdbquit();
    EXPECT_STREQ(getwfdb(), "first");
    // The string is back to "first", but the search list still holds the two folders split from
    // "other place" at the blank.
    EXPECT_EQ(instance().path.search, (std::vector<std::string>{"other", "place"}));
    ::setenv("WFDB", ".", 1);  // back to a local path
}

TEST(Flush, CallableWithNothingOpen) {
    // Cleared first, so that a set flag at the end could only come from the two calls below.
    instance().messages = wfdb::MessageState{};
    wfdbflush();
    wfdbquit();
    EXPECT_FALSE(instance().messages.any);
}

}  // namespace
