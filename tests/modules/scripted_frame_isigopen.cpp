// VORD_isigopen over the scripted library: argument tests, the two isigopen
// calls and the mapping of their results.
#include <climits>
#include <cstring>

#include "harness.hpp"
#include "scripted_wfdb.hpp"

using namespace vordtest;

namespace {

using Isigopen = scripted::Test;
using Texts = std::vector<std::string>;

// A library that has `count` signals and answers `answer` to the second
// call, having filled as many records as it claims (and there is room for),
// with texts allocated for the caller as the library allocates them.
void script_record(int count, int answer) {
    // The handler outlives this function inside the script, so both numbers are captured by value.
    // A null array marks the counting call, which gets `count`; a non-null one gets `answer`, even
    // when the two disagree.
    scripted::script().isigopen = [count, answer](char *, WFDB_Siginfo *si, int n) {
        if (!si) return count;
        // Both bounds matter: with room for 2 and an answer of 7, two records are written and 7 is
        // still returned. A zero or negative answer writes nothing.
        for (int i = 0; i < n && i < answer; ++i) {
            // Values differ by index so that a swapped or repeated element shows: element 0 has
            // gain 200, initval 995 and units "mV"; element 1 has 201, 994 and null units. The
            // texts are heap copies because a receiver that frees them could not free literals.
            si[i] = WFDB_Siginfo{strdup("100s.dat"), strdup(i ? "V5" : "MLII"), i ? nullptr : strdup("mV"),
                                 200.0 + i, 995 - i, 0u, 212, 1, 0, 11, 1024, 1024, 21600, 19000 + i};
        }
        return answer;
    };
}

// Tries one input too few and one too many. The log is read once after both, so an entry from
// either would fail the test.
TEST_F(Isigopen, NeedsExactlyOneInput) {
    Arr a = str("100s"), b = str("x");
    for (auto inputs : {std::vector<const mxArray *>{}, std::vector<const mxArray *>{a.get(), b.get()}}) {
        Result r = call("VORD_isigopen", inputs);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, "One input argument required.");
    }
    EXPECT_EQ(scripted::calls(), Texts{});
}

// A number and a cell are both refused by type, before the name could reach the library.
TEST_F(Isigopen, RecordMustBeText) {
    Arr number = num(100), c = cell(1, 1);
    for (const mxArray *record : {number.get(), c.get()}) {
        Result r = call("VORD_isigopen", {record});
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, "RECORD must be a string.");
    }
    EXPECT_EQ(scripted::calls(), Texts{});
}

struct StatusCase {
    int status;
    const char *message;
    const char *printed;
};
// Statuses -1 and -2 have messages of their own and print nothing. Other negative values share one
// message, so the number is printed; INT_MIN checks that the lowest value survives the printing.
const StatusCase kStatuses[] = {
    {-1, "Failure: unable to read header file", ""},
    {-2, "Failure: incorrect header file format", ""},
    {-3, "Unknown error", "Error code: -3\n"},
    {INT_MIN, "Unknown error", "Error code: -2147483648\n"},
};

TEST_F(Isigopen, FirstCallStatusesRaiseBeforeTheSecondCall) {
    for (const StatusCase &c : kStatuses) {
        // Clears the log as well as the handlers; without it the one-entry comparison below would
        // fail from the second status on.
        scripted::reset();
        int status = c.status;
        scripted::script().isigopen = [status](char *, WFDB_Siginfo *, int) { return status; };
        Arr record = str("100s");
        Result r = call("VORD_isigopen", {record.get()});
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.printed, c.printed);
        // The single entry shows that a negative count ends the module before it asks for records.
        EXPECT_EQ(scripted::calls(), Texts{"isigopen(\"100s\", null, 0)"});
    }
}

TEST_F(Isigopen, NegativeSecondResultRaisesWithTheSameMessages) {
    for (const StatusCase &c : kStatuses) {
        scripted::reset();
        int status = c.status;
        // The counting call succeeds with 2, so the status under test can come only from the call
        // that passes an array.
        scripted::script().isigopen = [status](char *, WFDB_Siginfo *si, int) { return si ? status : 2; };
        Arr record = str("100s");
        Result r = call("VORD_isigopen", {record.get()});
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.printed, c.printed);
        EXPECT_EQ(scripted::calls().size(), 2u);
    }
}

