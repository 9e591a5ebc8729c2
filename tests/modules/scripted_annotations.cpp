// The annotation modules over the scripted library: what reaches the library
// (argument conversions, record order, aux buffers), how its results map to
// messages, and what is refused before any call.
#include "harness.hpp"
#include "scripted_wfdb.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

using namespace vordtest;

namespace {

// Tests that run several cases call scripted::reset() between them, so that the log they compare
// holds the calls of one case. Scripts are installed again after a reset.
class ScriptedAnnotations : public scripted::Test {};

// Builds ANNINFO from name and stat pairs. The items fill the array column by column, so their
// number must be rows times cols. The arrays are moved into the struct, and the caller keeps just
// the one result.
Arr anninfo(std::size_t rows, std::size_t cols, const std::vector<std::pair<std::string, std::string>> &items) {
    std::vector<std::vector<Arr>> values;
    for (auto &it : items) {
        std::vector<Arr> v;
        v.push_back(str(it.first));
        v.push_back(str(it.second));
        values.push_back(std::move(v));
    }
    return structs(rows, cols, {"name", "stat"}, std::move(values));
}

// ---- VORD_annopen ----

TEST_F(ScriptedAnnotations, AnnopenRefusesBadInputsBeforeTheLibrary) {
    Arr rec = str("100"), one = anninfo(1, 1, {{"atr", "WFDB_READ"}}), n = num(5);
    // A one-element struct array with a name field and nothing else, for the missing field case
    // below.
    std::vector<std::vector<Arr>> name_only(1);
    name_only[0].push_back(str("atr"));
    Arr no_stat = structs(1, 1, {"name"}, std::move(name_only));
    // The input count is checked before the types, and the record before the structure: with two
    // numbers the message is about RECORD, although ANNINFO is wrong as well.
    struct Case { std::vector<const mxArray *> in; const char *message; } cases[] = {
        {{rec.get()}, "Two inputs required."},
        {{rec.get(), one.get(), n.get()}, "Two inputs required."},
        {{n.get(), n.get()}, "RECORD must be a string."},
        {{rec.get(), n.get()}, "ANNINFO must be a structure."},
        {{rec.get(), no_stat.get()}, "ANNINFO has no field 'stat'."},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.message);
        Result r = call("VORD_annopen", c.in, 0);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, c.message);
    }
    // Checked once after the loop, since the log has not been reset in between: none of the five
    // cases reached the library.
    EXPECT_TRUE(scripted::log().empty());
}

TEST_F(ScriptedAnnotations, AnnopenStatNames) {
    struct Case { std::string stat; int value; } good[] = {
        {"WFDB_WRITE", WFDB_WRITE}, {"WFDB_READ", WFDB_READ},
        {"WFDB_AHA_READ", WFDB_AHA_READ}, {"WFDB_AHA_WRITE", WFDB_AHA_WRITE}};
    // The stat text must arrive as the library's own constant. Taking the expected number from the
    // header, not from a literal, keeps the test tied to the installed library.
    for (auto &c : good) {
        scripted::reset();
        Arr rec = str("100"), info = anninfo(1, 1, {{"atr", c.stat}});
        Result r = call("VORD_annopen", {rec.get(), info.get()}, 0);
        EXPECT_FALSE(r.raised) << r.message;
        EXPECT_EQ(r.out, nullptr);
        auto calls = scripted::calls_of("annopen");
        ASSERT_EQ(calls.size(), 1u);
        // The log shows texts in quotes, so the record name appears with its quotes as part of the
        // string.
        EXPECT_EQ(calls[0].args[0], "\"100\"");
        ASSERT_EQ(calls[0].anninfo.size(), 1u);
        EXPECT_EQ(calls[0].anninfo[0].name, "atr");
        EXPECT_EQ(calls[0].anninfo[0].stat, c.value);
    }
    // The names are matched whole and with case: lower case, a trailing blank, one letter short,
    // one letter long and no text at all are all refused.
    for (std::string bad : {"wfdb_read", "WFDB_READ ", "WFDB_REA", "WFDB_READX", ""}) {
        SCOPED_TRACE(bad);
        scripted::reset();
        Arr rec = str("100"), info = anninfo(1, 1, {{"atr", bad}});
        Result r = call("VORD_annopen", {rec.get(), info.get()}, 0);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, "Unknown stat");
        // The rejected text is printed on a line of its own before the error, so a trailing blank
        // in it reaches the output too.
        EXPECT_EQ(r.printed, bad + "\n");
        EXPECT_TRUE(scripted::log().empty());
    }
    // A numeric stat is the empty text.
    Arr rec = str("100");
    std::vector<std::vector<Arr>> v;
    v.emplace_back();
    v[0].push_back(str("atr"));
    v[0].push_back(num(1));
    Arr info = structs(1, 1, {"name", "stat"}, std::move(v));
    Result r = call("VORD_annopen", {rec.get(), info.get()}, 0);
    EXPECT_EQ(r.message, "Unknown stat");
    // The text printed is empty, which leaves the line end alone.
    EXPECT_EQ(r.printed, "\n");
}

