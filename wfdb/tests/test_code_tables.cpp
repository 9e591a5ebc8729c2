// Annotation code tables and the ecgmap functions against the library's
// documented tables.
#include <gtest/gtest.h>

#include <wfdb/ecgcodes.h>
#include <wfdb/ecgmap.h>
#include <wfdb/wfdb.h>

#include <climits>
#include <set>
#include <string>

#include "instance.hpp"

namespace {

// Checks the tables that translate annotation codes to mnemonics and descriptions and back, the
// setters that change them, and the ecgmap classification functions. The annstr and ecgstr tables
// start out equal but are changed separately, and a per-code mark records which annstr or anndesc
// entries were modified. All of this state is process-wide and outlives wfdbquit, so the fixture
// restores the defaults before and after each test. The built-in rows are compared with a literal
// table, and the ecgmap functions with small reference functions written as sets of codes.
class CodeTables : public ::testing::Test {
  protected:
    void SetUp() override {
        wfdbquiet();
        wfdb::instance().conversions = wfdb::ConversionState();
    }
    void TearDown() override { wfdb::instance().conversions = wfdb::ConversionState(); }
};

// One expected row. An empty description and a null one are different results: code 0 has "",
// while unassigned codes such as 15 have none at all.
struct CodeRow {
    int code;
    const char *mnemonic;
    const char *description;  // null: anndesc gives NULL
};

const CodeRow kTable[] = {
    {NOTQRS, " ", ""},
    {NORMAL, "N", "Normal beat"},
    {LBBB, "L", "Left bundle branch block beat"},
    {RBBB, "R", "Right bundle branch block beat"},
    {ABERR, "a", "Aberrated atrial premature beat"},
    {PVC, "V", "Premature ventricular contraction"},
    {FUSION, "F", "Fusion of ventricular and normal beat"},
    {NPC, "J", "Nodal (junctional) premature beat"},
    {APC, "A", "Atrial premature beat"},
    {SVPB, "S", "Supraventricular premature or ectopic beat"},
    {VESC, "E", "Ventricular escape beat"},
    {NESC, "j", "Nodal (junctional) escape beat"},
    {PACE, "/", "Paced beat"},
    {UNKNOWN, "Q", "Unclassifiable beat"},
    {NOISE, "~", "Change in signal quality"},
    {15, "[15]", nullptr},
    {ARFCT, "|", "Isolated QRS-like artifact"},
    {17, "[17]", nullptr},
    {STCH, "s", "ST segment change"},
    {TCH, "T", "T-wave change"},
    {SYSTOLE, "*", "Systole"},
    {DIASTOLE, "D", "Diastole"},
    {NOTE, "\"", "Comment annotation"},
    {MEASURE, "=", "Measurement annotation"},
    {PWAVE, "p", "P-wave peak"},
    {BBB, "B", "Bundle branch block beat (unspecified)"},
    {PACESP, "^", "(Non-captured) pacemaker artifact"},
    {TWAVE, "t", "T-wave peak"},
    {RHYTHM, "+", "Rhythm change"},
    {UWAVE, "u", "U-wave peak"},
    {LEARN, "?", "Beat not classified during learning"},
    {FLWAV, "!", "Ventricular flutter wave"},
    {VFON, "[", "Start of ventricular flutter/fibrillation"},
    {VFOFF, "]", "End of ventricular flutter/fibrillation"},
    {AESC, "e", "Atrial escape beat"},
    {SVESC, "n", "Supraventricular escape beat"},
    {LINK, "@", "Link to external data (aux contains URL)"},
    {NAPC, "x", "Non-conducted P-wave (blocked APC)"},
    {PFUS, "f", "Fusion of paced and normal beat"},
    {WFON, "(", "Waveform onset"},
    {WFOFF, ")", "Waveform end"},
    {RONT, "r", "R-on-T premature ventricular contraction"},
    {42, "[42]", nullptr}, {43, "[43]", nullptr}, {44, "[44]", nullptr},
    {45, "[45]", nullptr}, {46, "[46]", nullptr}, {47, "[47]", nullptr},
    {48, "[48]", nullptr}, {49, "[49]", nullptr},
};

TEST_F(CodeTables, BuiltInTableRowByRow) {
    // Together with the loop this makes the table cover codes 0 to ACMAX, so a code added to the
    // range without a row here fails at once.
    ASSERT_EQ(sizeof kTable / sizeof kTable[0], static_cast<size_t>(ACMAX + 1));
    for (const CodeRow &row : kTable) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(annstr(row.code), row.mnemonic);
        EXPECT_STREQ(ecgstr(row.code), row.mnemonic);
        if (row.description)
            EXPECT_STREQ(anndesc(row.code), row.description);
        else
            EXPECT_EQ(anndesc(row.code), nullptr);
        // The lookups take a non-const pointer, so they get a copy, and the last check of the loop
        // shows they left it unchanged.
        std::string text = row.mnemonic;
        int expected = row.code == NOTQRS ? 0 : row.code;  // code 0 never matches
        EXPECT_EQ(strann(&text[0]), expected);
        EXPECT_EQ(strecg(&text[0]), expected);
        EXPECT_EQ(text, row.mnemonic);
    }
}

