// Write paths over our real library, through the modules: a failure of any
// write is raised at the latest where the data must be durable (newheader,
// setheader, wfdbflush, oannclose, wfdbquit), naming the file; a refused
// description, annotation or template is raised before anything is lost.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <wfdb/wfdb.h>

#include "harness.hpp"
#include "scratch.hpp"

using namespace vordtest;

namespace {

// True for folders and devices as well as files. stat follows symbolic links, so a link whose
// target is missing counts as absent.
bool exists(const std::string &name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

// Cuts at the first CR or LF, so the expected record lines need no line end. Without one,
// find_first_of gives npos and the whole text is returned.
std::string first_line(const std::string &name) {
    std::string text = read_file(name);
    return text.substr(0, text.find_first_of("\r\n"));
}

// Fixture with helpers that open an output and feed it through the modules. Most return the Result
// without judging it, since a test may expect the failure.
class WriteReliabilityE2E : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // VORD_newheader refuses to write without a sampling frequency, and HeaderRefusals sets it
        // to 0, so it is set anew before each test. It is also the 250 in the expected record
        // lines.
        Arr f = num(250);
        call("VORD_setsampfreq", {f.get()});
    }
    // Opens one format-16 output signal in `file`.
    void open_one(const std::string &file) {
        std::vector<Sig> s(1);
        s[0].fname = file;
        s[0].fmt = 16;
        Arr S = sig_struct(s);
        Result r = call("VORD_osigfopen", {S.get()});
        // A failed ASSERT leaves only this helper: the test is marked as failed but goes on after
        // the call.
        ASSERT_FALSE(r.raised) << r.message;
    }
    Result put_rows(int n) {
        std::vector<double> v(static_cast<size_t>(n));
        // Row i holds the value i, so 10 rows are 0 to 9 in a single column, matching the one
        // signal of open_one.
        for (int i = 0; i < n; ++i) v[i] = i;
        Arr X = nums(static_cast<size_t>(n), 1, v);
        return call("VORD_putvec", {X.get()});
    }
    Result open_annotator(const std::string &record) {
        std::vector<std::vector<Arr>> v(1);
        // The values are pushed in the order of the field names given to structs below: name
        // first, then stat.
        v[0].push_back(str("atr"));
        v[0].push_back(str("WFDB_WRITE"));
        Arr info = structs(1, 1, {"name", "stat"}, std::move(v));
        Arr rec = str(record);
        return call("VORD_annopen", {rec.get(), info.get()});
    }
    // n annotations N at times 1..n (anntyp and aux as given for the first).
    Arr annotations(int n, double first_anntyp = 1, Arr first_aux = nullptr, const std::string &aux = "") {
        std::vector<std::vector<Arr>> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The six values follow the field order time, anntyp, subtyp, chan, num, aux. Times
            // start at 1 and rise by 1.
            v[i].push_back(num(i + 1));
            v[i].push_back(num(i == 0 ? first_anntyp : 1));
            v[i].push_back(num(0));
            v[i].push_back(num(0));
            v[i].push_back(num(0));
            // first_aux is moved from at i == 0 only, and the test on i comes first, so the
            // emptied pointer is not looked at again. Without a first_aux the first element gets
            // aux like the others.
            v[i].push_back(i == 0 && first_aux ? std::move(first_aux) : str(aux));
        }
        return structs(static_cast<size_t>(n), 1, {"time", "anntyp", "subtyp", "chan", "num", "aux"}, std::move(v));
    }
};

const char kFull[] = "/dev/full";

TEST_F(WriteReliabilityE2E, SignalFileThatTakesNothing) {
    if (!exists(kFull)) GTEST_SKIP() << "no /dev/full";
    open_one(kFull);
    Result p = put_rows(5000);  // buffered: not yet a failure
    ASSERT_FALSE(p.raised) << p.message;
    Arr rec = str("full");
    // Writing the header forces the buffered samples out first, so the failure that VORD_putvec
    // could not see yet is raised here, with the group and the file named.
    Result h = call("VORD_newheader", {rec.get()});
    EXPECT_EQ(h.message, "Failure: write error in signal group 0: /dev/full: No space left on device");
    // The header does not claim the 5000 samples that never reached the file.
    EXPECT_EQ(first_line("full.hea"), "full 1 250 0");
    Result q = call("VORD_wfdbquit", {});
    EXPECT_FALSE(q.raised) << q.message;  // reported once
}