TEST_F(ScriptedAnnotations, AnnopenRecordsInElementOrder) {
    Arr rec = str("r");
    // A bad third stat: nothing reaches the library.
    Arr three = anninfo(1, 3, {{"a", "WFDB_READ"}, {"b", "WFDB_WRITE"}, {"c", "nope"}});
    // The first two elements are good, yet there is no call: the stats of the whole array are
    // converted before the single annopen, so a bad one cannot leave some annotators open.
    EXPECT_EQ(call("VORD_annopen", {rec.get(), three.get()}, 0).message, "Unknown stat");
    EXPECT_TRUE(scripted::log().empty());
    // 2-by-2: (1,1), (2,1), (1,2), (2,2).
    Arr square = anninfo(2, 2, {{"a", "WFDB_READ"}, {"b", "WFDB_WRITE"}, {"c", "WFDB_AHA_READ"}, {"d", "WFDB_READ"}});
    EXPECT_FALSE(call("VORD_annopen", {rec.get(), square.get()}, 0).raised);
    auto calls = scripted::calls_of("annopen");
    ASSERT_EQ(calls.size(), 1u);
    // One call carries the four annotators and their count. Opening them one at a time would not
    // be the same, since each annopen closes the files opened before it.
    EXPECT_EQ(calls[0].args[2], "4");
    ASSERT_EQ(calls[0].anninfo.size(), 4u);
    const char *names[] = {"a", "b", "c", "d"};
    int stats[] = {WFDB_READ, WFDB_WRITE, WFDB_AHA_READ, WFDB_READ};
    // The items were given in storage order, so position i in the library's array must hold item
    // i; reading by rows would swap b and c.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[0].anninfo[i].name, names[i]);
        EXPECT_EQ(calls[0].anninfo[i].stat, stats[i]);
    }
    // No elements: a count of 0.
    scripted::reset();
    // The struct has its fields but no elements. The call must still go out, because annopen with
    // a count of 0 closes the open annotators.
    Arr none = structs(0, 0, {"name", "stat"}, {});
    EXPECT_FALSE(call("VORD_annopen", {rec.get(), none.get()}, 0).raised);
    EXPECT_EQ(scripted::calls(), std::vector<std::string>{"annopen(\"r\", ptr, 0)"});
    // struct([]) has no fields and no elements: the close-all call goes through.
    scripted::reset();
    // The two arrays differ in size alone: 0-by-0 has no element whose fields could be missing,
    // 1-by-1 has one.
    Arr bare = structs(0, 0, {}, {}), bare1 = structs(1, 1, {}, {});
    Result closed = call("VORD_annopen", {rec.get(), bare.get()}, 0);
    EXPECT_FALSE(closed.raised) << closed.message;
    EXPECT_EQ(scripted::calls(), std::vector<std::string>{"annopen(\"r\", ptr, 0)"});
    // With an element, the missing fields are refused.
    scripted::reset();
    EXPECT_EQ(call("VORD_annopen", {rec.get(), bare1.get()}, 0).message, "ANNINFO has no field 'name'.");
    EXPECT_TRUE(scripted::log().empty());
}

TEST_F(ScriptedAnnotations, AnnopenStatusMessages) {
    // Three statuses have a message of their own. The neighbours -1, -2 and -6 check that the
    // mapping does not stretch beyond -3 to -5.
    struct Case { int status; const char *message; } cases[] = {
        {-3, "Failure: unable to open input annotation file"},
        {-4, "Failure: unable to open output annotation file"},
        {-5, "Failure: illegal stat specified for annotation file"},
        {-1, "Failure. Unknown error."},
        {-2, "Failure. Unknown error."},
        {-6, "Failure. Unknown error."},
    };
    for (auto &c : cases) {
        scripted::reset();
        int status = c.status;
        // The status is captured by value, because the script stays installed after this round's
        // variables are gone.
        scripted::script().annopen = [status](char *, WFDB_Anninfo *, unsigned) { return status; };
        Arr rec = str("r"), info = anninfo(1, 1, {{"atr", "WFDB_READ"}});
        Result r = call("VORD_annopen", {rec.get(), info.get()}, 0);
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.message, c.message);
        // Unlike VORD_getann, this module does not print the code of an unknown status.
        EXPECT_EQ(r.printed, "");
    }
}

// ---- VORD_iannclose, VORD_oannclose ----