TEST_F(Isigopen, TwoSignalsInTheLibrarysOrder) {
    script_record(2, 2);
    Arr record = str("100s");
    Result r = call("VORD_isigopen", {record.get()});
    ASSERT_FALSE(r.raised) << r.message;
    // The count from the first call, 2, comes back as the size given to the second.
    EXPECT_EQ(scripted::calls(), (Texts{"isigopen(\"100s\", null, 0)", "isigopen(\"100s\", ptr, 2)"}));
    const mxArray *s = r.out.get();
    ASSERT_TRUE(mxIsStruct(s));
    EXPECT_EQ(mxGetM(s), 2u);
    EXPECT_EQ(mxGetN(s), 1u);
    // The comparison includes order, so adding, renaming or moving a field breaks it.
    EXPECT_EQ(field_names(s), (Texts{"fname", "desc", "units", "gain", "initval", "group", "fmt", "spf",
                                     "bsize", "adcres", "adczero", "baseline", "nsamp", "cksum"}));
    EXPECT_EQ(field_text(s, 0, "desc"), "MLII");
    EXPECT_EQ(field_text(s, 1, "desc"), "V5");
    EXPECT_EQ(field_text(s, 1, "fname"), "100s.dat");
    EXPECT_EQ(field_text(s, 0, "units"), "mV");
    EXPECT_EQ(field_text(s, 1, "units"), "");  // none: millivolts
    // Element 1 of the script: 200 + 1, 995 - 1 and, for cksum, 19000 + 1.
    EXPECT_EQ(field_number(s, 1, "gain"), 201.0);
    EXPECT_EQ(field_number(s, 1, "initval"), 994.0);
    EXPECT_EQ(field_number(s, 1, "fmt"), 212.0);
    EXPECT_EQ(field_number(s, 1, "nsamp"), 21600.0);
    EXPECT_EQ(field_number(s, 1, "cksum"), 19001.0);
}

// A count of zero is not a shortcut: the second call is still made, with a non-null array and size
// 0, and the field names exist without any element to hold them.
TEST_F(Isigopen, NoSignalsGiveAZeroByOneStructWithTheFields) {
    script_record(0, 0);
    Arr record = str("empty");
    Result r = call("VORD_isigopen", {record.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(scripted::calls(), (Texts{"isigopen(\"empty\", null, 0)", "isigopen(\"empty\", ptr, 0)"}));
    ASSERT_TRUE(mxIsStruct(r.out.get()));
    EXPECT_EQ(mxGetM(r.out.get()), 0u);
    EXPECT_EQ(mxGetN(r.out.get()), 1u);
    EXPECT_EQ(field_names(r.out.get()).size(), 14u);
}

TEST_F(Isigopen, SecondAnswerSetsTheNumberOfElements) {
    struct Case {
        int count, answer;
        std::size_t elements;
    };
    // Fewer filled than announced, and more claimed than there is room for
    // (capped: nothing past the array is read).
    for (Case c : {Case{3, 1, 1}, Case{3, 0, 0}, Case{2, 7, 2}}) {
        scripted::reset();
        script_record(c.count, c.answer);
        Arr record = str("r");
        Result r = call("VORD_isigopen", {record.get()});
        ASSERT_FALSE(r.raised) << r.message;
        EXPECT_EQ(mxGetM(r.out.get()), c.elements) << c.count << " " << c.answer;
        // With zero elements there is no element 0 to read.
        if (c.elements) EXPECT_EQ(field_text(r.out.get(), 0, "desc"), "MLII");
    }
}

// The last argument of `call` is the number of requested outputs. The module fills the first
// output even when that is 0.
TEST_F(Isigopen, OutputIsStoredWithNoOutputRequested) {
    script_record(2, 2);
    Arr record = str("100s");
    Result r = call("VORD_isigopen", {record.get()}, 0);
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_NE(r.out, nullptr);
    EXPECT_EQ(mxGetM(r.out.get()), 2u);
}

TEST_F(Isigopen, RecordNameIsTheFetchedText) {
    script_record(1, 1);
    // Characters are stored by column, so the rows "da" and "1b" are read back as "d1ab".
    Arr record = chars(2, 2, "d1ab");  // ['da'; '1b']
    Result r = call("VORD_isigopen", {record.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(scripted::calls(), (Texts{"isigopen(\"d1ab\", null, 0)", "isigopen(\"d1ab\", ptr, 1)"}));
    // Empty text is still text: it is passed on as an empty string, neither refused nor turned
    // into null.
    Arr none = str("");
    scripted::reset();
    script_record(0, 0);
    r = call("VORD_isigopen", {none.get()});
    EXPECT_EQ(scripted::calls().front(), "isigopen(\"\", null, 0)");
}

}  // namespace