TEST_F(WriteReliabilityE2E, EachDurablePointRaisesAFailureFoundThere) {
    if (!exists(kFull)) GTEST_SKIP() << "no /dev/full";
    // The annotation file is named after the record and the annotator, full.atr. The link sends
    // what is written under that name to the full device.
    ASSERT_EQ(symlink(kFull, "full.atr"), 0);
    struct Case {
        const char *what;
        bool annotations;
        const char *module;
        std::string message;
    };
    // The wording depends on where the failure is found: on quitting, the library function that
    // closes the output, osigclose or oannclose, is named, while a flush of signals names none.
    const std::vector<Case> cases = {
        {"signals, wfdbflush", false, "VORD_wfdbflush",
         "Failure: write error in signal group 0: /dev/full: No space left on device"},
        {"signals, wfdbquit", false, "VORD_wfdbquit",
         "Failure: osigclose: write error in signal group 0: /dev/full: No space left on device"},
        {"annotations, oannclose", true, "VORD_oannclose",
         "Failure: oannclose: write error on annotation file full.atr: No space left on device"},
        {"annotations, wfdbflush", true, "VORD_wfdbflush",
         "Failure: wfdbflush: write error on annotation file full.atr: No space left on device"},
        {"annotations, wfdbquit", true, "VORD_wfdbquit",
         "Failure: oannclose: write error on annotation file full.atr: No space left on device"},
    };
    Arr zero = num(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.annotations) {
            ASSERT_FALSE(open_annotator("full").raised);
            Arr a = annotations(3);
            // Three annotations stay in the buffer, so this call succeeds and the failure is left
            // for the module under test.
            Result w = call("VORD_putann", {zero.get(), a.get()});
            ASSERT_FALSE(w.raised) << w.message;
        } else {
            open_one(kFull);
            ASSERT_FALSE(put_rows(10).raised);
        }
        std::vector<const mxArray *> in;
        // Only VORD_oannclose takes an argument, the annotator number 0; the flush and quit
        // modules are called without any.
        if (std::string(c.module) == "VORD_oannclose") in.push_back(zero.get());
        EXPECT_EQ(call(c.module, in).message, c.message);
        // Closes what the case left open, so the next one starts afresh, and shows that a failure
        // already raised is not raised again.
        EXPECT_FALSE(call("VORD_wfdbquit", {}).raised);
    }
}

TEST_F(WriteReliabilityE2E, PutannOnAFullDiskRaisesTheAnnotationNotWritten) {
    if (!exists(kFull)) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(symlink(kFull, "full.atr"), 0);
    ASSERT_FALSE(open_annotator("full").raised);
    // About 290 KB: more than the library and its file layer buffer.
    Arr zero = num(0), a = annotations(1400, 1, nullptr, std::string(200, 'x'));
    Result w = call("VORD_putann", {zero.get(), a.get()});
    EXPECT_TRUE(w.raised);
    // rfind with position 0 tests for a beginning. The number that follows is left unchecked,
    // because which annotation fails depends on the buffer sizes.
    EXPECT_EQ(w.message.rfind("Failure: annotation ", 0), 0u) << w.message;
    EXPECT_NE(w.message.find("not written: putann: write error on annotation file full.atr: No space left on device"),
              std::string::npos)
        << w.message;
    // Reported once: closing the file does not raise it again.
    Result c = call("VORD_oannclose", {zero.get()});
    EXPECT_FALSE(c.raised) << c.message;
}

TEST_F(WriteReliabilityE2E, AnnotationsStillBufferedAreReportedAtClose) {
    if (!exists(kFull)) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(symlink(kFull, "full.atr"), 0);
    ASSERT_FALSE(open_annotator("full").raised);
    Arr zero = num(0), a = annotations(300);  // all of them in the library's buffer
    // Nothing has reached the device yet, so success here does not mean that the annotations are
    // stored; only closing tells.
    Result w = call("VORD_putann", {zero.get(), a.get()});
    ASSERT_FALSE(w.raised) << w.message;
    EXPECT_EQ(call("VORD_oannclose", {zero.get()}).message,
              "Failure: oannclose: write error on annotation file full.atr: No space left on device");
}

