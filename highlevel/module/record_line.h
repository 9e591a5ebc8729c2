// The fields of a record's header line, read as the layer's hl_header reads
// them (vord_readrecord, vord_readannotations): the header the library finds
// for the record, its first line (lines end at CR or LF) that is neither
// blank nor a comment, split into runs of non-blank bytes.
#ifndef VORD_HIGHLEVEL_RECORD_LINE_H
#define VORD_HIGHLEVEL_RECORD_LINE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vord_frame.h"

namespace vord_layer {

enum class HeaderFile { none, remote, local };

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where the record's header is; *path its file name, for a local one.
inline HeaderFile find_header(const std::string &record, std::string *path) {
    std::string hea = "hea", name = record;
    const char *file = wfdbfile(&hea[0], &name[0]);
    if (!file) return HeaderFile::none;
    if (std::strstr(file, "://")) return HeaderFile::remote;
    *path = file;
    return HeaderFile::local;
}

// The record line's fields of the header file `path` (its first 64 KiB, as
// hl_header reads); false when it cannot be read or has no record line.
inline bool record_line_fields(const std::string &path, std::vector<std::string> *fields) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<char> text(65536);
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    size_t i = 0;
    for (;;) {
        while (i < n && is_blank(text[i])) ++i;
        if (i == n) return false;
        if (text[i] != '#') break;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    }
    fields->clear();
    while (i < n && text[i] != '\r' && text[i] != '\n') {
        if (is_blank(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < n && !is_blank(text[i])) ++i;
        fields->emplace_back(text.data() + start, i - start);
    }
    return true;
}

}  // namespace vord_layer

#endif
