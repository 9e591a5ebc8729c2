// Annotators over MIT and AHA files: exact bytes written, files read back,
// truncated and corrupted files, positioning, pushback and order handling.
#include "annot_fixture.hpp"

#include <climits>
#include <cstring>

using namespace annot_test;

namespace {

// Empty on purpose: it gives the tests below their suite name, and whatever state they share comes
// from ScratchFolder.
class Annotations : public ScratchFolder {};

// The worked example of the MIT format: time differences, AUX with odd and
// even lengths, CHN, NUM, SUB, SKIP for gaps over 1023, the null annotation.
Bytes worked_example() {
    // Each 16-bit word is little-endian, with the code in the top 6 bits and a 10-bit value below.
    // For example 0a 70 is 0x700a, code 28 (RHYTHM) at a difference of 10, and 05 fc is 0xfc05,
    // code 63 (AUX) with 5 bytes, to which a pad byte is added. A SKIP interval stores its high
    // half first, so 00 00 c6 07 is 1990, the step from 10 to 2000.
    return hex("00 04 0a 70 05 fc 28 41 46 49 42 00 00 58 01 f8 04 fc 61 62 63 64 "
               "00 ec 00 00 c6 07 00 14 02 f4 fd f3 00 ec 00 00 01 04 00 38 ff f7 00 f8 00 f0 "
               "00 ec 00 00 00 00 01 00 04 dc 00 00");
}

// Pins the writer to fixed bytes. CHN and NUM words appear where the value changes from the
// previous annotation, so PVC gets no CHN word because NOTE already set channel 1, and NOISE needs
// both words to return to 0.
TEST_F(Annotations, MitWriterProducesTheExactWords) {
    ASSERT_EQ(open("out", WFDB_WRITE), 0);
    Aux afib("(AFIB"), abcd("abcd"), empty("");
    WFDB_Annotation list[] = {
        ann(0, NORMAL),
        ann(10, RHYTHM, 0, 0, 0, afib.get()),
        ann(10, NOTE, 0, 1, 0, abcd.get()),
        ann(2000, PVC, 2, 1, -3, empty.get()),
        ann(3025, NOISE, -1, 0, 0),
        ann(3026, 0),
        ann(3030, 55),
    };
    for (auto &a : list) EXPECT_EQ(putann(0, &a), 0);
    // Closing must come before the file is read back, because it writes out what is buffered and
    // appends the null word that ends the file.
    oannclose(0);
    EXPECT_EQ(read_file("r.out"), worked_example());
}

// Decodes the same bytes that the writer test expects, so the two tests together hold both
// directions to one encoding.
TEST_F(Annotations, MitReaderDecodesEveryWord) {
    write_file("r.atr", worked_example());
    ASSERT_EQ(open("atr", WFDB_READ), 0);
    int status;
    std::vector<std::string> texts;
    auto got = read_all(0, &status, &texts);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(got.size(), 7u);
    // An empty aux was written as no AUX word at all, so PVC reads back with a null aux. Its
    // channel 1 is carried over from the NOTE before it.
    struct Want { long time; int type, sub, chan, num; const char *aux; } want[] = {
        {0, NORMAL, 0, 0, 0, "<null>"},   {10, RHYTHM, 0, 0, 0, "(AFIB"}, {10, NOTE, 0, 1, 0, "abcd"},
        {2000, PVC, 2, 1, -3, "<null>"},  {3025, NOISE, -1, 0, 0, "<null>"},
        {3026, 0, 0, 0, 0, "<null>"},     {3030, 55, 0, 0, 0, "<null>"},
    };
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].time, want[i].time);
        EXPECT_EQ(got[i].anntyp, want[i].type);
        EXPECT_EQ(got[i].subtyp, want[i].sub);
        EXPECT_EQ(got[i].chan, want[i].chan);
        EXPECT_EQ(got[i].num, want[i].num);
        EXPECT_EQ(texts[i], want[i].aux);
    }
    // End of file stays end of file.
    WFDB_Annotation a;
    EXPECT_EQ(getann(0, &a), -1);
    // Input 1 was not opened, and that gives -2, distinct from the -1 of a finished file.
    EXPECT_EQ(getann(1, &a), -2);
}

