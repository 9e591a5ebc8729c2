// Write paths that fail: every failure reaches the caller (a status, or
// wfdb_write_failure where the function cannot return one), a header never
// states more samples than reached the file, descriptions that would give an
// unreadable or self-destroying record are refused, and templates cannot name
// files outside the folder the record is written to.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "output_fixture.hpp"

#include <wfdb/ecgcodes.h>
#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

namespace {

using namespace output_test;

// The kept failure as a string ("" when none), which the call clears.
std::string kept_failure() {
    const char *m = wfdb_write_failure();
    return m ? m : "";
}

// The first line of a file, without its line end.
std::string first_line(const std::string &name) {
    std::string text = read_file(name);
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string token(const std::string &text, int n) {
    size_t start = 0;
    for (int i = 0; i < n && start != std::string::npos; ++i) {
        start = text.find(' ', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "<none>";
    return text.substr(start, text.find(' ', start) - start);
}

std::string line(const std::string &name, int n) {
    std::string text = read_file(name);
    size_t start = 0;
    for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

class WriteFailures : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        if (HasFatalFailure()) return;
        kept_failure();  // nothing left over from an earlier test
        setsampfreq(250);
    }
    // Opens one format-16 signal in `file`.
    void open_one(const std::string &file, int fmt = 16) {
        sig_ = {Signal(file, fmt)};
        auto si = infos(sig_);
        ASSERT_EQ(osigfopen(si.data(), 1), 1);
    }
    void put_rows(int n) {
        for (int i = 0; i < n; ++i) {
            int v = i;
            ASSERT_GE(putvec(&v), 0) << i;
        }
    }
    std::vector<Signal> sig_;
};

bool have_dev_full() { return exists("/dev/full"); }

TEST_F(WriteFailures, SignalFileThatTakesNothingIsReportedByTheHeaderWrite) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    open_one("/dev/full");
    put_rows(5000);  // still in the library's buffers
    EXPECT_EQ(kept_failure(), "");
    ASSERT_EQ(newheader(const_cast<char *>("full")), 0);
    // The header states no length: none of the 5000 samples reached the file.
    EXPECT_EQ(first_line("full.hea"), "full 1 250 0");
    EXPECT_EQ(kept_failure(), "write error in signal group 0: /dev/full: No space left on device");
    EXPECT_EQ(kept_failure(), "");  // a call clears it
    // Already reported: closing does not report it again.
    wfdbquit();
    EXPECT_EQ(kept_failure(), "");
}

TEST_F(WriteFailures, IntactSignalsKeepTheirLength) {
    open_one("ok.dat");
    put_rows(5000);
    ASSERT_EQ(newheader(const_cast<char *>("ok")), 0);
    EXPECT_EQ(first_line("ok.hea"), "ok 1 250 5000");
    // The samples counted are in the file when newheader returns.
    EXPECT_EQ(read_file("ok.dat").size(), 10000u);
    EXPECT_EQ(kept_failure(), "");
}

// Failures found where no status can carry them: each is kept for
// wfdb_write_failure, naming the file.
TEST_F(WriteFailures, VoidFunctionsKeepTheFailureTheyFind) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(symlink("/dev/full", "full.atr"), 0);
    struct Case {
        const char *what;
        std::function<void()> write, act;
        std::string failure;
    };
    WFDB_Anninfo out{const_cast<char *>("atr"), WFDB_WRITE};
    auto three_annotations = [] {
        WFDB_Annotation a{};
        a.anntyp = NORMAL;
        for (int t = 1; t <= 3; ++t) {
            a.time = t;
            ASSERT_EQ(putann(0, &a), 0);
        }
    };
    const std::vector<Case> cases = {
        {"wfdbflush, signals", [&] { open_one("/dev/full"); put_rows(10); }, [] { wfdbflush(); },
         "write error in signal group 0: /dev/full: No space left on device"},
        {"wfdbquit, signals", [&] { open_one("/dev/full"); put_rows(10); }, [] { wfdbquit(); },
         "osigclose: write error in signal group 0: /dev/full: No space left on device"},
        {"osigfopen closing the last ones", [&] { open_one("/dev/full"); put_rows(10); },
         [&] { open_one("next.dat"); },
         "osigclose: write error in signal group 0: /dev/full: No space left on device"},
        {"oannclose", [&] { ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0); three_annotations(); },
         [] { oannclose(0); }, "oannclose: write error on annotation file full.atr: No space left on device"},
        {"wfdbflush, annotations",
         [&] { ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0); three_annotations(); },
         [] { wfdbflush(); }, "wfdbflush: write error on annotation file full.atr: No space left on device"},
        {"wfdbquit, annotations",
         [&] { ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0); three_annotations(); },
         [] { wfdbquit(); }, "oannclose: write error on annotation file full.atr: No space left on device"},
        {"annopen closing the last ones",
         [&] { ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0); three_annotations(); },
         [] {
             WFDB_Anninfo other{const_cast<char *>("qrs"), WFDB_WRITE};
             ASSERT_EQ(annopen(const_cast<char *>("other"), &other, 1), 0);
         },
         "oannclose: write error on annotation file full.atr: No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        EXPECT_EQ(kept_failure(), "") << "before";
        c.act();
        EXPECT_EQ(kept_failure(), c.failure);
        EXPECT_EQ(kept_failure(), "");
        wfdbquit();
        kept_failure();
    }
}

