// The annotation modules over our real library: files written through
// VORD_putann (bytes checked against the MIT and AHA layouts), read back
// through VORD_getann, positioning, and the annotation files of the shared
// records.
#include "harness.hpp"
#include "scratch.hpp"

#include <wfdb/ecgcodes.h>
#include <wfdb/wfdb.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vordtest;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes file_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One MIT word: code in the top 6 bits, 10 bits of data, little-endian.
void word(Bytes &b, unsigned code, unsigned data) {
    unsigned w = (code << 10) | (data & 0x3FF);
    b.push_back(w & 0xFF);
    b.push_back(w >> 8);
}

struct Ann {
    double time, anntyp, subtyp, chan, num;
    std::string aux;
};

Arr annotations(const std::vector<Ann> &list) {
    std::vector<std::vector<Arr>> v;
    for (auto &a : list) {
        std::vector<Arr> e;
        e.push_back(num(a.time));
        e.push_back(num(a.anntyp));
        e.push_back(num(a.subtyp));
        e.push_back(num(a.chan));
        e.push_back(num(a.num));
        e.push_back(str(a.aux));
        v.push_back(std::move(e));
    }
    return structs(list.size(), 1, {"time", "anntyp", "subtyp", "chan", "num", "aux"}, std::move(v));
}

Arr anninfo(const std::string &name, const std::string &stat) {
    std::vector<std::vector<Arr>> v(1);
    v[0].push_back(str(name));
    v[0].push_back(str(stat));
    return structs(1, 1, {"name", "stat"}, std::move(v));
}

class E2eAnnotations : public ScratchFolderTest {
protected:
    void open(const std::string &record, const std::string &name, const std::string &stat) {
        Arr rec = str(record), info = anninfo(name, stat);
        Result r = call("VORD_annopen", {rec.get(), info.get()}, 0);
        ASSERT_FALSE(r.raised) << r.message;
    }
    void put(unsigned an, const std::vector<Ann> &list) {
        Arr n = num(an), s = annotations(list);
        Result r = call("VORD_putann", {n.get(), s.get()}, 0);
        ASSERT_FALSE(r.raised) << r.message;
    }
    void close_output(unsigned an) {
        Arr n = num(an);
        ASSERT_FALSE(call("VORD_oannclose", {n.get()}, 0).raised);
    }
    Result get(unsigned an, const mxArray *limit = nullptr) {
        Arr n = num(an);
        if (limit) return call("VORD_getann", {n.get(), limit});
        return call("VORD_getann", {n.get()});
    }
};

TEST_F(E2eAnnotations, MitRoundTripWithExactBytes) {
    open("rt", "tst", "WFDB_WRITE");
    put(0, {{0, NORMAL, 0, 0, 0, ""},
            {10, RHYTHM, 0, 0, 0, "(AFIB"},
            {2000000000, PVC, 2, 200, -3, "ab"},
            {2000000005, NORMAL, 0, 200, -3, ""}});
    close_output(0);
    // Aux texts carry their NUL: "(AFIB" is 6 bytes, "ab" 3 (padded to 4).
    Bytes want;
    word(want, NORMAL, 0);
    word(want, RHYTHM, 10);
    word(want, 63, 6);
    for (char c : std::string("(AFIB")) want.push_back(static_cast<unsigned char>(c));
    want.push_back(0);
    // 2000000000 - 10 needs a SKIP: high 16-bit word first.
    unsigned gap = 2000000000u - 10u;
    word(want, 59, 0);
    want.insert(want.end(), {static_cast<unsigned char>(gap >> 16), static_cast<unsigned char>(gap >> 24),
                             static_cast<unsigned char>(gap), static_cast<unsigned char>(gap >> 8)});
    word(want, PVC, 0);
    word(want, 61, 2);
    word(want, 62, 200);
    word(want, 60, 0x3FD);
    word(want, 63, 3);
    want.insert(want.end(), {'a', 'b', 0, 0});
    word(want, NORMAL, 5);
    word(want, 0, 0);
    EXPECT_EQ(file_bytes("rt.tst"), want);

    open("rt", "tst", "WFDB_READ");
    Result r = get(0);
    ASSERT_FALSE(r.raised) << r.message;
    const mxArray *a = r.out.get();
    ASSERT_EQ(mxGetM(a), 4u);
    EXPECT_EQ(field_text(a, 1, "aux"), "(AFIB");
    EXPECT_EQ(field_number(a, 2, "time"), 2000000000);
    EXPECT_EQ(field_number(a, 2, "subtyp"), 2);
    EXPECT_EQ(field_number(a, 2, "chan"), -56);
    EXPECT_EQ(field_number(a, 2, "num"), -3);
    EXPECT_EQ(field_text(a, 2, "aux"), "ab");
    EXPECT_EQ(field_number(a, 3, "chan"), -56);
    EXPECT_EQ(field_text(a, 3, "aux"), "");
    // Read to the end: the next call is at the end of the file.
    EXPECT_EQ(get(0).message, "End of file");
}

