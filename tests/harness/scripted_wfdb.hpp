// The scripted WFDB library: a definition of every function of wfdb.h that
// logs the call (name and arguments as text, with copies of the texts and
// records handed in) and returns what the test scripted. Linked into the
// module test program with its symbols exported, so the modules loaded by
// the harness bind to these definitions instead of libwfdb.so.
#pragma once

#include <gtest/gtest.h>
#include <wfdb/wfdb.h>

#include <functional>
#include <string>
#include <vector>

// Every function of wfdb.h: X(result type, name, parameters, argument names, copy)
#define VORD_SCRIPTED_FUNCTIONS(X)                                                                       \
    X(int, annopen, (char *record, WFDB_Anninfo *aiarray, unsigned int nann), (record, aiarray, nann),   \
      copy_anninfo(c, aiarray, nann))                                                                    \
    X(int, isigopen, (char *record, WFDB_Siginfo *siarray, int nsig), (record, siarray, nsig), none())   \
    X(int, osigopen, (char *record, WFDB_Siginfo *siarray, unsigned int nsig), (record, siarray, nsig),  \
      none())                                                                                            \
    X(int, osigfopen, (WFDB_Siginfo *siarray, unsigned int nsig), (siarray, nsig),                       \
      copy_siginfo(c, siarray, nsig))                                                                    \
    X(int, wfdbinit,                                                                                     \
      (char *record, WFDB_Anninfo *aiarray, unsigned int nann, WFDB_Siginfo *siarray, unsigned int nsig), \
      (record, aiarray, nann, siarray, nsig), copy_anninfo(c, aiarray, nann))                            \
    X(int, findsig, (char *signame), (signame), none())                                                  \
    X(void, iannclose, (WFDB_Annotator an), (an), none())                                                \
    X(void, oannclose, (WFDB_Annotator an), (an), none())                                                \
    X(void, wfdbquit, (void), (), none())                                                                \
    X(void, wfdbflush, (void), (), none())                                                               \
    X(int, getspf, (void), (), none())                                                                   \
    X(void, setgvmode, (int mode), (mode), none())                                                       \
    X(int, getgvmode, (void), (), none())                                                                \
    X(int, setifreq, (WFDB_Frequency freq), (freq), none())                                              \
    X(WFDB_Frequency, getifreq, (void), (), none())                                                      \
    X(int, getvec, (WFDB_Sample * vector), (vector), none())                                             \
    X(int, getframe, (WFDB_Sample * vector), (vector), none())                                           \
    X(int, putvec, (WFDB_Sample * vector), (vector), copy_samples(c, vector))                            \
    X(int, isigsettime, (WFDB_Time t), (t), none())                                                      \
    X(int, isgsettime, (WFDB_Group g, WFDB_Time t), (g, t), none())                                      \
    X(WFDB_Time, tnextvec, (WFDB_Signal s, WFDB_Time t), (s, t), none())                                 \
    X(WFDB_Sample, sample, (WFDB_Signal s, WFDB_Time t), (s, t), none())                                 \
    X(int, sample_valid, (void), (), none())                                                             \
    X(int, getann, (WFDB_Annotator a, WFDB_Annotation * annot), (a, annot), none())                      \
    X(int, ungetann, (WFDB_Annotator a, WFDB_Annotation * annot), (a, annot), copy_annotation(c, annot)) \
    X(int, putann, (WFDB_Annotator a, WFDB_Annotation * annot), (a, annot), copy_annotation(c, annot))   \
    X(int, iannsettime, (WFDB_Time t), (t), none())                                                      \
    X(void, setafreq, (WFDB_Frequency f), (f), none())                                                   \
    X(WFDB_Frequency, getafreq, (void), (), none())                                                      \
    X(char *, ecgstr, (int code), (code), none())                                                        \
    X(int, strecg, (char *mnemonic), (mnemonic), none())                                                 \
    X(int, setecgstr, (int code, char *mnemonic), (code, mnemonic), none())                              \
    X(char *, annstr, (int code), (code), none())                                                        \
    X(int, strann, (char *mnemonic), (mnemonic), none())                                                 \
    X(int, setannstr, (int code, char *mnemonic), (code, mnemonic), none())                              \
    X(char *, anndesc, (int code), (code), none())                                                       \
    X(int, setanndesc, (int code, char *description), (code, description), none())                       \
    X(int, wfdb_isann, (int code), (code), none())                                                       \
    X(int, wfdb_isqrs, (int code), (code), none())                                                       \
    X(int, wfdb_setisqrs, (int code, int newval), (code, newval), none())                                \
    X(int, wfdb_map1, (int code), (code), none())                                                        \
    X(int, wfdb_setmap1, (int code, int newval), (code, newval), none())                                 \
    X(int, wfdb_map2, (int code), (code), none())                                                        \
    X(int, wfdb_setmap2, (int code, int newval), (code, newval), none())                                 \
    X(int, wfdb_ammap, (int code), (code), none())                                                       \
    X(int, wfdb_mamap, (int code, int subtype), (code, subtype), none())                                 \
    X(int, wfdb_annpos, (int code), (code), none())                                                      \
    X(int, wfdb_setannpos, (int code, int newval), (code, newval), none())                               \
    X(char *, timstr, (WFDB_Time t), (t), none())                                                        \
    X(char *, mstimstr, (WFDB_Time t), (t), none())                                                      \
    X(WFDB_Time, strtim, (char *string), (string), none())                                               \
    X(char *, datstr, (WFDB_Date d), (d), none())                                                        \
    X(WFDB_Date, strdat, (char *string), (string), none())                                               \
    X(int, adumuv, (WFDB_Signal s, WFDB_Sample a), (s, a), none())                                       \
    X(WFDB_Sample, muvadu, (WFDB_Signal s, int microvolts), (s, microvolts), none())                     \
    X(double, aduphys, (WFDB_Signal s, WFDB_Sample a), (s, a), none())                                   \
    X(WFDB_Sample, physadu, (WFDB_Signal s, double v), (s, v), none())                                   \
    X(int, calopen, (char *file), (file), none())                                                        \
    X(int, getcal, (char *description, char *units, WFDB_Calinfo *cal), (description, units, cal), none()) \
    X(int, putcal, (WFDB_Calinfo * cal), (cal), none())                                                  \
    X(int, newcal, (char *file), (file), none())                                                         \
    X(void, flushcal, (void), (), none())                                                                \
    X(char *, getinfo, (char *record), (record), none())                                                 \
    X(int, putinfo, (char *info), (info), none())                                                        \
    X(int, newheader, (char *record), (record), none())                                                  \
    X(int, setheader, (char *record, WFDB_Siginfo *siarray, unsigned int nsig), (record, siarray, nsig), \
      copy_siginfo(c, siarray, nsig))                                                                    \
    X(int, setmsheader, (char *record, char **segnames, unsigned int nsegments),                         \
      (record, segnames, nsegments), copy_texts(c, segnames, nsegments))                                 \
    X(int, wfdbgetskew, (WFDB_Signal s), (s), none())                                                    \
    X(void, wfdbsetiskew, (WFDB_Signal s, int skew), (s, skew), none())                                  \
    X(void, wfdbsetskew, (WFDB_Signal s, int skew), (s, skew), none())                                   \
    X(long, wfdbgetstart, (WFDB_Signal s), (s), none())                                                  \
    X(void, wfdbsetstart, (WFDB_Signal s, long bytes), (s, bytes), none())                               \
    X(int, wfdbputprolog, (char *prolog, long bytes, WFDB_Signal s), (prolog, bytes, s), none())         \
    X(WFDB_Frequency, sampfreq, (char *record), (record), none())                                        \
    X(int, setsampfreq, (WFDB_Frequency f), (f), none())                                                 \
    X(WFDB_Frequency, getcfreq, (void), (), none())                                                      \
    X(void, setcfreq, (WFDB_Frequency f), (f), none())                                                   \
    X(double, getbasecount, (void), (), none())                                                          \
    X(void, setbasecount, (double count), (count), none())                                               \
    X(int, setbasetime, (char *string), (string), none())                                                \
    X(void, wfdbquiet, (void), (), none())                                                               \
    X(void, wfdbverbose, (void), (), none())                                                             \
    X(char *, wfdberror, (void), (), none())                                                             \
    X(void, setwfdb, (char *path), (path), none())                                                       \
    X(char *, getwfdb, (void), (), none())                                                               \
    X(int, setibsize, (int size), (size), none())                                                        \
    X(int, setobsize, (int size), (size), none())                                                        \
    X(char *, wfdbfile, (char *type, char *record), (type, record), none())                              \
    X(void, wfdbmemerr, (int exit_on_error), (exit_on_error), none())                                    \
    X(const char *, wfdbversion, (void), (), none())                                                     \
    X(const char *, wfdbldflags, (void), (), none())                                                     \
    X(const char *, wfdbcflags, (void), (), none())                                                      \
    X(const char *, wfdbdefwfdb, (void), (), none())                                                     \
    X(const char *, wfdbdefwfdbcal, (void), (), none())

