// File lookup through the WFDB path, wfdbfile, and the buffered local files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files.hpp"
#include "instance.hpp"
#include <wfdb/wfdb.h>

#include "file_bytes.hpp"

using wfdb::instance;

namespace {

using file_bytes::write_file;
using file_bytes::read_file;

// Each test runs in a fresh folder tree: work/ is the current folder and db/
// a database folder beside it.
class Lookup : public ::testing::Test {
protected:
    // The old folder is saved before chdir so that TearDown can return to it. Path and current
    // record live in the shared instance and would otherwise carry over from earlier tests, since
    // even a successful lookup changes the search list.
    void SetUp() override {
        char pattern[] = "/tmp/vord_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        mkdir((root_ + "/work").c_str(), 0755);
        mkdir((root_ + "/db").c_str(), 0755);
        ASSERT_EQ(chdir((root_ + "/work").c_str()), 0);
        instance().path = wfdb::PathState{};
        instance().record.current_record.clear();
        wfdbquiet();
    }
    // Later tests use relative names, so the process must leave this tree, and the path must
    // forget its folders.
    void TearDown() override {
        wfdbverbose();
        EXPECT_EQ(chdir(old_cwd_), 0);
        instance().path = wfdb::PathState{};
    }
    // setwfdb takes a writable string, hence the copy. The buffer ends with this call, so lookups
    // afterwards depend on the library holding its own text.
    void set_path(const std::string &p) {
        std::vector<char> b(p.begin(), p.end());
        b.push_back('\0');
        setwfdb(b.data());
    }
    // Keeps a null argument distinct from an empty one: two nulls ask for the last name built,
    // while two empty strings are a failed lookup. A null result becomes "<null>" so that it can
    // be compared and printed.
    std::string file(const char *type, const char *record) {
        std::vector<char> t, r;
        char *tp = nullptr, *rp = nullptr;
        if (type) { t.assign(type, type + std::strlen(type) + 1); tp = t.data(); }
        if (record) { r.assign(record, record + std::strlen(record) + 1); rp = r.data(); }
        const char *got = wfdbfile(tp, rp);
        return got ? got : "<null>";
    }
    std::string db() const { return root_ + "/db"; }

    std::string root_;
    char old_cwd_[PATH_MAX];
};

TEST_F(Lookup, FindsHeadersThroughTheComponents) {
    mkdir("w1", 0755);
    write_file("w1/rec1.hea", "rec1 0\n");
    mkdir((db() + "/mitdb").c_str(), 0755);
    write_file(db() + "/mitdb/100.atr", "x");
    // Components are tried in order. The first record exists under ".", the second only under the
    // database folder, so finding it requires moving on to the next component.
    set_path(". " + db());
    EXPECT_EQ(file("hea", "w1/rec1"), "./w1/rec1.hea");
    EXPECT_EQ(file("atr", "mitdb/100"), db() + "/mitdb/100.atr");
    EXPECT_EQ(file("hea", "nothing"), "<null>");
    // After a failed lookup the last name built is the last candidate tried.
    EXPECT_EQ(file(nullptr, nullptr), db() + "/nothing.hea");
}

TEST_F(Lookup, AlternateThreeLetterType) {
    write_file("rec.ann", "a");
    write_file("rec1.hea", "h");
    set_path(".");
    EXPECT_EQ(file("annot", "rec"), "./rec.ann");
    EXPECT_EQ(file("heaxyz", "rec1"), "./rec1.hea");
    EXPECT_EQ(file("hea", "rec"), "<null>");
}

// Without a record, the type is the whole file name and no dot is added. A null and an empty
// record behave alike.
TEST_F(Lookup, EmptyRecordTakesTheTypeAndBothEmptyFail) {
    write_file("plain.dat", "d");
    set_path(".");
    EXPECT_EQ(file("plain.dat", nullptr), "./plain.dat");
    EXPECT_EQ(file("plain.dat", ""), "./plain.dat");
    EXPECT_EQ(file("", ""), "<null>");
}

// The record "mitdb/100/" is read as "mitdb/100/100" before the type is added.
TEST_F(Lookup, TrailingSlashRepeatsTheLastElement) {
    mkdir("mitdb", 0755);
    mkdir("mitdb/100", 0755);
    write_file("mitdb/100/100.hea", "h");
    set_path(".");
    EXPECT_EQ(file("hea", "mitdb/100/"), "./mitdb/100/100.hea");
}

// A name that already ends in ".hea" must not become "r5.hea.hea".
TEST_F(Lookup, HeaSuffixIsCutFromACopy) {
    write_file("r5.hea", "h");
    set_path(".");
    char rec[] = "r5.hea";
    const char *got = wfdbfile(const_cast<char *>("hea"), rec);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "./r5.hea");
    EXPECT_STREQ(rec, "r5.hea");  // never written into: a read-only name works too
    EXPECT_STREQ(wfdbfile(const_cast<char *>("hea"), const_cast<char *>("r5.hea")), "./r5.hea");
}