TEST_F(ScriptedAnnotations, ClosingModules) {
    for (std::string which : {"iannclose", "oannclose"}) {
        SCOPED_TRACE(which);
        std::string module = "VORD_" + which;
        // The annotator number is cut to a whole number, 1.9 to 1, and then turned unsigned: -1
        // becomes 4294967295, that is 2^32 - 1. The modules do not check the range and hand the
        // number to the library as it is.
        Arr a = num(1.9), b = num(-1), c = num(2);
        EXPECT_EQ(call(module, {}, 0).message, "One input required");
        EXPECT_EQ(call(module, {a.get(), c.get()}, 0).message, "One input required");
        // Starts the log afresh for the two calls compared below.
        scripted::reset();
        EXPECT_FALSE(call(module, {a.get()}, 0).raised);
        EXPECT_FALSE(call(module, {b.get()}, 0).raised);
        // Closing an output annotator makes its file durable: the module then
        // asks for a write failure the library kept.
        if (which == "iannclose")
            EXPECT_EQ(scripted::calls(), (std::vector<std::string>{"iannclose(1)", "iannclose(4294967295)"}));
        else
            EXPECT_EQ(scripted::calls(), (std::vector<std::string>{"oannclose(1)", "wfdb_write_failure()",
                                                                   "oannclose(4294967295)", "wfdb_write_failure()"}));
    }
    scripted::reset();
    // The close itself returns nothing, so a full disk can be seen only through this question
    // afterwards. A text in reply becomes the error, with "Failure: " in front.
    scripted::script().wfdb_write_failure = [] {
        return "oannclose: write error on annotation file r.atr: No space left on device";
    };
    Arr zero = num(0);
    EXPECT_EQ(call("VORD_oannclose", {zero.get()}, 0).message,
              "Failure: oannclose: write error on annotation file r.atr: No space left on device");
}

// ---- VORD_getann ----

// Scripted annotators: a list of annotations, a read position, and the
// status that ends the list.
struct Source {
    // The order of use is add, fix_aux, install. The scripts hold a pointer to this object, so it
    // must stay in place for as long as the modules are called.
    std::vector<WFDB_Annotation> list;
    std::vector<std::vector<unsigned char>> aux;  // keeps aux buffers alive
    // install() leaves the position alone: after a reset and a new install, reading goes on where
    // it stopped. Tests that want the start set it to 0 themselves.
    size_t pos = 0;
    // Returned again by every read after the last annotation; -1 is the library's end of file.
    int end = -1;
    void install() {
        scripted::script().getann = [this](WFDB_Annotator, WFDB_Annotation *p) {
            if (pos >= list.size()) return end;
            *p = list[pos++];
            return 0;
        };
        // Finds the first annotation at or after the time, searching from the start, so a seek can
        // also go back. With times 10, 20, 30 a seek to 15 leaves the position at 1.
        scripted::script().iannsettime = [this](WFDB_Time t) {
            pos = 0;
            while (pos < list.size() && list[pos].time < t) ++pos;
            return 0;
        };
    }
    // The type and channel are narrowed to one byte, as the library's struct stores them. The aux
    // pointer stays null here; the bytes are kept aside until fix_aux.
    void add(long time, int anntyp = 1, int chan = 0, const std::vector<unsigned char> &aux_bytes = {}) {
        WFDB_Annotation a{};
        a.time = time;
        a.anntyp = static_cast<char>(anntyp);
        a.chan = static_cast<unsigned char>(chan);
        aux.push_back(aux_bytes);
        list.push_back(a);
    }
    // Run this after the last add: an annotation added later would keep a null aux. Empty byte
    // lists also stay null, which is how the library reports an annotation without text.
    void fix_aux() {
        for (size_t i = 0; i < list.size(); ++i) list[i].aux = aux[i].empty() ? nullptr : aux[i].data();
    }
};

// Each annotation is read once and reading stops at the limit: the call log
// shows exactly one getann per annotation returned (plus the one that ended
// the file, where the limit did not stop first), and nothing is rewound.
TEST_F(ScriptedAnnotations, GetannReadsOnceUpToTheLimit) {
    Source s;
    for (long t : {10, 20, 30, 40, 50}) s.add(t);
    s.fix_aux();
    s.install();
    Arr an = num(0), three = num(3);
    Result r = call("VORD_getann", {an.get(), three.get()});
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_NE(r.out, nullptr);
    EXPECT_EQ(mxGetM(r.out.get()), 3u);
    EXPECT_EQ(mxGetN(r.out.get()), 1u);
    EXPECT_EQ(field_names(r.out.get()), (std::vector<std::string>{"time", "anntyp", "subtyp", "chan", "num", "aux"}));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(field_number(r.out.get(), i, "time"), 10.0 * (i + 1));
    // Three reads for a limit of 3. A fourth would take the annotation at 40 away from the next
    // call.
    EXPECT_EQ(scripted::calls(), std::vector<std::string>(3, "getann(0, ptr)"));
    // The next call goes on from there, to the end.
    scripted::reset();
    // The reset clears the script as well as the log, but the position, 3, is kept in the source.
    s.install();
    Result rest = call("VORD_getann", {an.get()});
    ASSERT_FALSE(rest.raised);
    EXPECT_EQ(mxGetM(rest.out.get()), 2u);
    EXPECT_EQ(field_number(rest.out.get(), 0, "time"), 40);
    // Two reads return 40 and 50 and the third meets the end.
    EXPECT_EQ(scripted::calls(), std::vector<std::string>(3, "getann(0, ptr)"));

    // The columns are limit, annotations returned and reads made. With limit 5 the count stops the
    // loop after five reads; with 7 a sixth read finds the end. NaN, infinity and numbers too
    // large for the count act as no limit, 2.9 is cut to 2, and -0.5 is cut to 0, which reads
    // nothing.
    struct Limit { double limit; size_t count, reads; } limits[] = {
        {5, 5, 5}, {7, 5, 6}, {std::nan(""), 5, 6}, {INFINITY, 5, 6}, {1e10, 5, 6},
        {4294967295.0, 5, 6}, {2.9, 2, 2}, {0, 0, 0}, {-0.5, 0, 0}, {1, 1, 1}};
    for (auto &l : limits) {
        SCOPED_TRACE(l.limit);
        scripted::reset();
        s.install();
        // Goes back to the first annotation by hand, since the module itself does not seek.
        s.pos = 0;
        Arr lim = num(l.limit);
        Result x = call("VORD_getann", {an.get(), lim.get()});
        ASSERT_FALSE(x.raised) << x.message;
        EXPECT_EQ(mxGetM(x.out.get()), l.count);
        // The empty result is 0-by-1 and keeps its six fields, so code that reads a field of the
        // result also works when nothing was returned.
        EXPECT_EQ(mxGetN(x.out.get()), 1u);
        EXPECT_EQ(field_names(x.out.get()).size(), 6u);
        EXPECT_EQ(scripted::calls(), std::vector<std::string>(l.reads, "getann(0, ptr)"));
        // The read that meets the end does not move the position, so it equals the number returned
        // even where one more read was made.
        EXPECT_EQ(s.pos, l.count);
    }
    // Three inputs: no limit.
    s.pos = 0;
    // The value 1 in the second place would stop after one annotation if it still counted as a
    // limit; five come back.
    Arr extra = num(1);
    Result all = call("VORD_getann", {an.get(), extra.get(), extra.get()});
    EXPECT_EQ(mxGetM(all.out.get()), 5u);
}

