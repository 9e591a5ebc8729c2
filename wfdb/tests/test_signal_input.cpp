// Reading signals from byte-exact fixtures built here from the format
// definitions: every format, invalid codes, checksums and truncated files,
// samples per frame, skew, seeking, resampling, multi-segment records and the
// header queries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>
#define VORD_EXTENSIONS_REQUIRED  // the bulk reads are ours
#include <wfdb/vord_extensions.h>

using wfdb::instance;

namespace {

using Bytes = std::vector<unsigned char>;

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_input_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        reset();
    }
    void TearDown() override {
        reset();
        wfdbverbose();
    }
    void reset() {
        wfdbquit();
        setgvmode(0);
        instance().record = wfdb::RecordState{};
        instance().input.buffer_size = 8192;
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void write(const std::string &name, const std::string &text) {
        std::FILE *f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    void write(const std::string &name, const Bytes &b) {
        write(name, std::string(b.begin(), b.end()));
    }
    // A 16-bit little-endian file of the given stream.
    void write16(const std::string &name, const std::vector<int> &v) {
        Bytes b;
        for (int x : v) {
            b.push_back(static_cast<unsigned char>(x & 0xff));
            b.push_back(static_cast<unsigned char>((x >> 8) & 0xff));
        }
        write(name, b);
    }
    int open(const char *record, int nsig = 32) {
        si_.assign(64, WFDB_Siginfo{});
        return isigopen(const_cast<char *>(record), si_.data(), nsig);
    }
    // Reads `n` vectors of `width` values; statuses into `st`.
    std::vector<std::vector<int>> read(int n, int width, std::vector<int> *st = nullptr,
                                       bool frames = false) {
        std::vector<std::vector<int>> out;
        std::vector<WFDB_Sample> v(static_cast<size_t>(width) + 64);
        for (int i = 0; i < n; ++i) {
            int s = frames ? getframe(v.data()) : getvec(v.data());
            if (st) st->push_back(s);
            out.emplace_back(v.begin(), v.begin() + width);
        }
        return out;
    }
    std::vector<int> column(int n, int width, int signal) {
        std::vector<int> c;
        for (auto &row : read(n, width)) c.push_back(row[static_cast<size_t>(signal)]);
        return c;
    }
    std::string message() { return instance().messages.last; }
    std::string dir_;
    std::vector<WFDB_Siginfo> si_;
};

// The stream 0, 1, -1, 100 in each fixed-size format, as the interface notes
// give its bytes.
TEST_F(Input, EveryFixedFormatDecodesItsBytes) {
    struct Case {
        int fmt;
        Bytes bytes;
    } cases[] = {
        {16, {0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0x64, 0x00}},
        {61, {0x00, 0x00, 0x00, 0x01, 0xff, 0xff, 0x00, 0x64}},
        {80, {0x80, 0x81, 0x7f, 0xe4}},
        {160, {0x00, 0x80, 0x01, 0x80, 0xff, 0x7f, 0x64, 0x80}},
        {24, {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xff, 0xff, 0xff, 0x64, 0x00, 0x00}},
        {32, {0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x64, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        reset();
        write("f.dat", c.bytes);
        write("f.hea", "f 1 100 4\nf.dat " + std::to_string(c.fmt) + " 200 12 0 0 100 0 x\n");
        ASSERT_EQ(open("f"), 1) << c.fmt;
        std::vector<int> st;
        auto rows = read(5, 1, &st);
        EXPECT_EQ((std::vector<int>{rows[0][0], rows[1][0], rows[2][0], rows[3][0]}),
                  (std::vector<int>{0, 1, -1, 100}))
            << c.fmt;
        EXPECT_EQ(st, (std::vector<int>{1, 1, 1, 1, -1})) << c.fmt;  // checksum 100 matches
    }
}

TEST_F(Input, Format212TwoSignalsAndOddLength) {
    // -100, 0 | 0, -1 | 100, -2 | 200, -3 | 300, -4
    write("p.dat", Bytes{0x9c, 0x0f, 0x00, 0x00, 0xf0, 0xff, 0x64, 0xf0, 0xfe, 0xc8, 0xf0,
                         0xfd, 0x2c, 0xf1, 0xfc});
    write("p.hea", "p 2 100\np.dat 212 200 12\np.dat 212 200 12\n");
    ASSERT_EQ(open("p"), 2);
    std::vector<int> st;
    auto rows = read(6, 2, &st);
    std::vector<std::vector<int>> expected = {{-100, 0}, {0, -1}, {100, -2}, {200, -3}, {300, -4}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(st, (std::vector<int>{2, 2, 2, 2, 2, -1}));

    // One signal, three samples: the last one from a 2-byte short unit.
    reset();
    write("q.dat", Bytes{0x9c, 0x0f, 0x00, 0x64, 0x00});
    write("q.hea", "q 1 100\nq.dat 212\n");
    ASSERT_EQ(open("q"), 1);
    st.clear();
    rows = read(4, 1, &st);
    EXPECT_EQ(rows[0][0], -100);
    EXPECT_EQ(rows[1][0], 0);
    EXPECT_EQ(rows[2][0], 100);
    EXPECT_EQ(st, (std::vector<int>{1, 1, 1, -1}));
}

TEST_F(Input, Formats310And311) {
    write("a.dat", Bytes{0x00, 0xf8, 0x02, 0xf8});
    write("a.hea", "a 1 100\na.dat 310\n");
    ASSERT_EQ(open("a"), 1);
    EXPECT_EQ(column(3, 1, 0), (std::vector<int>{0, 1, -1}));
    reset();
    write("b.dat", Bytes{0x00, 0x04, 0xf0, 0x3f});
    write("b.hea", "b 1 100\nb.dat 311\n");
    ASSERT_EQ(open("b"), 1);
    EXPECT_EQ(column(3, 1, 0), (std::vector<int>{0, 1, -1}));
}

TEST_F(Input, Format8FirstDifferences) {
    write("d.dat", Bytes{0x00, 0x01, 0xfe, 0x65, 0x80, 0x7f});
    write("d.hea", "d 1 100 6\nd.dat 8 200 12 0 0\n");
    ASSERT_EQ(open("d"), 1);
    EXPECT_EQ(column(6, 1, 0), (std::vector<int>{0, 1, -1, 100, -28, 99}));
    // Seeking to 0 restarts from initval; a seek elsewhere keeps the running value.
    ASSERT_EQ(isigsettime(0), 0);
    EXPECT_EQ(column(2, 1, 0), (std::vector<int>{0, 1}));
}

// Long format-8 groups of one and two signals (and one of spf 2): the
// running values carry across refills, each signal from its own initval.
TEST_F(Input, Format8RunningValuesAcrossRefills) {
    const int frames = 20000;
    auto diff = [](long i) { return static_cast<int>((i * 29) % 255) - 127; };
    Bytes b;
    for (long i = 0; i < 2 * frames; ++i) b.push_back(static_cast<unsigned char>(diff(i) & 0xff));
    write("e.dat", b);
    write("e1.hea", "e1 1 100\ne.dat 8 200 12 0 5\n");
    write("e2.hea", "e2 2 100\ne.dat 8 200 12 0 5\ne.dat 8 200 12 0 -7\n");
    write("e3.hea", "e3 1 100\ne.dat 8x2 200 12 0 5\n");
    for (const char *record : {"e1", "e2", "e3"}) {
        SCOPED_TRACE(record);
        const int nsig = std::string(record) == "e2" ? 2 : 1;
        ASSERT_EQ(open(record), nsig);
        std::vector<long> running = {5, -7};
        std::vector<int> st;
        const long rows = std::string(record) == "e1" ? 2 * frames : frames;
        const int per = std::string(record) == "e3" ? 2 : 1;
        auto got = read(static_cast<int>(rows), nsig * per, &st, true);
        for (long r = 0; r < rows; ++r) {
            for (int k = 0; k < nsig; ++k)
                for (int j = 0; j < per; ++j) running[k] += diff((r * nsig + k) * per + j);
            ASSERT_EQ(st[r], nsig) << r;
            for (int k = 0; k < nsig; ++k)
                ASSERT_EQ(got[r][k * per + per - 1], running[k]) << r << " signal " << k;
        }
        wfdbquit();
    }
}

TEST_F(Input, InvalidCodesAndPadding) {
    // Format 212: -2048 (invalid), 5 | 7 (a short unit); initval 3.
    write("i.dat", Bytes{0x00, 0x08, 0x05, 0x07, 0x00});
    write("i.hea", "i 1 100\ni.dat 212 200 12 0 3\n");
    ASSERT_EQ(open("i"), 1);
    EXPECT_EQ(column(3, 1, 0), (std::vector<int>{WFDB_INVALID_SAMPLE, 5, 7}));
    setgvmode(WFDB_GVPAD);
    EXPECT_EQ(getgvmode(), WFDB_GVPAD);
    ASSERT_EQ(isigsettime(0), 0);
    EXPECT_EQ(column(3, 1, 0), (std::vector<int>{3, 5, 7}));  // padded with initval
    setgvmode(7);
    EXPECT_EQ(getgvmode(), 3);
}

TEST_F(Input, NullSignalsWithLengthReadInvalid) {
    write("n.hea", "n 2 360 3\n~ 0 200 12 0 0 0\n~ 0 200 12 0 0 0\n");
    ASSERT_EQ(open("n"), 2);
    std::vector<int> st;
    auto rows = read(4, 2, &st);
    EXPECT_EQ(rows[0], (std::vector<int>{WFDB_INVALID_SAMPLE, WFDB_INVALID_SAMPLE}));
    EXPECT_EQ(st, (std::vector<int>{2, 2, 2, -1}));
}

TEST_F(Input, ChecksumsAndTruncatedFiles) {
    write16("c.dat", {1, 2, 3, 4, 5, 6});
    struct Case {
        const char *header;
        std::vector<int> statuses;
        const char *message;
    } cases[] = {
        {"c 1 100 6\nc.dat 16 200 12 0 1 21 0 s\n", {1, 1, 1, 1, 1, 1, -1}, ""},
        {"c 1 100 6\nc.dat 16 200 12 0 1 -65515 0 s\n", {1, 1, 1, 1, 1, 1, -1}, ""},  // low 16 bits
        {"c 1 100 6\nc.dat 16 200 12 0 1 22 0 s\n", {1, 1, 1, 1, 1, -4, -1},
         "getvec: checksum error in signal 0\n"},
        {"c 1 100 4\nc.dat 16 200 12 0 1 99 0 s\n", {1, 1, 1, -4, 1, 1, -1},
         "getvec: checksum error in signal 0\n"},
        // One frame short: -4 with both messages; two short: -3.
        {"c 1 100 7\nc.dat 16 200 12 0 1 21 0 s\n", {1, 1, 1, 1, 1, 1, -4, -1},
         "getvec: checksum error in signal 0\n"},
        {"c 1 100 8\nc.dat 16 200 12 0 1 21 0 s\n", {1, 1, 1, 1, 1, 1, -3, -4},
         "getvec: checksum error in signal 0\n"},
        // Without the checksum field a short file just ends.
        {"c 1 100 8\nc.dat 16 200 12 0 1\n", {1, 1, 1, 1, 1, 1, -1, -1}, ""},
    };
    for (const Case &c : cases) {
        reset();
        instance().messages.last.clear();
        write("c.hea", c.header);
        ASSERT_EQ(open("c"), 1) << c.header;
        std::vector<int> st;
        read(static_cast<int>(c.statuses.size()), 1, &st);
        EXPECT_EQ(st, c.statuses) << c.header;
        EXPECT_EQ(message(), c.message) << c.header;
    }
    // A seek disables the checksum test.
    reset();
    write("c.hea", "c 1 100 6\nc.dat 16 200 12 0 1 22 0 s\n");
    ASSERT_EQ(open("c"), 1);
    ASSERT_EQ(isigsettime(1), 0);
    ASSERT_EQ(isigsettime(0), 0);
    std::vector<int> st;
    read(7, 1, &st);
    EXPECT_EQ(st, (std::vector<int>{1, 1, 1, 1, 1, 1, -1}));
}

TEST_F(Input, TwoTruncatedSignalsGiveTwoMessages) {
    write16("t.dat", {1, 1, 2, 2});
    write("t.hea", "t 2 100 5\nt.dat 16 200 12 0 1 3 0 a\nt.dat 16 200 12 0 1 3 0 b\n");
    ASSERT_EQ(open("t"), 2);
    std::vector<int> st;
    read(3, 2, &st);
    EXPECT_EQ(st, (std::vector<int>{2, 2, -3}));
    EXPECT_EQ(message(), "getvec: unexpected EOF in signal 1\n");
}

TEST_F(Input, SamplesPerFrameLowAndHighResolution) {
    // Signal a spf 3, signal b spf 1: a0 a1 a2 b0 | a3 a4 a5 b1
    write16("m.dat", {0, 1, 3, 0, 10, 11, 13, -1});
    write("m.hea", "m 2 100\nm.dat 16x3 200 12 0\nm.dat 16 200 12 0\n");
    ASSERT_EQ(open("m"), 2);
    EXPECT_EQ(si_[0].spf, 3);
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 100);
    EXPECT_EQ(getspf(), 1);
    auto rows = read(2, 2);
    EXPECT_EQ(rows[0], (std::vector<int>{1, 0}));    // mean of 0,1,3 rounded
    EXPECT_EQ(rows[1], (std::vector<int>{11, -1}));  // mean of 10,11,13

    ASSERT_EQ(isigsettime(0), 0);
    rows = read(2, 8, nullptr, true);
    EXPECT_EQ((std::vector<int>(rows[0].begin(), rows[0].begin() + 4)), (std::vector<int>{0, 1, 3, 0}));
    EXPECT_EQ((std::vector<int>(rows[1].begin(), rows[1].begin() + 4)), (std::vector<int>{10, 11, 13, -1}));

    setgvmode(WFDB_HIGHRES);
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 300);
    EXPECT_EQ(getspf(), 3);
    ASSERT_EQ(isigsettime(0), 0);
    rows = read(6, 2);
    std::vector<std::vector<int>> expected = {{0, 0}, {1, 0}, {3, 0}, {10, -1}, {11, -1}, {13, -1}};
    EXPECT_EQ(rows, expected);
    // A high-resolution seek lands inside a frame.
    ASSERT_EQ(isigsettime(4), 0);
    EXPECT_EQ(read(1, 2)[0], (std::vector<int>{11, -1}));
    ASSERT_EQ(isigsettime(-2), 0);  // only the magnitude counts
    EXPECT_EQ(read(1, 2)[0], (std::vector<int>{3, 0}));
}

TEST_F(Input, MeansRoundHalvesUpAndInvalidSpoilsTheMean) {
    write16("r.dat", {-6, -56, 3, 4, -32768, 5});
    write("r.hea", "r 1 100\nr.dat 16x2\n");
    ASSERT_EQ(open("r"), 1);
    EXPECT_EQ(column(3, 1, 0), (std::vector<int>{-31, 4, WFDB_INVALID_SAMPLE}));
}

TEST_F(Input, SkewReadsAheadAndShortensTheRecord) {
    write16("s.dat", {0, 100, 1, 101, 2, 102, 3, 103, 4, 104});
    write("s.hea", "s 2 100 5\ns.dat 16 200 12 0 0\ns.dat 16:2 200 12 0 100\n");
    ASSERT_EQ(open("s"), 2);
    EXPECT_EQ(wfdbgetskew(1), 2);
    EXPECT_EQ(wfdbgetskew(0), 0);
    EXPECT_EQ(wfdbgetskew(7), 0);
    std::vector<int> st;
    auto rows = read(4, 2, &st);
    EXPECT_EQ(rows[0], (std::vector<int>{0, 102}));
    EXPECT_EQ(rows[2], (std::vector<int>{2, 104}));
    EXPECT_EQ(st, (std::vector<int>{2, 2, 2, -1}));
    // The deskew can be changed for the following frames.
    ASSERT_EQ(isigsettime(0), 0);
    wfdbsetiskew(1, 0);
    EXPECT_EQ(read(1, 2)[0], (std::vector<int>{0, 100}));
    wfdbsetiskew(1, 5);  // beyond what is held: ignored
    EXPECT_EQ(wfdbgetskew(1), 0);
}

// Many refills of a skewed group: every vector deskewed across the buffer's
// refills, the checksum tested at its frame, seeks, and a deskew changed
// between reads.
TEST_F(Input, SkewHoldsAcrossRefillsSeeksAndChanges) {
    const int frames = 20000, skew[3] = {0, 4, 1};
    auto value = [](long f, int k) { return static_cast<int>((f * 37 + k * 7919) % 20000) - 10000; };
    std::vector<int> stream;
    int sum[3] = {0, 0, 0};
    for (long f = 0; f < frames; ++f)
        for (int k = 0; k < 3; ++k) {
            stream.push_back(value(f, k));
            sum[k] += value(f, k);
        }
    write16("k.dat", stream);
    auto line = [&](int k, int delta) {
        return "k.dat 16" + (skew[k] ? ":" + std::to_string(skew[k]) : std::string()) + " 200 12 0 " +
               std::to_string(value(0, k)) + " " + std::to_string(static_cast<int16_t>((sum[k] + delta) & 0xffff)) +
               " 0 s" + std::to_string(k) + "\n";
    };
    write("k.hea", "k 3 100 20000\n" + line(0, 0) + line(1, 1) + line(2, 0));
    ASSERT_EQ(open("k"), 3);
    auto expected = [&](long r, const int *sk) {
        return std::vector<int>{value(r + sk[0], 0), value(r + sk[1], 1), value(r + sk[2], 2)};
    };
    std::vector<int> st;
    auto rows = read(frames - 3, 3, &st);
    const long last = frames - 4;  // rows of every signal present: 0 .. frames - 5
    for (long r = 0; r < last; ++r) {
        ASSERT_EQ(rows[r], expected(r, skew)) << r;
        ASSERT_EQ(st[r], r == last - 1 ? -4 : 3) << r;  // signal 1's sum is due at its last frame
    }
    EXPECT_EQ(st[last], -1);
    ASSERT_EQ(isigsettime(12345), 0);
    EXPECT_EQ(read(1, 3)[0], expected(12345, skew));
    read(100, 3);
    const int changed[3] = {0, 4, 0};
    wfdbsetiskew(2, 0);
    rows = read(5000, 3);
    for (long r = 0; r < 5000; ++r) ASSERT_EQ(rows[r], expected(12446 + r, changed)) << r;
}

// A skewed group of several samples per frame (spf 1, 2, 4 and 1 deskewed
// by 0 to 3 frames) over many refills: the frames deskewed signal by
// signal, the means of low resolution (negative sums, invalid samples; in
// format 32 sums beyond 32 bits), the rows of high resolution, and the bulk
// reads from inside a frame on (all values; picked columns in ADC and in
// physical units) give the values computed here from the stored samples.
TEST_F(Input, SkewedSamplesPerFrameInEveryReading) {
    const long frames = 9000, rows = frames - 3;  // rows of every signal present
    const int I = WFDB_INVALID_SAMPLE, spf[4] = {1, 2, 4, 1}, skew[4] = {0, 1, 2, 3}, at[4] = {0, 1, 3, 7};
    for (const int fmt : {16, 32}) {
        SCOPED_TRACE(fmt);
        // Sample k of stored frame f, as read (the format's invalid code read as I).
        auto value = [fmt](long f, int k) {
            if ((f * 8 + k) % 53 == 7) return I;
            const int v = static_cast<int>((f * 37 + k * 7919) % 4001) - 2000;
            // Format 32: every third frame of values near +-2^30, one sign a frame.
            return fmt == 32 && f % 3 == 0 ? (f % 2 ? -1 : 1) * ((1 << 30) + 1000 * v) : v;
        };
        Bytes b;
        for (long f = 0; f < frames; ++f)
            for (int k = 0; k < 8; ++k) {
                const int v = value(f, k);
                const uint32_t code = static_cast<uint32_t>(v == I && fmt == 32 ? INT32_MIN : v);
                for (int i = 0; i < fmt / 8; ++i) b.push_back(static_cast<unsigned char>((code >> (8 * i)) & 0xff));
            }
        write("q.dat", b);
        std::string header = "q 4 100 " + std::to_string(frames) + "\n";
        for (int i = 0; i < 4; ++i)
            header += "q.dat " + std::to_string(fmt) + (spf[i] > 1 ? "x" + std::to_string(spf[i]) : "") +
                      (skew[i] ? ":" + std::to_string(skew[i] * spf[i]) : "") + " 200 12 0 0\n";  // in samples
        write("q.hea", header);
        // Sample j of signal i in row r's frame (deskewed); its mean; in high
        // resolution row h of the frame holds sample h * spf / 4.
        auto sample = [&](long r, int i, int j) { return value(r + skew[i], at[i] + j); };
        auto mean = [&](long r, int i) {
            long long sum = 0;
            for (int j = 0; j < spf[i]; ++j) {
                if (sample(r, i, j) == I) return I;
                sum += sample(r, i, j);
            }
            const long long num = sum + spf[i] / 2;
            return static_cast<int>(num >= 0 ? num / spf[i] : -((-num + spf[i] - 1) / spf[i]));
        };
        auto expected = [&](bool highres, long row, int i) {
            return highres ? sample(row / 4, i, static_cast<int>(row % 4) * spf[i] / 4) : mean(row, i);
        };

        ASSERT_EQ(open("q"), 4);
        auto got_frames = read(static_cast<int>(rows), 8, nullptr, true);
        for (long r = 0; r < rows; ++r)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < spf[i]; ++j) ASSERT_EQ(got_frames[r][at[i] + j], sample(r, i, j)) << r << " " << i;
        for (const bool highres : {false, true}) {
            SCOPED_TRACE(highres);
            const long n = highres ? 4 * rows : rows, lead = 3;  // read one by one first: inside a frame
            setgvmode(highres ? WFDB_HIGHRES : WFDB_LOWRES);
            ASSERT_EQ(open("q"), 4);
            auto one = read(static_cast<int>(n), 4);
            for (long r = 0; r < n; ++r)
                for (int i = 0; i < 4; ++i) ASSERT_EQ(one[r][i], expected(highres, r, i)) << r << " " << i;
            const unsigned picks[3] = {2, 0, 1};
            for (int physical = 0; physical < 3; ++physical) {
                SCOPED_TRACE(physical);
                ASSERT_EQ(open("q"), 4);
                read(static_cast<int>(lead), 4);
                const long m = n - lead;
                std::vector<WFDB_Sample> buffer(4, 12345);
                std::vector<double> out(static_cast<size_t>(m) * 4);
                int status = 0;
                const long long made =
                    physical == 0
                        ? wfdb_read_rows(getvec, buffer.data(), out.data(), m, 4, m, 0, &status, nullptr)
                        : wfdb_read_columns(getvec, buffer.data(), out.data(), m, picks, 3, physical == 2, m, 0, &status);
                ASSERT_EQ(made, m);
                for (long r = 0; r < m; ++r)
                    for (int c = 0; c < (physical ? 3 : 4); ++c) {
                        const int i = physical ? static_cast<int>(picks[c]) : c;
                        const int v = expected(highres, lead + r, i);
                        const double x = out[static_cast<size_t>(c * m + r)];
                        if (physical == 2 && v == I) ASSERT_TRUE(std::isnan(x)) << r << " " << c;
                        else ASSERT_EQ(x, physical == 2 ? aduphys(i, v) : v) << r << " " << c;
                    }
                for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], expected(highres, n - 1, i)) << i;
            }
        }
        setgvmode(WFDB_LOWRES);
    }
}