// Covers differences too large for one 32-bit SKIP, in both directions, and the smallest gap that
// needs a SKIP, 1024.
TEST_F(Annotations, LongGapsUseSkipWordsBothWays) {
    ASSERT_EQ(open("out", WFDB_WRITE), 0);
    WFDB_Annotation list[] = {ann(10000000000L, NORMAL), ann(5, PVC), ann(1029, NORMAL)};
    for (auto &a : list) EXPECT_EQ(putann(0, &a), 0);
    // Flushing leaves the annotator open, so the file can be compared as written: still unsorted
    // and without a null word.
    wfdbflush();
    Bytes want;
    for (int i = 0; i < 4; ++i) skip(want, 2147483647);
    // Four full steps cover 8589934588, leaving 1410065412, which fits in 32 bits. The annotation
    // word that follows then has a difference of 0.
    skip(want, static_cast<int32_t>(10000000000L - 4L * 2147483647L));
    word(want, NORMAL, 0);
    // Back down to 5: a difference of -9999999995.
    for (int i = 0; i < 4; ++i) skip(want, -2147483647);
    // The remainder is -9999999995 + 8589934588 = -1410065407.
    skip(want, static_cast<int32_t>(-9999999995L + 4L * 2147483647L));
    word(want, PVC, 0);
    skip(want, 1024);
    word(want, NORMAL, 0);
    EXPECT_EQ(read_file("r.out"), want);

    // Written out of order, so closing sorts it: 5, 1029, 10000000000.
    EXPECT_EQ(annopen(nullptr, nullptr, 0), -6);
    // The file has to be opened again for reading, since the annopen call with no record closed it
    // and replaced its contents with the sorted ones.
    ASSERT_EQ(open("out", WFDB_READ), 0);
    int status;
    auto got = read_all(0, &status);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].time, 5);
    EXPECT_EQ(got[1].time, 1029);
    EXPECT_EQ(got[2].time, 10000000000L);
}