// Many annotations, each with its own text: the buffers grow past their
// first size, and every text stays the one read with its annotation (the
// library's aux buffer is reused by the next read).
TEST_F(ScriptedAnnotations, GetannKeepsEveryTextAcrossGrowth) {
    const long n = 3000;
    long next = 0;
    // A single buffer for all the texts, overwritten by later reads. It holds a length byte, at
    // most four digits ("2997" is the longest kind) and the closing NUL, so 8 bytes are enough.
    unsigned char text[8];
    // The script refers to local variables, which is fine here because it is called no later than
    // they live.
    scripted::script().getann = [&](WFDB_Annotator, WFDB_Annotation *p) {
        if (next == n) return -1;
        *p = WFDB_Annotation{};
        p->time = next;
        p->anntyp = static_cast<char>(next % 50);
        // Two of three annotations have no text. Their aux stays null from the zeroed struct, so a
        // module that kept the previous pointer would give them the wrong text.
        if (next % 3 == 0) {
            int k = std::snprintf(reinterpret_cast<char *>(text + 1), sizeof text - 1, "%ld", next);
            text[0] = static_cast<unsigned char>(k);
            p->aux = text;
        }
        ++next;
        return 0;
    };
    Arr an = num(0);
    Result r = call("VORD_getann", {an.get()});
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_EQ(mxGetM(r.out.get()), static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        ASSERT_EQ(field_number(r.out.get(), i, "time"), i);
        ASSERT_EQ(field_number(r.out.get(), i, "anntyp"), i % 50);
        // Annotation 3 must have "3" while 4 and 5 have none. A module that stored the pointer and
        // not the characters would show one late text in many places.
        ASSERT_EQ(field_text(r.out.get(), i, "aux"), i % 3 == 0 ? std::to_string(i) : "") << i;
    }
}

// The library hides a definitions table's time-0 notes when it opens a file:
// reading on from there returns what follows them, and only that.
TEST_F(ScriptedAnnotations, GetannReadsOnAfterADefinitionsTable) {
    Source s;
    // This note must not appear in the result. A module that went back to time 0 by itself would
    // return three annotations, starting with type 22.
    s.add(0, 22, 0, {4, '#', '#', ' ', 'x'});
    s.add(0, 1);
    s.add(5, 1);
    s.fix_aux();
    s.install();
    s.pos = 1;  // where the library left it after the table
    Arr an = num(0);
    Result r = call("VORD_getann", {an.get()});
    ASSERT_FALSE(r.raised) << r.message;
    ASSERT_EQ(mxGetM(r.out.get()), 2u);
    // The first one returned also has time 0, so skipping by time would be wrong: it is told from
    // the note by its type alone.
    EXPECT_EQ(field_number(r.out.get(), 0, "anntyp"), 1);
    EXPECT_EQ(field_number(r.out.get(), 1, "time"), 5);
}