TEST_F(Input, ByteOffsetAndStart) {
    write("o.dat", Bytes{0xaa, 0xbb, 0xcc, 0x07, 0x00, 0x08, 0x00});
    write("o.hea", "o 1 100\no.dat 16+3\n");
    EXPECT_EQ(isigopen(const_cast<char *>("o"), nullptr, 0), 1);
    EXPECT_EQ(wfdbgetstart(0), 3);  // from the header alone
    EXPECT_EQ(wfdbgetstart(1), 0);
    ASSERT_EQ(open("o"), 1);
    EXPECT_EQ(wfdbgetstart(0), 3);
    EXPECT_EQ(column(2, 1, 0), (std::vector<int>{7, 8}));
    ASSERT_EQ(isigsettime(1), 0);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{8}));
}

TEST_F(Input, SeekingPositionsAndEnds) {
    std::vector<int> ramp;
    for (int i = 0; i < 5; ++i) ramp.push_back(i * 10);
    write16("e.dat", ramp);
    write("e.hea", "e 1 100 5\ne.dat 16 200 12 0 0 100 0 x\n");
    ASSERT_EQ(open("e"), 1);
    EXPECT_EQ(isigsettime(3), 0);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{30}));
    EXPECT_EQ(isigsettime(5), 0);  // the exact end
    std::vector<int> st;
    read(1, 1, &st);
    EXPECT_EQ(st[0], -1);
    EXPECT_EQ(isigsettime(100), -1);
    EXPECT_EQ(isgsettime(1, 0), -2);
    EXPECT_EQ(message(), "isgsettime: incorrect signal group number 1\n");
    EXPECT_EQ(isgsettime(0, 2), 0);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{20}));
}