TEST_F(E2eAnnotations, AhaRoundTrip) {
    open("aha", "a", "WFDB_AHA_WRITE");
    put(0, {{70000, PVC, 3, 4, 2, ""}, {70010, NORMAL, 0, 0, 0, "(N"}});
    close_output(0);
    Bytes b = file_bytes("aha.a");
    ASSERT_EQ(b.size(), 1024u);
    Bytes first(b.begin(), b.begin() + 10);
    EXPECT_EQ(first, (Bytes{0x00, 'V', 0x01, 0x00, 0x70, 0x11, 0x01, 0x00, 0x03, 0x05}));
    EXPECT_EQ(b[32], 0xFF);
    open("aha", "a", "WFDB_AHA_READ");
    Result r = get(0);
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_EQ(mxGetM(r.out.get()), 2u);
    EXPECT_EQ(field_number(r.out.get(), 0, "time"), 70000);
    EXPECT_EQ(field_number(r.out.get(), 0, "anntyp"), PVC);
    EXPECT_EQ(field_number(r.out.get(), 0, "chan"), PVC);  // the MIT code is read into chan
    EXPECT_EQ(field_text(r.out.get(), 1, "aux"), "(N");
}

TEST_F(E2eAnnotations, LimitsAndPositioning) {
    open("lim", "q", "WFDB_WRITE");
    put(0, {{100, 1, 0, 0, 0, ""}, {200, 1, 0, 0, 0, ""}, {300, 5, 0, 0, 0, ""}, {400, 1, 0, 0, 0, ""},
            {500, 1, 0, 0, 0, ""}});
    close_output(0);
    open("lim", "q", "WFDB_READ");
    Arr zero = num(0), three = num(3);
    Result none = get(0, zero.get());
    ASSERT_FALSE(none.raised) << none.message;
    EXPECT_EQ(mxGetM(none.out.get()), 0u);
    EXPECT_EQ(field_names(none.out.get()).size(), 6u);
    Result first = get(0, three.get());
    ASSERT_EQ(mxGetM(first.out.get()), 3u);
    EXPECT_EQ(field_number(first.out.get(), 0, "time"), 100);
    Result rest = get(0);
    ASSERT_EQ(mxGetM(rest.out.get()), 2u);
    EXPECT_EQ(field_number(rest.out.get(), 0, "time"), 400);
    Arr t = num(250.5);
    ASSERT_FALSE(call("VORD_iannsettime", {t.get()}, 0).raised);
    Result again = get(0);
    ASSERT_EQ(mxGetM(again.out.get()), 3u);
    EXPECT_EQ(field_number(again.out.get(), 0, "time"), 300);
    Arr late = num(1000);
    EXPECT_EQ(call("VORD_iannsettime", {late.get()}, 0).message, "Failure: EOF reached or improper seek");
    EXPECT_EQ(get(1).message, "Failure: incorrect annotator number specified");
}

