// EDF/BDF files given as record names (a last path element with a '.').
#pragma once

#include <string>

#include "header.hpp"

namespace wfdb {

// True when the record name is to be read as an EDF or BDF file.
bool is_edf_name(const std::string &record);

// Parses the bytes of an EDF/BDF header into one group of signals (format
// 16 or 24, byte offset = header size). `base_time` receives the start as
// "hh:mm:ss dd/mm/yyyy". Returns 0 or -2 ("init: '<f>' is not EDF or EDF+",
// f = `file_name`, the file as found along the path, or the record name).
int parse_edf_header(const std::string &bytes, const std::string &record, HeaderInfo &out,
                     std::string &base_time, const std::string &file_name = std::string());

// Opens the file through the WFDB path and parses its header; -1 when it
// cannot be opened ("init: can't open <r>").
int read_edf_header(const std::string &record, HeaderInfo &out, std::string &base_time);

}  // namespace wfdb