TEST_F(Input, SeekAfterTheEndIsANoOpAtTheFailedPosition) {
    write16("e.dat", {1, 2});
    write("e.hea", "e 1 100 2\ne.dat 16 200 12 0 1 3 0 x\n");
    ASSERT_EQ(open("e"), 1);
    std::vector<int> st;
    read(3, 1, &st);
    EXPECT_EQ(st, (std::vector<int>{1, 1, -1}));
    EXPECT_EQ(isigsettime(3), 0);  // InTime advanced on the failed read
    st.clear();
    read(1, 1, &st);
    EXPECT_EQ(st[0], -1);
}

TEST_F(Input, NothingOpen) {
    WFDB_Sample v[4] = {7, 7, 7, 7};
    EXPECT_EQ(getvec(v), 0);
    EXPECT_EQ(getframe(v), 0);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(isigsettime(10), 0);
    EXPECT_EQ(isgsettime(0, 10), -2);
    // After a failed open that followed a successful one: -1.
    write16("e.dat", {1});
    write("e.hea", "e 1 100\ne.dat 16\n");
    ASSERT_EQ(open("e"), 1);
    EXPECT_EQ(open("missing"), -1);
    EXPECT_EQ(message(), "init: can't open header for record missing\n");
    EXPECT_EQ(getvec(v), -1);
}

TEST_F(Input, OpeningByGroupsAndSignalLimits) {
    write16("g0.dat", {1, 2});
    write16("g1.dat", {3});
    write("g.hea", "g 3 100\ng0.dat 16 200 12 0 0 0 0 A\ng0.dat 16 200 12 0 0 0 0 B\ng1.dat 16 200 12 0 0 0 0 C\n");
    EXPECT_EQ(isigopen(const_cast<char *>("g"), nullptr, 0), 3);
    ASSERT_EQ(open("g", 1), 1);  // group 0 does not fit: group 1 is opened
    EXPECT_STREQ(si_[0].desc, "C");
    EXPECT_EQ(si_[0].group, 0u);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{3}));
    ASSERT_EQ(open("g"), 3);
    EXPECT_EQ(si_[2].group, 1u);
    EXPECT_EQ(read(1, 3)[0], (std::vector<int>{1, 2, 3}));
    char name[] = "B";
    EXPECT_EQ(findsig(name), 1);
    char digits[] = "02";
    EXPECT_EQ(findsig(digits), 2);
    char three[] = "3";
    EXPECT_EQ(findsig(three), -1);
    // Shallow copies of the header with nsig < 0.
    std::vector<WFDB_Siginfo> s(3);
    EXPECT_EQ(isigopen(const_cast<char *>("g"), s.data(), -2), 3);
    EXPECT_STREQ(s[1].desc, "B");
    EXPECT_EQ(s[0].units, nullptr);
}

TEST_F(Input, AppendingARecordKeepsTheOpenSignals) {
    write16("a.dat", {1, 2, 3});
    write("a.hea", "a 1 100\na.dat 16 200 12 0 0 0 0 A\n");
    write16("b.dat", {7, 8, 9});
    write("b.hea", "b 1 100\nb.dat 16 200 12 0 0 0 0 B\n");
    ASSERT_EQ(open("a"), 1);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{1}));
    ASSERT_EQ(open("+b"), 1);
    EXPECT_EQ(si_[0].group, 1u);
    std::vector<int> st;
    auto rows = read(2, 2, &st);
    EXPECT_EQ(rows[0], (std::vector<int>{2, 7}));
    EXPECT_EQ(st[0], 2);
}

TEST_F(Input, NoSignalsAndUnreadableFiles) {
    write("z.hea", "z 0 100 10\n");
    EXPECT_EQ(open("z"), 0);
    EXPECT_EQ(message(), "isigopen: record z has no signals\n");
    write("u.hea", "u 1 100\nu.dat 16\n");
    EXPECT_EQ(open("u"), 0);
    EXPECT_EQ(message(), "isigopen: none of the signals for record u is readable\n");
    EXPECT_EQ(isigopen(const_cast<char *>("u"), nullptr, 0), 1);
}

TEST_F(Input, AbsurdFrameSizeIsRefused) {
    write("h.hea", "h 2 100\nh.dat 16x2000000000\nh.dat 16x2000000000\n");
    EXPECT_EQ(open("h"), -3);
    EXPECT_EQ(message(), "isigopen: total frame size too large in record h\n");
}

