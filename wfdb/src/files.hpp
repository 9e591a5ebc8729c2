// File access for every concern: input files found through the WFDB path
// (local folders or http/https addresses) and output files created relative to
// the current folder. Readers and writers buffer in large blocks; callers ask
// for many bytes at a time, never one sample's worth.
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wfdb {

// Local files the library holds open for reading, by device and inode: an
// output is never created over one of them (that would truncate the data
// being read).
// A remote answer remembered for a short while: a small file (whole, or its
// first page), a file the server does not have, or a server that could not
// be reached or stalled.
struct RemoteAnswer {
    std::string key;       // the address; for a server, its "scheme://host:port"
    bool missing = false;  // no such file, or (for a server) none usable
    std::string bytes;     // the file's first bytes (all of them when size says so)
    uint64_t size = 0;     // the file's length
    std::chrono::steady_clock::time_point until;
};

struct FileState {
    std::vector<std::pair<uint64_t, uint64_t>> open_inputs;
    unsigned long replacements = 0;  // temporary files made so far (their names)
    std::vector<RemoteAnswer> remote_answers;  // latest first, a few dozen at most
    // Set by wfdb_set_interrupt (also from a signal handler): every remote
    // request stops at once while it is set.
    volatile std::sig_atomic_t interrupt = 0;
    // The host's own "interrupt pending" flag, where the host has one.
    const volatile std::sig_atomic_t *host_interrupt = nullptr;
    bool host_interrupt_looked_up = false;
};

// Forgets every remembered remote answer (another path, another server).
void forget_remote_answers();

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to n bytes; returns the number read (fewer only at the end of
    // the file or on an error, which failed() then tells).
    virtual size_t read(void *buffer, size_t n) = 0;
    // Moves to an absolute byte position; false if the file cannot seek there.
    virtual bool seek(uint64_t offset) = 0;
    virtual bool failed() const = 0;
    // The length of a regular file in bytes; false where it is not known
    // (pipes, standard input, remote files).
    virtual bool size(uint64_t &bytes) const {
        (void)bytes;
        return false;
    }
    // The name the file was found under (prefix + name, or the address).
    virtual const std::string &name() const = 0;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Each returns false if the data could not be written (disk full, ...).
    virtual bool write(const void *data, size_t n) = 0;
    virtual bool flush() = 0;
    // Overwrites n bytes at `offset`, all already written (a stream header
    // completed at the end, as FLAC's STREAMINFO); false where the file
    // cannot do that (pipes, standard output).
    virtual bool rewrite(uint64_t offset, const void *data, size_t n) {
        (void)offset; (void)data; (void)n;
        return false;
    }
    // Drops what is buffered and cuts the file to its first `bytes` bytes
    // (a stream that lost bytes cut back to its last whole unit); false
    // where that cannot be done.
    virtual bool cut(uint64_t bytes) {
        (void)bytes;
        return false;
    }
    virtual bool close() = 0;
    virtual const std::string &name() const = 0;
    // True once a write, flush, rewrite or close has failed. From then on
    // every write, flush and rewrite fails too: bytes after a lost piece
    // would read back in the wrong place.
    virtual bool failed() const { return false; }
    // The errno of the first failed write, flush or close (0: none, or not known).
    virtual int error_number() const { return 0; }
    // Bytes the system has taken from the start of the file (the ones a
    // failed write left behind included); 0 where not known.
    virtual uint64_t durable_bytes() const { return 0; }
};

// "<name>: <reason>" for a failed output file, the reason from its errno.
std::string output_failure_text(const OutputFile &file);

// Finds and opens `record.type` (or `record` alone when type is empty) for
// reading through the WFDB path, as the library's file lookup does; "-" is
// the standard input (never a terminal). Returns null when no candidate can
// be opened. `buffer_bytes` bounds a local file's read-ahead (0: 64 KiB).
// No open takes the last eighth of the process's descriptors (at least 16):
// those are left to the host.
// A header found ("hea") makes its folder the record's home. Files of other
// types (annotators, "info") belong to the record: they are looked up in its
// home first, then along the path; the path's remote components are left out
// when the record's header is on this machine (found before, or found now
// along the local components).
std::unique_ptr<InputFile> open_input(const std::string &type, const std::string &record,
                                      size_t buffer_bytes = 0);

// A signal file named by the header read from `header_file`: looked up in
// that header's folder first, then along the path (without its remote
// components when the header is local); without a header file, or for an
// absolute name or an address, as open_input. "-" is refused with a message:
// a header is data, possibly downloaded; it never makes the library read the
// process's standard input, which in a MEX host is the host's own.
std::unique_ptr<InputFile> open_signal_file(const std::string &name, size_t buffer_bytes = 0,
                                            const std::string &header_file = std::string());

// A segment's header, named by the master header read from `master_file`:
// looked up in the master's folder first, then along the path, without its
// remote components when the master is on this machine (a missing segment of
// a local record never waits on a server). Without a master file, or for an
// absolute name or an address, as open_input.
std::unique_ptr<InputFile> open_segment_header(const std::string &segment,
                                               const std::string &master_file);

// How many more files the library may open before it reaches the
// descriptors it leaves to its host (LONG_MAX without a limit).
long input_files_available();

// Creates `record.type` for writing relative to the current folder, making
// missing folders on the way. Returns null on failure (also, after a message,
// when that file is one the library has open for reading).
std::unique_ptr<OutputFile> open_output(const std::string &type, const std::string &record);

// A file that replaces `record.type` whole: written to a temporary file in
// the same folder, which commit() renames over the old one, so that a reader
// finds either the old file or the new one complete, never a truncated one.
// The new file has the old one's mode (a new file: 0644 less the umask). When
// the name is a symbolic link, the file it points to is replaced and the
// link stays. An existing file that may not be written is not replaced.
// Devices and pipes, and files in a folder that takes no new file, are
// written in place (commit only flushes).
// Until commit() nothing is visible; destroying it uncommitted, or a failed
// commit, removes the temporary file and leaves the old file as it was.
// After commit() the file stays open: writes then append to the new file.
class ReplacementFile : public OutputFile {
public:
    // Flushes, then renames; false (the old file intact) if anything failed.
    virtual bool commit() = 0;
};

// Null (errno set) when the temporary file cannot be made, the old file may
// not be written, or the name is a link to nothing.
std::unique_ptr<ReplacementFile> open_replacement(const std::string &type, const std::string &record);

// Opens an http or https address for reading, with range requests where the
// server supports them. Returns null when the address cannot be read. The
// rules (bounds in time and size, remembered answers, interrupts) are at the
// top of remote.cpp.
std::unique_ptr<InputFile> open_remote(const std::string &url);

}  // namespace wfdb