TEST_F(WriteFailures, FailuresReturnedAsStatusesAreNotKeptAgain) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    open_one("/dev/full");
    int status = 1, v = 3;
    for (int i = 0; i < (1 << 21) && status >= 0; ++i) status = putvec(&v);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(kept_failure(), "");
    // Annotations: putann's -1 reports the file's loss, closing it (its end
    // word lost too) does not report it again.
    ASSERT_EQ(symlink("/dev/full", "full.atr"), 0);
    WFDB_Anninfo out{const_cast<char *>("atr"), WFDB_WRITE};
    ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0);
    WFDB_Annotation a{};
    a.anntyp = NORMAL;
    int rc = 0;
    for (long t = 1; t < 200000 && rc == 0; ++t) {
        a.time = t;
        rc = putann(0, &a);
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(last_message(), "putann: write error on annotation file full.atr: No space left on device\n");
    EXPECT_EQ(kept_failure(), "");
    oannclose(0);
    EXPECT_EQ(last_message(), "oannclose: write error on annotation file full.atr: No space left on device\n");
    EXPECT_EQ(kept_failure(), "");
}

TEST_F(WriteFailures, ClosingCallsThatReturnTheLossDoNotKeepIt) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    open_one("/dev/full");
    put_rows(10);
    EXPECT_EQ(osigfopen(nullptr, 0), -4);
    EXPECT_EQ(kept_failure(), "");
    ASSERT_EQ(symlink("/dev/full", "full.atr"), 0);
    WFDB_Anninfo out{const_cast<char *>("atr"), WFDB_WRITE};
    ASSERT_EQ(annopen(const_cast<char *>("full"), &out, 1), 0);
    WFDB_Annotation a{};
    a.anntyp = NORMAL;
    a.time = 5;
    ASSERT_EQ(putann(0, &a), 0);
    EXPECT_EQ(annopen(const_cast<char *>(""), nullptr, 0), -7);
    EXPECT_EQ(kept_failure(), "");
    // A failure kept before such a call stays kept.
    open_one("/dev/full");
    put_rows(10);
    wfdbflush();
    open_one("/dev/full");
    put_rows(10);
    EXPECT_EQ(osigfopen(nullptr, 0), -4);
    EXPECT_EQ(kept_failure(), "write error in signal group 0: /dev/full: No space left on device");
}

TEST_F(WriteFailures, SamplesLostAfterAReportedFailureLeaveNoLengthInTheHeader) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    open_one("/dev/full");
    int status = 1, v = 3;
    for (int i = 0; i < (1 << 21) && status >= 0; ++i) status = putvec(&v);
    ASSERT_EQ(status, -1);
    ASSERT_EQ(newheader(const_cast<char *>("lost")), 0);
    EXPECT_EQ(first_line("lost.hea"), "lost 1 250 0");
}

