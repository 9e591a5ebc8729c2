// The library's AVX loops hand the processor back with the upper halves of
// the vector registers cleared: left in use, they make every SSE instruction
// the host runs afterwards wait on them (Octave's own arithmetic ran three
// times slower after a read). The processor's XINUSE flags (XGETBV 1) tell.
// The same reads check their values, and the last read the buffer keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

#include "output_fixture.hpp"

using namespace output_test;

namespace {

#if defined(__x86_64__)
// Where the processor has AVX and reports which register state is in use.
bool state_observable() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & bit_AVX2)) return false;
    return __get_cpuid_count(13, 1, &a, &b, &c, &d) && (a & 4);  // XGETBV with ECX = 1
}
// The upper halves of the AVX registers (bit 2) and, with AVX-512, the upper
// halves of the 512-bit ones (bit 6).
__attribute__((target("xsave"))) bool upper_halves_in_use() { return (_xgetbv(1) & 0x44) != 0; }
__attribute__((target("avx"))) void clear_upper_halves() { _mm256_zeroupper(); }
// Dirties the state on purpose, so that the check is seen to see it (plain
// code around the instruction: the compiler clears the state at the end of
// functions it compiles for AVX).
__attribute__((noinline)) void use_upper_halves() {
    __asm__ volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");  // all ones: not the initial state
}
#else
bool state_observable() { return false; }
bool upper_halves_in_use() { return false; }
void clear_upper_halves() {}
void use_upper_halves() {}
#endif

class VectorState : public OutputTest {
protected:
    // Record "pair": two signals of format 212, 10000 frames (a, -a) with
    // a = k % 2000 - 1000: longer than one refill, so that a long read
    // decodes straight into the matrix whatever a first refill holds.
    void SetUp() override {
        OutputTest::SetUp();
        if (!state_observable()) GTEST_SKIP() << "the processor does not report its vector state";
        std::string dat;
        for (int k = 0; k < 10000; ++k) {
            const int a = k % 2000 - 1000, b = -a;
            dat += static_cast<char>(a & 0xff);
            dat += static_cast<char>(((a >> 8) & 0x0f) | (((b >> 8) & 0x0f) << 4));
            dat += static_cast<char>(b & 0xff);
        }
        write_file("pair.dat", dat);
        write_file("pair.hea", "pair 2 100 10000\npair.dat 212 200 12 0 -1000 0 0 a\npair.dat 212 200 12 0 1000 0 0 b\n");
        WFDB_Siginfo si[2];
        ASSERT_EQ(isigopen(const_cast<char *>("pair"), si, 2), 2);
        use_upper_halves();
        ASSERT_TRUE(upper_halves_in_use());
        clear_upper_halves();
        ASSERT_FALSE(upper_halves_in_use());
    }
};

TEST_F(VectorState, ReadsAndConversionsLeaveTheUpperHalvesClear) {
    WFDB_Sample buffer[2];
    int status = 0;
    std::vector<double> m(2 * 9000);
    ASSERT_EQ(wfdb_read_rows(getvec, buffer, m.data(), 9000, 2, 9000, 0, &status, nullptr), 9000);
    EXPECT_FALSE(upper_halves_in_use()) << "the two-column decode";
    for (int k : {0, 4999, 8999}) {
        EXPECT_EQ(m[k], k % 2000 - 1000) << k;
        EXPECT_EQ(m[9000 + k], 1000 - k % 2000) << k;
    }
    EXPECT_EQ(buffer[0], 8999 % 2000 - 1000);

    const unsigned columns[2] = {0, 1};
    clear_upper_halves();
    ASSERT_EQ(wfdb_read_columns(getvec, buffer, m.data(), 900, columns, 2, 1, 900, 0, &status), 900);
    EXPECT_FALSE(upper_halves_in_use()) << "the read in physical units";
    EXPECT_EQ(m[899], (9899 % 2000 - 1000) / 200.0);
    EXPECT_EQ(m[900 + 899], (1000 - 9899 % 2000) / 200.0);
    // The buffer holds the last read as getvec gives it, in ADC units.
    EXPECT_EQ(buffer[0], 9899 % 2000 - 1000);
    EXPECT_EQ(buffer[1], 1000 - 9899 % 2000);

    std::vector<double> in(64, 400), out(64);
    clear_upper_halves();
    ASSERT_EQ(wfdb_convert_amplitudes(reinterpret_cast<const void *>(&aduphys), 0, in.data(), out.data(), in.size()),
              0);
    EXPECT_FALSE(upper_halves_in_use()) << "aduphys over an array";
    EXPECT_EQ(out[63], 2.0);
}

// A getvec loop decodes the frame buffer in one vectorised pass as well,
// the checksums' sums in it (the header states the right ones here).
TEST_F(VectorState, GetvecLoopLeavesTheUpperHalvesClear) {
    write_file("sums.hea", "sums 2 100 10000\npair.dat 212 200 12 0 -1000 -5000 0 a\n"
                           "pair.dat 212 200 12 0 1000 5000 0 b\n");
    WFDB_Siginfo si[2];
    ASSERT_EQ(isigopen(const_cast<char *>("sums"), si, 2), 2);
    WFDB_Sample v[2];
    clear_upper_halves();
    for (int k = 0; k < 10000; ++k) {
        ASSERT_EQ(getvec(v), 2) << k;
        if (k % 997 == 0 || k == 9999) {
            ASSERT_FALSE(upper_halves_in_use()) << "the frame buffer's decode, frame " << k;
            ASSERT_EQ(v[0], k % 2000 - 1000) << k;
            ASSERT_EQ(v[1], 1000 - k % 2000) << k;
        }
    }
    EXPECT_EQ(getvec(v), -1);
    EXPECT_FALSE(upper_halves_in_use());
}