// An annotation is delivered once the reader has seen the word after it, because SUB, CHN, NUM or
// AUX words may still belong to it. `complete` counts the annotations that get that far, and
// `status` is what getann returns after them.
TEST_F(Annotations, DamagedFilesEndInAStatus) {
    struct Case { const char *what; Bytes bytes; size_t complete; int status; };
    Bytes one, no_eof, skip_cut, skip_end, aux_cut, aux_pad_cut, odd;
    word(one, NORMAL, 5);
    no_eof = one;
    word(no_eof, NORMAL, 5);  // the second one is lost: its end is unknown
    skip_cut = one;
    // The SKIP word already belongs to the next annotation, so the first one is complete although
    // two of the four interval bytes are absent.
    word(skip_cut, 59, 0);
    skip_cut.push_back(0);
    skip_cut.push_back(0);
    skip_end = one;
    // The interval is whole here, but no annotation follows it.
    skip(skip_end, 100);
    aux_cut = one;
    // The AUX word belongs to the first annotation and claims 200 bytes where one exists, so that
    // annotation is lost too.
    word(aux_cut, 63, 200);
    aux_cut.push_back('x');
    aux_pad_cut = one;
    word(aux_pad_cut, NORMAL, 1);
    word(aux_pad_cut, 63, 3);
    aux_pad_cut.insert(aux_pad_cut.end(), {'a', 'b', 'c'});  // pad byte missing
    odd = one;
    eof(odd);
    // The null word ends the reading, so a stray byte behind it does no harm and the status is a
    // normal end of file.
    odd.push_back(0x12);
    Case cases[] = {
        {"empty file", {}, 0, -3},
        {"one byte", {0x05}, 0, -3},
        {"no EOF word", no_eof, 1, -3},
        {"SKIP interval cut", skip_cut, 1, -3},
        {"SKIP at the end", skip_end, 1, -3},
        {"aux past the end", aux_cut, 0, -3},
        {"aux pad byte missing", aux_pad_cut, 1, -3},
        {"trailing byte after EOF", odd, 1, -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("r.bad", c.bytes);
        // Opening succeeds even for an empty file; the damage is reported by getann.
        ASSERT_EQ(open("bad", WFDB_READ), 0);
        int status;
        auto got = read_all(0, &status);
        EXPECT_EQ(got.size(), c.complete);
        EXPECT_EQ(status, c.status);
        WFDB_Annotation a;
        EXPECT_EQ(getann(0, &a), c.status);  // repeated
        if (c.status == -3) EXPECT_STREQ(wfdberror(), "getann: unexpected EOF in annotator bad\n");
    }
}

TEST_F(Annotations, AuxTextsOfEveryLengthRoundTrip) {
    ASSERT_EQ(open("out", WFDB_WRITE), 0);
    // The lengths cover odd ones, which need a pad byte, an embedded NUL, which shows that the
    // count and not a terminator sets the length, and 255, the most a one-byte count can hold.
    std::vector<std::string> texts = {"a", "ab", "abc", std::string("a\0bc", 4), std::string(255, 'z'), "(N"};
    std::vector<Aux> bufs;
    for (auto &t : texts) bufs.emplace_back(t);
    // The pointers are taken after bufs has reached its full size, as growth could move its
    // elements. Channel 200 lies above 127, so a reader treating it as a signed byte would return
    // -56.
    for (size_t i = 0; i < texts.size(); ++i) {
        WFDB_Annotation a = ann(static_cast<long>(10 * (i + 1)), NOTE, 0, 200, 0, bufs[i].get());
        EXPECT_EQ(putann(0, &a), 0);
    }
    oannclose(0);
    ASSERT_EQ(open("out", WFDB_READ), 0);
    int status;
    std::vector<std::string> got_texts;
    auto got = read_all(0, &status, &got_texts);
    ASSERT_EQ(got.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(got_texts[i], texts[i]);
        EXPECT_EQ(got[i].chan, 200);
    }
    // Readers get a NUL after the counted bytes.
    EXPECT_EQ(got.back().aux[3], 0);
}

// Inputs and outputs are numbered separately, each from 0 in list order: a is input 0, c is input
// 1 and b is output 0. The files differ in their first time, 0 in a and 5 in c, so the time tells
// which one was read.
TEST_F(Annotations, OpeningNumbersAndStatuses) {
    write_file("r.a", hex("00 04 00 00"));
    write_file("r.c", hex("05 04 00 00"));
    std::string a = "a", b = "b", c = "c", bad = "z.z", missing = "nope", rec = "r";
    {
        WFDB_Anninfo list[] = {{&a[0], WFDB_READ}, {&b[0], WFDB_WRITE}, {&c[0], WFDB_READ}};
        ASSERT_EQ(annopen(&rec[0], list, 3), 0);
        WFDB_Annotation x;
        ASSERT_EQ(getann(1, &x), 0);
        EXPECT_EQ(x.time, 5);  // input 1 is c
        WFDB_Annotation w = ann(1, NORMAL);
        EXPECT_EQ(putann(0, &w), 0);
        EXPECT_EQ(putann(1, &w), -2);
        EXPECT_STREQ(wfdberror(), "putann: can't write annotation file 1\n");
        // iannclose renumbers: the former input 1 becomes input 0.
        iannclose(0);
        // The annotator now numbered 0 is c, whose single annotation was read above, so it is at
        // its end.
        ASSERT_EQ(getann(0, &x), -1);
        iannclose(7);  // ignored
    }
    {
        // An illegal stat anywhere: nothing opened.
        WFDB_Anninfo list[] = {{&a[0], WFDB_READ}, {&c[0], 9}};
        EXPECT_EQ(annopen(&rec[0], list, 2), -5);
        EXPECT_STREQ(wfdberror(), "annopen: illegal stat 9 for annotator c, record r\n");
        WFDB_Annotation x;
        // Without a leading "+", annopen also closes what was open before, so no input is left
        // after the refusal.
        EXPECT_EQ(getann(0, &x), -2);
    }
    {
        // Entries before a failing one stay open.
        WFDB_Anninfo list[] = {{&a[0], WFDB_READ}, {&missing[0], WFDB_READ}};
        EXPECT_EQ(annopen(&rec[0], list, 2), -3);
        EXPECT_STREQ(wfdberror(), "annopen: can't read annotator nope for record r\n");
        WFDB_Annotation x;
        EXPECT_EQ(getann(0, &x), 0);
    }
    {
        WFDB_Anninfo list[] = {{&bad[0], WFDB_WRITE}};
        EXPECT_EQ(annopen(&rec[0], list, 1), -4);
        // 46 is the ASCII code of the dot in "z.z".
        EXPECT_STREQ(wfdberror(), "init: illegal character 46 in annotator name\n");
    }
    // "+" keeps what is open and numbers new ones after it.
    std::string plus = "+r";
    WFDB_Anninfo more[] = {{&c[0], WFDB_READ}};
    ASSERT_EQ(open("a", WFDB_READ), 0);
    ASSERT_EQ(annopen(&plus[0], more, 1), 0);
    EXPECT_EQ(plus, "+r");
    WFDB_Annotation x;
    ASSERT_EQ(getann(1, &x), 0);
    EXPECT_EQ(x.time, 5);
    // A record name ending in .hea is trimmed without touching the caller's text.
    std::string hea = "r.hea";
    WFDB_Anninfo one[] = {{&a[0], WFDB_READ}};
    EXPECT_EQ(annopen(&hea[0], one, 1), 0);
    EXPECT_EQ(hea, "r.hea");
}

// Sorting also merges: among annotations with the same time, num and chan the last one written
// wins, and a NOTQRS removes the one it replaces.
TEST_F(Annotations, OutOfOrderFilesAreSortedWhenClosed) {
    ASSERT_EQ(open("of", WFDB_WRITE), 0);
    WFDB_Annotation list[] = {ann(100, NORMAL), ann(50, PVC),         ann(100, APC),       ann(200, NORMAL),
                              ann(50, NOTQRS),  ann(150, NORMAL, 0, 0, 1), ann(150, PVC, 0, 0, 0)};
    for (auto &a : list) EXPECT_EQ(putann(0, &a), 0);
    EXPECT_EQ(annopen(nullptr, nullptr, 0), -6);
    // At 50 the NOTQRS removes the PVC, and at 100 the APC replaces the NORMAL, so the file starts
    // with 64 20, an APC at 100. At 150 both stay, num 0 before num 1, and the NORMAL at 200
    // follows with a NUM word back to 0.
    EXPECT_EQ(read_file("r.of"), hex("64 20 32 14 00 04 01 f0 32 04 00 f0 00 00"));

    // WFDBANNSORT=0: left as written, with the advice to sort it.
    setenv("WFDBANNSORT", "0", 1);
    ASSERT_EQ(open("of", WFDB_WRITE), 0);
    WFDB_Annotation two[] = {ann(100, NORMAL), ann(50, PVC)};
    for (auto &a : two) EXPECT_EQ(putann(0, &a), 0);
    EXPECT_EQ(annopen(nullptr, nullptr, 0), -6);
    unsetenv("WFDBANNSORT");
    EXPECT_STREQ(wfdberror(), "Use the command:\n  sortann -r r -a of\nto rearrange annotations in the correct order.\n");
    Bytes as_written;
    word(as_written, NORMAL, 100);
    // The 10-bit field holds 0 to 1023, so a step back needs a SKIP even when it is small.
    skip(as_written, -50);
    word(as_written, PVC, 0);
    eof(as_written);
    EXPECT_EQ(read_file("r.of"), as_written);
}

TEST_F(Annotations, OrderBookkeeping) {
    // `close` is the result expected from the annopen call that closes the file: -6 when the
    // annotations were marked out of order, else 0. A repeated time on the same channel counts as
    // out of order, except at time 0.
    struct Case { const char *what; std::vector<WFDB_Annotation> list; int close; };
    Case cases[] = {
        {"equal times", {ann(10, NORMAL), ann(10, NORMAL)}, -6},
        {"both at zero", {ann(0, NORMAL), ann(0, NORMAL)}, 0},
        {"later channel", {ann(10, NORMAL), ann(5, NORMAL, 0, 1)}, 0},
        {"increasing", {ann(1, NORMAL), ann(2, NORMAL), ann(3000, NORMAL)}, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open("o", WFDB_WRITE), 0);
        for (auto &a : c.list) EXPECT_EQ(putann(0, &a), 0);
        EXPECT_EQ(annopen(nullptr, nullptr, 0), c.close);
    }
}

TEST_F(Annotations, TimeOverflowIsRefused) {
    ASSERT_EQ(open("o", WFDB_WRITE), 0);
    WFDB_Annotation big = ann(LONG_MAX, NORMAL), small = ann(LONG_MIN, NORMAL), fine = ann(7, NORMAL);
    // The refused annotation leaves no trace: the next one is still encoded as a difference of 7
    // from 0, and the file closes as being in order.
    EXPECT_EQ(putann(0, &big), -1);
    EXPECT_STREQ(wfdberror(), "putann: time overflow in annotation file 0\n");
    EXPECT_EQ(putann(0, &fine), 0);
    EXPECT_EQ(annopen(nullptr, nullptr, 0), 0);
    Bytes want;
    word(want, NORMAL, 7);
    eof(want);
    EXPECT_EQ(read_file("r.o"), want);
    // The minimum fails too, and marks the file out of order.
    ASSERT_EQ(open("o", WFDB_WRITE), 0);
    EXPECT_EQ(putann(0, &small), -1);
    EXPECT_EQ(annopen(nullptr, nullptr, 0), -6);
}

// Each annotator has room for one pushed-back annotation, which the next getann delivers before
// reading on in the file. The file holds annotations at 5 and 10.
TEST_F(Annotations, PushbackRules) {
    write_file("r.atr", hex("05 04 05 04 00 00"));
    ASSERT_EQ(open("atr", WFDB_READ), 0);
    WFDB_Annotation a, b;
    ASSERT_EQ(getann(0, &a), 0);
    EXPECT_EQ(a.time, 5);
    Aux text("hi");
    WFDB_Annotation mine = ann(99, NOTE, 0, 0, 0, text.get());
    EXPECT_EQ(ungetann(0, &mine), 0);
    text.bytes[1] = 'X';  // the library kept its own copy
    // The first pushback still occupies the slot, so the second is refused and the first is kept.
    EXPECT_EQ(ungetann(0, &mine), -1);
    EXPECT_STREQ(wfdberror(), "ungetann: annotation at 99, annotator 0 not pushed back\n");
    ASSERT_EQ(getann(0, &b), 0);
    EXPECT_EQ(b.time, 99);
    EXPECT_EQ(aux_text(b), "hi");
    ASSERT_EQ(getann(0, &b), 0);
    EXPECT_EQ(b.time, 10);
    // NOTQRS cannot be pushed back.
    WFDB_Annotation null_ann = ann(3, NOTQRS);
    // The call reports success but keeps nothing, so the next read finds the end of the file.
    EXPECT_EQ(ungetann(0, &null_ann), 0);
    EXPECT_EQ(getann(0, &b), -1);
    // After the end, a pushed annotation comes once more.
    EXPECT_EQ(ungetann(0, &a), 0);
    ASSERT_EQ(getann(0, &b), 0);
    EXPECT_EQ(b.time, 5);
    EXPECT_EQ(getann(0, &b), -1);
    EXPECT_EQ(ungetann(3, &a), -2);
    EXPECT_STREQ(wfdberror(), "ungetann: annotator 3 is not initialized\n");
}

// iannsettime moves every open input to its first annotation at or after the given time, and
// returns -1 when none of them has one.
TEST_F(Annotations, SettingTheTimeOverSeveralAnnotators) {
    EXPECT_EQ(iannsettime(0), -1);  // none open
    Bytes first, second;
    for (int t : {5, 2, 2, 2}) word(first, NORMAL, t);  // 5, 7, 9, 11
    eof(first);
    word(second, NORMAL, 1);
    eof(second);
    write_file("r.one", first);
    write_file("r.two", second);
    std::string one = "one", two = "two", rec = "r";
    WFDB_Anninfo list[] = {{&one[0], WFDB_READ}, {&two[0], WFDB_READ}};
    ASSERT_EQ(annopen(&rec[0], list, 2), 0);
    WFDB_Annotation a;
    // The first file continues at 9, while the second ends at 1. One input with something left is
    // enough for a result of 0.
    EXPECT_EQ(iannsettime(8), 0);
    ASSERT_EQ(getann(0, &a), 0);
    EXPECT_EQ(a.time, 9);
    EXPECT_EQ(getann(1, &a), -1);
    EXPECT_EQ(iannsettime(100), -1);
    EXPECT_EQ(iannsettime(0), 0);
    ASSERT_EQ(getann(0, &a), 0);
    EXPECT_EQ(a.time, 5);
    ASSERT_EQ(getann(1, &a), 0);
    EXPECT_EQ(a.time, 1);
    // A negative time counts by its magnitude; going back rewinds.
    EXPECT_EQ(iannsettime(-7), 0);
    ASSERT_EQ(getann(0, &a), 0);
    EXPECT_EQ(a.time, 7);
    // LONG_MIN has no positive counterpart in a long; the expected outcome is a rewind to the
    // first annotation.
    EXPECT_EQ(iannsettime(LONG_MIN), 0);
    ASSERT_EQ(getann(0, &a), 0);
    EXPECT_EQ(a.time, 5);
}

// An AHA record has 16 bytes: a zero, the AHA letter, the time in four bytes with the high half
// first, a two-byte serial number, subtyp, the MIT code and six bytes of aux text. The time 70000
// is 0x11170, stored as 01 00 70 11.
TEST_F(Annotations, AhaWriterAndReader) {
    ASSERT_EQ(open("aha", WFDB_AHA_WRITE), 0);
    Aux afib("(AFIB"), longer("12345678");
    WFDB_Annotation list[] = {ann(0, NORMAL), ann(10, RHYTHM, 0, 0, 0, afib.get()), ann(70000, PVC, 3, 4, 2),
                              ann(70001, NOISE, -1, 0, 0, longer.get())};
    for (auto &a : list) EXPECT_EQ(putann(0, &a), 0);
    oannclose(0);
    Bytes want = hex("00 4e 00 00 00 00 01 00 00 01 00 00 00 00 00 00 "
                     "00 4f 00 00 0a 00 02 00 00 1c 28 41 46 49 42 00 "
                     "00 56 01 00 70 11 03 00 03 05 00 00 00 00 00 00 "
                     "00 55 01 00 71 11 04 00 ff 0e 31 32 33 34 35 36");
    // The rest of the 1024-byte block is filled with 0xFF, which also marks the end for the
    // reader.
    want.resize(1024, 0xFF);
    EXPECT_EQ(read_file("r.aha"), want);

    ASSERT_EQ(open("aha", WFDB_AHA_READ), 0);
    int status;
    std::vector<std::string> texts;
    auto got = read_all(0, &status, &texts);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(got.size(), 4u);
    // The stored MIT code comes back in chan; RHYTHM has no AHA letter.
    EXPECT_EQ(got[0].anntyp, NORMAL);
    EXPECT_EQ(got[0].chan, NORMAL);
    EXPECT_EQ(got[1].anntyp, NOTE);
    EXPECT_EQ(got[1].chan, RHYTHM);
    // The six aux bytes are returned whole, so the NUL padding counts as part of the text, and the
    // longer text above was cut to six characters.
    EXPECT_EQ(texts[1], std::string("(AFIB\0", 6));
    EXPECT_EQ(got[2].time, 70000);
    EXPECT_EQ(got[2].subtyp, 3);
    // The channel 4 and num 2 that were written have no place in the record: chan returns the PVC
    // code 5, and num returns 0.
    EXPECT_EQ(got[2].chan, 5);
    EXPECT_EQ(got[2].num, 0);
    EXPECT_EQ(got[3].anntyp, NOISE);
    EXPECT_EQ(texts[3], "123456");
}

// AHA files carry no prologue: no time-resolution note, no definitions.
TEST_F(Annotations, AhaFilesHaveNoPrologue) {
    // With this frequency set, a MIT file would start with a time-resolution note. It is set back
    // to 0 below so that it does not reach later files.
    setafreq(1000);
    ASSERT_EQ(open("aha", WFDB_AHA_WRITE), 0);
    WFDB_Annotation a = ann(5, NORMAL);
    EXPECT_EQ(putann(0, &a), 0);
    oannclose(0);
    setafreq(0);
    Bytes want = hex("00 4e 00 00 05 00 01 00 00 01 00 00 00 00 00 00");
    want.resize(1024, 0xFF);
    EXPECT_EQ(read_file("r.aha"), want);
}

TEST_F(Annotations, AhaPaddingAndHandMadeRecords) {
    // At least one 0xFF record must follow the data: 63 records take 1008 bytes and leave room for
    // it, while 64 fill 1024 bytes exactly and need a second block.
    struct Pad { int records; size_t size; } pads[] = {{0, 1024}, {5, 1024}, {63, 1024}, {64, 2048}};
    for (auto &p : pads) {
        SCOPED_TRACE(p.records);
        ASSERT_EQ(open("pad", WFDB_AHA_WRITE), 0);
        for (int i = 0; i < p.records; ++i) {
            WFDB_Annotation a = ann(i + 1, NORMAL);
            putann(0, &a);
        }
        annopen(nullptr, nullptr, 0);
        EXPECT_EQ(read_file("r.pad").size(), p.size);
    }
    // U with subtyp byte 0 is NOISE -1; serial 0 warns; X is no code; a file
    // without its 0xFF end stops with -3.
    Bytes b = hex("00 55 00 00 05 00 01 00 00 0e 00 00 00 00 00 00 "
                  "00 4e 00 00 06 00 00 00 00 01 61 62 00 00 00 00 "
                  "00 58 00 00 07 00 03 00 00 00 00 00 00 00 00 00");
    write_file("r.hand", b);
    // Opened as MIT: the signature makes it AHA, with a warning.
    ASSERT_EQ(open("hand", WFDB_READ), 0);
    int status;
    std::vector<std::string> texts;
    auto got = read_all(0, &status, &texts);
    EXPECT_EQ(status, -3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].anntyp, NOISE);
    EXPECT_EQ(got[0].subtyp, -1);
    EXPECT_EQ(got[1].anntyp, NORMAL);
    EXPECT_EQ(texts[1], std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(got[2].anntyp, 0);
}

// Times written at 1000 ticks per second are scaled to the record's frequency on reading. The
// prologue annotations are consumed by the library, so three annotations come back.
TEST_F(Annotations, FileTimeResolutionIsConvertedToTheRecordFrequency) {
    setafreq(1000);
    EXPECT_EQ(getafreq(), 1000);
    ASSERT_EQ(open("res", WFDB_WRITE), 0);
    WFDB_Annotation list[] = {ann(0, NORMAL), ann(1000, NORMAL), ann(1001, NORMAL)};
    for (auto &a : list) EXPECT_EQ(putann(0, &a), 0);
    oannclose(0);
    setafreq(0);
    Bytes want;
    word(want, NOTE, 0);
    aux(want, "## time resolution: 1000");
    // The prologue ends with a type 0 annotation at time 0. Its plain word would be 00 00, the end
    // of the file, so it is written as a SKIP of -1 followed by a difference of 1.
    skip(want, -1);
    word(want, 0, 1);
    word(want, NORMAL, 0);
    word(want, NORMAL, 1000);
    word(want, NORMAL, 1);
    eof(want);
    EXPECT_EQ(read_file("r.res"), want);

    // Record r's header says 250 Hz, but annopen never reads it: with no
    // frequency known the times stay in the file's ticks.
    write_file("r.hea", hex("72 20 30 20 32 35 30 20 31 30 0d 0a"));  // "r 0 250 10\r\n"
    // At 250 Hz the time 1001 becomes 250.25 and is returned as 250, and at 360 Hz 360.36 becomes
    // 360. In the last case isigopen reads the header and so supplies the 250 Hz.
    struct Case { double freq; bool open_record; long t1, t2; } cases[] = {
        {250, false, 250, 250}, {360, false, 360, 360}, {0, false, 1000, 1001}, {0, true, 250, 250}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.freq);
        // Clears the frequency left by the previous case, without which the case with no known
        // frequency would still scale its times.
        wfdbquit();
        if (c.freq > 0) setsampfreq(c.freq);
        if (c.open_record) ASSERT_EQ(isigopen(const_cast<char *>("r"), nullptr, 0), 0);
        ASSERT_EQ(open("res", WFDB_READ), 0);
        EXPECT_EQ(sampfreq(nullptr), c.open_record ? 250 : c.freq);
        int status;
        auto got = read_all(0, &status);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].time, 0);
        EXPECT_EQ(got[1].time, c.t1);
        EXPECT_EQ(got[2].time, c.t2);
    }
}

