#include "instance.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace wfdb {

void report(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    MessageState &m = instance().messages;
    if (!m.quiet) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    m.last = std::move(text);
    m.any = true;
}

}  // namespace wfdb
