// Signal output: the open output signals and their writing. Below it the
// output header and info file (output_header.hpp); above it the header
// writer, which reads what it states of the output signals through the
// calls at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "files.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {

struct SampleCodec;
class FlacWriter;
struct FlacWriterDeleter {
    void operator()(FlacWriter *w) const;  // defined where FlacWriter is complete
};

// One open output signal, as opened plus what putvec accumulated.
struct OutputSignal {
    std::string fname, desc, units;
    bool has_units = false;  // units was non-null when opened
    double gain = 0;
    int initval = 0;
    unsigned group = 0;
    int fmt = 0, spf = 1, bsize = 0, adcres = 0, adczero = 0, baseline = 0;
    int skew = 0;            // frames, set by wfdbsetskew; written as skew * spf
    bool started = false;    // initval taken from the first sample
    int32_t previous = 0;    // format 8: the stored value the next difference starts from
    int32_t invalid_code = 0;
};

// One output signal file: the signals [first, first + count) in one stream.
struct OutputGroup {
    std::unique_ptr<OutputFile> file;   // null: format 0 without a file (output discarded)
    const SampleCodec *codec = nullptr; // fixed-size formats
    std::unique_ptr<FlacWriter, FlacWriterDeleter> flac;   // FLAC formats
    int fmt = 0, bsize = 0;
    long start = 0;                     // prolog bytes before sample 0 (wfdbsetstart/wfdbputprolog)
    unsigned first = 0, count = 0;
    size_t frame_samples = 0;           // samples of this group in one frame
    long frames = 0;                    // frames written (every signal's nsamp)
    std::vector<int64_t> sums;          // per signal: sum of the stored values (its checksum)
    std::vector<int32_t> invalid;       // per signal: what WFDB_INVALID_SAMPLE is stored as
    std::vector<int32_t> stream;        // pending samples of the interleaved stream
    size_t fill = 0;
    std::vector<uint8_t> bytes;         // encoding buffer
    uint64_t bytes_written = 0;         // everything written to the file so far
    bool simple = true;                 // every signal: spf 1, not format 8
    bool failed = false;                // a write failed
    bool reported = false;              // the failure was reported
};

struct OutputState {
    std::vector<OutputSignal> signals;
    std::vector<OutputGroup> groups;
    long out_time = 0;       // number of putvec calls
    bool started = false;    // every open signal has its initial value
    int nsig = 0;            // open output signals
    std::deque<std::string> texts;  // the texts osigopen handed out
    long prolog_size = 0;    // wfdbsetstart fallback for the next header write
    int buffer_size = 0;     // setobsize; 0: default
    bool exit_handler = false;
};

long output_time();       // number of putvec calls so far
void output_flush_all();  // writes out everything buffered (wfdbflush)
// Writes out the buffered samples of every output signal (a failure not yet
// reported is kept for wfdb_write_failure).
void output_flush_signals();
// False once a write to any open output signal file has failed: some of the
// samples counted were lost.
bool output_signals_intact();
// After a loss: the frames that every open output signal file holds in
// full, and each signal's checksum over them (read back from the files, so
// that a header stating them reads back without a checksum error). -1 when
// that cannot be told (FLAC, standard output, a file that cannot be read).
long output_durable_frames(std::vector<long> &checksums);
// True when the files hold every frame counted so far (false after a loss,
// and while a FLAC encoder still holds the last block).
bool output_signals_held();
void output_close_all();  // flushes and closes every output signal (wfdbquit, exit)

// The public extensions defined here (wfdb_output_frame_size,
// wfdb_putvec_columns) are declared in wfdb/vord_extensions.h.

// Frames written to open output signal s, and the sum of its stored values
// (the header's checksum is its low 16 bits); 0 when s is not open.
long output_frames(unsigned s);
long output_checksum(unsigned s);

// For wfdbsetskew, wfdbsetstart and wfdbputprolog.
// Skew in frames for open output signal s (ignored when s is not open).
void output_set_skew(unsigned s, int skew);
// Start offset of the group of output signal s when it is open; in every case
// also the fallback offset used by the next header write.
void output_set_start(unsigned s, long bytes);

// Registers the at-exit flush (once).
void output_register_exit();

// ---- what the header writer reads of the output signals (header_write.cpp) ----

// The open output signals described as newheader writes them: the frames
// written as nsamp, the checksums of the values stored; the texts point into
// the output state.
std::vector<WFDB_Siginfo> output_descriptions();
// What a header line for signal number s takes from the output signal of
// that number: its skew (frames), the start offset of its group, or where
// that is 0 (or s is not open) the offset wfdbsetstart or wfdbputprolog gave
// last, and its file name (null when s is not open).
struct OutputSignalPlace {
    int skew = 0;
    long start = 0;
    const std::string *fname = nullptr;
};
OutputSignalPlace output_signal_place(unsigned s);
// The offset wfdbsetstart or wfdbputprolog gave is stated by one header only.
void output_forget_prolog_size();

}  // namespace wfdb
