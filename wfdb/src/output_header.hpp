// The output header and info file: the header the header writer wrote last,
// kept open for putinfo and saved in pieces, so that closing the output
// signals it describes can state what their files hold; and the info file
// setinfo opened. Signal output closes, corrects and flushes them through
// the calls below; the header writer (header_write.cpp) opens them. Neither
// the input nor the output signals are seen from here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files.hpp"

namespace wfdb {

// The last header newheader or setheader wrote, in pieces, so that it can
// be written again with smaller counts when a signal file it describes
// loses samples after it was written (the last block of a FLAC stream, the
// final flush at wfdbquit).
struct HeaderSignalLine {
    std::string before, after;  // the line up to the initial value, and from the block size on
    long nsamp = 0;             // as stated in the file
    int cksum = 0;
    long wanted_nsamp = 0;      // as the caller gave them (newheader: as counted)
    int wanted_cksum = 0;
    bool output = false;        // describes open output signal of the same number
};
struct SavedHeader {
    bool valid = false;
    bool open = false;          // putinfo appends to it now
    std::string record, frequencies, base;
    std::vector<HeaderSignalLine> signals;
    std::vector<std::string> info;  // lines putinfo appended
};

struct OutputHeaderState {
    std::unique_ptr<OutputFile> header;  // open output header (putinfo target)
    bool header_failed = false;
    ReplacementFile *header_uncommitted = nullptr;  // setmsheader's: renamed into place at its close
    SavedHeader saved_header;
    std::unique_ptr<OutputFile> info;    // info file opened by setinfo
    bool info_failed = false;
};

// Writes the whole text, then flushes when asked; false on a write failure.
bool put_text(OutputFile &file, const std::string &text, bool flush);
// Writes header `h` whole over the old one (a temporary file renamed over
// it: a reader never finds it empty or in part). Returns the file, open for
// putinfo, or null after a message naming the file (`fn`: the call).
std::unique_ptr<OutputFile> replace_header(const SavedHeader &h, const char *fn);

// Closes the open output header; false (after a message) if writing it failed.
bool output_header_close();
// When the output signals are closed: gives the saved header's signals that
// are open outputs the counts the caller gave, or after a loss (`lost`) no
// more than `frames` (with `checksums`, by output signal; -1: no length),
// and writes it again where that changes it. False (the failure kept) if
// that write fails.
bool output_header_correct(bool lost, long frames, const std::vector<long> &checksums);
// Whether a saved header describes the output signals open now, and
// forgetting it (the signals it describes are closed).
bool output_header_saved();
void output_header_forget();
// Closes the info file; false if writing it failed.
bool output_info_close();
// Hands what the header and the info file hold to the system (wfdbflush); a
// failure is kept for wfdb_write_failure.
void output_header_flush();

}  // namespace wfdb