TEST_F(ScriptedAnnotations, GetannFieldValues) {
    Source s;
    s.add(7, 255, 200);                           // bytes read as signed
    s.add(8, 1, 0, {9, 'a', 'b', 0, 'z'});        // length byte ignored, text up to NUL
    s.add(9, 1, 0, {0, 'q', 0});                  // length 0 is not consulted either
    s.add(10, 1, 0, {3, 0, 'x', 'y'});            // NUL right after the length byte
    s.fix_aux();
    // These two are set directly, since add() has no parameters for them. -128 is the lowest value
    // of a signed byte.
    s.list[0].subtyp = -3;
    s.list[0].num = -128;
    s.install();
    Arr an = num(2);
    Result r = call("VORD_getann", {an.get()});
    ASSERT_FALSE(r.raised) << r.message;
    const mxArray *a = r.out.get();
    EXPECT_EQ(field_number(a, 0, "time"), 7);
    // A byte above 127 comes out less 256: 255 gives -1, and the channel 200 gives -56.
    EXPECT_EQ(field_number(a, 0, "anntyp"), -1);
    EXPECT_EQ(field_number(a, 0, "chan"), -56);
    EXPECT_EQ(field_number(a, 0, "subtyp"), -3);
    EXPECT_EQ(field_number(a, 0, "num"), -128);
    EXPECT_EQ(field_text(a, 0, "aux"), "");
    // The length byte says 9, but the text ends at the NUL after two characters; trusting the
    // length would read past the five bytes there are.
    EXPECT_EQ(field_text(a, 1, "aux"), "ab");
    EXPECT_EQ(field_text(a, 2, "aux"), "q");
    EXPECT_EQ(field_text(a, 3, "aux"), "");
    EXPECT_EQ(scripted::calls_of("getann")[0].args[0], "2");
}

TEST_F(ScriptedAnnotations, GetannStatusMessages) {
    Arr an = num(0);
    EXPECT_EQ(call("VORD_getann", {}).message, "At least one input argument required.");
    // A status at the very first read is an error whichever it is, including the end of the file,
    // because there is nothing to return. Only an unknown code is also printed.
    struct First { int status; const char *message; const char *printed; } first[] = {
        {-2, "Failure: incorrect annotator number specified", ""},
        {-1, "End of file", ""},
        {-3, "Failure: unexpected physical end of file", ""},
        {-7, "Unknown error", "Error code: -7\n"},
    };
    for (auto &f : first) {
        scripted::reset();
        int status = f.status;
        scripted::script().getann = [status](WFDB_Annotator, WFDB_Annotation *) { return status; };
        Result r = call("VORD_getann", {an.get()});
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(r.message, f.message);
        EXPECT_EQ(r.printed, f.printed);
    }
    // After the first annotation: the end of the file ends the call; the
    // damage (-3) fails a read without a limit (a limited read returns what
    // came before it: GetannLimitedReadStopsAtTheDamage); any other status is
    // an unknown code and nothing is returned.
    struct Later { int status; size_t rows; const char *message; const char *printed; } later[] = {
        {-1, 2, "", ""},
        {-3, 0, "Failure: unexpected physical end of file", ""},
        {-2, 0, "Unknown error", "Error code: -2\n"},
        {1, 0, "Unknown error", "Error code: 1\n"},
    };
    for (auto &l : later) {
        SCOPED_TRACE(l.status);
        scripted::reset();
        // The counter is captured by reference and keeps running across calls, so reads after the
        // second go on returning the status.
        int status = l.status, n = 0;
        scripted::script().getann = [status, &n](WFDB_Annotator, WFDB_Annotation *p) {
            p->time = 5;
            return n++ < 2 ? 0 : status;
        };
        Result r = call("VORD_getann", {an.get()});
        // The rows column doubles as the expected outcome: 0 means that the call raises, and the
        // two annotations already read are not returned.
        EXPECT_EQ(r.raised, l.rows == 0);
        EXPECT_EQ(r.message, l.message);
        EXPECT_EQ(r.printed, l.printed);
        if (l.rows) {
            ASSERT_NE(r.out, nullptr);
            EXPECT_EQ(mxGetM(r.out.get()), l.rows);
        }
        EXPECT_TRUE(scripted::calls_of("iannsettime").empty());
        // A read that stopped at the damage has not moved past it: the next call meets -3 at its
        // first read and gives the same message.
        if (l.status == -3) {
            Result next = call("VORD_getann", {an.get()});
            EXPECT_EQ(next.message, "Failure: unexpected physical end of file");
        }
    }
}

