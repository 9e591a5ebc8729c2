// Shared by the signal output and header writer tests: a fresh folder as the
// current folder, and small helpers to build descriptions and read files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>

#include "file_bytes.hpp"

namespace output_test {

using file_bytes::read_file;
using file_bytes::write_file;

inline bool exists(const std::string &name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

inline std::string hex(const std::string &s) {
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A description whose texts live as long as the object.
struct Signal {
    std::string fname, desc;
    std::string units;
    bool has_units = false;
    WFDB_Siginfo info{};
    Signal(std::string file, int fmt, unsigned group = 0, int spf = 1) : fname(std::move(file)) {
        info.fmt = fmt;
        info.group = group;
        info.spf = spf;
        info.gain = 200;
        info.adcres = 12;
    }
};

inline std::vector<WFDB_Siginfo> infos(std::vector<Signal> &signals) {
    std::vector<WFDB_Siginfo> out;
    for (auto &s : signals) {
        WFDB_Siginfo i = s.info;
        i.fname = &s.fname[0];
        i.desc = &s.desc[0];
        i.units = s.has_units ? &s.units[0] : nullptr;
        out.push_back(i);
    }
    return out;
}

inline const std::string &last_message() { return wfdb::instance().messages.last; }

// Each test runs in its own new folder, with the library's state reset.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vord_output_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        wfdbquiet();
        wfdbquit();
        setwfdb(const_cast<char *>("."));  // the scratch folder only: no lookup leaves the machine
        wfdb::instance().record.counter_freq = 0;
        wfdb::instance().record.base_count = 0;
        wfdb::instance().messages.last.clear();
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
        EXPECT_EQ(chdir(old_cwd_), 0);
        std::string cmd = "rm -rf '" + root_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string root_;
    char old_cwd_[4096];
};

}  // namespace output_test