// A disk that fills part way (a 64 KB tmpfs mounted in the test's own
// folder; root only): the header states the frames every file holds in full
// and their checksums, so the record reads back to exactly that length with
// no checksum error and the values written.
TEST_F(WriteFailures, PartlyWrittenFilesGiveAHeaderOfWhatTheyHold) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_EQ(mkdir("small", 0755), 0);
    if (std::system("mount -t tmpfs -o size=64k tmpfs small 2>/dev/null") != 0) GTEST_SKIP() << "mount failed";
    struct Unmount {
        ~Unmount() { EXPECT_EQ(std::system("umount small"), 0); }
    } unmount;
    struct Case {
        const char *what;
        std::vector<Signal> signals;
    };
    std::vector<Case> cases = {
        {"format 16", {Signal("small/p.dat", 16), Signal("small/p.dat", 16)}},
        {"format 212", {Signal("small/p.dat", 212), Signal("small/p.dat", 212)}},
        {"format 310", {Signal("small/p.dat", 310), Signal("small/p.dat", 310), Signal("small/p.dat", 310)}},
        {"format 8", {Signal("small/p.dat", 8)}},
        {"spf 2", {Signal("small/p.dat", 16, 0, 2), Signal("small/p.dat", 16)}},
        {"two groups", {Signal("small/p.dat", 16), Signal("q.dat", 80, 1)}},
    };
    const int rows = 70000;  // more than 64 KB in every layout
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto si = infos(c.signals);
        ASSERT_EQ(osigfopen(si.data(), static_cast<unsigned>(si.size())), static_cast<int>(si.size()));
        const int width = wfdb_output_frame_size();
        std::vector<int> v(static_cast<size_t>(width));
        std::vector<std::vector<int>> written;
        int status = 0;
        for (int i = 0; i < rows && status >= 0; ++i) {
            // A triangle wave: steps of 3, which format 8 stores without clamping.
            for (int k = 0; k < width; ++k) {
                int t = (i * 3 + k * 11) % 400;
                v[k] = t < 200 ? t - 100 : 300 - t;
            }
            status = putvec(v.data());
            written.push_back(v);
        }
        ASSERT_EQ(newheader(const_cast<char *>("p")), 0);
        kept_failure();
        wfdbquit();
        setsampfreq(250);
        // The first line: "p <nsig> 250 <frames>"
        std::string head = first_line("p.hea");
        long frames = std::stol(head.substr(head.rfind(' ') + 1));
        EXPECT_GT(frames, 0) << head;
        EXPECT_LT(frames, rows) << head;
        std::vector<WFDB_Siginfo> in(si.size());
        ASSERT_EQ(isigopen(const_cast<char *>("p"), in.data(), static_cast<int>(in.size())),
                  static_cast<int>(in.size()));
        std::vector<int> got(static_cast<size_t>(width));
        for (long f = 0; f < frames; ++f) {
            ASSERT_GE(getframe(got.data()), 0) << "frame " << f;
            ASSERT_EQ(got, written[static_cast<size_t>(f)]) << "frame " << f;
        }
        EXPECT_EQ(getframe(got.data()), -1);  // the stated end, no checksum error
        wfdbquit();
        setsampfreq(250);
        std::remove("small/p.dat");
        std::remove("q.dat");
    }
}

TEST_F(WriteFailures, HeaderThatCannotBeCreatedIsAFailure) {
    // As root a read-only file can still be written; a folder in the header's
    // place cannot be, by anyone.
    write_file("old.hea", "old 1 250 100\r\nold.dat 16 200 12 0 0 0 0\r\n");
    ASSERT_EQ(mkdir("ro.hea", 0755), 0);
    open_one("ro.dat");
    put_rows(10);
    EXPECT_EQ(newheader(const_cast<char *>("ro")), -1);
    EXPECT_EQ(last_message(), "newheader: can't create header for record ro\n");
    std::vector<Signal> one{Signal("ro.dat", 16)};
    auto si = infos(one);
    EXPECT_EQ(setheader(const_cast<char *>("ro"), si.data(), 1), -1);
}