TEST_F(ScriptedAnnotations, GetannLimitedReadStopsAtTheDamage) {
    Arr an = num(0), ten = num(10);
    int n = 0;
    scripted::script().getann = [&n](WFDB_Annotator, WFDB_Annotation *p) {
        p->time = 5;
        return n++ < 2 ? 0 : -3;
    };
    // The limit of 10 is not reached: the third read gives -3, and the two annotations before it
    // are returned without an error.
    Result r = call("VORD_getann", {an.get(), ten.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(mxGetM(r.out.get()), 2u);
    // The damage is not lost. It is reported by the next call, which has nothing to return before
    // it.
    Result next = call("VORD_getann", {an.get(), ten.get()});
    EXPECT_EQ(next.message, "Failure: unexpected physical end of file");
}

TEST_F(ScriptedAnnotations, GetannRefusesANegativeLimitBeforeReading) {
    Arr an = num(0), neg = num(-1), far = num(-1e10), minf = num(-INFINITY), small = num(-0.5);
    // From -1 downwards the limit is refused, however large, and the empty log shows that the
    // check comes before the first read. Minus infinity is refused too, while plus infinity means
    // no limit.
    for (const mxArray *limit : {neg.get(), far.get(), minf.get()}) {
        scripted::reset();
        Result r = call("VORD_getann", {an.get(), limit});
        EXPECT_EQ(r.message, "The limit must not be negative.");
        EXPECT_TRUE(scripted::log().empty());
    }
    // Between -1 and 0 the limit truncates to 0: no annotation, position at the first.
    scripted::reset();
    Source s;
    for (long t : {10, 20}) s.add(t);
    s.fix_aux();
    s.install();
    Result r = call("VORD_getann", {an.get(), small.get()});
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(mxGetM(r.out.get()), 0u);
    EXPECT_EQ(mxGetN(r.out.get()), 1u);
    EXPECT_EQ(field_names(r.out.get()).size(), 6u);
    // No read was made, so a following call would still start at the annotation with time 10.
    EXPECT_EQ(s.pos, 0u);
}

// ---- VORD_iannsettime ----

TEST_F(ScriptedAnnotations, Iannsettime) {
    // The fraction is dropped, not rounded: 100.9 is logged as 100.
    Arr t = num(100.9), two = num(2);
    EXPECT_EQ(call("VORD_iannsettime", {}, 0).message, "One input argument required");
    EXPECT_EQ(call("VORD_iannsettime", {t.get(), two.get()}, 0).message, "One input argument required");
    EXPECT_FALSE(call("VORD_iannsettime", {t.get()}, 0).raised);
    // Times beyond 2^31 whole (the library's 64-bit WFDB_Time); none for NaN.
    Arr far = num(4294967396.5), minus = num(-2147483653.0), nan = num(std::nan(""));
    EXPECT_FALSE(call("VORD_iannsettime", {far.get()}, 0).raised);
    EXPECT_FALSE(call("VORD_iannsettime", {minus.get()}, 0).raised);
    // A match at position 0 means that the message starts with this text; what follows it is left
    // open.
    EXPECT_EQ(call("VORD_iannsettime", {nan.get()}, 0).message.rfind("The time is out of range: ", 0), 0u);
    // Three entries for six calls: the wrong input counts and the NaN were refused before the
    // library.
    EXPECT_EQ(scripted::calls(),
              (std::vector<std::string>{"iannsettime(100)", "iannsettime(4294967396)", "iannsettime(-2147483653)"}));
    // Only -1 has a message of its own. The code of the others is not printed, unlike in
    // VORD_getann.
    struct Case { int status; const char *message; } cases[] = {
        {-1, "Failure: EOF reached or improper seek"}, {-2, "Unknown error code"}, {-3, "Unknown error code"}};
    for (auto &c : cases) {
        int status = c.status;
        scripted::script().iannsettime = [status](WFDB_Time) { return status; };
        Result r = call("VORD_iannsettime", {t.get()}, 0);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.printed, "");
    }
}

// ---- VORD_putann ----

const std::vector<std::string> kFields = {"time", "anntyp", "subtyp", "chan", "num", "aux"};

// The values must stand in the order of kFields, since structs() pairs them with the names by
// position. The aux is taken by value and moved in, because the struct takes over the array.
std::vector<Arr> element(double time, double anntyp, double subtyp, double chan, double num_, Arr aux) {
    std::vector<Arr> v;
    v.push_back(num(time));
    v.push_back(num(anntyp));
    v.push_back(num(subtyp));
    v.push_back(num(chan));
    v.push_back(num(num_));
    v.push_back(std::move(aux));
    return v;
}

TEST_F(ScriptedAnnotations, PutannConversions) {
    std::vector<std::vector<Arr>> v;
    // The small fields wrap to their byte: channel -1 becomes 255 and num 256 becomes 0, while the
    // type 1.9 is cut to 1. An empty text is stored as no aux at all.
    v.push_back(element(150.7, 1.9, -1, -1, 256, str("")));
    // The limits apply after the fraction is cut: 2147483647.5 and 58.9 lie above them as given
    // and are still accepted. Subtype 300 wraps to 300 - 256 = 44.
    v.push_back(element(2147483647.5, 58.9, 300, 200, -2.9, str("abc")));
    // Cutting goes towards zero, so -2.9 becomes -2 and not -3. Subtype 65536 has a low byte of 0.
    v.push_back(element(-2.9, 0, 65536, 0, 0, str("(N")));
    Arr an = num(1.5), s = structs(3, 1, kFields, std::move(v));
    Result r = call("VORD_putann", {an.get(), s.get()}, 0);
    ASSERT_FALSE(r.raised) << r.message;
    auto calls = scripted::calls_of("putann");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args[0], "1");
    // The expected aux is given with an explicit size, because its closing NUL is part of what is
    // stored: "abc" makes four bytes.
    struct Want { long time; int anntyp, subtyp, chan, num; bool has_aux; std::string aux; } want[] = {
        {150, 1, -1, 255, 0, false, ""},
        {2147483647L, 58, 44, 200, -2, true, std::string("abc\0", 4)},
        {-2, 0, 0, 0, 0, true, std::string("(N\0", 3)},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto &a = calls[i].annotations.at(0);
        EXPECT_EQ(a.time, want[i].time);
        EXPECT_EQ(a.anntyp, want[i].anntyp);
        EXPECT_EQ(a.subtyp, want[i].subtyp);
        EXPECT_EQ(a.chan, want[i].chan);
        EXPECT_EQ(a.num, want[i].num);
        EXPECT_EQ(a.has_aux, want[i].has_aux);
        EXPECT_EQ(a.aux, want[i].aux);  // length byte = characters + 1
    }
}

