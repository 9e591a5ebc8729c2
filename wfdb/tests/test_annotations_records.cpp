// Annotation files of the shared real records: counts, aux texts, file time
// resolutions and times beyond 32 bits, as the reference library reads them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <wfdb/ecgcodes.h>
#include <wfdb/wfdb.h>

namespace {

// Reads annotation files of shared records through the public annotation calls and compares
// counts, times, codes and aux texts with fixed expectations. The fixture points the library at
// the record folder and silences its messages, and afterwards closes whatever a test left open. If
// the folder is absent, the setup skips and no test body runs. Tests that need whole-file totals
// go through the shared read helper, while the others open annotator 0 themselves and step through
// it. When one test opens several files or changes the frequency, it calls wfdbquit first, since a
// known record frequency changes the times returned.
class Records : public testing::Test {
protected:
    void SetUp() override {
        struct stat st;
        if (stat(VORD_SHARED_RECORDS, &st) != 0) GTEST_SKIP() << "no shared records at " VORD_SHARED_RECORDS;
        // Lookups refuse names with "..": give the path without it.
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(VORD_SHARED_RECORDS, resolved), nullptr);
        setwfdb(resolved);
        wfdbquiet();
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
    }
    struct Summary {
        long count = 0, with_aux = 0, last_time = -1;
        int status = 0;
        WFDB_Annotation first{};
        std::string first_aux;
    };
    // Opens one input annotator and reads it to its end.
    Summary read(const char *record, const char *annotator) {
        // The library takes plain char pointers, so the names are copied into writable strings
        // that outlive the open call.
        std::string r = record, n = annotator;
        WFDB_Anninfo a{&n[0], WFDB_READ};
        Summary s;
        s.status = annopen(&r[0], &a, 1);
        // A failed open returns its negative status with a count of 0, so callers check status as
        // well as count.
        if (s.status < 0) return s;
        WFDB_Annotation x;
        // The loop ends on the first nonzero result and keeps it in status: -1 is the normal end
        // of the file, and another value would show up as a mismatch in the tests.
        while ((s.status = getann(0, &x)) == 0) {
            if (s.count == 0) {
                s.first = x;
                // The first aux byte is the length, hence the + 1. The text is copied at once
                // because the copied annotation holds just a pointer to it.
                if (x.aux) s.first_aux = reinterpret_cast<char *>(x.aux + 1);  // stored as "(N" and a NUL
            }
            ++s.count;
            if (x.aux) ++s.with_aux;
            s.last_time = x.time;
        }
        return s;
    }
};

TEST_F(Records, CountsOfEveryAnnotationFile) {
    struct Case { const char *record, *annotator; long count, with_aux; } cases[] = {
        {"100s", "atr", 75, 1},         {"100", "atr", 2274, 1},         {"100", "qrs", 2273, 0},
        {"100a", "atr", 2274, 1},       {"12726", "anI", 22, 22},        {"12726", "wabp", 3668, 3622},
        {"12726", "wqrs", 3653, 3552},  {"03700181", "gqrsh", 1151, 1},  {"03700181", "gqrsl", 1117, 0},
        {"03700181", "sqrs", 1195, 0},  {"1003", "atr", 957, 957},       {"checkpkg/237s", "all", 505, 505},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.annotator);
        wfdbquit();
        Summary s = read(c.record, c.annotator);
        EXPECT_EQ(s.status, -1);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.with_aux, c.with_aux);
    }
}

TEST_F(Records, FirstAnnotationsOfRecord100) {
    Summary s = read("100s", "atr");
    EXPECT_EQ(s.first.time, 18);
    EXPECT_EQ(s.first.anntyp, RHYTHM);
    EXPECT_EQ(s.first_aux, "(N");
    std::string r = "100", n = "atr";
    WFDB_Anninfo a{&n[0], WFDB_READ};
    ASSERT_EQ(annopen(&r[0], &a, 1), 0);
    WFDB_Annotation x;
    ASSERT_EQ(getann(0, &x), 0);
    // The second call replaces the rhythm note at the start, so x holds the first beat.
    ASSERT_EQ(getann(0, &x), 0);
    EXPECT_EQ(x.time, 77);
    EXPECT_EQ(x.anntyp, NORMAL);
}

