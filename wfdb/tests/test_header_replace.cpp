// Headers are replaced whole: written beside the old one and renamed over
// it, keeping its mode, writing through a link to the file it names, and
// leaving no temporary file behind. A FLAC record's header states only the
// frames its file holds until the stream ends.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

#include "output_fixture.hpp"

namespace {

using namespace output_test;

// Names in the current folder that start with "." (the temporaries).
std::vector<std::string> hidden_files() {
    std::vector<std::string> names;
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n[0] == '.') names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

std::string first_line(const std::string &name) {
    std::string text = read_file(name);
    return text.substr(0, text.find_first_of("\r\n"));
}

mode_t mode_of(const std::string &name) {
    struct stat st{};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

class HeaderReplace : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        if (HasFatalFailure()) return;
        if (wfdb_write_failure) wfdb_write_failure();
        setsampfreq(250);
    }
    // Writes `frames` frames of one format-fmt signal in rec.dat, then the header.
    void write_record(const std::string &rec, long frames, int fmt = 16) {
        std::vector<Signal> sig{Signal(rec + ".dat", fmt)};
        auto si = infos(sig);
        ASSERT_EQ(osigfopen(si.data(), 1), 1);
        for (long j = 0; j < frames; ++j) {
            int v = static_cast<int>(j % 200) - 100;
            ASSERT_GE(putvec(&v), 0);
        }
        ASSERT_EQ(newheader(const_cast<char *>(rec.c_str())), 0);
    }
};

TEST_F(HeaderReplace, ModesAndLinksAreKept) {
    // An old header's mode stays; a new one is made as a created file is.
    write_file("kept.hea", "kept 1 250 3\r\nkept.dat 16 200 12 0 0 0 0\r\n");
    ASSERT_EQ(chmod("kept.hea", 0604), 0);
    write_record("kept", 10);
    EXPECT_EQ(first_line("kept.hea"), "kept 1 250 10");
    EXPECT_EQ(mode_of("kept.hea"), 0604u);
    const mode_t mask = umask(0);
    umask(mask);
    write_record("fresh", 10);
    EXPECT_EQ(mode_of("fresh.hea"), 0644u & ~mask);

    // A header that is a link: the file it names is replaced, the link stays.
    ASSERT_EQ(mkdir("shared", 0755), 0);
    write_file("shared/linked.hea", "old text\r\n");
    ASSERT_EQ(symlink("shared/linked.hea", "linked.hea"), 0);
    write_record("linked", 7);
    struct stat st{};
    ASSERT_EQ(lstat("linked.hea", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(first_line("shared/linked.hea"), "linked 1 250 7");

    // A link to nothing is refused, not turned into a file.
    ASSERT_EQ(symlink("nowhere/none.hea", "dangling.hea"), 0);
    std::vector<Signal> sig{Signal("dangling.dat", 16)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    EXPECT_EQ(newheader(const_cast<char *>("dangling")), -1);
    EXPECT_EQ(last_message(), "newheader: can't create header for record dangling\n");
    ASSERT_EQ(lstat("dangling.hea", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // setheader, setmsheader and rewrites of the same header leave nothing behind.
    write_record("again", 5);
    write_record("again", 6);
    char *segs[] = {const_cast<char *>("again")};
    ASSERT_EQ(setmsheader(const_cast<char *>("multi"), segs, 1), 0);
    wfdbquit();
    EXPECT_EQ(first_line("again.hea"), "again 1 250 6");
    EXPECT_EQ(first_line("multi.hea"), "multi/1 1 250 6");
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

// The last block of a FLAC stream reaches the file only at its end: until
// then the header states the whole blocks the file holds (with their
// checksum), and closing the signals completes it, info lines kept.
TEST_F(HeaderReplace, FlacHeadersStateWhatTheFileHolds) {
    write_record("fl", 10000, 516);
    ASSERT_EQ(putinfo(const_cast<char *>("a note")), 0);
    const std::string before = read_file("fl.hea");
    EXPECT_EQ(first_line("fl.hea"), "fl 1 250 8192");
    {
        WFDB_Siginfo si{};
        ASSERT_EQ(isigopen(const_cast<char *>("fl"), &si, 1), 1);
        long n = 0;
        int v, st;
        while ((st = getvec(&v)) > 0) ++n;
        EXPECT_EQ(n, 8192);
        EXPECT_EQ(st, -1);  // a normal end: the checksum is that of the blocks held
        isigclose();
    }
    wfdbquit();
    EXPECT_EQ(first_line("fl.hea"), "fl 1 250 10000");
    const std::string after = read_file("fl.hea");
    EXPECT_NE(after.find("#a note\r\n"), std::string::npos) << after;
    EXPECT_EQ(wfdb_write_failure(), nullptr);
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
    // Other formats are written out by newheader: their header is final at once.
    write_record("plain", 10000, 16);
    const std::string plain = read_file("plain.hea");
    wfdbquit();
    EXPECT_EQ(read_file("plain.hea"), plain);
}

}  // namespace