TEST_F(WriteReliabilityE2E, RefusedDescriptionsAreRaised) {
    struct Case {
        const char *what;
        std::vector<std::string> files;
        std::vector<unsigned> groups;
        std::string message;
    };
    // A space or a line break in a file name would split the signal line of the header. In the
    // fourth case signals 0 and 2 name a.dat from groups 0 and 2, and two groups cannot share a
    // file.
    const std::vector<Case> cases = {
        {"space", {"a b.dat"}, {0}, "Failure: incorrect signal description: osigfopen: illegal file name for signal 0"},
        {"newline", {"a\nb.dat"}, {0}, "Failure: incorrect signal description: osigfopen: illegal file name for signal 0"},
        {"empty", {""}, {0}, "Failure: incorrect signal description: osigfopen: illegal file name for signal 0"},
        {"two groups, one file", {"a.dat", "b.dat", "a.dat"}, {0, 1, 2},
         "Failure: incorrect signal description: osigfopen: file a.dat is named by the groups of signals 0 and 2"},
        {"read-only folder", {"ro/a.dat"}, {0}, "Failure: unable to open output signal(s): osigfopen: can't open ro/a.dat"},
    };
    // A folder where a file is needed stands in for one that cannot be written
    // (as root, permissions do not stop a write).
    write_file("ro", "not a folder");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Sig> s(c.files.size());
        for (size_t i = 0; i < s.size(); ++i) {
            s[i].fname = c.files[i];
            s[i].group = c.groups[i];
            s[i].fmt = 16;
        }
        Arr S = sig_struct(s);
        EXPECT_EQ(call("VORD_osigfopen", {S.get()}).message, c.message);
        // The case with two groups names a.dat first, so its absence shows that the names are
        // checked before a file is created.
        EXPECT_FALSE(exists("a.dat"));
    }
    std::vector<Sig> s(1);
    s[0].fname = "d.dat";
    // A description of 10000 characters is more than the library accepts; it is refused, not
    // shortened.
    s[0].desc = std::string(10000, 'x');
    Arr S = sig_struct(s);
    EXPECT_EQ(call("VORD_osigfopen", {S.get()}).message,
              "Failure: incorrect signal description: osigfopen: error in specification of signal 0");
}

TEST_F(WriteReliabilityE2E, PutvecWithNothingOpenIsRefused) {
    // After a refused VORD_osigfopen nothing is open: the rows would be lost.
    std::vector<Sig> s(1);
    s[0].fname = "a b.dat";
    Arr S = sig_struct(s);
    EXPECT_TRUE(call("VORD_osigfopen", {S.get()}).raised);
    EXPECT_EQ(put_rows(100).message, "No output signals are open: the samples would be lost.");
}

TEST_F(WriteReliabilityE2E, HeaderRefusals) {
    open_one("h.dat");
    ASSERT_FALSE(put_rows(10).raised);
    // A folder already has the header's name, so creating the file fails even for root.
    ASSERT_EQ(mkdir("h.hea", 0755), 0);  // a header that cannot be created
    Arr rec = str("h");
    EXPECT_EQ(call("VORD_newheader", {rec.get()}).message,
              "Failure: the header was not written: newheader: can't create header for record h");
    Arr zero = num(0);
    // A frequency of 0 counts as not set. The signals of h.dat are still open, so the missing
    // frequency is the only reason for the next refusal.
    call("VORD_setsampfreq", {zero.get()});
    Arr other = str("other");
    EXPECT_EQ(call("VORD_newheader", {other.get()}).message,
              "No sampling frequency is set: call VORD_setsampfreq before writing a header.");
    // The refusal comes before the file is created, so no empty header is left behind.
    EXPECT_FALSE(exists("other.hea"));
}

TEST_F(WriteReliabilityE2E, InputDataFileIsNotTruncated) {
    // The checksum 6 is the sum of the samples 1, 2 and 3.
    write_file("in.hea", "in 1 250 3\r\nin.dat 16 200 12 0 0 6 0\r\n");
    const std::string data = fmt16({1, 2, 3});
    write_file("in.dat", data);
    Arr rec = str("in");
    // in.dat must be open for reading when it is asked for as output: opening it for writing would
    // empty the file that is still being read.
    ASSERT_FALSE(call("VORD_isigopen", {rec.get()}).raised);
    std::vector<Sig> s(1);
    s[0].fname = "in.dat";
    s[0].fmt = 16;
    Arr S = sig_struct(s);
    EXPECT_EQ(call("VORD_osigfopen", {S.get()}).message,
              "Failure: unable to open output signal(s): osigfopen: can't open in.dat");
    // The error alone would not prove this, since a file can be emptied before a call fails; the
    // bytes are compared too.
    EXPECT_EQ(read_file("in.dat"), data);
}