// Reading on from the middle of annotations that share a time: the rewind
// between the two passes lands on the first of them, and none of the rest may
// be lost or repeated.
TEST_F(E2eAnnotations, ContinuingWithinAnnotationsThatShareATime) {
    open("same", "q", "WFDB_WRITE");
    put(0, {{100, 1, 0, 0, 0, ""}, {100, 5, 0, 1, 0, "x"}, {100, 8, 0, 2, 0, ""}, {200, 1, 0, 0, 0, ""}});
    close_output(0);
    open("same", "q", "WFDB_READ");
    Arr one = num(1);
    Result first = get(0, one.get());
    ASSERT_EQ(mxGetM(first.out.get()), 1u);
    EXPECT_EQ(field_number(first.out.get(), 0, "anntyp"), 1);
    Result rest = get(0);
    ASSERT_FALSE(rest.raised) << rest.message;
    ASSERT_EQ(mxGetM(rest.out.get()), 3u);
    EXPECT_EQ(field_number(rest.out.get(), 0, "anntyp"), 5);
    EXPECT_EQ(field_text(rest.out.get(), 0, "aux"), "x");
    EXPECT_EQ(field_number(rest.out.get(), 1, "anntyp"), 8);
    EXPECT_EQ(field_number(rest.out.get(), 2, "time"), 200);
}

// A SKIP word and its signed 32-bit interval (high 16-bit word first).
void skip(Bytes &b, long interval) {
    uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(interval));
    word(b, 59, 0);
    b.insert(b.end(), {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24),
                       static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
}

void write_bytes(const std::string &name, const Bytes &b) {
    write_file(name, std::string(b.begin(), b.end()));
}

std::vector<double> times_of(const mxArray *a) {
    std::vector<double> t;
    for (size_t i = 0; a && i < mxGetM(a); ++i) t.push_back(field_number(a, i, "time"));
    return t;
}

