// aduphys, physadu, adumuv and muvadu against the library's documented results.
#include <gtest/gtest.h>

#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>
#include <wfdb/wfdb.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "conversion_fixture.hpp"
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

class AmplitudeFiles : public conversion_test::RecordFolder {
protected:
    // Three signals in one format-16 file, two frames of zeros: gain 200 with
    // baseline 1024, gain 0 (uncalibrated) with baseline 10, gain 12.5 with
    // baseline 7.
    int open_three_signals() {
        write("amp.hea",
              "amp 3 360 2\r\n"
              "amp.dat 16 200(1024)/mV 12 0 0 0 0 s0\r\n"
              "amp.dat 16 0(10)/mV 12 0 0 0 0 s1\r\n"
              "amp.dat 16 12.5(7)/mV 12 0 0 0 0 s2\r\n");
        write("amp.dat", std::string(12, '\0'));
        WFDB_Siginfo si[3];
        char record[] = "amp";
        return isigopen(record, si, 3);
    }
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

// The three signals of open_three_signals, and signals that are not open.
TEST_F(AmplitudeFiles, CalibrationOfOpenInputSignals) {
    ASSERT_EQ(open_three_signals(), 3);

    const AmpCase to_phys[] = {{0, 1000, -0.12}, {1, 1000, 4.95}, {1, 210, 1},
                               {2, 7, 0},        {3, 100, 0.5},   {static_cast<WFDB_Signal>(-1), 100, 0.5}};
    for (const AmpCase &c : to_phys)
        EXPECT_DOUBLE_EQ(aduphys(c.s, static_cast<WFDB_Sample>(c.value)), c.expected)
            << c.s << " " << c.value;
    const AmpCase to_adu[] = {{0, 1.0, 1224}, {0, -1.0, 824}, {1, 1, 210},  {2, 1.0, 20},
                              {2, -1.0, -6},  {2, 0.04, 8},   {2, -0.04, 6}, {3, 0.5, 100}};
    for (const AmpCase &c : to_adu) EXPECT_EQ(physadu(c.s, c.value), c.expected) << c.s << " " << c.value;
    const AmpCase to_muv[] = {{0, 1000, 5000}, {1, 200, 1000}, {2, 1, 80},
                              {2, -1, -80},    {2, 7, 560},    {4, 100, 500}};
    for (const AmpCase &c : to_muv)
        EXPECT_EQ(adumuv(c.s, static_cast<WFDB_Sample>(c.value)), c.expected) << c.s << " " << c.value;
    const AmpCase from_muv[] = {{1, 1000, 200}, {2, 1000, 13}, {2, 40, 1}, {2, -40, -1}, {3, 500, 100}};
    for (const AmpCase &c : from_muv)
        EXPECT_EQ(muvadu(c.s, static_cast<int>(c.value)), c.expected) << c.s << " " << c.value;

    wfdbquit();  // closed: defaults again
    EXPECT_DOUBLE_EQ(aduphys(0, 1000), 5);
}

}  // namespace

namespace {

// Bit for bit: NaN results compare equal, -0 and +0 do not.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The array form gives, for every value, what the scalar call gives for the
// value truncated as the modules truncate it (INT_MIN out of range or NaN),
// for open signals (a gain of 0 included) and for signals that are not open.
TEST_F(AmplitudeFiles, ArrayFormEqualsTheScalarCalls) {
    ASSERT_EQ(open_three_signals(), 3);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    std::vector<double> values = {0, -0.0, 0.5, -0.5, 2.5, -2.5, 10.7, -10.7, 1024, 1e-300, 1e10, -1e10,
                                  2147483647.0, 2147483647.9, 2147483648.0, -2147483648.0, -2147483648.9,
                                  -2147483649.0, 429496729.6, -429496730.4, inf, -inf, nan, 1e300, -1e300,
                                  0.0025, -0.0025, 0.04, -0.04};
    for (int i = 0; i < 2000; ++i) values.push_back((i * 7919 % 4001 - 2000) * 0.37);
    auto trunc = [](double v) { return (v > -2147483649.0 && v < 2147483648.0) ? static_cast<int>(v) : INT_MIN; };
    struct Kind {
        const char *name;
        const void *function;
        double (*scalar)(WFDB_Signal, double, int (*)(double));
    } kinds[] = {
        {"aduphys", reinterpret_cast<const void *>(&aduphys),
         [](WFDB_Signal s, double v, int (*t)(double)) { return aduphys(s, t(v)); }},
        {"physadu", reinterpret_cast<const void *>(&physadu),
         [](WFDB_Signal s, double v, int (*)(double)) { return static_cast<double>(physadu(s, v)); }},
        {"adumuv", reinterpret_cast<const void *>(&adumuv),
         [](WFDB_Signal s, double v, int (*t)(double)) { return static_cast<double>(adumuv(s, t(v))); }},
        {"muvadu", reinterpret_cast<const void *>(&muvadu),
         [](WFDB_Signal s, double v, int (*t)(double)) { return static_cast<double>(muvadu(s, t(v))); }},
    };
    for (int closed = 0; closed < 2; ++closed) {
        if (closed) wfdbquit();
        for (const Kind &k : kinds)
            for (WFDB_Signal s : {0u, 1u, 2u, 3u, 4294967295u}) {
                std::vector<double> out(values.size(), 12345);
                ASSERT_EQ(wfdb_convert_amplitudes(k.function, s, values.data(), out.data(), values.size()), 0);
                for (size_t i = 0; i < values.size(); ++i)
                    EXPECT_TRUE(same_bits(out[i], k.scalar(s, values[i], trunc)))
                        << k.name << " signal " << s << " value " << values[i] << ": " << out[i];
            }
    }
    // A function that is not one of the four: nothing converted.
    std::vector<double> out(3, 7);
    EXPECT_EQ(wfdb_convert_amplitudes(reinterpret_cast<const void *>(&getvec), 0, values.data(), out.data(), 3), -2);
    EXPECT_EQ(out, std::vector<double>(3, 7));
}

}  // namespace