TEST_F(WriteFailures, DescriptionsThatWouldGiveAnUnreadableRecordAreRefused) {
    struct Case {
        const char *what;
        std::vector<Signal> signals;
        std::string message;
    };
    std::vector<Case> cases = {
        {"space", {Signal("a b.dat", 16)}, "osigfopen: illegal file name for signal 0\n"},
        {"newline", {Signal("a\nb.dat", 16)}, "osigfopen: illegal file name for signal 0\n"},
        {"tab", {Signal("a\tb.dat", 16)}, "osigfopen: illegal file name for signal 0\n"},
        {"empty", {Signal("", 16)}, "osigfopen: illegal file name for signal 0\n"},
        {"second group", {Signal("a.dat", 16), Signal("b c.dat", 16, 1)},
         "osigfopen: illegal file name for signal 1\n"},
        {"one file, two groups",
         {Signal("a.dat", 16), Signal("b.dat", 16, 1), Signal("a.dat", 16, 2)},
         "osigfopen: file a.dat is named by the groups of signals 0 and 2\n"},
        {"long description", {Signal("d.dat", 16)}, "osigfopen: error in specification of signal 0\n"},
    };
    cases.back().signals[0].desc = std::string(10000, 'x');
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto si = infos(c.signals);
        EXPECT_EQ(osigfopen(si.data(), static_cast<unsigned>(si.size())), -2);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_FALSE(exists("a.dat"));
        EXPECT_EQ(wfdb_output_frame_size(), 0);  // nothing is open
    }
    // A signal without a file (format 0, "~") needs no name check.
    std::vector<Signal> fileless{Signal("~", 0)};
    auto si = infos(fileless);
    EXPECT_EQ(osigfopen(si.data(), 1), 1);
}

TEST_F(WriteFailures, TheDataFileOfTheInputRecordIsNotOverwritten) {
    write_file("in.hea", "in 1 250 3\r\nin.dat 16 200 12 0 0 6 0\r\n");
    const std::string data = bytes({1, 0, 2, 0, 3, 0});
    write_file("in.dat", data);
    WFDB_Siginfo in{};
    ASSERT_EQ(isigopen(const_cast<char *>("in"), &in, 1), 1);
    std::vector<Signal> out{Signal("in.dat", 16)};
    auto si = infos(out);
    EXPECT_EQ(osigfopen(si.data(), 1), -3);
    EXPECT_EQ(read_file("in.dat"), data);
    // Through another name of the same file, too.
    ASSERT_EQ(symlink("in.dat", "alias.dat"), 0);
    std::vector<Signal> alias{Signal("alias.dat", 16)};
    auto sa = infos(alias);
    EXPECT_EQ(osigfopen(sa.data(), 1), -3);
    EXPECT_EQ(read_file("in.dat"), data);
    // Once the input is closed the file may be written.
    wfdbquit();
    setsampfreq(250);
    EXPECT_EQ(osigfopen(si.data(), 1), 1);
}

TEST_F(WriteFailures, TemplateFilesStayInsideTheRecordsFolder) {
    ASSERT_EQ(mkdir("work", 0755), 0);
    ASSERT_EQ(mkdir("other", 0755), 0);
    write_file("other/keep.dat", "precious");
    const std::string absolute = root_ + "/other/keep.dat";
    ASSERT_EQ(chdir("work"), 0);
    setwfdb(const_cast<char *>("."));
    const std::vector<std::string> outside = {"../other/keep.dat", absolute, "sub/../../other/keep.dat", ".."};
    for (const std::string &name : outside) {
        SCOPED_TRACE(name);
        write_file("tmpl.hea", "tmpl 1 250\r\n" + name + " 16 200 12 0 0\r\n");
        WFDB_Siginfo si{};
        EXPECT_EQ(osigopen(const_cast<char *>("tmpl"), &si, 1), -3);
        EXPECT_EQ(read_file("../other/keep.dat"), "precious");
    }
    // Inside the folder (a subfolder too) the template is followed.
    write_file("tmpl.hea", "tmpl 2 250\r\nsub/in..side.dat 16 200 12 0 0\r\nplain.dat 16 200 12 0 0\r\n");
    WFDB_Siginfo si[2]{};
    EXPECT_EQ(osigopen(const_cast<char *>("tmpl"), si, 2), 2);
    EXPECT_TRUE(exists("sub/in..side.dat"));
    // Names the caller passes itself are not limited.
    std::vector<Signal> own{Signal("../other/mine.dat", 16)};
    auto so = infos(own);
    EXPECT_EQ(osigfopen(so.data(), 1), 1);
    EXPECT_TRUE(exists("../other/mine.dat"));
    wfdbquit();
    ASSERT_EQ(chdir(root_.c_str()), 0);
}

