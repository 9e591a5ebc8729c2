// The database path: parsing, substitutions, indirection, setwfdb/getwfdb and
// the string/search-list split that wfdbquit relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "instance.hpp"
#include "path.hpp"
#include <wfdb/wfdb.h>

#include "file_bytes.hpp"

using wfdb::instance;

namespace {

using file_bytes::write_file;

using List = std::vector<std::string>;

// mkdtemp replaces the X's inside pattern, so the array must be writable. The name is returned as
// a string of its own because pattern ends with the call, and a failed mkdtemp gives an empty
// string instead of a null pointer.
std::string temp_dir() {
    char pattern[] = "/tmp/vord_path_XXXXXX";
    const char *d = mkdtemp(pattern);
    return d ? d : "";
}

TEST(ParsePath, Separators) {
    struct Case {
        const char *text;
        List want;
    } cases[] = {
        {". /usr/db", {".", "/usr/db"}},
        {"a;b:c", {"a", "b", "c"}},
        {"  a \t\r\n b  ", {"a", "b"}},
        {":a", {"", "a"}},
        {";a", {"", "a"}},
        {"a::b", {"a", "", "b"}},
        {"a;;b", {"a", "", "b"}},
        {"", {}},
        {"http://h.org/db .", {"http://h.org/db", "."}},
        {"http://127.0.0.1:8080/db:x", {"http://127.0.0.1:8080/db", "x"}},
        {"https://h:1/a/b;c", {"https://h:1/a/b", "c"}},
        {"a:http://h:99/db", {"a", "http://h:99/db"}},
    };
    for (const Case &c : cases) EXPECT_EQ(wfdb::parse_path(c.text), c.want) << c.text;
}

// A number between % and r limits the name to that many leading characters: %3r turns "abcdef"
// into "abc", and %9r leaves the shorter "ab" whole. %% gives one %, and before another letter the
// % is dropped. A prefix that is not empty ends in one slash, added only where the component lacks
// it, so a file name can be appended directly.
TEST(ComponentPrefix, Substitutions) {
    struct Case {
        const char *component, *record, *want;
    } cases[] = {
        {"", "rec", ""},
        {".", "rec", "./"},
        {"/db/", "rec", "/db/"},
        {"/db/%r", "rec77", "/db/rec77/"},
        {"/db/%r", "mitdb/rec77", "/db/rec77/"},  // folder part dropped
        {"/db/%3r", "abcdef", "/db/abc/"},
        {"/db/%9r", "ab", "/db/ab/"},
        {"/db/%%x", "r", "/db/%x/"},
        {"/db/%q", "r", "/db/q/"},
        {"/db/%", "r", "/db/%/"},
        // The remembered name is cut to WFDB_MAXRNL characters.
        {"%r", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst/"},
        {"http://h/%r", "x", "http://h/x/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wfdb::component_prefix(c.component, c.record), c.want) << c.component;
}

TEST(Indirection, FilesReplaceTheValue) {
    std::string d = temp_dir();
    // The line end after the name must be stripped before "two" is opened, or the lookup would ask
    // for a file whose name ends in CR LF.
    write_file(d + "/one", "@" + d + "/two\r\n");
    write_file(d + "/two", ". /x/db\n\n");
    EXPECT_EQ(wfdb::resolve_indirection("@" + d + "/one"), ". /x/db");
    EXPECT_EQ(wfdb::resolve_indirection("plain"), "plain");
    EXPECT_EQ(wfdb::resolve_indirection("@" + d + "/missing"), "");
}

TEST(Indirection, TooDeepIsRefusedWithMessage) {
    std::string d = temp_dir();
    // The file names itself, so only the depth limit can end the chain.
    write_file(d + "/loop", "@" + d + "/loop\n");
    wfdbquiet();
    EXPECT_EQ(wfdb::resolve_indirection("@" + d + "/loop"), "");
    EXPECT_EQ(instance().messages.last, "getwfdb: files nested too deeply\n");
    wfdbverbose();
    // Ten levels still resolve.
    for (int i = 0; i < 10; ++i)
        write_file(d + "/l" + std::to_string(i),
                   i == 9 ? std::string("end") : "@" + d + "/l" + std::to_string(i + 1));
    // l0 to l8 each point to the next file and l9 holds plain text, so ten files are read before
    // "end" comes back.
    EXPECT_EQ(wfdb::resolve_indirection("@" + d + "/l0"), "end");
}

TEST(PathState, InitialValueFromEnvironmentOrDefault) {
    // A fresh PathState makes the next getwfdb take its value from the environment again; changing
    // WFDB alone would not show that.
    instance().path = wfdb::PathState{};
    ::setenv("WFDB", ":/a/b c", 1);
    EXPECT_STREQ(getwfdb(), ":/a/b c");
    EXPECT_EQ(instance().path.search, (List{"", "/a/b", "c"}));

    // Without WFDB: the current folder, the installed database and
    // PhysioNet's server (nothing is looked up here).
    instance().path = wfdb::PathState{};
    ::unsetenv("WFDB");
    const std::string want = ". " VORD_INSTALL_PREFIX "/database http://physionet.org/physiobank/database";
    EXPECT_EQ(getwfdb(), want);
    EXPECT_EQ(wfdbdefwfdb(), want);
    EXPECT_EQ(instance().path.search,
              (List{".", VORD_INSTALL_PREFIX "/database", "http://physionet.org/physiobank/database"}));
    // setwfdb overrides it, and so does WFDB from the start.
    char local[] = ". /db";
    setwfdb(local);
    EXPECT_STREQ(getwfdb(), ". /db");
    // The default does not follow setwfdb: it stays the same while getwfdb reports the new path.
    EXPECT_STREQ(wfdbdefwfdb(), want.c_str());
    ::setenv("WFDB", "/only", 1);
    instance().path = wfdb::PathState{};
    EXPECT_STREQ(getwfdb(), "/only");
    ::setenv("WFDB", ".", 1);  // what the test run started with
}

TEST(PathState, SetwfdbExportsAndNullTakesEnvironment) {
    instance().path = wfdb::PathState{};
    ::unsetenv("WFDB");
    char first[] = "x1 x2";
    setwfdb(first);
    EXPECT_STREQ(getwfdb(), "x1 x2");
    ASSERT_NE(std::getenv("WFDB"), nullptr);
    EXPECT_STREQ(std::getenv("WFDB"), "x1 x2");
    EXPECT_NE(std::getenv("WFDBCAL"), nullptr);
    // NULL takes the environment, which now holds the last value set.
    setwfdb(nullptr);
    EXPECT_STREQ(getwfdb(), "x1 x2");
    ::unsetenv("WFDB");
    setwfdb(nullptr);
    EXPECT_STREQ(getwfdb(), wfdb::default_path());
    // An empty string is a value in its own right, unlike NULL: it gives an empty path and no
    // components, not the default.
    char empty[] = "";
    setwfdb(empty);
    EXPECT_STREQ(getwfdb(), "");
    EXPECT_TRUE(instance().path.search.empty());
}

TEST(PathState, ResetRestoresStringButKeepsSearchList) {
    instance().path = wfdb::PathState{};
    ::setenv("WFDB", "init", 1);
    EXPECT_STREQ(getwfdb(), "init");
    char w1[] = "w1";
    setwfdb(w1);
    // setwfdb has exported "w1" to WFDB by now, so the "init" that comes back is a remembered
    // value and not a new reading of the environment.
    wfdb::path_reset();
    EXPECT_STREQ(getwfdb(), "init");
    EXPECT_EQ(instance().path.search, (List{"w1"}));
    ::setenv("WFDB", ".", 1);  // back to a local path
}

// The folder of the found file goes to the front of the list, or just behind a leading ".". If it
// is listed already, it is moved and not doubled, and a trailing slash makes no difference:
// "/db/sub/" in third place becomes "/db/sub" in second.
TEST(PathState, FoundFolderIsInsertedIntoSearchList) {
    struct Case {
        List before;
        const char *found;
        List after;
    } cases[] = {
        {{".", "/db"}, "./w1/rec1.hea", {".", "./w1", "/db"}},
        {{".", "/db"}, "./rec1.hea", {".", "/db"}},
        {{"/db", "."}, "/db/sub/r.hea", {"/db/sub", "/db", "."}},
        {{"/db", "/db/sub"}, "/db/sub/r.hea", {"/db/sub", "/db"}},   // moved to the front
        {{".", "/a", "/db/sub/"}, "/db/sub/r.hea", {".", "/db/sub", "/a"}},
        {{"/db/sub", "/a"}, "/db/sub/r.hea", {"/db/sub", "/a"}},     // already first
        {{""}, "rec.hea", {""}},                                       // no folder part
        {{""}, "/abs/rec.hea", {"/abs", ""}},
        {{"http://h/db"}, "http://h/db/mitdb/100.hea", {"http://h/db/mitdb", "http://h/db"}},
    };
    for (const Case &c : cases) {
        // The flag is set along with the list so that the state counts as set up and each case
        // starts from its own list, not from the environment.
        instance().path.initialized = true;
        instance().path.search = c.before;
        wfdb::path_note_found(c.found);
        EXPECT_EQ(instance().path.search, c.after) << c.found;
    }
}

TEST(Urls, Recognised) {
    EXPECT_TRUE(wfdb::is_url("http://h/x"));
    EXPECT_TRUE(wfdb::is_url("https://h:1/x"));
    EXPECT_FALSE(wfdb::is_url("/db/x"));
    EXPECT_FALSE(wfdb::is_url("://x"));
    EXPECT_FALSE(wfdb::is_url("a/b://x"));
}

}  // namespace
