// Two processes, one record: a writer (a child process, its own library
// instance) writes samples and annotations and flushes them, while the test
// process reads the same record. What a reader can rely on:
//   - after the writer's wfdbflush, every sample vector and annotation that
//     it accepted before is in its file; a header that newheader writes
//     after a flush states no more vectors than the file holds;
//   - a reader gets a prefix of what was written, whole vectors only: never a
//     vector that was not written, never one mixed from two writes, never a
//     partial one. It reads every whole vector in the file (a header's length
//     is no limit, as in the reference library); where the data ends short
//     of what its header states, or inside an annotation, the read fails
//     (-3) instead of ending normally.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wfdb/wfdb.h>

namespace {

// The value the writer gives signal s of vector i.
int value(long i, int s) { return s == 0 ? static_cast<int>(i % 2000) - 1000 : static_cast<int>((i * 7) % 1500); }

// Commands the test sends to the writer, one byte each; the writer answers
// every command with one byte once it is done.
enum Command : char {
    kPut = 'p',        // putvec the next 500 vectors
    kPutOne = 'o',     // putvec the next vector
    kFlush = 'f',      // wfdbflush
    kHeader = 'h',     // newheader
    kAnnotate = 'a',   // putann the next 4 annotations
    kQuit = 'q',       // wfdbquit, and end
    kStream = 's',     // 300 rounds of: 7 vectors, wfdbflush, newheader
};

class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vord_two_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        wfdbquiet();
        wfdbquit();
        setwfdb(const_cast<char *>("."));
    }
    void TearDown() override {
        if (writer_ > 0) {
            command(kQuit);
            int status = 0;
            waitpid(writer_, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        wfdbquit();
        wfdbverbose();
        (void)!chdir(cwd_);
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!std::system(cmd.c_str());
    }

    // Starts the writer: record "w", `nsig` signals in format `fmt` (one file),
    // 250 Hz, and an output annotator "atr".
    void start_writer(int nsig, int fmt) {
        int to[2], from[2];
        ASSERT_EQ(pipe(to), 0);
        ASSERT_EQ(pipe(from), 0);
        writer_ = fork();
        ASSERT_GE(writer_, 0);
        if (writer_ == 0) {
            close(to[1]);
            close(from[0]);
            _exit(write_record(to[0], from[1], nsig, fmt));
        }
        close(to[0]);
        close(from[1]);
        to_ = to[1];
        from_ = from[0];
    }
    static int write_record(int in, int out, int nsig, int fmt) {
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
        for (auto &s : si) {
            s = WFDB_Siginfo{};
            s.fname = const_cast<char *>("w.dat");
            s.fmt = fmt;
            s.gain = 200;
            s.adcres = 12;
        }
        setsampfreq(250);
        if (osigfopen(si.data(), static_cast<unsigned>(nsig)) != nsig) return 2;
        WFDB_Anninfo a{const_cast<char *>("atr"), WFDB_WRITE};
        if (annopen(const_cast<char *>("w"), &a, 1) != 0) return 3;
        long next = 0, next_ann = 0;
        std::vector<WFDB_Sample> v(static_cast<size_t>(nsig));
        auto put = [&](long n) {
            for (long k = 0; k < n; ++k, ++next) {
                for (int s = 0; s < nsig; ++s) v[static_cast<size_t>(s)] = value(next, s);
                if (putvec(v.data()) < 0) return false;
            }
            return true;
        };
        char c;
        while (read(in, &c, 1) == 1) {
            bool ok = true;
            switch (c) {
            case kPut: ok = put(500); break;
            case kPutOne: ok = put(1); break;
            case kFlush: wfdbflush(); break;
            case kHeader: ok = newheader(const_cast<char *>("w")) == 0; break;
            case kAnnotate:
                for (int k = 0; k < 4 && ok; ++k, ++next_ann) {
                    WFDB_Annotation ann{};
                    ann.time = 10 * (next_ann + 1);
                    ann.anntyp = 1;
                    ok = putann(0, &ann) == 0;
                }
                break;
            case kStream:
                for (int k = 0; k < 300 && ok; ++k) {
                    ok = put(7);
                    wfdbflush();
                    ok = ok && newheader(const_cast<char *>("w")) == 0;
                }
                break;
            case kQuit: wfdbquit(); break;
            }
            char done = ok ? 'k' : 'x';
            if (write(out, &done, 1) != 1 || !ok) return 4;
            if (c == kQuit) return 0;
        }
        return 5;
    }
    void command(Command c) {
        ASSERT_EQ(write(to_, &c, 1), 1);
        char done = 0;
        ASSERT_EQ(read(from_, &done, 1), 1);
        ASSERT_EQ(done, 'k') << "the writer failed at '" << static_cast<char>(c) << "'";
        if (c == kQuit) {
            int status = 0;
            waitpid(writer_, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            writer_ = 0;
        }
    }
    void start_stream() {
        char c = kStream;
        ASSERT_EQ(write(to_, &c, 1), 1);
    }
    // Whether the writer has ended its stream (waiting at most `ms`), and
    // with success.
    bool stream_done(int ms, bool &ok) {
        pollfd p{from_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char done = 0;
        ok = read(from_, &done, 1) == 1 && done == 'k';
        return true;
    }

    // Reads the record (its header, or `header` written first as "r.hea")
    // through our own library instance: every vector, checked against the
    // writer's values; the status that ended the read; the header's length.
    struct Read {
        int open = 0;
        double freq = 0;
        long vectors = 0, stated = 0;
        int end = 0;
        bool values_right = true;
    };
    Read read_record(const char *record, int nsig) {
        Read r;
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
        r.open = isigopen(const_cast<char *>(record), si.data(), nsig);
        if (r.open != nsig) {
            wfdbquit();
            return r;
        }
        r.stated = si[0].nsamp;
        r.freq = sampfreq(nullptr);
        std::vector<WFDB_Sample> v(static_cast<size_t>(nsig));
        while ((r.end = getvec(v.data())) == nsig) {
            for (int s = 0; s < nsig; ++s)
                if (v[static_cast<size_t>(s)] != value(r.vectors, s)) r.values_right = false;
            ++r.vectors;
        }
        wfdbquit();
        return r;
    }
    // Every annotation time of annotator "atr", and the status that ended it.
    std::vector<long> read_annotations(int &end) {
        std::vector<long> times;
        WFDB_Anninfo a{const_cast<char *>("atr"), WFDB_READ};
        if (annopen(const_cast<char *>("w"), &a, 1) != 0) {
            end = -99;
            return times;
        }
        WFDB_Annotation ann;
        while ((end = getann(0, &ann)) == 0) times.push_back(ann.time);
        wfdbquit();
        return times;
    }
    static void write_text(const char *name, const std::string &text) {
        std::FILE *f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    std::string dir_;
    char cwd_[4096];
    pid_t writer_ = 0;
    int to_ = -1, from_ = -1;
};

// What a reader sees at each step of a writer's work.
TEST_F(TwoProcesses, AReaderSeesWhatTheWriterFlushed) {
    start_writer(2, 16);
    // The reader's own header without a length: it reads the file as far as
    // whole vectors go.
    write_text("r.hea", "r 2 250\nw.dat 16\nw.dat 16\n");

    command(kPut);  // 500 vectors, still in the writer's buffer
    Read r = read_record("r", 2);
    EXPECT_EQ(r.vectors, 0);
    EXPECT_EQ(read_record("w", 2).open, -1);  // no header yet

    command(kFlush);
    r = read_record("r", 2);
    EXPECT_EQ(r.vectors, 500);
    EXPECT_TRUE(r.values_right);
    EXPECT_EQ(r.end, -1);

    command(kHeader);
    r = read_record("w", 2);
    EXPECT_EQ(r.stated, 500);
    EXPECT_EQ(r.vectors, 500);
    EXPECT_TRUE(r.values_right);
    EXPECT_EQ(r.end, -1);

    // More vectors, flushed, the header not yet rewritten: the reader gets
    // every vector in the file, beyond the 500 its header states.
    command(kPut);
    command(kFlush);
    r = read_record("w", 2);
    EXPECT_EQ(r.stated, 500);
    EXPECT_EQ(r.vectors, 1000);
    EXPECT_TRUE(r.values_right);
    EXPECT_EQ(r.end, -1);
    r = read_record("r", 2);
    EXPECT_EQ(r.vectors, 1000);
    EXPECT_TRUE(r.values_right);

    command(kHeader);
    command(kPut);  // buffered again
    r = read_record("w", 2);
    EXPECT_EQ(r.stated, 1000);
    EXPECT_EQ(r.vectors, 1000);
    EXPECT_TRUE(r.values_right);
    EXPECT_EQ(r.end, -1);

    // Annotations: flushed ones are in the file without its end, so the
    // reader gets them but the last (read one ahead), then -3; after the
    // writer closes, all of them and the normal end.
    command(kAnnotate);
    int end = 0;
    std::vector<long> t = read_annotations(end);
    EXPECT_EQ(end, -3);  // nothing flushed: an empty file is cut short
    EXPECT_TRUE(t.empty());
    command(kFlush);
    t = read_annotations(end);
    EXPECT_EQ(t, (std::vector<long>{10, 20, 30}));
    EXPECT_EQ(end, -3);
    command(kAnnotate);
    command(kQuit);
    t = read_annotations(end);
    EXPECT_EQ(t, (std::vector<long>{10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(end, -1);
    // wfdbquit wrote the buffered vectors; the header is the last newheader's.
    r = read_record("w", 2);
    EXPECT_EQ(r.stated, 1000);
    EXPECT_EQ(r.vectors, 1500);
    EXPECT_TRUE(r.values_right);
    EXPECT_EQ(r.end, -1);
}

// Format 212 packs two samples in three bytes: a flush after an odd number
// of samples writes the complete sample of the last group, and a reader gets
// exactly the samples written, never the half-empty group's second one.
TEST_F(TwoProcesses, AFlushedPartialGroupGivesOnlyWhatWasWritten) {
    start_writer(1, 212);
    write_text("r.hea", "r 1 250\nw.dat 212\n");
    for (long n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        command(kPutOne);
        command(kFlush);
        Read r = read_record("r", 1);
        EXPECT_EQ(r.vectors, n);
        EXPECT_TRUE(r.values_right);
        EXPECT_EQ(r.end, -1);
    }
}

// A reader racing a writer that appends, flushes and rewrites its header
// again and again: every open either fails (the header being rewritten) or
// reads a header that is one of the writer's, whole, and at least as many
// vectors as it states, every one of them right, to a normal end.
TEST_F(TwoProcesses, AReaderRacingTheWriterGetsPrefixesOrFailures) {
    start_writer(2, 16);
    command(kPut);
    command(kFlush);
    command(kHeader);
    start_stream();
    int opened = 0, refused = 0, malformed = 0;
    bool ended = false, ok = false;
    for (int round = 0; round < 200000 && !(ended = stream_done(0, ok)); ++round) {
        Read r = read_record("w", 2);
        if (r.open != 2) {
            ++refused;
            malformed += r.open == -2;
            EXPECT_TRUE(r.open == -1 || r.open == -2) << r.open;
            continue;
        }
        ++opened;
        ASSERT_TRUE(r.values_right) << "round " << round;
        EXPECT_EQ(r.freq, 250) << "round " << round;
        EXPECT_EQ(r.end, -1) << "round " << round;
        EXPECT_GE(r.vectors, r.stated) << "round " << round;
        EXPECT_LE(r.vectors, 500 + 7 * 300);
        EXPECT_EQ((r.stated - 500) % 7, 0) << r.stated;
        EXPECT_GE(r.stated, 500);
        EXPECT_LE(r.stated, 500 + 7 * 300);
    }
    if (!ended) ended = stream_done(60000, ok);
    EXPECT_TRUE(ended && ok);
    Read r = read_record("w", 2);
    EXPECT_EQ(r.stated, 500 + 7 * 300);
    EXPECT_EQ(r.vectors, 500 + 7 * 300);
    EXPECT_EQ(r.end, -1);
    EXPECT_TRUE(r.values_right);
    std::printf("racing reads: %d opened, %d refused while the header was rewritten (%d as malformed)\n",
                opened, refused, malformed);
}

}  // namespace