// The file exists and each relative name would reach it, with sub/ created so that the second one
// resolves too. A null result therefore means refusal, not absence.
TEST_F(Lookup, DotDotIsNeverOpened) {
    write_file(root_ + "/secret.hea", "h");
    mkdir("sub", 0755);
    set_path(".");
    EXPECT_EQ(file("hea", "../secret"), "<null>");
    EXPECT_EQ(file("hea", "sub/../../secret"), "<null>");
    // The empty components let absolute names through, so the first lookup fails only because of
    // its "..". The second finds the same file by its direct name.
    set_path(":");
    EXPECT_EQ(file("hea", (root_ + "/work/../secret").c_str()), "<null>");
    EXPECT_EQ(file("hea", (root_ + "/secret").c_str()), root_ + "/secret.hea");
}

// With "." the absolute name is appended to that folder and matches nothing. An empty component
// puts nothing in front, so the name is used as it stands.
TEST_F(Lookup, AbsoluteNamesNeedAnEmptyComponent) {
    write_file(db() + "/abs.hea", "h");
    std::string rec = db() + "/abs";
    set_path(".");
    EXPECT_EQ(file("hea", rec.c_str()), "<null>");
    set_path(":.");
    EXPECT_EQ(file("hea", rec.c_str()), rec + ".hea");
}

// An empty path has no components at all, unlike ":", which has empty ones. Even a file in the
// current folder is then not found.
TEST_F(Lookup, EmptyPathFindsNothing) {
    write_file("here.hea", "h");
    set_path("");
    EXPECT_EQ(file("hea", "here"), "<null>");
    set_path(".");
    EXPECT_EQ(file("hea", "here"), "./here.hea");
}

TEST_F(Lookup, RecordNameSubstitution) {
    mkdir((db() + "/rec77").c_str(), 0755);
    write_file(db() + "/rec77/rec77.hea", "h");
    mkdir((db() + "/abc").c_str(), 0755);
    write_file(db() + "/abc/abcdef.hea", "h");
    // "%r" stands for the whole current record name and "%3r" for its first three characters. For
    // "abcdef" the first component gives db/abcdef, which does not exist, and the second gives
    // db/abc.
    set_path(db() + "/%r " + db() + "/%3r");
    instance().record.current_record = "rec77";
    EXPECT_EQ(file("hea", "rec77"), db() + "/rec77/rec77.hea");
    instance().record.current_record = "abcdef";
    EXPECT_EQ(file("hea", "abcdef"), db() + "/abc/abcdef.hea");
}

// The order matters: finding the header is what adds mitdb/ to the search list. The decoy
// db/100.dat would be found if that folder were not searched first.
TEST_F(Lookup, FolderOfFoundFileIsSearchedNext) {
    mkdir((db() + "/mitdb").c_str(), 0755);
    write_file(db() + "/mitdb/100.hea", "h");
    write_file(db() + "/mitdb/100.dat", "d");
    write_file(db() + "/100.dat", "wrong one");
    set_path(db());
    EXPECT_EQ(file("hea", "mitdb/100"), db() + "/mitdb/100.hea");
    // The signal file named in the header is found beside it, before the
    // path's own folder.
    EXPECT_EQ(file("", "100.dat"), db() + "/mitdb/100.dat");
    // The path string itself is unchanged.
    EXPECT_EQ(std::string(getwfdb()), db());
}

TEST_F(Lookup, ResetKeepsTheEffectiveSearchList) {
    mkdir("w1", 0755);
    write_file("w1/rec1.hea", "h");
    // Taken before set_path, while the state is still fresh, because this is the string the reset
    // has to bring back.
    std::string initial = getwfdb();
    set_path("w1");
    wfdb::path_reset();
    EXPECT_EQ(std::string(getwfdb()), initial);
    EXPECT_EQ(file("hea", "rec1"), "w1/rec1.hea");
}

// On Linux a folder can be opened for reading, so a successful open alone does not prove that the
// name is a file.
TEST_F(Lookup, FoldersAreNotFiles) {
    mkdir("d.hea", 0755);
    set_path(".");
    EXPECT_EQ(file("hea", "d"), "<null>");
}