TEST_F(Input, AbsurdLengthsAndTimesStayBounded) {
    // A length whose sample count overflows, on null signals of large spf.
    write("n.hea", "n 2 100 1111111111111111111\n~ 0x4000 200 12 0 0 0\n~ 0 200 12 0 0 0\n");
    ASSERT_EQ(open("n"), 2);
    std::vector<int> st;
    read(3, 2, &st);
    EXPECT_EQ(st, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(isigsettime(LONG_MAX), -1);
    EXPECT_EQ(isigsettime(LONG_MIN), -1);
    EXPECT_EQ(isgsettime(0, 1000000000), 0);  // inside the stated length
    st.clear();
    read(1, 2, &st);
    EXPECT_EQ(st[0], 2);
    write16("e.dat", {1, 2});
    write("e.hea", "e 1 100\ne.dat 16\n");
    ASSERT_EQ(open("e"), 1);
    EXPECT_EQ(isigsettime(LONG_MAX), -1);
    EXPECT_EQ(isigsettime(-1), 0);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{2}));
}

// An EDF file named as the record: two signals (spf 2 and 1), three data
// records of 0.5 s, built field by field from the EDF layout.
TEST_F(Input, EdfFileAsRecord) {
    auto pad = [](std::string v, size_t w) { v.resize(w, ' '); return v; };
    std::string h = pad("0", 8) + pad("patient", 80) + pad("recording", 80) + "25.12.20" + "10.20.30" +
                    pad("768", 8) + pad("", 44) + pad("3", 8) + pad("0.5", 8) + pad("2", 4);
    h += pad("EEG Fpz", 16) + pad("Resp", 16);
    h += pad("", 80) + pad("", 80);
    h += pad("uV", 8) + pad("", 8);
    h += pad("-100", 8) + pad("0", 8);
    h += pad("100", 8) + pad("10", 8);
    h += pad("-32768", 8) + pad("0", 8);
    h += pad("32767", 8) + pad("1000", 8);
    h += pad("", 80) + pad("", 80);
    h += pad("2", 8) + pad("1", 8);
    h += pad("", 32) + pad("", 32);
    ASSERT_EQ(h.size(), 768u);
    std::vector<int> data = {1, 2, 500, 3, 4, 600, 5, 6, 700};
    for (int v : data) {
        h += static_cast<char>(v & 0xff);
        h += static_cast<char>((v >> 8) & 0xff);
    }
    write("f.edf", h);
    ASSERT_EQ(open("f.edf"), 2);
    EXPECT_STREQ(si_[0].fname, "f.edf");
    EXPECT_EQ(si_[0].fmt, 16);
    EXPECT_EQ(si_[0].spf, 2);
    EXPECT_STREQ(si_[0].desc, "EEG Fpz");
    EXPECT_STREQ(si_[0].units, "uV");
    EXPECT_DOUBLE_EQ(si_[0].gain, 65535.0 / 200);
    EXPECT_EQ(si_[0].baseline, -1);
    EXPECT_EQ(si_[0].adczero, 0);
    EXPECT_EQ(si_[0].adcres, 16);
    EXPECT_EQ(si_[1].units, nullptr);
    EXPECT_DOUBLE_EQ(si_[1].gain, 100);
    EXPECT_EQ(si_[1].adczero, 500);
    EXPECT_EQ(si_[1].initval, 500);
    EXPECT_EQ(si_[1].adcres, 10);
    EXPECT_EQ(wfdbgetstart(0), 768);
    EXPECT_NE(getgvmode() & WFDB_HIGHRES, 0);  // EDF is read in high resolution
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 4);
    EXPECT_EQ(instance().record.base_time_ms, (10 * 3600 + 20 * 60 + 30) * 1000L);
    auto rows = read(7, 2);
    std::vector<std::vector<int>> expected = {{1, 500}, {2, 500}, {3, 600}, {4, 600}, {5, 700}, {6, 700}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rows[i], expected[i]) << i;
    std::vector<int> st;
    ASSERT_EQ(isigsettime(0), 0);
    read(7, 2, &st);
    EXPECT_EQ(st.back(), -1);

    write("x.txt", std::string(300, 'x'));
    EXPECT_EQ(open("x.txt"), -2);
    EXPECT_EQ(message(), "init: '" + dir_ + "/x.txt' is not EDF or EDF+\n");  // as found
    EXPECT_EQ(open("y.edf"), -1);
    EXPECT_EQ(message(), "init: can't open y.edf\n");
}

// The resampling examples: a ramp 0, 10, 20, ... at 100 Hz.
TEST_F(Input, ResamplingFollowsTheLibrary) {
    std::vector<int> ramp;
    for (int i = 0; i < 40; ++i) ramp.push_back(i * 10);
    write16("w.dat", ramp);
    write("w.hea", "w 1 100\nw.dat 16\n");
    ASSERT_EQ(open("w"), 1);
    EXPECT_EQ(setifreq(0), -1);
    EXPECT_EQ(message(), "setifreq: improper frequency 0 (must be > 0)\n");
    EXPECT_DOUBLE_EQ(getifreq(), 100);
    ASSERT_EQ(setifreq(300), 0);
    EXPECT_DOUBLE_EQ(getifreq(), 300);
    ASSERT_EQ(isigsettime(7), 0);
    EXPECT_EQ(column(6, 1, 0), (std::vector<int>{20, 30, 30, 30, 33, 40}));
    ASSERT_EQ(setifreq(40), 0);
    ASSERT_EQ(isigsettime(3), 0);
    EXPECT_EQ(column(6, 1, 0), (std::vector<int>{70, 95, 110, 145, 160, 195}));
}

TEST_F(Input, SetifreqAtTheRecordFrequencyDropsTwoVectorsUntilASeek) {
    write16("w.dat", {0, 10, 20, 30, 40});
    write("w.hea", "w 1 100\nw.dat 16\n");
    ASSERT_EQ(open("w"), 1);
    ASSERT_EQ(setifreq(100), 0);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{20}));
    ASSERT_EQ(isigsettime(0), 0);
    EXPECT_EQ(column(2, 1, 0), (std::vector<int>{0, 10}));
}

TEST_F(Input, ResamplingWithoutARecordFails) {
    EXPECT_EQ(setifreq(100), -1);
    EXPECT_EQ(message(), "setifreq: no open input record\n");
}

TEST_F(Input, SampleAndTnextvec) {
    write16("x.dat", {5, -32768, -32768, 8, 9});
    write("x.hea", "x 1 100 5\nx.dat 16 200 12 0 5 22 0 x\n");
    ASSERT_EQ(open("x"), 1);
    EXPECT_EQ(sample(0, 3), 8);
    EXPECT_EQ(sample_valid(), 1);
    EXPECT_EQ(sample(0, 1), WFDB_INVALID_SAMPLE);
    EXPECT_EQ(sample_valid(), -1);
    EXPECT_EQ(sample(0, -4), 5);  // negative times count as 0
    EXPECT_EQ(sample(1, 0), WFDB_INVALID_SAMPLE);
    EXPECT_EQ(sample_valid(), -1);
    EXPECT_EQ(sample(0, 50), 9);  // beyond the end: the last value, not valid
    EXPECT_EQ(sample_valid(), 0);

    EXPECT_EQ(tnextvec(0, 1), 3);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{8}));  // positioned at the valid sample
    EXPECT_EQ(tnextvec(0, 5), -1);
    EXPECT_EQ(tnextvec(4, 0), -1);
    EXPECT_EQ(message(), "nextvect: illegal signal number 4\n");
    EXPECT_EQ(tnextvec(static_cast<WFDB_Signal>(-1), 0), -1);
    EXPECT_EQ(message(), "nextvect: illegal signal number -1\n");  // printed signed, as the library does
}

// sample() reads no further than the sample asked for: the input stays just
// after it. Far past the end (where even the window before t lies beyond the
// record) there is nothing to show.
TEST_F(Input, SampleLeavesTheInputAfterItsLastRead) {
    std::vector<int> ramp(20);
    for (int i = 0; i < 20; ++i) ramp[static_cast<size_t>(i)] = 10 * i;
    write16("w.dat", ramp);
    write("w.hea", "w 1 100 20\nw.dat 16 200 16 0 0\n");
    ASSERT_EQ(open("w"), 1);
    struct Case {
        long t;
        int value, valid;
        long next;  // strtim("i") afterwards
    } cases[] = {
        {5, 50, 1, 6},      // read from 0 up to 5
        {2, 20, 1, 6},      // held: nothing read
        {9, 90, 1, 10},     // read on from 6
        {25, 190, 0, 21},   // the record ends first: the last value
        {4096 + 30, WFDB_INVALID_SAMPLE, 0, 21},  // the window before it starts beyond the end
        {3, 30, 1, 4},      // back again from 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(sample(0, c.t), c.value);
        EXPECT_EQ(sample_valid(), c.valid);
        EXPECT_EQ(strtim(const_cast<char *>("i")), c.next);
    }
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{40}));
}

