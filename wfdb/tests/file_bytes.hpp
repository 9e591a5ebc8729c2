// Whole files as bytes, for the library tests that write their fixtures and
// read back what the library wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace file_bytes {

inline void write_file(const std::string &name, const std::string &text) {
    std::FILE *f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string read_file(const std::string &name) {
    std::string out;
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return "<missing>";
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
    std::fclose(f);
    return out;
}

}  // namespace file_bytes