// The header's initval of a signal whose first sample is invalid is
// WFDB_INVALID_SAMPLE in every format; the file holds the format's own code.
TEST_F(WriteFailures, InvalidFirstSampleInitval) {
    for (int fmt : {8, 16, 61, 80, 160, 212, 310, 311, 24, 32}) {
        SCOPED_TRACE(fmt);
        open_one("iv.dat", fmt);
        int v = WFDB_INVALID_SAMPLE;
        ASSERT_GE(putvec(&v), 0);
        ASSERT_EQ(newheader(const_cast<char *>("iv")), 0);
        // fname fmt gain adcres adczero initval cksum bsize
        EXPECT_EQ(token(line("iv.hea", 1), 5), "-32768") << line("iv.hea", 1);
        wfdbquit();
        setsampfreq(250);
    }
}

TEST_F(WriteFailures, CounterFrequencyOfARecordReadBeforeQuit) {
    write_file("c360.hea", "c360 1 250/360(5) 3\r\nc360.dat 16 200 12 0 0 0 0\r\n");
    write_file("c360.dat", bytes({1, 0, 2, 0, 3, 0}));
    // Without wfdbquit the next header carries what the last record read set.
    WFDB_Siginfo in{};
    ASSERT_EQ(isigopen(const_cast<char *>("c360"), &in, 1), 1);
    open_one("w1.dat");
    ASSERT_EQ(newheader(const_cast<char *>("w1")), 0);
    EXPECT_EQ(first_line("w1.hea"), "w1 1 250/360(5) 0");
    // After wfdbquit it does not.
    wfdbquit();
    setsampfreq(250);
    open_one("w2.dat");
    ASSERT_EQ(newheader(const_cast<char *>("w2")), 0);
    EXPECT_EQ(first_line("w2.hea"), "w2 1 250 0");
    wfdbquit();
    ASSERT_EQ(isigopen(const_cast<char *>("w2"), &in, 1), 1);
    EXPECT_EQ(getcfreq(), 250);
    EXPECT_EQ(getbasecount(), 0);
}

// ---- wfdb_putvec_columns gives what putvec row by row gives ----

struct Written {
    std::vector<int> statuses;  // per call: putvec's, or the block's one status
    std::string data0, data1, header;
    std::string message;  // the library's last message after the writes
};

struct Layout {
    const char *what;
    std::vector<Signal> signals;
    int width;  // samples per vector
};

// Writes `rows` rows of `matrix` (column-major, `width` columns) with the
// open layout, by rows (putvec) or as a block.
Written write_layout(Layout layout, const std::vector<double> &matrix, unsigned long rows, bool block,
                     unsigned long *done = nullptr) {
    Written w;
    auto si = infos(layout.signals);
    EXPECT_EQ(osigfopen(si.data(), static_cast<unsigned>(si.size())), static_cast<int>(si.size()));
    if (block) {
        unsigned long n = 0;
        w.statuses.push_back(wfdb_putvec_columns(matrix.data(), rows, static_cast<unsigned long>(layout.width), &n));
        if (done) *done = n;
    } else {
        std::vector<int> v(static_cast<size_t>(layout.width));
        unsigned long i = 0;
        for (; i < rows; ++i) {
            for (int k = 0; k < layout.width; ++k) {
                double x = matrix[i + static_cast<size_t>(k) * rows];
                v[k] = (x > -2147483649.0 && x < 2147483648.0) ? static_cast<int>(x) : INT_MIN;
            }
            int s = putvec(v.data());
            w.statuses.push_back(s);
            if (s < 0) {
                ++i;
                break;
            }
        }
        if (done) *done = i;
    }
    w.message = last_message();
    EXPECT_EQ(newheader(const_cast<char *>("bw")), 0);
    wfdbquit();
    setsampfreq(250);
    // (/dev/full reads as endless zeros: only regular files are read back.)
    auto contents = [](const std::string &name) {
        struct stat st;
        return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? read_file(name) : std::string();
    };
    w.data0 = contents(layout.signals[0].fname);
    w.data1 = contents(layout.signals.back().fname);
    w.header = read_file("bw.hea");
    return w;
}

