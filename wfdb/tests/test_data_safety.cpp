// Data safety across processes: what a process wrote survives its end without
// wfdbquit (the library completes open files at exit), and wfdbflush puts
// everything written so far on disk for another process to read while the
// writer still runs. Files are checked byte by byte against the formats, and
// read back through the library in this (another) process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>

namespace {

using Bytes = std::string;

Bytes le16(std::initializer_list<int> words) {
    Bytes b;
    for (int w : words) {
        b += static_cast<char>(w & 0xff);
        b += static_cast<char>((w >> 8) & 0xff);
    }
    return b;
}
int word(int code, int field) { return (code << 10) | (field & 0x3ff); }

// Format 212: two 12-bit samples in three bytes; a lone last sample in two.
Bytes fmt212(const std::vector<int> &s) {
    Bytes b;
    for (size_t i = 0; i < s.size(); i += 2) {
        int a = s[i] & 0xfff;
        b += static_cast<char>(a & 0xff);
        if (i + 1 < s.size()) {
            int c = s[i + 1] & 0xfff;
            b += static_cast<char>((a >> 8) | ((c >> 4) & 0xf0));
            b += static_cast<char>(c & 0xff);
        } else {
            b += static_cast<char>(a >> 8);
        }
    }
    return b;
}

struct Ann {
    long time;
    int code;
    std::string aux;
};

// What the writer writes: one 212 signal, samples 0..n-1 of a fixed pattern,
// and annotations with short time steps (one word each), one with an aux text.
int sample(int i) { return (i * 37) % 2000 - 1000; }
const std::vector<Ann> kAnns = {{5, 1, ""}, {100, 5, ""}, {600, 1, "ab"}, {1000, 12, "xyz"}};

Bytes annotation_bytes(const std::vector<Ann> &anns) {
    Bytes b;
    long t = 0;
    for (const Ann &a : anns) {
        b += le16({word(a.code, static_cast<int>(a.time - t))});
        t = a.time;
        if (!a.aux.empty()) {
            b += le16({word(63, static_cast<int>(a.aux.size()))}) + a.aux;
            if (a.aux.size() % 2) b += '\0';
        }
    }
    return b;
}

class DataSafety : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_safety_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Output files are made in the current folder, input is found by the path.
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        wfdbquit();
        wfdb::instance().record = wfdb::RecordState{};
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        wfdb::instance().record = wfdb::RecordState{};
        wfdbverbose();
        (void)!chdir(old_cwd_);
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!std::system(cmd.c_str());
    }
    Bytes read_file(const std::string &name) {
        Bytes b;
        std::FILE *f = std::fopen((dir_ + "/" + name).c_str(), "rb");
        if (!f) return "(missing)";
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, n);
        std::fclose(f);
        return b;
    }
    // In the writer process: the record `name` with n samples and its header,
    // then the annotations. Returns false on any failure.
    static bool write_record(const char *name, int n) {
        std::string dat = std::string(name) + ".dat";
        WFDB_Siginfo si{};
        si.fname = const_cast<char *>(dat.c_str());
        si.desc = const_cast<char *>("sig");
        si.units = const_cast<char *>("mV");
        si.gain = 200;
        si.fmt = 212;
        si.spf = 1;
        si.adcres = 12;
        if (setsampfreq(360) != 0) return false;
        if (osigfopen(&si, 1) != 1) return false;
        for (int i = 0; i < n; ++i) {
            WFDB_Sample v = sample(i);
            if (putvec(&v) != 1) return false;
        }
        if (newheader(const_cast<char *>(name)) != 0) return false;
        WFDB_Anninfo ai{const_cast<char *>("atr"), WFDB_WRITE};
        if (annopen(const_cast<char *>(name), &ai, 1) != 0) return false;
        for (const Ann &a : kAnns) {
            std::vector<unsigned char> aux;
            WFDB_Annotation x{};
            x.time = a.time;
            x.anntyp = static_cast<char>(a.code);
            if (!a.aux.empty()) {
                aux.push_back(static_cast<unsigned char>(a.aux.size()));
                aux.insert(aux.end(), a.aux.begin(), a.aux.end());
                aux.push_back(0);
                x.aux = aux.data();
            }
            if (putann(0, &x) != 0) return false;
        }
        return true;
    }
    // Reads the record back through the library: the samples and annotations
    // until the end; `ann_status` gets the status that ended the annotations.
    void read_back(const char *name, std::vector<int> &samples, std::vector<Ann> &anns, int &ann_status) {
        std::vector<char> rec(name, name + std::strlen(name) + 1);
        WFDB_Siginfo si{};
        ASSERT_EQ(isigopen(rec.data(), &si, 1), 1);
        std::free(si.fname);
        std::free(si.desc);
        std::free(si.units);
        WFDB_Sample v;
        for (int i = 0; i < 100000 && getvec(&v) > 0; ++i) samples.push_back(v);
        WFDB_Anninfo ai{const_cast<char *>("atr"), WFDB_READ};
        ASSERT_EQ(annopen(rec.data(), &ai, 1), 0);
        WFDB_Annotation a;
        ann_status = 0;
        for (int i = 0; i < 1000 && (ann_status = getann(0, &a)) == 0; ++i)
            anns.push_back({a.time, a.anntyp, a.aux ? std::string(reinterpret_cast<char *>(a.aux) + 1, a.aux[0]) : ""});
        wfdbquit();
    }
    std::string dir_;
    char old_cwd_[4096] = {};
};

