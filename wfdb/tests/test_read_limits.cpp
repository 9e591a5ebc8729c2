// Limits of the read side: input frequencies the resampler cannot serve,
// records with more signal files than the process can hold open, and file
// names that stand for the standard input. Fixtures are written here, byte
// by byte, into a scratch folder of each test.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "instance.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

class ReadLimits : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_limits_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        wfdbquit();
        instance().record = wfdb::RecordState{};
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)std::system(cmd.c_str());
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void write(const std::string &name, const std::string &bytes) {
        std::FILE *f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Format 16: two bytes per sample, little-endian.
    void write16(const std::string &name, const std::vector<int> &v) {
        std::string b;
        for (int x : v) {
            b += static_cast<char>(x & 0xff);
            b += static_cast<char>((x >> 8) & 0xff);
        }
        write(name, b);
    }
    std::string message() const { return wfdberror(); }
    std::vector<int> column(int n) {
        std::vector<int> out;
        WFDB_Sample v[8];
        for (int i = 0; i < n && getvec(v) > 0; ++i) out.push_back(v[0]);
        return out;
    }
    std::string dir_;
};

// A frequency is taken only when the resampler's integer ratio M:N matches
// it; otherwise setifreq fails, the record's own frequency stays in force and
// samples come unresampled (no vectors are consumed).
TEST_F(ReadLimits, SetifreqRefusesFrequenciesItCannotResample) {
    std::vector<int> ramp;
    for (int i = 0; i < 40; ++i) ramp.push_back(i * 10);
    write16("r.dat", ramp);
    write("r.hea", "r 1 360\nr.dat 16\n");
    struct Case { double f; const char *text; };
    const Case refused[] = {{1e9, "1e+09"}, {INFINITY, "inf"}, {1e300, "1e+300"}, {DBL_MIN, "2.22507e-308"},
                            {1e-4, "0.0001"}, {DBL_MAX, "1.79769e+308"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(isigopen(const_cast<char *>("r"), nullptr, 0), 1);
        WFDB_Siginfo si[1];
        ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
        EXPECT_EQ(setifreq(c.f), -1);
        EXPECT_EQ(message(), std::string("setifreq: can't resample 360 Hz to ") + c.text + " Hz\n");
        EXPECT_DOUBLE_EQ(getifreq(), 360);
        EXPECT_EQ(strtim(const_cast<char *>("1")), 360);
        EXPECT_EQ(column(3), (std::vector<int>{0, 10, 20}));
        wfdbquit();
    }
    // After a refusal, an earlier accepted frequency is gone too.
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
    ASSERT_EQ(setifreq(180), 0);
    EXPECT_EQ(setifreq(1e9), -1);
    EXPECT_DOUBLE_EQ(getifreq(), 360);

    // Ratios far from 1 that the resampler serves: the 40 stored vectors
    // come out as 40 x f / 360 (give or take the last stored interval).
    for (double f : {180.0, 720.0, 36.0, 0.5, 1e5}) {
        SCOPED_TRACE(f);
        wfdbquit();
        ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
        ASSERT_EQ(setifreq(f), 0);
        EXPECT_DOUBLE_EQ(getifreq(), f);
        ASSERT_EQ(isigsettime(0), 0);
        double got = static_cast<double>(column(1000000).size()), want = 40 * f / 360;
        EXPECT_LE(std::fabs(got - want), 2 + f / 360) << got;
    }
}

// ---- descriptors ----

// A lower descriptor limit for one test, and the files it opened itself.
class DescriptorLimits : public ReadLimits {
protected:
    void SetUp() override {
        ReadLimits::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
        struct rlimit rl = saved_;
        rl.rlim_cur = 256;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    }
    void TearDown() override {
        for (int fd : held_) close(fd);
        ReadLimits::TearDown();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    // A record of n one-signal groups, each in its own file holding 7, i.
    void many_files(const std::string &rec, int n) {
        std::string hea = rec + " " + std::to_string(n) + " 100 2\n";
        for (int i = 0; i < n; ++i) {
            std::string f = rec + "_" + std::to_string(i) + ".dat";
            write16(f, {7, i});
            hea += f + " 16\n";
        }
        write(rec + ".hea", hea);
    }
    // Takes descriptors until the lowest free one is `fd`.
    void hold_until(int fd) {
        for (;;) {
            int k = open("/dev/null", O_RDONLY);
            ASSERT_GE(k, 0);
            if (k >= fd) {
                close(k);
                return;
            }
            held_.push_back(k);
        }
    }
    // The descriptors the library leaves free (the last 32 of 256), less
    // those the process inherited there.
    static int reserve_left() {
        int free = 0;
        for (int fd = 256 - 32; fd < 256; ++fd) free += fcntl(fd, F_GETFD) < 0;
        return free;
    }
    // How many more files the process itself can still open.
    int host_can_open() {
        std::vector<int> fds;
        for (int k; (k = open("/dev/null", O_RDONLY)) >= 0;) fds.push_back(k);
        for (int k : fds) close(k);
        return static_cast<int>(fds.size());
    }
    struct rlimit saved_;
    std::vector<int> held_;
};

// Under a limit of 256 descriptors (32 left to the host): a record of 150
// signal files opens whole; one of 300 is refused before any file is opened,
// and the host keeps its descriptors.
TEST_F(DescriptorLimits, RecordsWithMoreSignalFilesThanDescriptorsAreRefused) {
    many_files("fit", 150);
    many_files("big", 300);
    int before = host_can_open();
    std::vector<WFDB_Siginfo> si(300);
    ASSERT_EQ(isigopen(const_cast<char *>("fit"), si.data(), 300), 150);
    std::vector<WFDB_Sample> v(300);
    ASSERT_EQ(getvec(v.data()), 150);
    ASSERT_EQ(getvec(v.data()), 150);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[149], 149);
    EXPECT_GE(host_can_open(), reserve_left());
    wfdbquit();
    EXPECT_EQ(isigopen(const_cast<char *>("big"), si.data(), 300), -3);
    EXPECT_EQ(message().rfind("isigopen: record big has 300 signal files, more than the ", 0), 0u) << message();
    EXPECT_EQ(host_can_open(), before);
    // Opening only the first 100 signals needs only 100 files.
    ASSERT_EQ(isigopen(const_cast<char *>("big"), si.data(), 100), 100);
    ASSERT_EQ(getvec(v.data()), 100);
}

// Whatever the host holds, the library stops short of the last eighth of the
// descriptors (at least 16): lookups fail there, and the host can still open
// files of its own.
TEST_F(DescriptorLimits, TheLibraryNeverTakesTheHostsLastDescriptors) {
    write("a.hea", "a 1 100 1\na.dat 16\n");
    write16("a.dat", {5});
    hold_until(256 - 32 - 2);
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(const_cast<char *>("a"), si, 1), 1);  // header and signal file fit
    wfdbquit();
    hold_until(256 - 32);
    int left = host_can_open();
    EXPECT_EQ(left, reserve_left());
    EXPECT_EQ(wfdbfile(const_cast<char *>("hea"), const_cast<char *>("a")), nullptr);
    EXPECT_EQ(isigopen(const_cast<char *>("a"), si, 1), -1);
    EXPECT_EQ(host_can_open(), left);
}