TEST_F(WriteFailures, BlockWriteGivesWhatRowByRowWriteGives) {
    std::vector<Layout> layouts = {
        {"one group, 212", {Signal("b0.dat", 212), Signal("b0.dat", 212)}, 2},
        {"two groups", {Signal("b0.dat", 16), Signal("b1.dat", 80, 1), Signal("b1.dat", 80, 1)}, 3},
        {"310, three signals", {Signal("b0.dat", 310), Signal("b0.dat", 310), Signal("b0.dat", 310)}, 3},
        {"spf 2", {Signal("b0.dat", 16, 0, 2), Signal("b0.dat", 16)}, 3},
        {"format 8 (clamps)", {Signal("b0.dat", 8), Signal("b1.dat", 16, 1)}, 2},
        {"extra column", {Signal("b0.dat", 24)}, 2},
    };
    // Rows across several stream blocks, with fractions, values outside the
    // 32-bit range, infinities, NaN and the invalid sample among them.
    const unsigned long rows = 150001;
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.what);
        std::vector<double> m(rows * static_cast<size_t>(layout.width));
        for (size_t i = 0; i < m.size(); ++i) {
            const double specials[] = {12.9, -12.9, 3e9, -3e9, INFINITY, -INFINITY, NAN, -32768, 2047, -2048};
            m[i] = i % 97 == 0 ? specials[(i / 97) % 10] : static_cast<double>(static_cast<int>((i * 7919) % 4001) - 2000);
        }
        Written by_rows = write_layout(layout, m, rows, false);
        Written block = write_layout(layout, m, rows, true);
        EXPECT_EQ(block.data0, by_rows.data0);
        EXPECT_EQ(block.data1, by_rows.data1);
        EXPECT_EQ(block.header, by_rows.header);
        EXPECT_EQ(block.message, by_rows.message);
        ASSERT_EQ(block.statuses.size(), 1u);
        EXPECT_EQ(block.statuses[0], by_rows.statuses.back());
    }
}

TEST_F(WriteFailures, BlockWriteStopsAtTheRowPutvecFailsAt) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    Layout layout{"full", {Signal("/dev/full", 16), Signal("/dev/full", 16)}, 2};
    const unsigned long rows = 200000;
    std::vector<double> m(rows * 2, 5.0);
    unsigned long rows_done = 0, block_done = 0;
    Written by_rows = write_layout(layout, m, rows, false, &rows_done);
    kept_failure();
    Written block = write_layout(layout, m, rows, true, &block_done);
    EXPECT_EQ(by_rows.statuses.back(), -1);
    EXPECT_EQ(block.statuses[0], -1);
    EXPECT_EQ(block_done, rows_done);
    EXPECT_LT(block_done, rows);
    EXPECT_EQ(by_rows.message, "putvec: write error in signal 0\n");
    EXPECT_EQ(block.message, by_rows.message);
}

TEST_F(WriteFailures, BlockWriteRefusesTooFewColumns) {
    std::vector<Signal> two{Signal("n.dat", 16), Signal("n.dat", 16)};
    auto si = infos(two);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    std::vector<double> m(4, 1.0);
    unsigned long done = 7;
    EXPECT_EQ(wfdb_putvec_columns(m.data(), 4, 1, &done), -2);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(wfdb_putvec_columns(nullptr, 4, 2, &done), -2);
    EXPECT_EQ(wfdb_putvec_columns(m.data(), 0, 2, &done), 0);
    wfdbquit();
    EXPECT_EQ(read_file("n.dat"), "");
}

}  // namespace
