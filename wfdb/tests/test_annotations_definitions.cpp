// Annotation type definitions stored at the head of MIT files: written from
// the changed code tables, read back into them, and the time-0 notes that
// reading consumes. A program of its own: the code tables are process-wide.
#include "annot_fixture.hpp"

#include <cstring>

using namespace annot_test;

namespace {

class Definitions : public ScratchFolder {};

// Runs in one test: the order of the table changes matters.
TEST_F(Definitions, WrittenFromChangedCodesAndReadBack) {
    char y[] = "Y", w[] = "W", d45[] = "desc only", m[] = "M", empty[] = "";
    ASSERT_EQ(setannstr(43, y), 0);
    ASSERT_EQ(setannstr(-44, w), 0);  // not marked: not written
    ASSERT_EQ(setanndesc(45, d45), 0);
    ASSERT_EQ(setanndesc(46, empty), 0);
    ASSERT_EQ(setannstr(46, m), 0);
    ASSERT_EQ(open("def", WFDB_WRITE), 0);
    WFDB_Annotation a = ann(5, NORMAL);
    ASSERT_EQ(putann(0, &a), 0);
    oannclose(0);
    Bytes want;
    for (const char *text : {"## annotation type definitions", "43 Y ", "45 [45] desc only", "46 M ",
                             "## end of definitions"}) {
        word(want, NOTE, 0);
        aux(want, text);
    }
    skip(want, -1);
    word(want, 0, 1);
    word(want, NORMAL, 5);
    eof(want);
    EXPECT_EQ(read_file("r.def"), want);

    // A hand-made file defines codes 15 and 42 and hides a time-0 note.
    Bytes file;
    for (const char *text : {"## annotation type definitions", "15 Q x", "  42 Z Zed beat", "49", "hello",
                             "## end of definitions"}) {
        word(file, NOTE, 0);
        aux(file, text);
    }
    skip(file, -1);
    word(file, 0, 1);
    word(file, NOTE, 7);
    aux(file, "seen");
    eof(file);
    write_file("r.in", file);
    ASSERT_EQ(open("in", WFDB_READ), 0);
    EXPECT_STREQ(annstr(15), "Q");
    EXPECT_STREQ(anndesc(15), "x");
    EXPECT_STREQ(annstr(42), "Z");
    EXPECT_STREQ(anndesc(42), "Zed beat");
    EXPECT_STREQ(annstr(49), "[49]");  // no mnemonic: ignored
    EXPECT_STREQ(ecgstr(42), "[42]");  // the ecgstr table is not touched
    WFDB_Annotation x;
    ASSERT_EQ(getann(0, &x), 0);
    EXPECT_EQ(x.time, 7);
    EXPECT_EQ(aux_text(x), "seen");
    EXPECT_EQ(getann(0, &x), -1);
    // After a rewind the table's notes are ordinary annotations.
    EXPECT_EQ(iannsettime(0), 0);
    ASSERT_EQ(getann(0, &x), 0);
    EXPECT_EQ(x.time, 0);
    EXPECT_EQ(x.anntyp, NOTE);
    EXPECT_EQ(aux_text(x), "## annotation type definitions");

    // Codes read from a file are copied into files written afterwards.
    ASSERT_EQ(open("again", WFDB_WRITE), 0);
    ASSERT_EQ(putann(0, &a), 0);
    oannclose(0);
    Bytes again;
    for (const char *text : {"## annotation type definitions", "15 Q x", "42 Z Zed beat", "43 Y ",
                             "45 [45] desc only", "46 M ", "## end of definitions"}) {
        word(again, NOTE, 0);
        aux(again, text);
    }
    skip(again, -1);
    word(again, 0, 1);
    word(again, NORMAL, 5);
    eof(again);
    EXPECT_EQ(read_file("r.again"), again);
}

}  // namespace
