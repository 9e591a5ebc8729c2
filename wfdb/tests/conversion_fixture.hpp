// Shared by the conversion tests: a fresh folder, on the database path, for
// the small records a test writes byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wfdb/wfdb.h>

namespace conversion_test {

class RecordFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_conv_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        std::string path = dir_;
        setwfdb(&path[0]);
    }
    void TearDown() override {
        wfdbquit();
        setgvmode(WFDB_LOWRES);
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void write(const std::string &name, const std::string &bytes) {
        std::FILE *f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string dir_;
    char old_[4096];
};

}  // namespace conversion_test