TEST_F(ScriptedAnnotations, PutannElementOrderAndFieldOrder) {
    // Fields in another order; 2-by-3 elements go column by column.
    std::vector<std::string> reversed(kFields.rbegin(), kFields.rend());
    // The time of each element is its place in storage order, so the log shows the order in which
    // they were written.
    std::vector<std::vector<Arr>> v;
    for (int i = 0; i < 6; ++i) {
        auto e = element(i, 1, 0, 0, 0, str(""));
        // Turned round together with the names, so every value stays under its own field. A module
        // that took fields by position would read the aux as the time.
        std::reverse(e.begin(), e.end());
        v.push_back(std::move(e));
    }
    Arr an = num(0), s = structs(2, 3, reversed, std::move(v));
    EXPECT_FALSE(call("VORD_putann", {an.get(), s.get()}, 0).raised);
    auto calls = scripted::calls_of("putann");
    ASSERT_EQ(calls.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(calls[i].annotations.at(0).time, i);
    // No elements: no call.
    scripted::reset();
    // Two shapes without elements, 1-by-0 and 0-by-0; both pass without an error.
    Arr none = structs(1, 0, kFields, {}), zero = structs(0, 0, kFields, {});
    EXPECT_FALSE(call("VORD_putann", {an.get(), none.get()}, 0).raised);
    EXPECT_FALSE(call("VORD_putann", {an.get(), zero.get()}, 0).raised);
    // struct([]): no elements and no fields, nothing to write.
    Arr bare = structs(0, 0, {}, {});
    Result b = call("VORD_putann", {an.get(), bare.get()}, 0);
    EXPECT_FALSE(b.raised) << b.message;
    EXPECT_TRUE(scripted::log().empty());
}

TEST_F(ScriptedAnnotations, PutannRaisesTheFirstElementNotWritten) {
    // The third element fails: the first two stay written, the rest is not tried.
    static int count;
    // The counter is static, so it has to be set back for a test that is run more than once in a
    // process.
    count = 0;
    scripted::script().putann = [](WFDB_Annotator, WFDB_Annotation *) { return ++count == 3 ? -1 : 0; };
    // An array and not a literal, since wfdberror returns a pointer to characters that may be
    // changed. The line end closes the library's message and must not appear in the error raised.
    static char message[] = "putann: write error on annotation file r.atr: No space left on device\n";
    scripted::script().wfdberror = [] { return message; };
    std::vector<std::vector<Arr>> v;
    for (int i = 0; i < 5; ++i) v.push_back(element(10 * i, 1, 0, 0, 0, str("")));
    Arr an = num(0), s = structs(5, 1, kFields, std::move(v));
    Result r = call("VORD_putann", {an.get(), s.get()}, 0);
    // Elements are counted from 1, as in MATLAB: the call that failed, index 2, is annotation 3.
    EXPECT_EQ(r.message,
              "Failure: annotation 3 not written: putann: write error on annotation file r.atr: No space left on device");
    // Three calls for five elements: the loop ends at the failure.
    EXPECT_EQ(scripted::calls_of("putann").size(), 3u);
    // Without a library message the failure is still raised.
    scripted::reset();
    // The reset also removed the scripted message. The status is -2 this time, so the module must
    // react to other failures than -1.
    scripted::script().putann = [](WFDB_Annotator, WFDB_Annotation *) { return -2; };
    std::vector<std::vector<Arr>> one;
    one.push_back(element(1, 1, 0, 0, 0, str("")));
    Arr s1 = structs(1, 1, kFields, std::move(one));
    EXPECT_EQ(call("VORD_putann", {an.get(), s1.get()}, 0).message, "Failure: annotation 1 not written.");
}

TEST_F(ScriptedAnnotations, PutannRefusesWhatTheFileCannotStore) {
    // The second of two elements carries the value; nothing of the call is written.
    const std::string code = "Field 'anntyp' of element 2 of the annotations must be a code from 0 to 58.";
    const std::string time = "Field 'time' of element 2 of the annotations must be a time from -2147483648 to 2147483647.";
    struct Case {
        const char *what;
        double time, anntyp;
        // A function that makes the aux, not the array itself: the struct takes the array over, so
        // it is built when the case is run.
        std::function<Arr()> aux;
        std::string message;
    };
    auto text = [](std::string t) { return [t] { return str(t); }; };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // The annotation file keeps the type in six bits, and 59 to 63 mark words that are not
    // annotations. Larger codes would lose their upper bits: 123 would become 59 and be read back
    // as a SKIP, and 64 would become 0. NaN has no whole number to store.
    std::vector<Case> cases = {
        {"SKIP word", 5, 59, text(""), code},
        {"AUX word", 5, 63, text(""), code},
        {"NUM word", 5, 60, text(""), code},
        {"SUB word", 5, 61, text(""), code},
        {"CHN word", 5, 62, text(""), code},
        {"6 bits of 64", 5, 64, text(""), code},
        {"6 bits of 123", 5, 123, text(""), code},
        {"byte 255", 5, 255, text(""), code},
        {"negative", 5, -1, text(""), code},
        {"NaN code", 5, nan, text(""), code},
        {"2^40", 1099511627776.0, 1, text(""), time},
        {"2^31", 2147483648.0, 1, text(""), time},
        {"below -2^31", -2147483649.0, 1, text(""), time},
        {"NaN time", nan, 1, text(""), time},
        {"infinite time", -inf, 1, text(""), time},
        {"NUL in aux", 5, 1, text(std::string("a\0b", 3)),
         "Field 'aux' of element 2 of the annotations contains a NUL character."},
        {"numeric aux", 5, 1, [] { return nums(1, 2, {1, 2}); },
         "Field 'aux' of element 2 of the annotations must be a text."},
        {"cell aux", 5, 1, [] {
             std::vector<Arr> c;
             c.push_back(str("x"));
             return cell(1, 1, std::move(c));
         },
         "Field 'aux' of element 2 of the annotations must be a text."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        std::vector<std::vector<Arr>> v;
        // The first element is good, so the empty log below proves that the whole array is checked
        // before the first write, not element by element.
        v.push_back(element(1, 1, 0, 0, 0, str("ok")));
        v.push_back(element(c.time, c.anntyp, 0, 0, 0, c.aux()));
        Arr an = num(0), s = structs(2, 1, kFields, std::move(v));
        EXPECT_EQ(call("VORD_putann", {an.get(), s.get()}, 0).message, c.message);
        EXPECT_TRUE(scripted::log().empty());
    }
    // The edges that can be stored: codes 0 and 58, the 32-bit times, an
    // empty numeric aux (no aux).
    std::vector<std::vector<Arr>> v;
    // The lowest time goes with the lowest code, and the element after it has the highest of both.
    v.push_back(element(-2147483648.0, 0, 0, 0, 0, empty()));
    v.push_back(element(2147483647.0, 58, 0, 0, 0, str("x")));
    Arr an = num(0), s = structs(2, 1, kFields, std::move(v));
    scripted::reset();
    Result r = call("VORD_putann", {an.get(), s.get()}, 0);
    ASSERT_FALSE(r.raised) << r.message;
    auto calls = scripted::calls_of("putann");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].annotations.at(0).time, -2147483648L);
    // An empty array that is not a text counts as no aux, whereas the numeric aux with two values
    // above is refused.
    EXPECT_FALSE(calls[0].annotations.at(0).has_aux);
    EXPECT_EQ(calls[1].annotations.at(0).anntyp, 58);
}