TEST_F(CodeTables, CodesOutsideTheTable) {
    struct Case {
        int code;
        const char *text;
    };
    // INT_MIN gives the longest text, 13 characters plus the NUL, so it also tests the room
    // reserved for the formatted code.
    const Case cases[] = {{50, "[50]"}, {-1, "[-1]"}, {127, "[127]"}, {INT_MIN, "[-2147483648]"}};
    for (const Case &c : cases) {
        EXPECT_STREQ(annstr(c.code), c.text);
        EXPECT_STREQ(ecgstr(c.code), c.text);
        EXPECT_STREQ(anndesc(c.code), "illegal annotation code");
    }
    // A caller that writes into the text does not change the next answer.
    anndesc(60)[0] = 'X';
    // The text for an illegal code is handed out as writable memory, so it has to be fresh on each
    // call. A shared buffer would now begin with X.
    EXPECT_STREQ(anndesc(61), "illegal annotation code");
}

TEST_F(CodeTables, MnemonicLookups) {
    struct Case {
        const char *text;
        int code;
    };
    // A match must be exact: case counts ("n" is not "N"), and neither a doubled letter nor a
    // trailing space is accepted. "[15]" is found because it is the stored mnemonic of code 15,
    // while "[55]" has no row and gives 0 although annstr would produce such a text.
    const Case cases[] = {{" ", 0}, {"[15]", 15}, {"[42]", 42}, {"[55]", 0}, {"", 0},
                          {"NN", 0}, {"n", SVESC}, {"N ", 0}, {"(", WFON}, {"`", 0}};
    for (const Case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(strann(&text[0]), c.code) << c.text;
        EXPECT_EQ(strecg(&text[0]), c.code) << c.text;
    }
    EXPECT_EQ(strann(nullptr), 0);
    EXPECT_EQ(strecg(nullptr), 0);
}

TEST_F(CodeTables, SetannstrChangesOnlyTheAnnstrTable) {
    char pv[] = "PV", v[] = "V", z0[] = "Z0", empty[] = "";
    // The sign only says whether to mark the change. Code -5 updates entry 5 but leaves it
    // unmarked, and the old mnemonic "V" stops matching in this table.
    EXPECT_EQ(setannstr(-5, pv), 0);
    EXPECT_EQ(strann(pv), 5);
    EXPECT_EQ(strann(v), 0);
    EXPECT_STREQ(ecgstr(5), "V");
    EXPECT_EQ(strecg(pv), 0);
    EXPECT_FALSE(wfdb::annotation_code_modified(5));  // negative code: not marked
    EXPECT_EQ(setannstr(0, z0), 0);
    EXPECT_STREQ(annstr(0), "Z0");
    // Entry 0 can be renamed, but lookups still skip it, so 0 keeps its meaning of "not found".
    EXPECT_EQ(strann(z0), 0);
    // A null string is stored as an empty one. The empty text, which matches nothing in the
    // default table, then finds code 7.
    EXPECT_EQ(setannstr(7, nullptr), 0);
    EXPECT_STREQ(annstr(7), "");
    EXPECT_EQ(strann(empty), 7);
    EXPECT_TRUE(wfdb::annotation_code_modified(7));
    EXPECT_STREQ(anndesc(7), "Nodal (junctional) premature beat");
}

