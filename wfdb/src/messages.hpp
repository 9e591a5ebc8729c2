// Library messages: printed to standard error unless quiet, and always kept as
// the last message for wfdberror.
#pragma once

#include <string>

namespace wfdb {

struct MessageState {
    bool quiet = false;
    bool any = false;          // false until the first message
    std::string last;          // the last message, exactly as printed
    bool memerr_fatal = true;  // wfdbmemerr setting
};

// Formats, prints (unless quiet) and stores one message, like the library's
// own single formatted call per message.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace wfdb
