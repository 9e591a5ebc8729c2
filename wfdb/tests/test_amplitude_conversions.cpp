// aduphys, physadu, adumuv and muvadu against the library's documented results.
#include <gtest/gtest.h>

#include <wfdb/wfdb.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "instance.hpp"

namespace {

// Expected results of the four conversions for one signal number and value.
struct AmpCase {
    WFDB_Signal s;
    double value;     // the ADC value (aduphys, adumuv), physical value or microvolts
    double expected;
};

// With no input signal open, every signal number has gain 200 and baseline 0.
TEST(AmplitudeDefaults, Aduphys) {
    const AmpCase cases[] = {{0, 100, 0.5},
                             {0, 2147483647, 10737418.235},
                             {0, -200, -1},
                             {5, 100, 0.5},
                             {static_cast<WFDB_Signal>(-1), 100, 0.5}};
    for (const AmpCase &c : cases)
        EXPECT_DOUBLE_EQ(aduphys(c.s, static_cast<WFDB_Sample>(c.value)), c.expected) << c.value;
}

TEST(AmplitudeDefaults, Physadu) {
    const AmpCase cases[] = {{0, 0.5, 100},      {0, -0.0025, -1},  {0, 0.0025, 1},
                             {0, 0.00249, 0},    {0, 1e10, INT_MIN}, {0, -1e10, INT_MIN},
                             {0, 0.0 / 0.0, INT_MIN}, {3, 1.0, 200},
                             {static_cast<WFDB_Signal>(-1), -1.0, -200}};
    for (const AmpCase &c : cases) EXPECT_EQ(physadu(c.s, c.value), c.expected) << c.value;
}

TEST(AmplitudeDefaults, Adumuv) {
    const AmpCase cases[] = {{0, 100, 500}, {0, 1, 5}, {0, -1, -5},
                             {0, 2147483647, INT_MIN}, {7, 1000, 5000}};
    for (const AmpCase &c : cases)
        EXPECT_EQ(adumuv(c.s, static_cast<WFDB_Sample>(c.value)), c.expected) << c.value;
}

TEST(AmplitudeDefaults, Muvadu) {
    const AmpCase cases[] = {{0, 500, 100}, {0, -2, 0},  {0, -3, -1},
                             {0, 3, 1},     {0, 2, 0},   {0, 2147483647, 429496729},
                             {0, -2147483647.0 - 1, -429496730}};
    for (const AmpCase &c : cases)
        EXPECT_EQ(muvadu(c.s, static_cast<int>(c.value)), c.expected) << c.value;
}

}  // namespace

namespace {

// A fresh folder as the current folder for the test's files.
class AmplitudeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_amp_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        wfdbquit();
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir_;
    char old_[4096];
};

TEST_F(AmplitudeFiles, OutputSignalsAreNeverConsulted) {
    char fname[] = "out.dat", desc[] = "out", units[] = "mV";
    WFDB_Siginfo si{};
    si.fname = fname;
    si.desc = desc;
    si.units = units;
    si.gain = 50;
    si.baseline = 3;
    si.fmt = 16;
    si.spf = 1;
    ASSERT_EQ(osigfopen(&si, 1), 1);
    EXPECT_DOUBLE_EQ(aduphys(0, 203), 1.015);
    EXPECT_EQ(physadu(0, 1), 200);
    EXPECT_EQ(adumuv(0, 100), 500);
    EXPECT_EQ(muvadu(0, 500), 100);
}

}  // namespace