TEST_F(CodeTables, SetanndescChangesDescriptions) {
    char text[] = "My beat";
    EXPECT_EQ(setanndesc(42, text), 0);
    EXPECT_STREQ(anndesc(42), "My beat");
    EXPECT_TRUE(wfdb::annotation_code_modified(42));
    text[0] = 'X';  // the library kept its own copy
    EXPECT_STREQ(anndesc(42), "My beat");
    // Null becomes an empty description, not a missing one: anndesc(43) goes from NULL to "". The
    // negative code again leaves the entry unmarked.
    EXPECT_EQ(setanndesc(-43, nullptr), 0);
    EXPECT_STREQ(anndesc(43), "");
    EXPECT_FALSE(wfdb::annotation_code_modified(43));
    EXPECT_STREQ(annstr(42), "[42]");
}

TEST_F(CodeTables, SetecgstrChangesOnlyTheEcgstrTable) {
    char ap[] = "AP", zz[] = "zz";
    EXPECT_EQ(setecgstr(8, ap), 0);
    EXPECT_EQ(strecg(ap), 8);
    EXPECT_EQ(strann(ap), 0);
    EXPECT_STREQ(annstr(8), "A");
    // Changes to the ecgstr table never set the mark, which belongs to the annstr and anndesc
    // entries.
    EXPECT_FALSE(wfdb::annotation_code_modified(8));
    EXPECT_EQ(setecgstr(0, zz), 0);
    EXPECT_STREQ(ecgstr(0), "zz");
    EXPECT_EQ(strecg(zz), 0);
}

TEST_F(CodeTables, SettersRejectIllegalCodes) {
    struct Case {
        int (*setter)(int, char *);
        int code;
        const char *message;
    };
    // The first two setters drop the sign before checking, so -60 is reported as 60. For INT_MIN
    // the magnitude 2147483648 does not fit an int and must be computed in a wider or unsigned
    // type. In setecgstr a negative code has no special meaning and is reported as given.
    const Case cases[] = {
        {setannstr, 50, "setannstr: illegal annotation code 50\n"},
        {setannstr, -60, "setannstr: illegal annotation code 60\n"},
        {setannstr, INT_MIN, "setannstr: illegal annotation code 2147483648\n"},
        {setanndesc, -55, "setanndesc: illegal annotation code 55\n"},
        {setanndesc, 99, "setanndesc: illegal annotation code 99\n"},
        {setecgstr, -1, "setecgstr: illegal annotation code -1\n"},
        {setecgstr, 50, "setecgstr: illegal annotation code 50\n"},
    };
    char text[] = "X";
    for (const Case &c : cases) {
        EXPECT_EQ(c.setter(c.code, text), -1) << c.message;
        // The last message is recorded even though the fixture has turned printing off.
        EXPECT_EQ(wfdb::instance().messages.last, c.message);
    }
    // Asking about a code outside the table answers false, on both sides of the range.
    EXPECT_FALSE(wfdb::annotation_code_modified(50));
    EXPECT_FALSE(wfdb::annotation_code_modified(-1));
}

TEST_F(CodeTables, TablesSurviveWfdbquit) {
    char q[] = "QQ";
    setannstr(44, q);
    setecgstr(44, q);
    // This is why the fixture resets the conversions itself: closing the library does not bring
    // the default mnemonics back.
    wfdbquit();
    EXPECT_STREQ(annstr(44), "QQ");
    EXPECT_STREQ(ecgstr(44), "QQ");
}

// The ecgmap tables, code by code from -1 to 50.
int expected_isqrs(int c) {
    static const std::set<int> qrs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                      25, 30, 31, 34, 35, 38, 41};
    return qrs.count(c) ? 1 : 0;
}