namespace scripted {

// Copies of what a call handed the library (the originals are temporaries of
// the module call).
struct SigCopy {
    // Filled by copy_text, so a null pointer and a text that really reads "(null)" look the same
    // here. An empty string stays empty, which keeps it apart from null.
    std::string fname, desc, units;  // "(null)" for a null pointer
    // Copied from the record without conversion. The zeros are starting values that copy_siginfo
    // overwrites for every entry it logs, so a zero in a logged entry is what the module passed.
    double gain = 0;
    int initval = 0;
    unsigned group = 0;
    int fmt = 0, spf = 0, bsize = 0, adcres = 0, adczero = 0, baseline = 0;
    long nsamp = 0;
    int cksum = 0;
};
// One element of the annotator array given to annopen or wfdbinit. The entries keep the array's
// order, so index 0 is the first annotator the module named.
struct AnninfoCopy {
    std::string name;  // "(null)" for a null pointer
    // The record's stat value as a plain number, to be compared with the constants of wfdb.h such
    // as WFDB_READ or WFDB_WRITE.
    int stat = 0;
};
// Snapshot of the annotation passed to putann or ungetann, taken before the handler runs, so a
// handler that changes the record does not alter what the log shows. getann is logged without one,
// because its record is a result to be filled in rather than an input.
struct AnnCopy {
    long time = 0;
    // Widened to int so that a failed comparison prints a number instead of a character.
    int anntyp = 0, subtyp = 0, chan = 0, num = 0;  // as the record's char types give them
    // Separates a null aux pointer (false) from an aux string whose count byte is 0 (true, with
    // aux empty). Checking aux alone cannot tell these two cases apart.
    bool has_aux = false;
    // Exactly as many bytes as the count byte says. A terminating zero shows up here only if the
    // module included it in that count.
    std::string aux;  // the aux bytes after the count byte
};

// The record vectors below stay empty unless the function's entry in the list has a copy
// expression that fills them. The log builds a Call by position, so a member added or moved here
// needs the same change in note().
struct Call {
    std::string name;
    // The quotes keep a null pointer apart from a text that spells it: findsig(null) against
    // findsig("null"). Pointers to records or numbers become ptr instead of an address, so
    // expected texts stay the same from run to run.
    std::vector<std::string> args;  // rendered: numbers, "text" in quotes, null or ptr for pointers
    // One entry per array element, in order. It is empty for a null array as well as for a count
    // of 0; args tell them apart, as in osigfopen(null, 2) and osigfopen(ptr, 0). isigopen and
    // osigopen copy nothing, so for them a test sees just the pointer and the count in args.
    std::vector<SigCopy> siginfo;   // osigfopen, setheader
    // For wfdbinit this holds the annotators alone; its signal array is not copied and appears in
    // args as ptr or null.
    std::vector<AnninfoCopy> anninfo;  // annopen, wfdbinit
    // Holds at most one entry, as these functions take a single annotation; it is empty when the
    // pointer was null.
    std::vector<AnnCopy> annotations;  // putann, ungetann
    // With putvec_length left at 0 this stays empty even though the call is logged. Set the length
    // before the module runs: with 2, a putvec of {5, 6, 7} logs {5, 6}.
    std::vector<int> samples;          // putvec (Script::putvec_length of them)
    // In segment order, with "(null)" for a null name. The array itself being null leaves this
    // empty.
    std::vector<std::string> texts;    // setmsheader segment names
    // Joins the rendered args with a comma and a space, so no arguments gives "wfdbquit()".
    // Doubles keep their rendered form: setifreq with 250 reads "setifreq(2.5e+02)", which is what
    // an expected text has to contain.
    std::string text() const;          // name(arg, arg, ...)
};

// What each function does when called: empty = return the default result
// (0, 0.0 or null) and do nothing else.
struct Script {
// Makes a member named after the function, with the same signature, so a test writes
// script().getspf = [] { return 4; }; and the compiler checks the handler's type against the list.
#define VORD_SCRIPTED_HANDLER(ret, name, params, args, copy) std::function<ret params> name;
    // The definitions are generated from the same list, so adding a function there creates both
    // its handler and its logged definition. An entry without a handler here would not compile,
    // since each definition looks up script().name.
    VORD_SCRIPTED_FUNCTIONS(VORD_SCRIPTED_HANDLER)
#undef VORD_SCRIPTED_HANDLER
    int putvec_length = 0;  // how many samples a putvec call's log copies
    // Our library's extensions the modules ask for (not in wfdb.h). Unset:
    // wfdb_write_failure has nothing to report (null), and
    // wfdb_putvec_columns does what it stands for, one putvec call per row
    // (each element by signed 32-bit truncation), stopping at the first
    // negative status.
    std::function<const char *()> wfdb_write_failure;
    // A handler set here replaces the row loop completely: no putvec entries are logged unless it
    // calls putvec itself, and the last argument, which may be null, is its own to fill. Without
    // one, the log shows this call followed by a putvec entry for each row tried.
    std::function<int(const double *, unsigned long, unsigned long, unsigned long *)> wfdb_putvec_columns;
};

// Returns the live object, so an assignment takes effect from the next library call. The reference
// stays good across reset(), which assigns a fresh Script in place and thereby also puts
// putvec_length back to 0.
Script &script();                 // the handlers in force
// Entries reached through log() are destroyed, so take copies, for instance from calls() or
// calls_of(), of anything needed afterwards. Calling it between two steps of a test also drops the
// handlers, which then have to be set again.
void reset();                     // clears the log and every handler
// A view of the live log, not a snapshot: later library calls add to it and may move its entries,
// so do not hold a reference to one entry across a module call.
const std::vector<Call> &log();   // every call since the last reset, in order
// Builds new strings each time, which suits comparing a whole sequence at once. Since the copied
// records are not part of the text, check those through log() or calls_of().
std::vector<std::string> calls(); // the same as texts: "isigopen(\"100s\", null, 0)"
// Calls of one function only.
std::vector<Call> calls_of(const std::string &name);

// A fixture that starts every test with an empty log and no handlers.
class Test : public ::testing::Test {
protected:
    // Clearing happens before a test, not after it, so handlers stay in force until the next
    // SetUp; one that captures a test's locals by reference must not be called once the test body
    // has ended. A derived fixture with its own SetUp has to call this one first, and set its
    // handlers afterwards, or the reset would remove them.
    void SetUp() override { reset(); }
};

}  // namespace scripted