// One signal of 212 (the same bytes read as 20000 frames: a, -a, ...)
// decodes into its column as directly.
TEST_F(VectorState, OneSignalReadLeavesTheUpperHalvesClear) {
    write_file("one.hea", "one 1 100 20000\npair.dat 212 200 12 0 -1000 0 0 a\n");
    WFDB_Siginfo si[1];
    ASSERT_EQ(isigopen(const_cast<char *>("one"), si, 1), 1);
    WFDB_Sample buffer[1];
    int status = 0;
    std::vector<double> m(19000);
    clear_upper_halves();
    ASSERT_EQ(wfdb_read_rows(getvec, buffer, m.data(), 19000, 1, 19000, 0, &status, nullptr), 19000);
    EXPECT_FALSE(upper_halves_in_use()) << "the one-column decode";
    for (int k : {0, 1, 9998, 18999}) EXPECT_EQ(m[k], (k % 2 ? -1 : 1) * (k / 2 % 2000 - 1000)) << k;
    EXPECT_EQ(buffer[0], -(18999 / 2 % 2000 - 1000));

    const unsigned column = 0;
    clear_upper_halves();
    ASSERT_EQ(wfdb_read_columns(getvec, buffer, m.data(), 900, &column, 1, 1, 900, 0, &status), 900);
    EXPECT_FALSE(upper_halves_in_use()) << "the one-column read in physical units";
    for (int k : {0, 1, 898, 899}) EXPECT_EQ(m[k], (k % 2 ? -1 : 1) * ((19000 + k) / 2 % 2000 - 1000) / 200.0) << k;
    EXPECT_EQ(buffer[0], -(19899 / 2 % 2000 - 1000));  // in ADC units, as getvec gives it
}

// A header's checksum field for samples summing to `sum`.
std::string checksum(long long sum) { return std::to_string(static_cast<int16_t>(sum & 0xffff)); }

// A multi-segment record whose segment holds two of the layout's three
// signals at other gains: getvec's blocks are mapped as vectors (AVX-512
// where there is one). Format 80 stores v + 128 a byte.
TEST_F(VectorState, MultiSegmentMappingLeavesTheUpperHalvesClear) {
    std::string dat;
    int sums[2] = {0, 0};
    for (int k = 0; k < 3000; ++k) {
        const int a = k % 200 - 100, b = 50 - k % 100;
        dat += static_cast<char>(a + 128);
        dat += static_cast<char>(b + 128);
        sums[0] += a;
        sums[1] += b;
    }
    write_file("seg.dat", dat);
    write_file("seg.hea", "seg 2 100 3000\nseg.dat 80 50 8 0 0 " + checksum(sums[0]) + " 0 a\nseg.dat 80 25 8 0 0 " +
                              checksum(sums[1]) + " 0 b\n");
    write_file("lay.hea", "lay 3 100 0\n~ 0 100 8 0 0 0 0 a\n~ 0 100 8 0 0 0 0 b\n~ 0 100 8 0 0 0 0 c\n");
    write_file("ms.hea", "ms/2 3 100 3000\nlay 0\nseg 3000\n");
    WFDB_Siginfo si[3];
    ASSERT_EQ(isigopen(const_cast<char *>("ms"), si, 3), 3);
    WFDB_Sample v[3];
    clear_upper_halves();
    for (int k = 0; k < 3000; ++k) {
        ASSERT_GT(getvec(v), 0) << k;
        if (k % 499 == 0 || k == 2999) {
            ASSERT_FALSE(upper_halves_in_use()) << "the mapping of a block, frame " << k;
            ASSERT_EQ(v[0], 2 * (k % 200 - 100)) << k;
            ASSERT_EQ(v[1], 4 * (50 - k % 100)) << k;
            ASSERT_EQ(v[2], WFDB_INVALID_SAMPLE) << k;
        }
    }
}

// High resolution with four samples a frame: each signal's four rows a frame
// go into the matrix a store at a time (AVX2).
TEST_F(VectorState, HighResolutionRowsLeaveTheUpperHalvesClear) {
    std::string dat;
    auto put16 = [&](int v) {
        dat += static_cast<char>(v & 0xff);
        dat += static_cast<char>((v >> 8) & 0xff);
    };
    for (int k = 0; k < 5000; ++k) {
        put16(k);
        for (int h = 0; h < 4; ++h) put16(-(4 * k + h));
    }
    write_file("hr.dat", dat);
    write_file("hr.hea", "hr 2 100 5000\nhr.dat 16 200 16 0 0 " + checksum(4999LL * 5000 / 2) + " 0 a\nhr.dat 16x4 200 16 0 0 " +
                             checksum(-19999LL * 20000 / 2) + " 0 b\n");
    setgvmode(WFDB_HIGHRES);
    WFDB_Siginfo si[2];
    ASSERT_EQ(isigopen(const_cast<char *>("hr"), si, 2), 2);
    WFDB_Sample buffer[2];
    int status = 0;
    std::vector<double> m(2 * 20000);
    clear_upper_halves();
    const long long rows = wfdb_read_rows(getvec, buffer, m.data(), 20000, 2, 20000, 0, &status, nullptr);
    EXPECT_FALSE(upper_halves_in_use()) << "the high-resolution rows";
    setgvmode(WFDB_LOWRES);
    ASSERT_EQ(rows, 20000);
    for (int r : {0, 1, 2, 3, 4, 9999, 19999}) {
        EXPECT_EQ(m[r], r / 4) << r;
        EXPECT_EQ(m[20000 + r], -r) << r;
    }
}

}  // namespace
