// Limits of the read side: input frequencies the resampler cannot serve,
// records with more signal files than the process can hold open, and file
// names that stand for the standard input. Fixtures are written here, byte
// by byte, into a scratch folder of each test.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

class ReadLimits : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_limits_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        wfdbquit();
        instance().record = wfdb::RecordState{};
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        wfdbverbose();
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)std::system(cmd.c_str());
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void write(const std::string &name, const std::string &bytes) {
        std::FILE *f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Format 16: two bytes per sample, little-endian.
    void write16(const std::string &name, const std::vector<int> &v) {
        std::string b;
        for (int x : v) {
            b += static_cast<char>(x & 0xff);
            b += static_cast<char>((x >> 8) & 0xff);
        }
        write(name, b);
    }
    std::string message() const { return wfdberror(); }
    std::vector<int> column(int n) {
        std::vector<int> out;
        WFDB_Sample v[8];
        for (int i = 0; i < n && getvec(v) > 0; ++i) out.push_back(v[0]);
        return out;
    }
    std::string dir_;
};

// A frequency is taken only when the resampler's integer ratio M:N matches
// it; otherwise setifreq fails, the record's own frequency stays in force and
// samples come unresampled (no vectors are consumed).
TEST_F(ReadLimits, SetifreqRefusesFrequenciesItCannotResample) {
    std::vector<int> ramp;
    for (int i = 0; i < 40; ++i) ramp.push_back(i * 10);
    write16("r.dat", ramp);
    write("r.hea", "r 1 360\nr.dat 16\n");
    struct Case { double f; const char *text; };
    const Case refused[] = {{1e9, "1e+09"}, {INFINITY, "inf"}, {1e300, "1e+300"}, {DBL_MIN, "2.22507e-308"},
                            {1e-4, "0.0001"}, {DBL_MAX, "1.79769e+308"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(isigopen(const_cast<char *>("r"), nullptr, 0), 1);
        WFDB_Siginfo si[1];
        ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
        EXPECT_EQ(setifreq(c.f), -1);
        EXPECT_EQ(message(), std::string("setifreq: can't resample 360 Hz to ") + c.text + " Hz\n");
        EXPECT_DOUBLE_EQ(getifreq(), 360);
        EXPECT_EQ(strtim(const_cast<char *>("1")), 360);
        EXPECT_EQ(column(3), (std::vector<int>{0, 10, 20}));
        wfdbquit();
    }
    // After a refusal, an earlier accepted frequency is gone too.
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
    ASSERT_EQ(setifreq(180), 0);
    EXPECT_EQ(setifreq(1e9), -1);
    EXPECT_DOUBLE_EQ(getifreq(), 360);

    // Ratios far from 1 that the resampler serves: the 40 stored vectors
    // come out as 40 x f / 360 (give or take the last stored interval).
    for (double f : {180.0, 720.0, 36.0, 0.5, 1e5}) {
        SCOPED_TRACE(f);
        wfdbquit();
        ASSERT_EQ(isigopen(const_cast<char *>("r"), si, 1), 1);
        ASSERT_EQ(setifreq(f), 0);
        EXPECT_DOUBLE_EQ(getifreq(), f);
        ASSERT_EQ(isigsettime(0), 0);
        double got = static_cast<double>(column(1000000).size()), want = 40 * f / 360;
        EXPECT_LE(std::fabs(got - want), 2 + f / 360) << got;
    }
}

}  // namespace