TEST_F(Records, TimesBeyond32Bits) {
    Summary s = read("huge", "qrs");
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.count, 1);
    // This is above 4294967296, so a time cut to 32 bits anywhere on the way would fail here.
    EXPECT_EQ(s.first.time, 10000000000L);
    EXPECT_EQ(s.first.anntyp, NORMAL);
}

TEST_F(Records, FileResolutionsAreConvertedToTheRecordFrequency) {
    // 500 and 250 ticks per second in the files, 125 Hz frames in the record.
    // annopen never reads the header: with no record known the times are the
    // files' own ticks; once the record is open they are its frames.
    struct Case {
        const char *annotator;
        // Converted times round to the nearest frame with halves going up: 1062 * 125 / 500 =
        // 265.5 gives 266, 1549 / 4 = 387.25 gives 387, and 3699 / 2 = 1849.5 gives 1850.
        long ticks[4], frames[4];
    } cases[] = {
        {"gqrsh", {0, 1062, 1306, 1549}, {0, 266, 327, 387}},
        {"sqrs", {3699, 3820, 3942, 4063}, {1850, 1910, 1971, 2032}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.annotator);
        for (bool open_first : {false, true}) {
            // Without this the frequency learnt in the previous pass would remain, and the pass
            // that expects raw ticks would get frames.
            wfdbquit();
            std::string r = "03700181", n = c.annotator;
            if (open_first) ASSERT_GT(isigopen(&r[0], nullptr, 0), 0);
            WFDB_Anninfo a{&n[0], WFDB_READ};
            ASSERT_EQ(annopen(&r[0], &a, 1), 0);
            EXPECT_EQ(sampfreq(nullptr), open_first ? 125 : 0);
            for (long want : open_first ? c.frames : c.ticks) {
                WFDB_Annotation x;
                ASSERT_EQ(getann(0, &x), 0);
                EXPECT_EQ(x.time, want);
            }
        }
    }
    // After setifreq the times follow the new frequency.
    wfdbquit();
    std::string r = "100s";
    ASSERT_GE(isigopen(&r[0], nullptr, 0), 0);
    // The new frequency is set before the first getann, so each time is already halved: the note
    // at 18 is read as 9.
    ASSERT_EQ(setifreq(180), 0);
    std::string n = "atr";
    WFDB_Anninfo a{&n[0], WFDB_READ};
    ASSERT_EQ(annopen(&r[0], &a, 1), 0);
    long want[] = {9, 39, 185, 331};
    for (long t : want) {
        WFDB_Annotation x;
        ASSERT_EQ(getann(0, &x), 0);
        EXPECT_EQ(x.time, t);
    }
}

TEST_F(Records, CommentsOfRecord12726) {
    std::string r = "12726", n = "anI";
    WFDB_Anninfo a{&n[0], WFDB_READ};
    ASSERT_EQ(annopen(&r[0], &a, 1), 0);
    WFDB_Annotation x;
    int notes = 0;
    while (getann(0, &x) == 0) {
        EXPECT_EQ(x.anntyp, NOTE);
        EXPECT_EQ(x.chan, 255);
        ASSERT_NE(x.aux, nullptr);
        EXPECT_GT(x.aux[0], 0);
        // The aux layout is a length byte, the text, then a NUL. For "(N" that is 2, '(', 'N', 0,
        // so the NUL sits at index 2 + 1 = 3.
        EXPECT_EQ(x.aux[x.aux[0] + 1], 0);
        ++notes;
    }
    EXPECT_EQ(notes, 22);
}

TEST_F(Records, RewindAfterReadingToTheEnd) {
    std::string r = "100s", n = "atr";
    WFDB_Anninfo a{&n[0], WFDB_READ};
    ASSERT_EQ(annopen(&r[0], &a, 1), 0);
    WFDB_Annotation x;
    while (getann(0, &x) == 0) {
    }
    // Reading has already hit the end, so the seek must also make the annotator readable again.
    // The annotation exactly at the requested time is included.
    EXPECT_EQ(iannsettime(18), 0);
    ASSERT_EQ(getann(0, &x), 0);
    EXPECT_EQ(x.time, 18);
    EXPECT_EQ(x.anntyp, RHYTHM);
}

}  // namespace
