// Library messages: printed to standard error unless quiet, and always kept as
// the last message for wfdberror.
#pragma once

#include <string>

namespace wfdb {

struct MessageState {
    bool quiet = false;
    bool any = false;          // false until the first message
    unsigned long long count = 0;  // messages reported so far
    std::string last;          // the last message, exactly as printed
    bool memerr_fatal = true;  // wfdbmemerr setting
    // The earliest write failure no status has told the caller of yet
    // (wfdb_write_failure hands it out and clears it).
    bool write_failed = false;
    std::string write_failure;
    std::string last_failure;  // what the last wfdb_write_failure call returned
};

// Formats, prints (unless quiet) and stores one message, like the library's
// own single formatted call per message.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reports a write failure (formatted as report does) that the failing call
// cannot return as a status (void functions, closes inside other calls), and
// keeps it for wfdb_write_failure unless an earlier one is still kept.
void report_write_failure(const char *format, ...) __attribute__((format(printf, 1, 2)));

// For calls that also return a status for what they closed: whether a
// failure is kept now, and dropping the one the call kept itself when its
// status reports it.
bool write_failure_kept();
void forget_write_failure();

// The public extension wfdb_write_failure (messages.cpp, declared in
// wfdb/vord_extensions.h) hands out the failure kept here and clears it.

}  // namespace wfdb