// The resident memory of the process, in KiB.
long resident_kib() {
    long pages = 0, resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The buffers of many signal files share one budget: 2000 files, opened and
// read, take a few tens of MiB (each file's own 64 KiB read-ahead and 32768
// decoded samples would take over 300 MiB).
TEST_F(ReadLimits, ManySignalFilesShareOneBufferBudget) {
    const int n = 2000;
    struct rlimit saved, rl;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 2 * n) GTEST_SKIP() << "descriptor limit too low";
    rl = saved;
    rl.rlim_cur = 2 * n;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
    std::string hea = "m " + std::to_string(n) + " 100 1000\n";
    std::vector<int> samples(1000);
    for (int i = 0; i < n; ++i) {
        std::string f = "m" + std::to_string(i) + ".dat";
        for (int &x : samples) x = i;
        write16(f, samples);
        hea += f + " 16\n";
    }
    write("m.hea", hea);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "resident memory is the sanitizer's";
#endif
    if (resident_kib() == 0) GTEST_SKIP() << "no /proc/self/statm";
    long before = resident_kib();
    std::vector<WFDB_Siginfo> si(n);
    ASSERT_EQ(isigopen(const_cast<char *>("m"), si.data(), n), n);
    std::vector<WFDB_Sample> v(n);
    ASSERT_EQ(getvec(v.data()), n);
    EXPECT_EQ(v[n - 1], n - 1);
    long grown = resident_kib() - before;
    wfdbquit();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(grown, 64 * 1024) << grown << " KiB";
}

// ---- standard input ----

// Standard input replaced, for one test, by a pipe holding `bytes` (its
// writing end closed unless kept), a terminal, or nothing.
class StandardInput : public ReadLimits {
protected:
    void SetUp() override {
        ReadLimits::SetUp();
        saved_ = dup(0);
        ASSERT_GE(saved_, 0);
    }
    void TearDown() override {
        dup2(saved_, 0);
        close(saved_);
        if (writer_ >= 0) close(writer_);
        ReadLimits::TearDown();
    }
    void pipe_in(const std::string &bytes, bool keep_writer = false) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(write_all(p[1], bytes), true);
        dup2(p[0], 0);
        close(p[0]);
        if (keep_writer) writer_ = p[1];
        else close(p[1]);
    }
    static bool write_all(int fd, const std::string &b) {
        return ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size());
    }
    // What is left unread on standard input (the pipe's writer is closed).
    static std::string rest_of_input() {
        std::string out;
        char b[256];
        for (ssize_t n; (n = read(0, b, sizeof b)) > 0;) out.append(b, static_cast<size_t>(n));
        return out;
    }
    int saved_ = -1, writer_ = -1;
};

