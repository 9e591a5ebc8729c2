// File access for every concern: input files found through the WFDB path
// (local folders or http/https addresses) and output files created relative to
// the current folder. Readers and writers buffer in large blocks; callers ask
// for many bytes at a time, never one sample's worth.
#pragma once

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
struct FileState {
    std::vector<std::pair<uint64_t, uint64_t>> open_inputs;
};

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
    virtual bool close() = 0;
    virtual const std::string &name() const = 0;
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
std::unique_ptr<InputFile> open_input(const std::string &type, const std::string &record,
                                      size_t buffer_bytes = 0);

// A signal file named by a header: as open_input, except that "-" is refused
// with a message. A header is data, possibly downloaded; it never makes the
// library read the process's standard input, which in a MEX host is the
// host's own.
std::unique_ptr<InputFile> open_signal_file(const std::string &name, size_t buffer_bytes = 0);

// How many more files the library may open before it reaches the
// descriptors it leaves to its host (LONG_MAX without a limit).
long input_files_available();

// Creates `record.type` for writing relative to the current folder, making
// missing folders on the way. Returns null on failure (also, after a message,
// when that file is one the library has open for reading).
std::unique_ptr<OutputFile> open_output(const std::string &type, const std::string &record);

// Opens an http or https address for reading, with range requests where the
// server supports them. Returns null when the address cannot be read.
std::unique_ptr<InputFile> open_remote(const std::string &url);

}  // namespace wfdb