// Groups of formats 212 and 16 one, three, four and eight samples a frame
// wide, each longer than a refill of the frame buffer: every sample as the
// format defines it (the invalid codes read as the readers' invalid value),
// every checksum (stated right) found right at the last frame, and the
// frames after a seek to an odd frame.
TEST_F(Input, GroupsOfEveryWidthDecodeAndSumEverySample) {
    struct Case {
        int fmt, nsig, frames;
    } cases[] = {{212, 1, 40001}, {16, 1, 40000}, {212, 3, 9001}, {212, 4, 9001},
                 {16, 4, 9000},   {212, 8, 9001}, {16, 8, 9000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.fmt) + " x " + std::to_string(c.nsig));
        const int invalid = c.fmt == 212 ? -2048 : -32768, range = c.fmt == 212 ? 4000 : 60000;
        std::vector<int> stored(static_cast<size_t>(c.nsig) * static_cast<size_t>(c.frames));
        std::vector<int> sums(static_cast<size_t>(c.nsig), 0);
        for (size_t i = 0; i < stored.size(); ++i) {
            const int v = i % 97 == 5 ? invalid : static_cast<int>((i * 7919) % static_cast<size_t>(range)) - range / 2;
            stored[i] = v;
            sums[i % static_cast<size_t>(c.nsig)] += v;
        }
        Bytes b;
        for (size_t i = 0; i < stored.size(); i += c.fmt == 212 ? 2 : 1) {
            const int x = stored[i];
            if (c.fmt == 16) {
                b.push_back(static_cast<unsigned char>(x & 0xff));
                b.push_back(static_cast<unsigned char>((x >> 8) & 0xff));
                continue;
            }
            const int y = i + 1 < stored.size() ? stored[i + 1] : 0;
            b.push_back(static_cast<unsigned char>(x & 0xff));
            b.push_back(static_cast<unsigned char>(((x >> 8) & 0x0f) | (((y >> 8) & 0x0f) << 4)));
            if (i + 1 < stored.size()) b.push_back(static_cast<unsigned char>(y & 0xff));  // else the short form
        }
        write("w.dat", b);
        std::string header = "w " + std::to_string(c.nsig) + " 100 " + std::to_string(c.frames) + "\n";
        for (int k = 0; k < c.nsig; ++k)
            header += "w.dat " + std::to_string(c.fmt) + " 200 12 0 0 " +
                      std::to_string(static_cast<int16_t>(sums[static_cast<size_t>(k)] & 0xffff)) + " 0\n";
        write("w.hea", header);
        ASSERT_EQ(open("w"), c.nsig);
        auto want = [&](long frame, int k) {
            const int v = stored[static_cast<size_t>(frame) * static_cast<size_t>(c.nsig) + static_cast<size_t>(k)];
            return v == invalid ? WFDB_INVALID_SAMPLE : v;
        };
        std::vector<WFDB_Sample> v(static_cast<size_t>(c.nsig));
        long wrong = 0;
        for (long f = 0; f < c.frames; ++f) {
            ASSERT_EQ(getvec(v.data()), c.nsig) << f;
            for (int k = 0; k < c.nsig; ++k) wrong += v[static_cast<size_t>(k)] != want(f, k);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(getvec(v.data()), -1);
        // One signal of 212 from an odd frame starts inside a unit; the
        // second refill after the seek 27153 starts at an invalid sample.
        for (long from : {static_cast<long>(c.frames / 2 | 1), c.nsig == 1 ? 27153L : 1L}) {
            ASSERT_EQ(isigsettime(from), 0);
            for (long f = from; f < c.frames; ++f) {
                ASSERT_EQ(getvec(v.data()), c.nsig) << f;
                for (int k = 0; k < c.nsig; ++k) wrong += v[static_cast<size_t>(k)] != want(f, k);
            }
            EXPECT_EQ(wrong, 0) << "from " << from;
        }
        wfdbquit();
    }
}

// Where getvec copies its vectors from a window of ready frames, the input
// time still counts the vectors read (the window's frames are not read until
// getvec gives them), whatever call asks for it next.
TEST_F(Input, InputTimeCountsTheVectorsGetvecGave) {
    std::vector<int> stream;
    for (int i = 0; i < 40; ++i) stream.insert(stream.end(), {10 * i, -10 * i});
    write16("p.dat", stream);
    write("p.hea", "p 2 100 40\np.dat 16 200 16 0 0\np.dat 16 200 16 0 0\n");
    for (int k : {1, 2, 17, 38}) {
        SCOPED_TRACE(k);
        ASSERT_EQ(open("p"), 2);
        (void)read(k, 2);
        EXPECT_EQ(strtim(const_cast<char *>("i")), k);
        EXPECT_EQ(tnextvec(0, k), k);  // already there: no search
        EXPECT_EQ(sample(1, k), -10 * k);
        EXPECT_EQ(strtim(const_cast<char *>("i")), k + 1);
        EXPECT_EQ(read(1, 2)[0], (std::vector<int>{10 * k + 10, -10 * k - 10}));
        ASSERT_EQ(isigsettime(5), 0);
        EXPECT_EQ(strtim(const_cast<char *>("i")), 5);
        EXPECT_EQ(read(1, 2)[0], (std::vector<int>{50, -50}));
    }
}

// sample() counts in the input's current unit: a window filled before
// setifreq or setgvmode changed it is not served afterwards.
TEST_F(Input, SampleWindowFollowsTheInputUnit) {
    std::vector<int> ramp(20);
    for (int i = 0; i < 20; ++i) ramp[static_cast<size_t>(i)] = 10 * i;
    write16("w.dat", ramp);
    write("w.hea", "w 1 100 20\nw.dat 16 200 16 0 0\n");
    ASSERT_EQ(open("w"), 1);
    EXPECT_EQ(sample(0, 4), 40);
    ASSERT_EQ(setifreq(50), 0);  // every second sample
    ASSERT_EQ(isigsettime(0), 0);
    const int at_50hz = column(5, 1, 0).back();
    EXPECT_NE(at_50hz, 40);
    EXPECT_EQ(sample(0, 4), at_50hz);
    ASSERT_EQ(setifreq(100), 0);
    EXPECT_EQ(sample(0, 4), 40);

    write16("m.dat", {1, 2, 3, 4, 5, 6, 7, 8});  // two samples a frame
    write("m.hea", "m 1 100 4\nm.dat 16x2 200 16 0 1\n");
    ASSERT_EQ(open("m"), 1);
    const int frame_1 = column(2, 1, 0).back();  // low resolution: one value a frame
    EXPECT_NE(frame_1, 2);
    EXPECT_EQ(sample(0, 1), frame_1);
    setgvmode(WFDB_HIGHRES);
    EXPECT_EQ(sample(0, 1), 2);
    setgvmode(WFDB_LOWRES);
}

// findsig reads an all-digit name, the empty one included, as a number.
TEST_F(Input, FindsigNames) {
    write16("f.dat", {1, 2});
    write("f.hea", "f 2 100 1\nf.dat 16 200 12 0 0 0 0 I\nf.dat 16 200 12 0 0 0 0 II\n");
    EXPECT_EQ(findsig(const_cast<char *>("")), -1);  // nothing open
    ASSERT_EQ(open("f"), 2);
    struct Case { const char *name; int want; } cases[] = {
        {"", 0}, {"0", 0}, {"01", 1}, {"2", -1}, {"II", 1}, {"I", 0}, {"x", -1}};
    for (const Case &c : cases) EXPECT_EQ(findsig(const_cast<char *>(c.name)), c.want) << c.name;
}

// A search for a valid sample in a record that is one gap leaves the input
// where the search began.
TEST_F(Input, TnextvecOverGapsOnly) {
    write("gl.hea", "gl 1 100 0\n~ 0 200 12 0 0 0 0 A\n");
    write("g.hea", "g/2 1 100 6\ngl 0\n~ 6\n");
    ASSERT_EQ(open("g"), 1);
    EXPECT_EQ(tnextvec(0, 2), -1);
    EXPECT_EQ(strtim(const_cast<char *>("i")), 2);
    EXPECT_EQ(column(1, 1, 0), (std::vector<int>{WFDB_INVALID_SAMPLE}));
}

// sampfreq(record) in high resolution: that header's own samples per frame,
// one for a master header; a header that cannot be read leaves 0.
TEST_F(Input, SampfreqOfEachHeaderAlone) {
    write("s3.hea", "s3 1 100 4\ns3.dat 16x3 200 12 0 0 0 0 A\n");
    write("ms.hea", "ms/1 1 100 4\ns3 4\n");
    setgvmode(WFDB_HIGHRES);
    EXPECT_EQ(sampfreq(const_cast<char *>("s3")), 300);
    wfdbquit();
    EXPECT_EQ(sampfreq(const_cast<char *>("ms")), 100);
    EXPECT_EQ(getspf(), 1);
    EXPECT_EQ(strtim(const_cast<char *>("e")), 4);
    EXPECT_EQ(sampfreq(const_cast<char *>("absent")), -1);
    EXPECT_EQ(sampfreq(nullptr), 0);
}

// Files that cannot seek (a negative block size, a pipe) are read forward to
// the target; only going back fails. (A header's "-" is refused rather than
// read from standard input: test_read_limits.cpp.)
TEST_F(Input, SeeksInFilesThatCannotSeekReadForward) {
    std::vector<int> ramp(3000);  // more than one decoding step of frames
    for (int i = 0; i < 3000; ++i) ramp[static_cast<size_t>(i)] = i - 1500;
    write16("nb.dat", ramp);
    std::string dat;
    {
        std::FILE *f = std::fopen((dir_ + "/nb.dat").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) dat.append(buf, n);
        std::fclose(f);
    }
    write("nb.hea", "nb 1 100\nnb.dat 16 200 12 0 0 0 -512 A\n");
    write("sp.hea", "sp 1 100\nsp.fifo 16 200 12 0 0 0 0 A\n");
    ASSERT_EQ(mkfifo((dir_ + "/sp.fifo").c_str(), 0600), 0);
    for (const char *record : {"nb", "sp"}) {
        SCOPED_TRACE(record);
        pid_t writer = -1;
        if (std::string(record) == "sp") {  // the samples come through a named pipe
            // Written by a child: the pipe holds less than the whole file.
            writer = fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                std::FILE *w = std::fopen((dir_ + "/sp.fifo").c_str(), "wb");
                if (!w) _exit(1);
                std::fwrite(dat.data(), 1, dat.size(), w);
                std::fclose(w);
                _exit(0);
            }
        }
        ASSERT_EQ(open(record), 1);
        struct Step { long t; int status, value; } steps[] = {
            {3, 0, -1497}, {2500, 0, 1000}, {10, -1, -1}, {2999, 0, 1499}, {4000, -1, 0}};
        for (const Step &st : steps) {
            SCOPED_TRACE(st.t);
            EXPECT_EQ(isigsettime(st.t), st.status);
            if (st.status == 0) EXPECT_EQ(column(1, 1, 0), (std::vector<int>{st.value}));
        }
        EXPECT_EQ(message(), "isigsettime: improper seek on signal group 0\n");
        wfdbquit();
        if (writer > 0) waitpid(writer, nullptr, 0);
    }
}

