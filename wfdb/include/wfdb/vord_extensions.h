/* The calls our WFDB library offers beyond the reference interface of
 * wfdb.h: every one of them, with its contract.
 *
 * No other WFDB library has them. They are declared weak, so that a module
 * built with this header still loads against another WFDB library (built
 * with -DVORD_INSTALLED_WFDB=ON): there each name is null, and the caller
 * tests it before the call and takes the plain path of the reference
 * interface, as the note "Without it" of each call says. The header needs
 * nothing of our library to exist, only wfdb.h (ours or another's).
 *
 * Code that needs our library (its own sources, its tests, benchmarks and
 * fuzz targets) defines VORD_EXTENSIONS_REQUIRED before including: the
 * declarations are then plain, a call missing is a link error, a static
 * build of the library links in the code that defines them (a weak
 * reference alone would leave it out, and the name null), and the
 * library's definitions are checked against them.
 *
 * A module that reaches the library through weak references alone does not
 * depend on it (the linker drops a library nothing needs), and the names
 * would then resolve only when another module had loaded the library first;
 * such a module keeps one strong reference to a call of wfdb.h, e.g.
 *     __attribute__((used)) static int (*const vord_needs_wfdb)(WFDB_Sample *) = getvec;
 *
 * Calls that take a library function (a reader or a conversion) serve only
 * our library's own: given a function of the same name from a test double or
 * another library bound in its place, they answer -2 and do nothing, and the
 * caller takes the plain path as if the call were absent.
 *
 * isigclose, the other call beyond the reference, is declared in wfdb.h: it
 * closes the input signals alone (annotators, output signals, frequencies and
 * base time stay), ending the input record's length and the resampling that
 * setifreq set.
 */
#ifndef VORD_WFDB_EXTENSIONS_H
#define VORD_WFDB_EXTENSIONS_H

#include <stddef.h>

#include <wfdb/wfdb.h>

#ifdef VORD_EXTENSIONS_REQUIRED
#define VORD_EXTENSION
#else
#define VORD_EXTENSION __attribute__((weak))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- sizes of the sample vectors ---- */

/* The values one getvec call writes for the input signals open now (0 when
 * none is open). Without it: count the open signals (findsig("k") returns k
 * exactly when k is below their number). */
VORD_EXTENSION int wfdb_input_vector_size(void);

/* The samples one getframe call writes for the input signals open now.
 * Without it: the open signals times the largest samples per frame (getspf
 * in high-resolution mode). */
VORD_EXTENSION int wfdb_input_frame_size(void);

/* The record whose signals are open for input, as isigopen was given it
 * (".hea" cut), or null when no input signal is open or the open signals
 * came from several records (a record opened with '+'). The text stays
 * valid until the input signals close. Without it: the caller cannot tell
 * which record is open, and cannot open it again for its owner. */
VORD_EXTENSION const char *wfdb_input_record(void);

/* The samples one putvec call takes from its vector: the sum of the samples
 * per frame of the open output signals (0 when none is open), so that a
 * caller holding a shorter vector can refuse before the library reads past
 * it. Without it: the caller cannot check, and passes the vector as it is. */
VORD_EXTENSION int wfdb_output_frame_size(void);

/* ---- bulk reads (wfdb/src/bulk_read.cpp) ---- */

/* Positions every input signal at sample 0 as isigopen leaves a record, for
 * a whole-record read with `read` (this library's getvec or getframe): the
 * reads from there check the lengths and checksums the headers state, which
 * the library (as the reference does) stops checking after any seek, so the
 * read ends in the failure the record holds. Returns 0; -1 where a signal
 * file cannot be positioned (a pipe is read on); -2 (nothing done) when
 * `read` is not this library's. Without it: isigsettime(0). */
VORD_EXTENSION int wfdb_restart_input(int (*read)(WFDB_Sample *));

/* How many reads with `read` (this library's getvec or getframe) succeed
 * from the current position before the first read that does not, where the
 * library knows it without reading: that count, with the status of the read
 * after them in *end_status (the reads counted may include one that fails a
 * checksum test). -1 where it is not known; -2 when `read` is not this
 * library's. *certain receives a count of reads certain to succeed without
 * any file being read (a gap of a multi-segment record), else 0; *stated the
 * reads the headers state from here (-1: none), a guess where the count is
 * not known. Each pointer may be null.
 * Without it: read row by row until the status ends the data. */
VORD_EXTENSION long long wfdb_rows_left(int (*read)(WFDB_Sample *), int *end_status, long long *certain,
                                        long long *stated);

/* Makes up to `rows` reads with `read` (this library's getvec or getframe)
 * into `buffer` (room for one read), storing the first `width` values of
 * read j at out[j], out[j + ld], ... (column-major doubles; nothing stored
 * when out is null). Stops after the first read with a negative status (or
 * a status of 0, with stop_at_zero), whose status goes to *status (1 when
 * every read succeeded); `buffer` holds the last read. With `given_back`
 * non-null, a read that ended the data (-1) is taken back where the state
 * before it can be restored exactly, and *given_back tells whether it was.
 * Returns the reads stored, or -2 (nothing read) when `read` is not this
 * library's. The values and statuses are those of the same reads made one
 * call each. Without it: one read call per row, copied into the matrix. */