// The null word is the difference between the two states: a flush writes the annotation alone, and
// wfdbquit closes the file and adds 00 00.
TEST_F(Annotations, FlushWritesWhatIsBuffered) {
    ASSERT_EQ(open("fl", WFDB_WRITE), 0);
    WFDB_Annotation a = ann(3, NORMAL);
    EXPECT_EQ(putann(0, &a), 0);
    wfdbflush();
    EXPECT_EQ(read_file("r.fl"), hex("03 04"));
    wfdbquit();
    EXPECT_EQ(read_file("r.fl"), hex("03 04 00 00"));
}

}  // namespace

namespace {

// Random bytes, MIT and AHA alike: every read ends in -1 or -3, after at
// most one annotation per byte.
TEST_F(Annotations, RandomFilesEndInAStatus) {
    // The fixed seed makes every run use the same bytes, so a failing round can be repeated. The
    // generator returns bits 16 to 23 because the lowest bits of such a sequence repeat quickly.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // The size ranges from 0 to 255 * 4 + 3 = 1023 bytes, so empty and odd-sized files can
        // occur.
        Bytes b(static_cast<size_t>(next()) * 4 + next() % 4);
        for (auto &x : b) x = next();
        if (round % 3 == 0 && b.size() >= 2) {
            b[0] = 0;
            b[1] = 'N';  // looks like AHA
        }
        write_file("r.rnd", b);
        ASSERT_EQ(open("rnd", WFDB_READ), 0);
        std::vector<long> first;
        WFDB_Annotation a;
        int rc;
        while ((rc = getann(0, &a)) == 0) {
            first.push_back(a.time);
            // Stops the test if a reader keeps returning annotations without using up input, which
            // would otherwise loop forever.
            ASSERT_LE(first.size(), b.size());
        }
        EXPECT_TRUE(rc == -1 || rc == -3) << rc;
    }
}

}  // namespace