// isgsettime on a group other than 0 moves that group only: the input time
// (the frame number of group 0's next frame) stays.
TEST_F(Input, SeekingAnotherGroupKeepsTheInputTime) {
    write16("g0.dat", {0, 1, 2, 3, 4, 5});
    write16("g1.dat", {10, 11, 12, 13, 14, 15});
    write("two.hea", "two 2 100 6\ng0.dat 16 200 12 0 0\ng1.dat 16 200 12 0 10\n");
    ASSERT_EQ(open("two"), 2);
    ASSERT_EQ(isgsettime(1, 3), 0);
    EXPECT_EQ(strtim(const_cast<char *>("i")), 0);
    auto rows = read(2, 2);
    EXPECT_EQ(rows[0], (std::vector<int>{0, 13}));
    EXPECT_EQ(rows[1], (std::vector<int>{1, 14}));
    EXPECT_EQ(strtim(const_cast<char *>("i")), 2);
}

TEST_F(Input, BufferSizeOnlyWhileNothingIsOpen) {
    EXPECT_EQ(setibsize(-5), -2);
    EXPECT_EQ(message(), "setibsize: illegal buffer size -5\n");
    EXPECT_EQ(setibsize(0), 8192);
    EXPECT_EQ(setibsize(1000), 1000);
    write16("e.dat", {1});
    write("e.hea", "e 1 100\ne.dat 16\n");
    ASSERT_EQ(open("e"), 1);
    EXPECT_EQ(setibsize(100), -1);
    EXPECT_EQ(message(), "setibsize: can't change buffer size after isigopen\n");
}

TEST_F(Input, SampfreqAndModes) {
    write("f.hea", "f 1 100\nf.dat 16x3\n");
    write("g.hea", "g 0 250\n");
    char f[] = "f.hea";
    EXPECT_DOUBLE_EQ(sampfreq(f), 100);
    EXPECT_STREQ(f, "f.hea");  // never written into: a read-only name works too
    EXPECT_DOUBLE_EQ(sampfreq(const_cast<char *>("f.hea")), 100);
    EXPECT_EQ(isigopen(const_cast<char *>("f.hea"), nullptr, 0), 1);
    EXPECT_EQ(getinfo(const_cast<char *>("f.hea")), nullptr);
    setgvmode(WFDB_HIGHRES);
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 300);
    EXPECT_EQ(getspf(), 3);
    setgvmode(WFDB_LOWRES);
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 100);
    char g[] = "g";
    EXPECT_DOUBLE_EQ(sampfreq(g), 250);  // no "differs" warning: FrameFreq was cleared
    char missing[] = "none";
    EXPECT_DOUBLE_EQ(sampfreq(missing), -1);
    write("bad.hea", "bad 0 -5\n");
    char bad[] = "bad";
    EXPECT_DOUBLE_EQ(sampfreq(bad), -2);
}

TEST_F(Input, GetinfoCollectsHeaderAndInfoFile) {
    write("r.hea", "# leading\nr 2 100\nr.dat 16\n# between\nr.dat 16\n# after\nnot info\n#x\n");
    write("r.info", "#pre\ninf2x\n");
    char r[] = "r";
    const char *s = getinfo(r);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, " between");
    EXPECT_STREQ(getinfo(nullptr), " after");
    EXPECT_STREQ(getinfo(nullptr), "x");
    EXPECT_STREQ(getinfo(nullptr), "pre");
    EXPECT_EQ(getinfo(nullptr), nullptr);
    EXPECT_EQ(getinfo(nullptr), nullptr);
    // The first string again after a new getinfo(rec).
    EXPECT_STREQ(getinfo(r), " between");
    // With nothing collected and no current record: a message.
    wfdbquit();
    instance().record.current_record.clear();
    EXPECT_EQ(getinfo(nullptr), nullptr);
    EXPECT_EQ(message(), "getinfo: caller did not specify record name\n");
    // The current record named by sampfreq.
    EXPECT_DOUBLE_EQ(sampfreq(r), 100);
    EXPECT_STREQ(getinfo(nullptr), " between");
}

TEST_F(Input, MultiSegmentFixedLayoutWithGap) {
    write16("s1.dat", {1, 2, 3, 4});
    write("s1.hea", "s1 2 100 2\ns1.dat 16 200 12 0 0 0 0 A\ns1.dat 16 200 12 0 0 0 0 B\n");
    write16("s2.dat", {5, 6});
    write("s2.hea", "s2 2 100 1\ns2.dat 16 200 12 0 0 0 0 A\ns2.dat 16 200 12 0 0 0 0 B\n");
    write("m.hea", "m/3 2 100 5\ns1 2\n~ 2\ns2 1\n");
    ASSERT_EQ(open("m"), 2);
    EXPECT_EQ(si_[0].nsamp, 2);  // the first segment's length, not the record's
    std::vector<int> st;
    auto rows = read(6, 2, &st);
    const int I = WFDB_INVALID_SAMPLE;
    std::vector<std::vector<int>> expected = {{1, 2}, {3, 4}, {I, I}, {I, I}, {5, 6}};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i], expected[i]) << i;
    EXPECT_EQ(st, (std::vector<int>{2, 2, 2, 2, 2, -1}));
    EXPECT_EQ(isigsettime(5), -1);
    EXPECT_EQ(message(), "isigsettime: improper seek on signal group 0\n");
    ASSERT_EQ(isigsettime(3), 0);  // into the gap
    rows = read(2, 2);
    EXPECT_EQ(rows[0], (std::vector<int>{I, I}));
    EXPECT_EQ(rows[1], (std::vector<int>{5, 6}));
    ASSERT_EQ(isigsettime(1), 0);
    EXPECT_EQ(read(1, 2)[0], (std::vector<int>{3, 4}));
    EXPECT_EQ(tnextvec(0, 2), 4);
}

// Fixed-layout segments are checked only when reading reaches them.
TEST_F(Input, MultiSegmentFixedLayoutSegmentChecks) {
    write16("a.dat", {1, 2});
    write("a.hea", "a 2 100 1\na.dat 16 200 12 0 0 0 0 A\na.dat 16 200 12 0 0 0 0 B\n");
    write16("one.dat", {7});
    write("one.hea", "one 1 100 1\none.dat 16 200 12 0 0 0 0 A\n");
    write16("w.dat", {5, 6, 9});
    write("w.hea", "w 2 100 1\nw.dat 16x2 200 12 0 0 0 0 A\nw.dat 16 200 12 0 0 0 0 B\n");
    write("m.hea", "m/3 2 100\na 1\none 1\nw 1\n");
    ASSERT_EQ(open("m"), 2);
    std::vector<int> st;
    auto rows = read(4, 2, &st);
    EXPECT_EQ(rows[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(rows[1], (std::vector<int>{7, WFDB_INVALID_SAMPLE}));  // a segment with fewer signals
    EXPECT_EQ(st, (std::vector<int>{2, 1, -3, -1}));                   // then one with another spf
    EXPECT_EQ(message(), "getvec: error opening segment w\n");
}

TEST_F(Input, GroupThatDoesNotFitOpensNothing) {
    write16("p.dat", {1, 2});
    write("p.hea", "p 2 100\np.dat 16\np.dat 16\n");
    EXPECT_EQ(open("p", 1), 0);
    EXPECT_EQ(message(), "isigopen: none of the signals for record p is readable\n");
}

TEST_F(Input, MultiSegmentMissingSegment) {
    write16("s1.dat", {1, 2});
    write("s1.hea", "s1 1 100 2\ns1.dat 16 200 12 0 0 0 0 A\n");
    write("m.hea", "m/2 1 100\ns1 2\ngone 3\n");
    ASSERT_EQ(open("m"), 1);
    std::vector<int> st;
    read(4, 1, &st);
    EXPECT_EQ(st, (std::vector<int>{1, 1, -3, -1}));
    EXPECT_EQ(message(), "getvec: error opening segment gone\n");
    EXPECT_EQ(isigsettime(3), -1);
    EXPECT_EQ(message(), "isigsettime: can't open segment gone\n");
}

TEST_F(Input, MultiSegmentVariableLayoutMapsSignals) {
    // Layout: gain 200 baseline 5 for "A", "B" absent from the segment.
    write("lay.hea", "lay 2 100 0\n~ 0 200(5) 12 0 0 0 0 A\n~ 0 200 12 0 0 0 0 B\n");
    write16("seg.dat", {15, 16, -3, 11});
    write("seg.hea", "seg 1 100 4\nseg.dat 16 100(10) 12 0 0 0 0 A\n");
    write("v.hea", "v/3 2 100 6\nlay 0\n~ 2\nseg 4\n");
    ASSERT_EQ(open("v"), 2);
    EXPECT_EQ(si_[0].fmt, 0);
    EXPECT_DOUBLE_EQ(si_[0].gain, 200);
    std::vector<int> st;
    auto rows = read(7, 2, &st);
    const int I = WFDB_INVALID_SAMPLE;
    std::vector<int> a;
    for (size_t i = 0; i < 6; ++i) a.push_back(rows[i][0]);
    EXPECT_EQ(a, (std::vector<int>{I, I, 15, 17, -21, 7}));
    EXPECT_EQ(rows[3][1], I);
    // Signals present: 1 in the gap, 1 in the segment.
    EXPECT_EQ(st, (std::vector<int>{1, 1, 1, 1, 1, 1, -1}));
    EXPECT_EQ(instance().record.rec_len, 6);
}

}  // namespace

namespace {

// Segment signals of another gain are rescaled onto the layout's: the
// nearest integer of v * G / g + (B - G / g * b), held within the int range,
// invalid samples kept. Whole factors (A: 2, shift -15), a fraction (B: 2.5,
// halves of negative values) and products beyond the int range (C: 4), over
// enough frames to be mapped in blocks, read from the start and after a seek.
TEST_F(Input, MultiSegmentVariableLayoutRescalesInBlocks) {
    const int n = 3000, I = WFDB_INVALID_SAMPLE;
    std::vector<int> a(n), b(n), c(n), ab;
    Bytes c_bytes;
    for (int i = 0; i < n; ++i) {
        a[i] = i % 97 == 3 ? I : (i * 37) % 2001 - 1000;
        b[i] = (i * 53) % 2003 - 1001;
        c[i] = i % 4 == 0 ? (1 << 30) + i : i % 4 == 1 ? -(1 << 30) - i : i - 1500;
        ab.push_back(a[i]);
        ab.push_back(b[i]);
        for (int k = 0; k < 4; ++k) c_bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(c[i]) >> (8 * k)) & 0xff));
    }
    write16("sra.dat", ab);
    write("src.dat", c_bytes);
    write("lay3.hea", "lay3 3 100 0\n~ 0 200(5) 16 0 0 0 0 A\n~ 0 250 16 0 0 0 0 B\n~ 0 400 32 0 0 0 0 C\n");
    write("sr.hea", "sr 3 100 3000\nsra.dat 16 100(10) 16 0 0 0 0 A\nsra.dat 16 100 16 0 0 0 0 B\n"
                    "src.dat 32 100 32 0 0 0 0 C\n");
    write("r3.hea", "r3/2 3 100 3000\nlay3 0\nsr 3000\n");
    auto floor_half = [](long long twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); };
    auto clamp = [](long long v) { return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); };
    for (int from : {0, 1234}) {
        ASSERT_EQ(open("r3"), 3);
        if (from) ASSERT_EQ(isigsettime(from), 0);
        std::vector<int> st;
        auto rows = read(n - from, 3, &st);
        for (int i = from; i < n; ++i) {
            const auto &r = rows[static_cast<size_t>(i - from)];
            ASSERT_EQ(st[static_cast<size_t>(i - from)], 3) << i;
            ASSERT_EQ(r[0], a[i] == I ? I : 2 * a[i] - 15) << i;
            ASSERT_EQ(r[1], floor_half(5LL * b[i] + 1)) << i;  // floor(2.5 b + 0.5)
            ASSERT_EQ(r[2], clamp(4LL * c[i])) << i;
        }
        wfdbquit();
    }
}