TEST_F(Lookup, BufferedReadsAndSeeksAreExact) {
    // Larger than the read buffer, with a pattern that shows any misplaced byte.
    std::string data(300000, '\0');
    // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1. A shift by a whole block would therefore show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    write_file("big.dat", data);
    set_path(".");
    auto f = wfdb::open_input("", "big.dat");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), "./big.dat");
    std::vector<char> got(data.size() + 10);
    size_t pos = 0;
    // Mixed small and large reads.
    for (size_t n : {1u, 3u, 1000u, 70000u, 5u, 200000u}) {
        ASSERT_EQ(f->read(got.data() + pos, n), n);
        pos += n;
    }
    // The reads above took 271009 bytes, so 28991 remain and this request for 100000 must come
    // back short.
    size_t rest = f->read(got.data() + pos, 100000);
    EXPECT_EQ(pos + rest, data.size());
    EXPECT_EQ(std::string(got.data(), data.size()), data);
    // Reaching the end gives a count of zero but is not a failure, and the seek that follows must
    // still work from there.
    EXPECT_EQ(f->read(got.data(), 10), 0u);
    EXPECT_FALSE(f->failed());
    ASSERT_TRUE(f->seek(123457));
    char b[16];
    ASSERT_EQ(f->read(b, sizeof b), sizeof b);
    EXPECT_EQ(std::string(b, sizeof b), data.substr(123457, 16));
    // Goes back to near the start, far from the data read last, so stale buffer contents would
    // show.
    ASSERT_TRUE(f->seek(2));
    ASSERT_EQ(f->read(b, 4), 4u);
    EXPECT_EQ(std::string(b, 4), data.substr(2, 4));
}

TEST_F(Lookup, OutputCreatesMissingFoldersAndBuffers) {
    auto out = wfdb::open_output("hea", "new/deeper/rec");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->name(), "new/deeper/rec.hea");
    std::string big(100000, 'x');
    // The flush makes the three bytes visible while the file is still open. The large write and
    // the single byte after it then check that order is kept across buffering.
    EXPECT_TRUE(out->write("abc", 3));
    EXPECT_TRUE(out->flush());
    EXPECT_EQ(read_file("new/deeper/rec.hea"), "abc");
    EXPECT_TRUE(out->write(big.data(), big.size()));
    EXPECT_TRUE(out->write("z", 1));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(read_file("new/deeper/rec.hea"), "abc" + big + "z");
    EXPECT_FALSE(out->write("q", 1));  // closed
    // Opening an output also records its name as the last one built, without a "./" in front.
    EXPECT_EQ(file(nullptr, nullptr), "new/deeper/rec.hea");
}

TEST_F(Lookup, OutputNeverUsesThePathOrTheNetwork) {
    set_path(db());
    auto out = wfdb::open_output("hea", "local");
    ASSERT_NE(out, nullptr);
    out->close();
    // An empty result means that the file exists, since an absent one reads as "<missing>".
    EXPECT_EQ(read_file("local.hea"), "");
    EXPECT_EQ(read_file(db() + "/local.hea"), "<missing>");
    EXPECT_EQ(wfdb::open_output("hea", "http://127.0.0.1:1/x"), nullptr);
    EXPECT_EQ(wfdb::open_output("", ""), nullptr);
}

// The new text is shorter on purpose: without truncation the file would read "new contents".
TEST_F(Lookup, OutputOverwritesAnExistingFile) {
    write_file("o.dat", "old contents");
    auto out = wfdb::open_output("", "o.dat");
    ASSERT_NE(out, nullptr);
    out->write("new", 3);
    out.reset();  // destruction closes and flushes
    EXPECT_EQ(read_file("o.dat"), "new");
}

TEST_F(Lookup, DashIsStandardInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    // With the write end closed, the reader meets the end after three bytes. Otherwise the request
    // for eight could wait forever.
    close(fds[1]);
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    set_path("");  // not looked up through the path
    auto f = wfdb::open_input("hea", "-");
    char b[8] = {};
    size_t n = f ? f->read(b, sizeof b) : 0;
    bool seek = f && f->seek(0);  // a pipe cannot go back
    // Released while descriptor 0 is still the pipe, so whatever this does to the descriptor is
    // undone by the dup2 below. The checks wait until standard input is restored.
    f.reset();
    dup2(saved, 0);
    close(saved);
    EXPECT_EQ(std::string(b, n), "abc");
    EXPECT_FALSE(seek);
    EXPECT_EQ(file(nullptr, nullptr), "-");
}

}  // namespace