// Equal bytes, or where they first differ.
::testing::AssertionResult same_bytes(const Bytes &got, const Bytes &want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << got.size() << " bytes instead of " << want.size()
                                         << ", first difference at byte " << i;
}

std::vector<int> expected_samples(int n) {
    std::vector<int> s;
    for (int i = 0; i < n; ++i) s.push_back(sample(i));
    return s;
}

bool operator==(const Ann &a, const Ann &b) { return a.time == b.time && a.code == b.code && a.aux == b.aux; }
std::ostream &operator<<(std::ostream &o, const Ann &a) {
    return o << "{" << a.time << ", " << a.code << ", \"" << a.aux << "\"}";
}

TEST_F(DataSafety, ProcessEndingWithoutWfdbquitLeavesCompleteFiles) {
    const int n = 1001;  // odd: the last 212 pair is incomplete
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::exit(write_record("q", n) ? 0 : 3);  // exit, never wfdbquit
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(same_bytes(read_file("q.dat"), fmt212(expected_samples(n))));
    EXPECT_TRUE(same_bytes(read_file("q.atr"), annotation_bytes(kAnns) + le16({0})));  // with its end mark
    std::vector<int> samples;
    std::vector<Ann> anns;
    int end = 0;
    read_back("q", samples, anns, end);
    EXPECT_EQ(samples, expected_samples(n));
    EXPECT_EQ(anns, kAnns);
    EXPECT_EQ(end, -1);
}

TEST_F(DataSafety, WfdbflushMakesEverythingWrittenReadableByAnotherProcess) {
    const int n = 501;
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char ok = write_record("f", n) ? 'y' : 'n';
        wfdbflush();
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(done[0], &c, 1);  // the reader has looked
        _exit(0);                     // no exit handlers: only what the flush wrote exists
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');

    // The writer is still running with its files open.
    EXPECT_TRUE(same_bytes(read_file("f.dat"), fmt212(expected_samples(n))));
    EXPECT_TRUE(same_bytes(read_file("f.atr"), annotation_bytes(kAnns)));  // all, no end mark yet
    std::vector<int> samples;
    std::vector<Ann> anns;
    int end = 0;
    read_back("f", samples, anns, end);
    EXPECT_EQ(samples, expected_samples(n));
    // Without its end mark the reader, one annotation ahead, ends at the
    // physical end: the last annotation waits for the writer to finish.
    EXPECT_EQ(anns, std::vector<Ann>(kAnns.begin(), kAnns.end() - 1));
    EXPECT_EQ(end, -3);

    char c = 'x';
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