// The bulk reads map a multi-segment record's segments column by column:
// the rows (in ADC units, and picked in physical units), the last read held
// in the buffer and the position afterwards are those of getvec one call at
// a time. Segments of two signal files each (whole and fractional gain
// factors, products beyond the int range), one holding a single signal of
// the layout's own gain (the others absent), gaps between; the reads start
// and end inside segments, over more frames than a window holds.
TEST_F(Input, MultiSegmentBulkReadsGiveTheRowsOfGetvec) {
    const int n = 9000, I = WFDB_INVALID_SAMPLE;
    std::vector<int> ab, b_only;
    Bytes c_bytes;
    for (int i = 0; i < n; ++i) {
        ab.push_back(i % 97 == 3 ? I : (i * 37) % 2001 - 1000);
        ab.push_back(i % 89 == 5 ? I : (i * 53) % 2003 - 1001);
        b_only.push_back(i % 83 == 1 ? I : (i * 29) % 4001 - 2000);
        const int c = i % 4 == 0 ? (1 << 30) + i : i % 4 == 1 ? -(1 << 30) - i : i % 31 == 2 ? I : i - 1500;
        for (int k = 0; k < 4; ++k) c_bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(c) >> (8 * k)) & 0xff));
    }
    write16("bka.dat", ab);
    write("bkc.dat", c_bytes);
    write16("bkb.dat", b_only);
    write("bklay.hea", "bklay 3 100 0\n~ 0 200(5) 16 0 0 0 0 A\n~ 0 250 16 0 0 0 0 B\n~ 0 400 32 0 0 0 0 C\n");
    write("bk1.hea", "bk1 3 100 9000\nbka.dat 16 100(10) 16 0 0 0 0 A\nbka.dat 16 100 16 0 0 0 0 B\n"
                     "bkc.dat 32 100 32 0 0 0 0 C\n");
    write("bk2.hea", "bk2 1 100 9000\nbkb.dat 16 250 16 0 0 0 0 B\n");
    write("bk.hea", "bk/6 3 100 27370\nbklay 0\n~ 50\nbk1 9000\nbk2 9000\n~ 320\nbk1 9000\n");
    const long from = 1234, rows = 27370 - 777 - from;
    std::vector<double> want(static_cast<size_t>(rows) * 3), want_phys(static_cast<size_t>(rows) * 2);
    std::vector<WFDB_Sample> v(3), next_plain(3);
    ASSERT_EQ(open("bk"), 3);
    ASSERT_EQ(isigsettime(from), 0);
    for (long j = 0; j < rows; ++j) {
        ASSERT_GT(getvec(v.data()), 0) << j;
        for (size_t k = 0; k < 3; ++k) want[k * static_cast<size_t>(rows) + static_cast<size_t>(j)] = v[k];
        want_phys[static_cast<size_t>(j)] = v[2] == I ? NAN : aduphys(2, v[2]);
        want_phys[static_cast<size_t>(rows + j)] = v[0] == I ? NAN : aduphys(0, v[0]);
    }
    const std::vector<WFDB_Sample> last_plain = v;
    ASSERT_GT(getvec(next_plain.data()), 0);
    auto same_bits = [](const std::vector<double> &a, const std::vector<double> &b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    const unsigned picks[2] = {2, 0};
    for (int physical = 0; physical < 3; ++physical) {
        SCOPED_TRACE(physical);
        ASSERT_EQ(open("bk"), 3);
        ASSERT_EQ(isigsettime(from), 0);
        std::vector<WFDB_Sample> buffer(3, 12345);
        std::vector<double> got(static_cast<size_t>(rows) * (physical == 0 ? 3 : 2));
        int status = 0;
        const long long made =
            physical == 0 ? wfdb_read_rows(getvec, buffer.data(), got.data(), rows, 3, rows, 0, &status, nullptr)
                          : wfdb_read_columns(getvec, buffer.data(), got.data(), rows, picks, 2, physical == 2, rows, 0,
                                              &status);
        ASSERT_EQ(made, rows);
        EXPECT_EQ(status, 1);
        if (physical == 2) {
            EXPECT_TRUE(same_bits(got, want_phys));
        } else if (physical == 1) {
            std::vector<double> picked(want.begin() + 2 * rows, want.end());
            picked.insert(picked.end(), want.begin(), want.begin() + rows);
            EXPECT_TRUE(same_bits(got, picked));
        } else {
            EXPECT_TRUE(same_bits(got, want));
        }
        EXPECT_EQ(buffer, last_plain);
        ASSERT_GT(getvec(v.data()), 0);
        EXPECT_EQ(v, next_plain);  // the position afterwards
        wfdbquit();
    }
}

// A fraction of a factor (1.5) over invalid samples and values whose
// product is beyond the int range, next to ordinary ones in every pairing:
// the mapped values two at a time give what one at a time gives.
TEST_F(Input, MultiSegmentFractionRescalesInvalidAndOutOfRange) {
    const int n = 3001, I = WFDB_INVALID_SAMPLE;
    std::vector<int> a(n), c(n);
    Bytes c_bytes;
    for (int i = 0; i < n; ++i) {
        a[i] = i % 5 == 1 ? I : (i * 41) % 3001 - 1500;
        c[i] = i % 7 == 2 ? INT_MAX - i : i % 7 == 5 ? INT_MIN + 1 + i : (i * 12345) % 200001 - 100000;
        for (int k = 0; k < 4; ++k) c_bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(c[i]) >> (8 * k)) & 0xff));
    }
    write16("fra.dat", a);
    write("frc.dat", c_bytes);
    write("flay.hea", "flay 2 100 0\n~ 0 300 16 0 0 0 0 A\n~ 0 300 32 0 0 0 0 C\n");
    write("fs.hea", "fs 2 100 3001\nfra.dat 16 200 16 0 0 0 0 A\nfrc.dat 32 200 32 0 0 0 0 C\n");
    write("fr.hea", "fr/2 2 100 3001\nflay 0\nfs 3001\n");
    auto floor_half = [](long long twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); };
    auto clamp = [](long long v) { return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); };
    ASSERT_EQ(open("fr"), 2);
    std::vector<int> st;
    auto rows = read(n, 2, &st);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(st[static_cast<size_t>(i)], 2) << i;
        ASSERT_EQ(rows[static_cast<size_t>(i)][0], a[i] == I ? I : floor_half(3LL * a[i] + 1)) << i;  // floor(1.5 a + 0.5)
        ASSERT_EQ(rows[static_cast<size_t>(i)][1], c[i] == I ? I : clamp(floor_half(3LL * c[i] + 1))) << i;
    }
}

}  // namespace