std::string mit_word(unsigned code, unsigned data) {
    unsigned w = (code << 10) | (data & 0x3FF);
    return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
}

// A name "-" that a header gives (a signal file, a segment) never reads
// standard input: the group or the record is refused with a message, and
// what waits on standard input stays there.
TEST_F(StandardInput, HeaderNamesNeverReadStandardInput) {
    const std::string waiting = std::string("\x07\x00\x08\x00", 4);
    write("dash.hea", "dash 2 100 2\n- 16\nd.dat 16\n");
    write16("d.dat", {3, 4});
    pipe_in(waiting);
    WFDB_Siginfo si[2];
    EXPECT_EQ(isigopen(const_cast<char *>("dash"), si, 2), 1);
    EXPECT_STREQ(si[0].fname, "d.dat");
    WFDB_Sample v[2];
    ASSERT_EQ(getvec(v), 1);
    EXPECT_EQ(v[0], 3);
    wfdbquit();
    write("ms.hea", "ms/2 1 100 4\n- 2\nseg 2\n");
    write("seg.hea", "seg 1 100 2\nd.dat 16\n");
    EXPECT_EQ(isigopen(const_cast<char *>("ms"), si, 1), -1);
    EXPECT_EQ(message(), "init: a multi-segment header may not name standard input ('-') as a segment\n");
    wfdbquit();
    EXPECT_EQ(rest_of_input(), waiting);
}

// A "-" the caller gives is standard input, as in the reference library: an
// annotator named "-" reads the annotation file piped in.
TEST_F(StandardInput, AnAnnotatorNamedDashReadsStandardInput) {
    pipe_in(mit_word(1, 10) + mit_word(5, 20) + mit_word(0, 0));
    WFDB_Anninfo a{const_cast<char *>("-"), WFDB_READ};
    ASSERT_EQ(annopen(const_cast<char *>("x"), &a, 1), 0);
    WFDB_Annotation ann;
    ASSERT_EQ(getann(0, &ann), 0);
    EXPECT_EQ(ann.time, 10);
    ASSERT_EQ(getann(0, &ann), 0);
    EXPECT_EQ(ann.time, 30);
    EXPECT_EQ(ann.anntyp, 5);
    EXPECT_EQ(getann(0, &ann), -1);
}

// A terminal is never read, not even for a "-" the caller gives: it is the
// host's own command input. (A watchdog ends a read that waits on it.)
TEST_F(StandardInput, ATerminalIsNeverRead) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    dup2(slave, 0);
    close(slave);
    std::atomic<bool> done{false}, fired{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {  // the library is waiting on the terminal: give it an end
            fired = true;
            (void)!::write(master, "\x04\x04", 2);
            close(master);
        }
    });
    WFDB_Anninfo a{const_cast<char *>("-"), WFDB_READ};
    int rc = annopen(const_cast<char *>("x"), &a, 1);
    std::string said = message();
    WFDB_Siginfo si[1];
    int rc2 = isigopen(const_cast<char *>("-"), si, 1);
    done = true;
    watchdog.join();
    if (!fired) close(master);
    EXPECT_FALSE(fired) << "a read waited on the terminal";
    EXPECT_EQ(rc, -3);
    EXPECT_EQ(said, "annopen: can't read annotator - for record x\n");
    EXPECT_EQ(rc2, -1);
}

void on_signal(int) {}

// A wait on a pipe ends when a signal arrives (a handler installed without
// SA_RESTART): the read fails instead of being resumed for ever.
TEST_F(StandardInput, ASignalEndsAWaitOnAPipe) {
    pipe_in("", true);  // nothing comes, and the writer stays open
    struct sigaction act = {}, old = {};
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
    pthread_t reader = pthread_self();
    std::atomic<bool> done{false}, fired{false};
    std::thread signaller([&] {
        for (int i = 0; i < 50 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (i == 2) pthread_kill(reader, SIGUSR1);
        }
        if (!done) {  // still waiting after the signal: end it
            fired = true;
            close(writer_);
            writer_ = -1;
        }
    });
    WFDB_Anninfo a{const_cast<char *>("-"), WFDB_READ};
    EXPECT_EQ(annopen(const_cast<char *>("x"), &a, 1), 0);
    WFDB_Annotation ann;
    EXPECT_EQ(getann(0, &ann), -3);
    done = true;
    signaller.join();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_FALSE(fired) << "the read was resumed after the signal";
}

}  // namespace