// Files whose annotations a read that rewinds gets wrong, read in steps of
// the given limits (0: no limit); every step must return exactly the
// annotations that follow the previous one, in the file's order.
TEST_F(E2eAnnotations, ReadsInStepsReturnTheFileInItsOwnOrder) {
    struct Step { double limit; std::vector<double> times; std::vector<double> types; const char *message; };
    struct Case { const char *name; Bytes file; std::vector<Step> steps; };
    Bytes unordered, same_time, negative_first, cut;
    // Times 100, 10, 110: the file is out of order.
    word(unordered, NORMAL, 100);
    skip(unordered, -90);
    word(unordered, PVC, 0);
    word(unordered, NORMAL, 100);
    word(unordered, 0, 0);
    // Three annotations at time 50 (two identical), then one at 60.
    word(same_time, NORMAL, 50);
    word(same_time, NORMAL, 0);
    word(same_time, PVC, 0);
    word(same_time, NORMAL, 10);
    word(same_time, 0, 0);
    // The first annotation at a negative time.
    skip(negative_first, -5);
    word(negative_first, NORMAL, 0);
    word(negative_first, PVC, 12);
    word(negative_first, 0, 0);
    // Ten annotations; the file lacks its last byte, so the tenth (read one
    // word ahead) is lost to the damage.
    for (int i = 0; i < 10; ++i) word(cut, NORMAL, 10);
    word(cut, 0, 0);
    cut.pop_back();
    const char *damage = "Failure: unexpected physical end of file";
    Case cases[] = {
        {"unordered", unordered,
         {{1, {100}, {NORMAL}, ""}, {0, {10, 110}, {PVC, NORMAL}, ""}, {0, {}, {}, "End of file"}}},
        {"same_time", same_time,
         {{1, {50}, {NORMAL}, ""}, {0, {50, 50, 60}, {NORMAL, PVC, NORMAL}, ""}}},
        {"same_time_by_two", same_time,
         {{2, {50, 50}, {NORMAL, NORMAL}, ""}, {1, {50}, {PVC}, ""}, {5, {60}, {NORMAL}, ""}}},
        {"negative_first", negative_first,
         {{0, {-5, 7}, {NORMAL, PVC}, ""}}},
        {"negative_first_by_one", negative_first,
         {{1, {-5}, {NORMAL}, ""}, {1, {7}, {PVC}, ""}, {1, {}, {}, "End of file"}}},
        {"cut", cut,
         {{5, {10, 20, 30, 40, 50}, {NORMAL, NORMAL, NORMAL, NORMAL, NORMAL}, ""},
          {10, {60, 70, 80, 90}, {NORMAL, NORMAL, NORMAL, NORMAL}, ""},
          {0, {}, {}, damage}, {1, {}, {}, damage}}},
        // A read of the whole rest that meets the damage fails: a short list
        // would pass for the whole file.
        {"cut_whole", cut, {{0, {}, {}, damage}, {1, {}, {}, damage}}},
        {"cut_after_five", cut, {{5, {10, 20, 30, 40, 50}, {}, ""}, {0, {}, {}, damage}}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(std::string("steps.") + c.name, c.file);
        open("steps", c.name, "WFDB_READ");
        for (size_t k = 0; k < c.steps.size(); ++k) {
            SCOPED_TRACE(k);
            const Step &st = c.steps[k];
            Arr lim = num(st.limit);
            Result r = get(0, st.limit > 0 ? lim.get() : nullptr);
            EXPECT_EQ(r.message, st.message);
            if (*st.message) continue;
            EXPECT_EQ(times_of(r.out.get()), st.times);
            for (size_t i = 0; i < st.types.size() && r.out && i < mxGetM(r.out.get()); ++i)
                EXPECT_EQ(field_number(r.out.get(), i, "anntyp"), st.types[i]);
        }
        ASSERT_FALSE(call("VORD_iannclose", {num(0).get()}, 0).raised);
    }
}

// Reading one annotator leaves the others where they were.
TEST_F(E2eAnnotations, ReadingOneAnnotatorMovesNoOther) {
    Bytes a, b;
    for (int i = 0; i < 5; ++i) word(a, NORMAL, 10);  // 10 ... 50
    word(a, 0, 0);
    for (int i = 0; i < 4; ++i) word(b, PVC, 3);  // 3 ... 12
    word(b, 0, 0);
    write_bytes("two.a", a);
    write_bytes("two.b", b);
    std::vector<std::vector<Arr>> v(2);
    v[0].push_back(str("a"));
    v[0].push_back(str("WFDB_READ"));
    v[1].push_back(str("b"));
    v[1].push_back(str("WFDB_READ"));
    Arr rec = str("two"), info = structs(2, 1, {"name", "stat"}, std::move(v));
    ASSERT_FALSE(call("VORD_annopen", {rec.get(), info.get()}, 0).raised);
    Arr three = num(3), one = num(1);
    EXPECT_EQ(times_of(get(0, three.get()).out.get()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(times_of(get(1, one.get()).out.get()), (std::vector<double>{3}));
    EXPECT_EQ(times_of(get(1).out.get()), (std::vector<double>{6, 9, 12}));
    EXPECT_EQ(times_of(get(0).out.get()), (std::vector<double>{40, 50}));
    EXPECT_EQ(get(1).message, "End of file");
    EXPECT_EQ(get(0).message, "End of file");
}

// Another process writes the annotation file and flushes it: the file has
// every annotation but not yet its end. The reader gets all but the last
// (read one ahead), and its next call raises the missing end; once the
// writer has closed the file, everything.
TEST_F(E2eAnnotations, ReadingWhatAnotherProcessFlushed) {
    int to[2], from[2];
    ASSERT_EQ(pipe(to), 0);
    ASSERT_EQ(pipe(from), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        WFDB_Anninfo a{const_cast<char *>("fl"), WFDB_WRITE};
        int rc = annopen(const_cast<char *>("two"), &a, 1);
        for (int i = 1; rc == 0 && i <= 4; ++i) {
            WFDB_Annotation ann{};
            ann.time = 100 * i;
            ann.anntyp = NORMAL;
            rc = putann(0, &ann);
        }
        wfdbflush();
        char c = rc == 0 ? 'k' : 'x';
        if (write(from[1], &c, 1) != 1 || read(to[0], &c, 1) != 1) _exit(2);
        wfdbquit();
        _exit(write(from[1], &c, 1) == 1 ? 0 : 3);
    }
    char c = 0;
    ASSERT_EQ(read(from[0], &c, 1), 1);
    ASSERT_EQ(c, 'k');
    open("two", "fl", "WFDB_READ");
    // A live file has no end marker yet: a limited read returns what is
    // there, a read of the whole rest fails. No ASSERT before the writer is
    // released: it would wait for ever.
    Arr many = num(1e6);
    Result r = get(0, many.get());
    EXPECT_FALSE(r.raised) << r.message;
    EXPECT_EQ(times_of(r.out.get()), (std::vector<double>{100, 200, 300}));
    EXPECT_EQ(get(0).message, "Failure: unexpected physical end of file");
    ASSERT_EQ(write(to[1], "q", 1), 1);
    ASSERT_EQ(read(from[0], &c, 1), 1);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {to[0], to[1], from[0], from[1]}) close(fd);
    open("two", "fl", "WFDB_READ");
    EXPECT_EQ(times_of(get(0).out.get()), (std::vector<double>{100, 200, 300, 400}));
    EXPECT_EQ(get(0).message, "End of file");
}

TEST_F(E2eAnnotations, OutOfOrderWritesAreSortedAtClose) {
    open("ord", "o", "WFDB_WRITE");
    put(0, {{300, 1, 0, 0, 0, ""}, {100, 5, 0, 0, 0, ""}, {200, 1, 0, 0, 0, ""}});
    close_output(0);
    Bytes want;
    word(want, PVC, 100);
    word(want, NORMAL, 100);
    word(want, NORMAL, 100);
    word(want, 0, 0);
    EXPECT_EQ(file_bytes("ord.o"), want);
}

TEST_F(E2eAnnotations, OpeningFailures) {
    Arr rec = str("none"), in = anninfo("atr", "WFDB_READ"), out = anninfo("a+b", "WFDB_WRITE");
    EXPECT_EQ(call("VORD_annopen", {rec.get(), in.get()}, 0).message, "Failure: unable to open input annotation file");
    EXPECT_EQ(call("VORD_annopen", {rec.get(), out.get()}, 0).message,
              "Failure: unable to open output annotation file");
    // A truncated file opens; reading it reports the physical end.
    std::ofstream("cut.x", std::ios::binary).write("\x05\x04\x05", 3);
    open("cut", "x", "WFDB_READ");
    EXPECT_EQ(get(0).message, "Failure: unexpected physical end of file");
}

class E2eRecords : public E2eAnnotations {
protected:
    void SetUp() override {
        struct stat st;
        if (stat(VORD_SHARED_RECORDS, &st) != 0) GTEST_SKIP() << "no shared records";
        E2eAnnotations::SetUp();
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(VORD_SHARED_RECORDS, resolved), nullptr);
        setwfdb(resolved);
    }
};

TEST_F(E2eRecords, Record100) {
    open("100", "atr", "WFDB_READ");
    Result r = get(0);
    ASSERT_FALSE(r.raised) << r.message;
    const mxArray *a = r.out.get();
    ASSERT_EQ(mxGetM(a), 2274u);
    EXPECT_EQ(field_number(a, 0, "time"), 18);
    EXPECT_EQ(field_number(a, 0, "anntyp"), 28);
    EXPECT_EQ(field_text(a, 0, "aux"), "(N");
    EXPECT_EQ(field_number(a, 1, "time"), 77);
    EXPECT_EQ(field_number(a, 1, "anntyp"), 1);
}

TEST_F(E2eRecords, EveryAnnotationFileReadsToItsCount) {
    struct Case { const char *record, *annotator; size_t count; } cases[] = {
        {"100s", "atr", 75},      {"100", "qrs", 2273},      {"100a", "atr", 2274},   {"1003", "atr", 957},
        {"12726", "anI", 22},     {"12726", "wabp", 3668},   {"12726", "wqrs", 3653}, {"03700181", "gqrsh", 1151},
        {"03700181", "gqrsl", 1117}, {"03700181", "sqrs", 1195}, {"checkpkg/237s", "all", 505},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.annotator);
        open(c.record, c.annotator, "WFDB_READ");
        Result r = get(0);
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(mxGetM(r.out.get()), c.count);
    }
}

}  // namespace