namespace {

// Segments in formats of few values (80, 212) rescaled onto the layout's
// gains: every value each format stores, its invalid code among them, maps
// to the nearest integer of v * G / g + B (odd segment gains: no ties), read
// by getvec and by the bulk read. A segment of a few frames between longer
// ones, and one holding the layout's third signal (otherwise absent): the
// absent signal reads as invalid samples in every frame after either.
TEST_F(Input, MultiSegmentNarrowFormatsRescaleEveryValue) {
    const int I = WFDB_INVALID_SAMPLE;
    struct Segment {
        const char *name;
        int format, frames, gain_a, gain_b, with_c;
    };
    const Segment segments[] = {
        {"n80", 80, 6000, 81, 75, 0}, {"n80s", 80, 3, 81, 75, 0},  {"n80b", 80, 5000, 81, 75, 0},
        {"n212", 212, 9000, 43, 75, 0}, {"n80c", 80, 6000, 75, 81, 1},
    };
    std::string master = "nm/7 3 100 26103\nnlay 0\n~ 100\n";
    std::vector<std::vector<int>> want;
    for (int k = 0; k < 100; ++k) want.push_back({I, I, I});
    int t = 0;
    for (const Segment &g : segments) {
        const int nsig = 2 + g.with_c, bits = g.format == 80 ? 8 : 12, span = 1 << bits;
        Bytes b;
        std::vector<int> values;
        for (int j = 0; j < g.frames; ++j, ++t) {
            // Every stored value in each signal, in a different order.
            const int v[3] = {(t * 5) % span - span / 2, (t * 7 + 3) % span - span / 2, (t * 3 + 1) % span - span / 2};
            auto map = [&](int x, int gain, int layout_gain, int baseline) {
                if (x == -span / 2) return I;  // the format's invalid code
                const long long num = 2LL * layout_gain * x + 2LL * baseline * gain + gain, den = 2LL * gain;
                return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
            };
            want.push_back({map(v[0], g.gain_a, 86, 3), map(v[1], g.gain_b, 86, 0),
                            g.with_c ? (v[2] == -span / 2 ? I : v[2]) : I});
            for (int s = 0; s < nsig; ++s) values.push_back(v[s]);
        }
        if (g.format == 80) {
            for (int x : values) b.push_back(static_cast<unsigned char>(x + 128));
        } else {
            for (size_t k = 0; k + 1 < values.size(); k += 2) {
                // Format 212: two 12-bit samples in three bytes.
                const unsigned x = static_cast<unsigned>(values[k]) & 0xfff;
                const unsigned y = static_cast<unsigned>(values[k + 1]) & 0xfff;
                b.insert(b.end(), {static_cast<unsigned char>(x & 0xff),
                                   static_cast<unsigned char>((x >> 8) | ((y >> 8) << 4)),
                                   static_cast<unsigned char>(y & 0xff)});
            }
        }
        const std::string f = std::to_string(g.format), dat = std::string(g.name) + ".dat";
        std::string h = std::string(g.name) + " " + std::to_string(nsig) + " 100 " + std::to_string(g.frames) + "\n" +
                        dat + " " + f + " " + std::to_string(g.gain_a) + " " + std::to_string(bits) + " 0 0 0 0 A\n" +
                        dat + " " + f + " " + std::to_string(g.gain_b) + " " + std::to_string(bits) + " 0 0 0 0 B\n";
        if (g.with_c) h += dat + " " + f + " 10 8 0 0 0 0 C\n";
        write(dat, b);
        write(std::string(g.name) + ".hea", h);
        master += std::string(g.name) + " " + std::to_string(g.frames) + "\n";
    }
    write("nlay.hea", "nlay 3 100 0\n~ 0 86(3) 8 0 0 0 0 A\n~ 0 86 8 0 0 0 0 B\n~ 0 10 8 0 0 0 0 C\n");
    write("nm.hea", master);
    const size_t n = want.size();
    ASSERT_EQ(n, 26103u);
    ASSERT_EQ(open("nm"), 3);
    const auto rows = read(static_cast<int>(n), 3);
    for (size_t j = 0; j < n; ++j) ASSERT_EQ(rows[j], want[j]) << "getvec, frame " << j;
    wfdbquit();
    ASSERT_EQ(open("nm"), 3);
    std::vector<double> got(3 * n);
    std::vector<WFDB_Sample> buffer(3);
    int status = 0;
    ASSERT_EQ(wfdb_read_rows(getvec, buffer.data(), got.data(), n, 3, n, 0, &status, nullptr), static_cast<long long>(n));
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < 3; ++k) ASSERT_EQ(got[k * n + j], want[j][k]) << "bulk, frame " << j << " signal " << k;
}

}  // namespace

namespace {

// A seek beyond the length of a multi-segment record fails and leaves the
// input where it was, as the reference does: the reads after it give what
// they would have given without it, in every mode and from every kind of
// place (a segment's ready window, a gap, the last segment, the end).
TEST_F(Input, FailedSeekBeyondAMultiSegmentRecordLeavesTheInput) {
    // Segments of 3000 frames (more than one decoded block) of a signal of
    // 2 samples per frame beside one of 1, with a gap between them.
    std::vector<int> a, b;
    for (int i = 0; i < 3000; ++i) a.insert(a.end(), {i % 1000, -(i % 700), 3 * (i % 500)});
    for (int i = 0; i < 500; ++i) b.insert(b.end(), {7 * i, i - 250, -i});
    write16("sa.dat", a);
    write("sa.hea", "sa 2 100 3000\nsa.dat 16x2 200 12 0 0 0 0 A\nsa.dat 16 200 12 0 0 0 0 B\n");
    write16("sb.dat", b);
    write("sb.hea", "sb 2 100 500\nsb.dat 16x2 200 12 0 0 0 0 A\nsb.dat 16 200 12 0 0 0 0 B\n");
    write("m.hea", "m/3 2 100 4000\nsa 3000\n~ 500\nsb 500\n");
    struct Mode {
        int gvmode;
        double ifreq;
    } modes[] = {{WFDB_LOWRES, 0}, {WFDB_HIGHRES, 0}, {WFDB_LOWRES | WFDB_GVPAD, 0}, {WFDB_LOWRES, 150}};
    // From sample `from`, `before` reads, then the failing seek.
    const struct {
        long from;
        int before;
    } places[] = {{0, 1}, {1000, 1}, {1000, 700}, {3100, 3}, {2990, 20}, {3600, 5}, {3990, 10}, {3995, 5}};
    for (const Mode &m : modes)
        for (const auto &p : places) {
            SCOPED_TRACE("mode " + std::to_string(m.gvmode) + " ifreq " + std::to_string(m.ifreq) + " from " +
                         std::to_string(p.from) + " after " + std::to_string(p.before));
            std::vector<int> st_plain, st_failed;
            std::vector<std::vector<int>> plain, failed;
            for (int with_seek = 0; with_seek < 2; ++with_seek) {
                reset();
                setgvmode(m.gvmode);
                ASSERT_EQ(open("m"), 2);
                if (m.ifreq > 0) ASSERT_EQ(setifreq(m.ifreq), 0);
                ASSERT_EQ(isigsettime(p.from), 0);
                read(p.before, 2);
                const long at = strtim(const_cast<char *>("i"));
                if (with_seek) {
                    EXPECT_EQ(isigsettime(100000), -1);
                    EXPECT_EQ(message(), "isigsettime: improper seek on signal group 0\n");
                    EXPECT_EQ(strtim(const_cast<char *>("i")), at);
                }
                (with_seek ? failed : plain) = read(30, 2, with_seek ? &st_failed : &st_plain);
            }
            EXPECT_EQ(st_failed, st_plain);
            EXPECT_EQ(failed, plain);
        }
}

}  // namespace

namespace {

// A segment whose own header (or file) disagrees with the length the master
// header gives it is read to exactly that length: cut where it holds more,
// followed by invalid samples where it holds fewer, with a warning naming
// the segment. So a read from any sample gives the rows of the whole read,
// as seeks place everything by the master header's lengths.
TEST_F(Input, SegmentLengthsOfTheMasterHeaderHold) {
    std::vector<int> a, b;
    for (int i = 0; i < 600; ++i) a.push_back(i + 1);
    for (int i = 0; i < 300; ++i) b.push_back(1001 + i);
    write16("a.dat", a);
    write16("b.dat", b);
    // a300: 300 frames stated (with a checksum) over a file of 600; a_free:
    // no length stated; b: 300 frames.
    int sum300 = 0;
    for (int i = 0; i < 300; ++i) sum300 += a[static_cast<size_t>(i)];
    write("a300.hea", "a300 1 100 300\na.dat 16 200 12 0 1 " + std::to_string(static_cast<int16_t>(sum300)) + " 0 x\n");
    write("a_free.hea", "a_free 1 100\na.dat 16 200 12 0 1\n");
    write("b.hea", "b 1 100 300\nb.dat 16 200 12 0 1001 0 0 x\n");
    const int I = WFDB_INVALID_SAMPLE;
    const struct {
        const char *record, *master;
        long length;
        std::vector<std::pair<long, int>> rows;  // sample, value of the whole read
        const char *warning;
    } cases[] = {
        {"short", "short/2 1 100 900\na300 600\nb 300\n", 900, {{299, 300}, {300, I}, {599, I}, {600, 1001}},
         "getvec: segment a300 has 300 frames where record short gives it 600: read as 600\n"},
        {"long", "long/2 1 100 500\na300 200\nb 300\n", 500, {{199, 200}, {200, 1001}, {499, 1300}},
         "getvec: segment a300 has 300 frames where record long gives it 200: read as 200\n"},
        {"free", "free/2 1 100 1000\na_free 700\nb 300\n", 1000, {{599, 600}, {600, I}, {699, I}, {700, 1001}},
         "getvec: segment a_free ends after 600 of its 700 frames: the rest reads as invalid samples\n"},
        {"cut", "cut/2 1 100 700\na_free 400\nb 300\n", 700, {{399, 400}, {400, 1001}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        reset();
        write(std::string(c.record) + ".hea", c.master);
        ASSERT_EQ(open(c.record), 1);
        std::vector<int> whole, st;
        WFDB_Sample v[1];
        int s;
        while ((s = getvec(v)) > 0) {
            whole.push_back(v[0]);
            EXPECT_EQ(s, 1);
        }
        EXPECT_EQ(s, -1);
        if (c.warning) EXPECT_EQ(message(), c.warning);
        ASSERT_EQ(static_cast<long>(whole.size()), c.length);
        for (const auto &r : c.rows) EXPECT_EQ(whole[static_cast<size_t>(r.first)], r.second) << r.first;
        for (long t = 0; t < c.length; t += 37) {
            ASSERT_EQ(isigsettime(t), 0) << t;
            const auto got = column(3, 1, 0);
            for (long k = 0; k < 3 && t + k < c.length; ++k)
                EXPECT_EQ(got[static_cast<size_t>(k)], whole[static_cast<size_t>(t + k)]) << "from " << t;
        }
        EXPECT_EQ(isigsettime(c.length), -1);
    }
}

}  // namespace