// Reduces beat codes to a few classes. The codes given a class here are exactly those in the
// expected_isqrs set, so everything that is not a beat ends as NOTQRS. For example 13 gives
// NORMAL, 41 gives PVC and 22 gives NOTQRS.
int expected_map1(int c) {
    static const std::set<int> normal = {1, 2, 3, 4, 7, 8, 9, 11, 12, 13, 25, 34, 35, 38};
    static const std::set<int> pvc = {5, 10, 31, 41};
    if (normal.count(c)) return NORMAL;
    if (pvc.count(c)) return PVC;
    if (c == 6) return FUSION;
    if (c == 30) return LEARN;
    return NOTQRS;
}

int expected_map2(int c) {
    // The second map differs from the first only in these four codes, which become SVPB instead of
    // NORMAL.
    if (c == 4 || c == 7 || c == 8 || c == 9) return SVPB;
    return expected_map1(c);
}

int expected_annpos(int c) {
    static const std::set<int> high = {14, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29, 36, 37, 39, 40};
    if ((c >= 1 && c <= 13) || c == 25 || (c >= 30 && c <= 35) || c == 38 || c == 41) return APSTD;
    if (high.count(c)) return APHIGH;
    if (c == 28) return APLOW;
    // Reached by code 0, the unassigned codes 15, 17 and 42 upwards, and values outside the table.
    return APUNDEF;
}

// The subtype matters for code 14 alone, where -1 gives 'U' and other values give 'O'. Codes
// without a letter of their own, including 0 and those out of range, also give 'O'.
int expected_mamap(int c, int sub) {
    static const std::set<int> n = {1, 2, 3, 4, 7, 8, 9, 11, 25, 34, 35, 38};
    if (n.count(c)) return 'N';
    switch (c) {
    case 5: return 'V';
    case 6: return 'F';
    case 10: return 'E';
    case 12: return 'P';
    case 13: case 30: return 'Q';
    case 14: return sub == -1 ? 'U' : 'O';
    case 32: return '[';
    case 33: return ']';
    case 41: return 'R';
    default: return 'O';
    }
}

TEST_F(CodeTables, EcgmapTables) {
    // The range goes one step past each end of the table, so out-of-range handling is covered
    // along with every valid code.
    for (int c = -1; c <= 50; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(isann(c), c > 0 && c <= ACMAX ? 1 : 0);
        EXPECT_EQ(isqrs(c), expected_isqrs(c));
        EXPECT_EQ(map1(c), expected_map1(c));
        EXPECT_EQ(map2(c), expected_map2(c));
        EXPECT_EQ(annpos(c), expected_annpos(c));
        for (int sub : {-1, 0, 1}) EXPECT_EQ(mamap(c, sub), expected_mamap(c, sub));
    }
}

TEST_F(CodeTables, AhaToMitForEveryByte) {
    const std::string aha = "EFNOPQRUV[]";
    // Parallel to the letters above, so the order must stay in step: 'R' is at index 6 and maps to
    // RONT.
    const int mit[] = {VESC, FUSION, NORMAL, NOTE, PACE, UNKNOWN, RONT, NOISE, PVC, VFON, VFOFF};
    for (int ch = -1; ch <= 255; ++ch) {
        // The guard keeps -1 out of the cast, which would turn it into the same char as 255.
        size_t i = ch >= 0 ? aha.find(static_cast<char>(ch)) : std::string::npos;
        EXPECT_EQ(ammap(ch), i == std::string::npos ? 0 : mit[i]) << ch;
    }
}

TEST_F(CodeTables, EcgmapSetters) {
    EXPECT_EQ(setisqrs(5, 0), 0);
    EXPECT_EQ(isqrs(5), 0);
    EXPECT_EQ(setannpos(15, 2), 2);
    EXPECT_EQ(annpos(15), 2);
    // A setter returns the value it stored, and 0 when the code is refused, so codes 70 and -1
    // give 0 instead of 3.
    EXPECT_EQ(setmap1(70, 3), 0);
    EXPECT_EQ(setmap1(-1, 3), 0);
    EXPECT_EQ(setmap2(0, 3), 0);  // code 0 is not an annotation code
    EXPECT_EQ(map2(0), NOTQRS);
    EXPECT_EQ(setmap2(44, PVC), PVC);
    EXPECT_EQ(map2(44), PVC);
    // The two maps are stored separately, so setting one leaves the other at its default.
    EXPECT_EQ(map1(44), NOTQRS);
}

}  // namespace