TEST_F(ScriptedAnnotations, PutannRefusesBeforeWriting) {
    Arr an = num(0), n5 = num(5);
    EXPECT_EQ(call("VORD_putann", {an.get()}, 0).message, "Two inputs required.");
    EXPECT_EQ(call("VORD_putann", {an.get(), n5.get(), n5.get()}, 0).message, "Two inputs required.");
    EXPECT_EQ(call("VORD_putann", {an.get(), n5.get()}, 0).message, "The annotations must be a struct array.");
    // The aux is a placeholder that the next line removes, which leaves five values for the five
    // names.
    auto five = element(1, 1, 0, 0, 0, nullptr);
    five.pop_back();
    std::vector<std::vector<Arr>> fv;
    fv.push_back(std::move(five));
    Arr no_aux = structs(1, 1, {"time", "anntyp", "subtyp", "chan", "num"}, std::move(fv));
    EXPECT_EQ(call("VORD_putann", {an.get(), no_aux.get()}, 0).message, "The annotations has no field 'aux'.");
    // A long aux in the second element: the first is not written either.
    std::vector<std::vector<Arr>> v;
    v.push_back(element(1, 1, 0, 0, 0, str("ok")));
    // One character too many: with the closing NUL the length would be 256, which does not fit in
    // the one length byte.
    v.push_back(element(2, 1, 0, 0, 0, str(std::string(255, 'x'))));
    Arr s = structs(2, 1, kFields, std::move(v));
    EXPECT_EQ(call("VORD_putann", {an.get(), s.get()}, 0).message,
              "The aux text of element 2 is longer than 254 characters.");
    // Covers the calls above as well, since nothing has reset the log.
    EXPECT_TRUE(scripted::log().empty());
    // 254 characters fit: length byte 255.
    std::vector<std::vector<Arr>> w;
    w.push_back(element(1, 1, 0, 0, 0, str(std::string(254, 'y'))));
    Arr s2 = structs(1, 1, kFields, std::move(w));
    EXPECT_FALSE(call("VORD_putann", {an.get(), s2.get()}, 0).raised);
    auto calls = scripted::calls_of("putann");
    ASSERT_EQ(calls.size(), 1u);
    // The 254 characters and their closing NUL, the most that the length byte can count.
    EXPECT_EQ(calls[0].annotations.at(0).aux.size(), 255u);
}

}  // namespace