VORD_EXTENSION long long wfdb_read_rows(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out,
                                        unsigned long long ld, unsigned width, unsigned long long rows,
                                        int stop_at_zero, int *status, int *given_back);

/* As wfdb_read_rows with this library's getvec (given as `read`), storing
 * value columns[i] of each read as column i: in physical units when
 * `physical` is non-zero (each as aduphys converts it for that signal, an
 * invalid sample as NaN), else in ADC units. Returns the reads stored; -2
 * (nothing read) when `read` is not this library's getvec, -3 when a column
 * names no open input signal. Without it: getvec row by row, then aduphys
 * for each value. */
VORD_EXTENSION long long wfdb_read_columns(int (*read)(WFDB_Sample *), WFDB_Sample *buffer, double *out,
                                           unsigned long long ld, const unsigned *columns, unsigned ncols,
                                           int physical, unsigned long long rows, int stop_at_zero,
                                           int *status);

/* ---- bulk writes ---- */

/* Writes the rows of a rows-by-columns matrix of doubles, stored column by
 * column, as `rows` putvec calls of its rows would (every element by signed
 * 32-bit truncation: the fraction dropped, values outside the 32-bit range,
 * infinities and NaN as INT_MIN), with the same values, statuses and
 * messages, without a per-row call. The matrix has at least as many columns
 * as one putvec call takes (wfdb_output_frame_size; else -2 and nothing
 * written); columns beyond those are not read. Stops after the first row
 * whose putvec status is negative. Returns the status of the last row
 * handed over (that failure, or the last row's own status; 0 when rows is
 * 0) and sets *done to the number of rows handed over, the failed one
 * included. Without it: one putvec call per row. */
VORD_EXTENSION int wfdb_putvec_columns(const double *data, unsigned long rows, unsigned long columns,
                                       unsigned long *done);

/* ---- conversions ---- */

/* Converts n values for signal s with `function` (the caller's aduphys,
 * physadu, adumuv or muvadu), the calibration looked up once. Each value
 * goes in as the scalar call takes it (signed 32-bit truncation, INT_MIN
 * where out of range or NaN, for the three that take an integer); each
 * result comes back as a double, the bits of the scalar call. Returns 0, or
 * -2 (nothing converted) when `function` is not one of this library's.
 * Without it: the scalar call for each value. */
VORD_EXTENSION int wfdb_convert_amplitudes(const void *function, WFDB_Signal s, const double *in, double *out,
                                           size_t n);

/* ---- state and control the reference interface lacks ---- */

/* The message, naming the file, of the earliest write failure that no
 * status has reported yet (those of wfdbflush, wfdbquit, oannclose and the
 * closing of files, which return nothing), or null when everything written
 * so far reached its file. A call clears it; the text stays valid until the
 * next call. A failure returned as a negative status (putvec, putann,
 * putinfo, newheader, ...) is reported by that status and is not kept.
 * Without it: there is nothing more to ask. */
VORD_EXTENSION const char *wfdb_write_failure(void);

/* How many messages the library has reported so far (printed or, when
 * quiet, kept for wfdberror). A caller that notes it before a call knows
 * afterwards whether wfdberror() holds a message of that call or an older
 * one: a read can end with a status and no message of its own. Without it:
 * the caller cannot tell, and describes the status itself. */
VORD_EXTENSION unsigned long long wfdb_message_count(void);

/* Whether the library keeps its messages to itself (1, after wfdbquiet) or
 * prints them (0, after wfdbverbose), so that a caller who silences it for
 * a while can give the setting back as it found it. Without it: the setting
 * cannot be told (a caller that silenced the library turns it verbose). */
VORD_EXTENSION int wfdb_messages_quiet(void);

/* The host's interrupt request: while `pending` is nonzero every remote
 * request stops within about a second and fails ("interrupted"). Only a
 * flag is written, so a signal handler may call it. Without it: a remote
 * request runs until it ends or times out. */
VORD_EXTENSION void wfdb_set_interrupt(int pending);

/* The number of open input annotators (output 0) or output annotators
 * (output 1), which is the number the next annotator opened with a '+'
 * record name gets. Without it: the count cannot be told (the caller
 * reports -1). */
VORD_EXTENSION int wfdb_annotator_count(int output);

/* The time resolution (ticks per second) that the file of input annotator
 * n states in its opening note ("## time resolution: R"), 0 when it states
 * none, -1 when no input annotator n is open. The annotator's times are the
 * stored ticks scaled to the frequency set when it opened. Without it: the
 * resolution cannot be told (the caller reports -1). */
VORD_EXTENSION double wfdb_annotator_resolution(unsigned n);

#ifdef __cplusplus
}
#endif

#endif /* VORD_WFDB_EXTENSIONS_H */