TEST_F(WriteReliabilityE2E, TemplateCannotNameAFileOutsideTheFolder) {
    // The test works one level down, so that ../keep.dat lies outside the current folder yet still
    // inside the scratch folder.
    ASSERT_EQ(mkdir("w", 0755), 0);
    write_file("keep.dat", "precious");
    ASSERT_EQ(chdir("w"), 0);
    write_file("tmpl.hea", "tmpl 1 250\r\n../keep.dat 16 200 12 0 0\r\n");
    Arr rec = str("tmpl"), one = num(1);
    // The file name comes from the template's text, not from the caller, so one that leads out of
    // the folder is refused. The contents of keep.dat are checked next, as opening it for output
    // would have emptied it.
    EXPECT_EQ(call("VORD_osigopen", {rec.get(), one.get()}).message, "Failure: unable to open output signal(s)");
    EXPECT_EQ(read_file("../keep.dat"), "precious");
    // The caller's own name is followed.
    std::vector<Sig> s(1);
    s[0].fname = "../mine.dat";
    s[0].fmt = 16;
    Arr S = sig_struct(s);
    EXPECT_FALSE(call("VORD_osigfopen", {S.get()}).raised);
    call("VORD_wfdbquit", {});
    EXPECT_TRUE(exists("../mine.dat"));
    // Returns to the scratch folder, so that relative names mean the same as before the test.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

TEST_F(WriteReliabilityE2E, RefusedAnnotationsLeaveTheFileAsItWas) {
    ASSERT_FALSE(open_annotator("ann").raised);
    Arr zero = num(0);
    Arr ok = annotations(2);
    // Two accepted annotations come first, so the file has contents that the refused calls could
    // damage.
    ASSERT_FALSE(call("VORD_putann", {zero.get(), ok.get()}).raised);
    // Only the first of the three elements is wrong, a code above 58 or a number in place of a
    // text. The two good ones after it must not be written either.
    Arr bad_code = annotations(3, 63), bad_aux = annotations(3, 1, nums(1, 1, {7}));
    EXPECT_EQ(call("VORD_putann", {zero.get(), bad_code.get()}).message,
              "Field 'anntyp' of element 1 of the annotations must be a code from 0 to 58.");
    EXPECT_EQ(call("VORD_putann", {zero.get(), bad_aux.get()}).message,
              "Field 'aux' of element 1 of the annotations must be a text.");
    EXPECT_FALSE(call("VORD_oannclose", {zero.get()}).raised);
    // N at 1 and at 2, then the end word: nothing of the refused calls.
    EXPECT_EQ(read_file("ann.atr"), std::string("\x01\x04\x01\x04\x00\x00", 6));
}

// VORD_putvec's block write over our library gives the bytes the format
// defines for the truncated values, across several of the library's blocks.
TEST_F(WriteReliabilityE2E, PutvecMatrixInOneCall) {
    std::vector<Sig> s(2);
    // Both signals name the same file, so their samples alternate in it.
    s[0].fname = s[1].fname = "m.dat";
    s[0].fmt = s[1].fmt = 16;
    Arr S = sig_struct(s);
    ASSERT_FALSE(call("VORD_osigfopen", {S.get()}).raised);
    // An odd number of rows does not fill a whole number of even-sized blocks, so the partly
    // filled last block is covered too.
    const size_t rows = 100003;
    std::vector<double> m(rows * 2);
    std::vector<int> stream;
    for (size_t i = 0; i < rows; ++i) {
        m[i] = static_cast<double>(i % 3000) + 0.9;           // column 1: fractions dropped
        // The second column starts at index rows. Dropping the fraction goes toward zero: for i =
        // 1 the value -1.9 must become -1, not -2, and for i = 0 both columns give 0.
        m[rows + i] = -static_cast<double>(i % 5000) - 0.9;  // column 2
    }
    for (size_t i = 0; i < rows; ++i) {
        // The expected stream runs frame by frame, unlike the matrix, which is stored column by
        // column.
        stream.push_back(static_cast<int>(i % 3000));
        stream.push_back(-static_cast<int>(i % 5000));
    }
    Arr X = nums(rows, 2, m);
    Result r = call("VORD_putvec", {X.get()});
    ASSERT_FALSE(r.raised) << r.message;
    Arr rec = str("m");
    ASSERT_FALSE(call("VORD_newheader", {rec.get()}).raised);
    // The header counts samples per signal, so it says 100003 although 200006 values were written.
    EXPECT_EQ(first_line("m.hea"), "m 2 250 100003");
    ASSERT_FALSE(call("VORD_wfdbquit", {}).raised);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both contents, 400012 bytes
    // each.
    EXPECT_TRUE(read_file("m.dat") == fmt16(stream));
}

}  // namespace
