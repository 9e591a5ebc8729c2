// Helpers of the codec and FLAC tests for the shared records: file bytes and
// the signal lines of a header (only the fields these tests compare).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace codec_test {

inline std::string records_dir() { return VORD_SHARED_RECORDS; }

inline bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SignalLine {
    std::string file;
    int fmt = 0, spf = 1;
    long initval = 0, cksum = 0;
};

// The signal lines of a single-segment header (comments skipped).
inline std::vector<SignalLine> signal_lines(const std::string &path, long *frames = nullptr) {
    std::ifstream in(path);
    std::string line;
    std::vector<SignalLine> out;
    bool record_line = true;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream f(line);
        if (record_line) {
            std::string name, nsig, freq;
            long n = 0;
            f >> name >> nsig >> freq >> n;
            if (frames) *frames = n;
            record_line = false;
            continue;
        }
        SignalLine s;
        std::string fmt, gain, adcres, adczero;
        f >> s.file >> fmt >> gain >> adcres >> adczero >> s.initval >> s.cksum;
        s.fmt = std::stoi(fmt);
        size_t x = fmt.find('x');
        if (x != std::string::npos) s.spf = std::stoi(fmt.substr(x + 1));
        out.push_back(s);
    }
    return out;
}

// The header's checksum is the 16-bit sum of the signal's samples.
inline bool checksum_matches(int64_t sum, long cksum) {
    return (static_cast<uint64_t>(sum) & 0xFFFF) == (static_cast<uint64_t>(cksum) & 0xFFFF);
}

}  // namespace codec_test
