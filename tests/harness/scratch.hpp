// What the end-to-end module tests share: writing and reading the bytes of
// their records, and a scratch folder per test.
#pragma once

#include <gtest/gtest.h>
#include <wfdb/wfdb.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace vordtest {

inline void write_file(const std::string &name, const std::string &bytes) {
    std::FILE *f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string read_file(const std::string &name) {
    std::string out;
    if (std::FILE *f = std::fopen(name.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Format 16: two bytes per sample, little-endian.
inline std::string fmt16(const std::vector<int> &samples) {
    std::string out;
    for (int v : samples) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    }
    return out;
}

inline void set_path(const std::string &path) {
    std::vector<char> b(path.begin(), path.end());
    b.push_back('\0');
    setwfdb(b.data());
}

// A test in a scratch folder of its own, which is the current folder and the
// whole WFDB path while it runs and is removed afterwards. The library starts
// quiet with nothing open and is closed again at the end.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vord_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        wfdbquiet();
        wfdbquit();
        set_path(".");
    }
    void TearDown() override {
        if (dir_.empty()) return;  // skipped before the folder was made
        wfdbquit();
        wfdbverbose();
        EXPECT_EQ(chdir(old_.c_str()), 0);
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    std::string dir_;

private:
    std::string old_;
};

}  // namespace vordtest
