// Round trips: records written with osigfopen/putvec/newheader in every
// writable format, read back with isigopen/getframe: identical samples
// (values at the format's limits, several files, spf > 1) and matching
// checksums.
#include "output_fixture.hpp"

#include <random>

using namespace output_test;

namespace {

class RoundTrip : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        setwfdb(const_cast<char *>("."));
    }
};

struct Limits {
    int fmt;
    int lo, hi;  // the range that reads back unchanged
};

const Limits kFormats[] = {
    {8, -2000, 2000},   {16, -32767, 32767},   {61, -32767, 32767},
    {80, -127, 127},    {160, -32767, 32767},  {212, -2047, 2047},
    {310, -511, 511},   {311, -511, 511},      {24, -8388607, 8388607},
    {32, -2147483647, 2147483647},             {508, -127, 127},
    {516, -32767, 32767}, {524, -8388607, 8388607},
};

// Frame f of three signals: two one-sample signals in file a, one spf-2
// signal in file b; values cover both ends of the range.
std::vector<int> frame_values(const Limits &l, int f, std::mt19937 &rng, std::vector<int> &walk) {
    std::vector<int> v(4);
    if (l.fmt == 8) {  // differences of at most 127 read back exactly
        std::uniform_int_distribution<int> step(-127, 127);
        // Signal 2's two samples of a frame follow each other in its stream.
        auto next = [&](int w) { return std::max(l.lo, std::min(l.hi, w + step(rng))); };
        walk[0] = next(walk[0]);
        walk[1] = next(walk[1]);
        int a = next(walk[2]);
        walk[2] = next(a);
        return {walk[0], walk[1], a, walk[2]};
    }
    std::uniform_int_distribution<int> any(l.lo, l.hi);
    switch (f % 4) {
    case 0: v = {l.lo, l.hi, l.hi, l.lo}; break;
    case 1: v = {l.hi, l.lo, 0, -1}; break;
    default: v = {any(rng), any(rng), any(rng), any(rng)};
    }
    return v;
}

TEST_F(RoundTrip, EveryWritableFormat) {
    for (const Limits &l : kFormats) {
        SCOPED_TRACE("format " + std::to_string(l.fmt));
        std::vector<Signal> sig{Signal("rt_a.dat", l.fmt), Signal("rt_a.dat", l.fmt),
                                Signal("rt_b.dat", l.fmt, 1, 2)};
        sig[0].desc = "first";
        auto si = infos(sig);
        ASSERT_EQ(osigfopen(si.data(), 3), 3);
        std::mt19937 rng(static_cast<unsigned>(l.fmt));
        std::vector<int> walk(4, 0);
        std::vector<std::vector<int>> written;
        const int frames = 1001;  // ends inside a packing unit for 212/310/311
        for (int f = 0; f < frames; ++f) {
            written.push_back(frame_values(l, f, rng, walk));
            ASSERT_EQ(putvec(written.back().data()), 3) << "frame " << f;
        }
        ASSERT_EQ(setsampfreq(250), 0);
        ASSERT_EQ(newheader(const_cast<char *>("rt")), 0);
        wfdbquit();

        WFDB_Siginfo in[3];
        ASSERT_EQ(isigopen(const_cast<char *>("rt"), in, 3), 3);
        EXPECT_EQ(in[0].fmt, l.fmt);
        EXPECT_EQ(in[2].spf, 2);
        EXPECT_EQ(in[0].nsamp, frames);
        EXPECT_EQ(in[0].initval, written[0][0]);
        EXPECT_STREQ(in[0].desc, "first");
        std::vector<int> got(4);
        for (int f = 0; f < frames; ++f) {
            ASSERT_EQ(getframe(got.data()), 3) << "frame " << f;
            ASSERT_EQ(got, written[f]) << "frame " << f;
        }
        EXPECT_EQ(getframe(got.data()), -1);  // the end, without a checksum error
        wfdbquit();
    }
}

TEST_F(RoundTrip, ValuesOutsideTheFormatAndInvalidSamples) {
    std::vector<Signal> sig{Signal("o.dat", 212)};
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 1), 1);
    int values[] = {5, 32767, WFDB_INVALID_SAMPLE, -2048, 7};
    for (int &v : values) ASSERT_EQ(putvec(&v), 1);
    setsampfreq(100);
    ASSERT_EQ(newheader(const_cast<char *>("o")), 0);
    wfdbquit();
    WFDB_Siginfo in[1];
    ASSERT_EQ(isigopen(const_cast<char *>("o"), in, 1), 1);
    const int expected[] = {5, -1, WFDB_INVALID_SAMPLE, WFDB_INVALID_SAMPLE, 7};
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(getvec(&v), 1) << i;
        EXPECT_EQ(v, expected[i]) << i;
    }
    // The checksum counted 32767, not what the file holds.
    EXPECT_EQ(getvec(&v), -4);
    EXPECT_EQ(v, 7);
}

TEST_F(RoundTrip, PrologAndBlockSize) {
    std::vector<Signal> sig{Signal("pb.dat", 16), Signal("pb.dat", 16)};
    sig[0].info.bsize = sig[1].info.bsize = 1024;
    auto si = infos(sig);
    ASSERT_EQ(osigfopen(si.data(), 2), 2);
    char prolog[] = "0123456789";
    ASSERT_EQ(wfdbputprolog(prolog, 10, 0), 0);
    for (int f = 0; f < 300; ++f) {
        int v[2] = {f, -f};
        ASSERT_EQ(putvec(v), 2);
    }
    setsampfreq(100);
    ASSERT_EQ(newheader(const_cast<char *>("pb")), 0);
    wfdbquit();
    EXPECT_EQ(read_file("pb.dat").size(), 2048u);
    WFDB_Siginfo in[2];
    ASSERT_EQ(isigopen(const_cast<char *>("pb"), in, 2), 2);
    EXPECT_EQ(in[0].bsize, 1024);
    int v[2];
    for (int f = 0; f < 300; ++f) {
        ASSERT_EQ(getvec(v), 2) << f;
        ASSERT_EQ(v[0], f);
        ASSERT_EQ(v[1], -f);
    }
}

}  // namespace
