#include "instance.hpp"
#define VORD_EXTENSIONS_REQUIRED  // defined here: checked against their declarations
#include "wfdb/vord_extensions.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace wfdb {

namespace {

std::string format_text(const char *format, va_list args) {
    // Measuring consumes an argument list, so it runs on a copy and leaves args fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

void print_and_keep(std::string text) {
    MessageState &m = instance().messages;
    if (!m.quiet) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    m.last = std::move(text);
    m.any = true;
    ++m.count;
}

}  // namespace

void report(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    print_and_keep(std::move(text));
}

void report_write_failure(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    MessageState &m = instance().messages;
    if (!m.write_failed) {
        m.write_failed = true;
        m.write_failure = text;
        while (!m.write_failure.empty() && m.write_failure.back() == '\n') m.write_failure.pop_back();
    }
    print_and_keep(std::move(text));
}

bool write_failure_kept() { return instance().messages.write_failed; }

void forget_write_failure() { instance().messages.write_failed = false; }

}  // namespace wfdb

WFDB_API const char *wfdb_write_failure(void) {
    using namespace wfdb;
    return guarded("wfdb_write_failure", static_cast<const char *>(nullptr), []() -> const char * {
        MessageState &m = instance().messages;
        if (!m.write_failed) return nullptr;
        // Clearing the flag lets report_write_failure latch the next failure.
        m.write_failed = false;
        // Kept until the next failure replaces it: the caller copies it.
        m.last_failure = m.write_failure;
        return m.last_failure.c_str();
    });
}

// How many messages the library has reported so far. A caller that notes it
// before a call knows afterwards whether wfdberror() holds a message of that
// call or an older one (a read can end with a status and no message).
WFDB_API unsigned long long wfdb_message_count(void) {
    using namespace wfdb;
    return guarded("wfdb_message_count", 0ULL, [] { return instance().messages.count; });
}

WFDB_API int wfdb_messages_quiet(void) {
    using namespace wfdb;
    return guarded("wfdb_messages_quiet", 0, [] { return instance().messages.quiet ? 1 : 0; });
}
