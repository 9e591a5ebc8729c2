// Resampled reads (setifreq): the interpolation against the exact integer
// quotient, and the bulk reads (wfdb_read_rows, wfdb_read_columns) against
// getvec called once per vector, at ratios up and down, from fresh and
// interrupted states, over window ends, record ends and failed checks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instance.hpp"
#include "resample.hpp"
#include "wfdb/wfdb.h"
#define VORD_EXTENSIONS_REQUIRED  // the bulk reads are ours
#include <wfdb/vord_extensions.h>

namespace {

// The quotient taken without a division is the 64-bit integer one, also
// where it is a whole number (which a rounded reciprocal alone misses), for
// the extreme samples and at the bound of the steps taken in doubles.
TEST(Interpolation, IsTheTruncatedIntegerQuotient) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -32768, -1001, -1, 0, 1, 3, 1000, 32767, INT32_MAX - 1,
                              INT32_MAX};
    const long steps[] = {2, 3, 5, 25, 1000, 99991, (1L << 18) - 1, 1L << 18, (1L << 18) + 1, 1L << 29};
    unsigned long long checked = 0;
    for (long n : steps) {
        const double r = 1.0 / static_cast<double>(n);
        const long phases[] = {1, n / 3, n / 2, n - 1, n - 2};
        for (long p : phases) {
            if (p <= 0 || p >= n) continue;
            for (int32_t x : values)
                for (int32_t y : values) {
                    const long long want = x + (p * (static_cast<long long>(y) - x)) / n;
                    ASSERT_EQ(wfdb::interpolated(x, y, p, n, r), static_cast<int32_t>(want))
                        << x << " " << y << " " << p << "/" << n;
                    ++checked;
                }
        }
        // Differences that are multiples of n / gcd(p, n): whole quotients.
        for (long p : phases) {
            if (p <= 0 || p >= n) continue;
            for (long long k = -40; k <= 40; ++k) {
                const long long d = k * n;
                if (d > INT32_MAX || d < INT32_MIN) continue;
                const int32_t x = k < 0 ? 1000 : -1000;
                const long long y = x + d;
                if (y > INT32_MAX || y < INT32_MIN) continue;
                ASSERT_EQ(wfdb::interpolated(x, static_cast<int32_t>(y), p, n, r), x + (p * d) / n)
                    << x << " " << y << " " << p << "/" << n;
                ++checked;
            }
        }
    }
    // A sweep of pseudo-random pairs at ratios of every size.
    unsigned long long seed = 88172645463325252ULL;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        const long n = 2 + static_cast<long>(next() % ((i % 3 == 0) ? (1UL << 20) : 400));
        const long p = 1 + static_cast<long>(next() % static_cast<unsigned long long>(n - 1));
        const int32_t x = static_cast<int32_t>(next()), y = static_cast<int32_t>(i % 2 ? next() : x + next() % 64);
        const long long want = x + (p * (static_cast<long long>(y) - x)) / n;
        ASSERT_EQ(wfdb::interpolated(x, y, p, n, 1.0 / static_cast<double>(n)), static_cast<int32_t>(want))
            << x << " " << y << " " << p << "/" << n;
    }
    EXPECT_GT(checked, 1000u);
}

// The block interpolation (two signals a step, and the odd one) gives
// interpolated()'s values: extreme samples, every kind of ratio, step 0.
TEST(Interpolation, RowsAreThoseOfOneValueAtATime) {
    const int32_t values[] = {INT32_MIN, INT32_MAX, -32768, -1, 0, 7, 1000, INT32_MIN + 3, INT32_MAX - 5};
    const size_t fs = 3, inputs = 64;
    std::vector<int32_t> in;
    unsigned x = 7;
    for (size_t i = 0; i < (inputs + 1) * fs; ++i) {
        x = x * 1103515245u + 12345u;
        in.push_back(x % 3 ? values[(x >> 8) % 9] : static_cast<int32_t>(x));
    }
    const long steps[] = {1, 2, 3, 25, 99991, (1L << 18) - 1, 1L << 18, (1L << 18) + 1, 1L << 25, (1L << 30) - 1};
    for (long n : steps) {
        std::vector<uint32_t> ja;
        std::vector<double> p;
        for (size_t k = 0; k < 500; ++k) {
            x = x * 1103515245u + 12345u;
            ja.push_back((x >> 4) % inputs);
            const long phase = k % 5 == 0 || n == 1 ? 0 : k % 5 == 1 ? n - 1 : static_cast<long>((x >> 2) % n);
            p.push_back(static_cast<double>(phase));
        }
        std::vector<int32_t> out(ja.size() * fs, 12345);
        wfdb::interpolate_rows(in.data(), fs, ja.data(), p.data(), ja.size(), n, 1.0 / static_cast<double>(n),
                               out.data());
        for (size_t k = 0; k < ja.size(); ++k)
            for (size_t i = 0; i < fs; ++i) {
                const long long a = in[ja[k] * fs + i], b = in[(ja[k] + 1) * fs + i];
                const long long want = a + (static_cast<long long>(p[k]) * (b - a)) / n;
                ASSERT_EQ(out[k * fs + i], static_cast<int32_t>(want))
                    << a << " " << b << " " << p[k] << "/" << n << " vector " << k << " value " << i;
            }
    }
}

class Resampled : public ::testing::Test {
protected:
    void SetUp() override {
        wfdbquiet();
        char pattern[] = "/tmp/vord_resample_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setwfdb(const_cast<char *>(dir_.c_str()));
    }
    void TearDown() override {
        wfdbquit();
        setgvmode(0);
        setibsize(0);
        wfdbverbose();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void write(const std::string &name, const std::string &bytes) {
        std::FILE *f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Little-endian samples of `bytes` bytes each.
    static std::string little_endian(const std::vector<int32_t> &v, int bytes) {
        std::string out;
        for (int32_t x : v)
            for (int k = 0; k < bytes; ++k) out += static_cast<char>((static_cast<uint32_t>(x) >> (8 * k)) & 0xff);
        return out;
    }
    std::string dir_;
};

// How a read starts: the vectors getvec reads after setifreq (and a seek to
// `from` where from >= 0) before the bulk read.
struct Start {
    long from;
    int before;
};

struct Read {
    std::vector<uint64_t> bits;  // the matrix
    long long made = 0;
    int status = 0;
    std::vector<int> last, next;  // the buffer afterwards, and the vectors getvec gives next (and their statuses)
    long position = 0;            // strtim("i") afterwards
    std::vector<long> state;      // the resampler's t, tr, status and vectors a and b afterwards
    long long left = -1;          // wfdb_rows_left before the read
    int left_end = 0;             // and its end status
};

bool operator==(const Read &a, const Read &b) {
    return a.bits == b.bits && a.made == b.made && a.status == b.status && a.last == b.last && a.next == b.next &&
           a.position == b.position && a.state == b.state;
}

// Opens `record` at frequency f, positions it as `start` says, and reads up
// to `rows` vectors in pieces of `piece` (getvec one by one when piece is
// 0) into a matrix of the first `width` values, or of the columns `picks`
// names (in physical units where `physical`); stops at the first failing
// vector as the bulk reads do.
Read read_resampled(const char *record, int nsig, int mode, double f, const Start &start, long long rows,
                    long long piece, unsigned width, const std::vector<unsigned> &picks = {}, bool physical = false) {
    Read r;
    wfdbquit();
    setgvmode(mode);
    std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
    if (isigopen(const_cast<char *>(record), si.data(), nsig) != nsig) return r;
    if (setifreq(f) != 0) return r;
    const size_t n = static_cast<size_t>(wfdb_input_vector_size());
    std::vector<WFDB_Sample> v(n + 8, 12345);
    if (start.from >= 0) isigsettime(start.from);
    for (int i = 0; i < start.before; ++i) getvec(v.data());
    long long certain = 0, stated = 0;
    r.left = wfdb_rows_left(getvec, &r.left_end, &certain, &stated);
    const unsigned cols = picks.empty() ? width : static_cast<unsigned>(picks.size());
    std::vector<double> m(static_cast<size_t>(rows) * cols, -7.5);
    int status = 1;
    if (piece == 0) {
        for (; r.made < rows; ++r.made) {
            const int st = getvec(v.data());
            if (st < 0) {
                status = st;
                break;
            }
            for (unsigned c = 0; c < cols; ++c) {
                const int x = v[picks.empty() ? c : picks[c]];
                m[c * static_cast<size_t>(rows) + static_cast<size_t>(r.made)] =
                    !physical ? x : x == WFDB_INVALID_SAMPLE ? NAN : aduphys(static_cast<int>(picks[c]), x);
            }
        }
    } else {
        while (r.made < rows && status > 0) {
            const long long want = std::min(piece, rows - r.made);
            double *out = m.data() + r.made;
            const long long got =
                picks.empty() ? wfdb_read_rows(getvec, v.data(), out, static_cast<unsigned long long>(rows), width,
                                               static_cast<unsigned long long>(want), 0, &status, nullptr)
                              : wfdb_read_columns(getvec, v.data(), out, static_cast<unsigned long long>(rows),
                                                  picks.data(), cols, physical, static_cast<unsigned long long>(want),
                                                  0, &status);
            if (got < 0) return r;
            r.made += got;
        }
    }
    r.status = status;
    r.last.assign(v.begin(), v.begin() + static_cast<long>(n));
    r.position = strtim(const_cast<char *>("i"));
    const wfdb::InputState &in = wfdb::instance().input;
    r.state = {in.rs_t, in.rs_tr, in.rs_status};
    r.state.insert(r.state.end(), in.rs_a.begin(), in.rs_a.end());
    r.state.insert(r.state.end(), in.rs_b.begin(), in.rs_b.end());
    for (int i = 0; i < 3; ++i) {
        r.next.push_back(getvec(v.data()));
        r.next.insert(r.next.end(), v.begin(), v.begin() + static_cast<long>(n));
    }
    r.bits.resize(m.size());
    std::memcpy(r.bits.data(), m.data(), m.size() * sizeof(double));
    return r;
}

std::string describe(const Read &r) {
    std::string s = "made " + std::to_string(r.made) + " status " + std::to_string(r.status) + " at " +
                    std::to_string(r.position) + " last";
    for (int x : r.last) s += " " + std::to_string(x);
    s += " next";
    for (int x : r.next) s += " " + std::to_string(x);
    s += " state";
    for (long x : r.state) s += " " + std::to_string(x);
    return s;
}

// Every ratio the interpolation treats apart (upward, downward by a whole
// factor and by a fraction, steps beyond those exact in doubles), from
// every kind of start, read whole and in pieces that end inside runs, over
// small windows of ready frames: the bulk read gives the matrix, status,
// last vector and next vector of getvec one by one.
TEST_F(Resampled, BulkReadsGiveTheVectorsOfGetvec) {
    // 8011 frames at 100 Hz of 2, 1 and 3 signals: steep walks with
    // invalid samples, jumps between the int range's ends (format 32).
    const int frames = 8011;
    std::vector<int32_t> two, one, three;
    unsigned x = 12345;
    for (int i = 0; i < frames; ++i) {
        x = x * 1103515245u + 12345u;
        two.push_back(i % 53 == 7 ? WFDB_INVALID_SAMPLE : static_cast<int32_t>((x >> 8) % 60001) - 30000);
        two.push_back(static_cast<int32_t>((i * 37) % 2001) - 1000);
        one.push_back(i % 41 == 0 ? WFDB_INVALID_SAMPLE : static_cast<int32_t>((x >> 4) % 4001) - 2000);
        three.push_back(i % 2 ? INT32_MAX - static_cast<int32_t>(x % 7) : INT32_MIN + static_cast<int32_t>(x % 5));
        three.push_back(static_cast<int32_t>(x));
        three.push_back(i % 97 == 3 ? WFDB_INVALID_SAMPLE : i);
    }
    write("r2.dat", little_endian(two, 2));
    write("r2.hea", "r2 2 100 8011\nr2.dat 16 200 12 0 0\nr2.dat 16 100(5) 12 0 0\n");
    write("r1.dat", little_endian(one, 2));
    write("r1.hea", "r1 1 100 8011\nr1.dat 16 200 12 0 0\n");
    write("r3.dat", little_endian(three, 4));
    write("r3.hea", "r3 3 100 8011\nr3.dat 32 100 32 0 0\nr3.dat 32 100 32 0 0\nr3.dat 32 100 32 0 0\n");
    const struct {
        const char *record;
        int nsig;
    } records[] = {{"r2", 2}, {"r1", 1}, {"r3", 3}};
    // 100 Hz to: 3:1 and 5:4 up, 1:2 (a whole factor), 4:5 and 33:100 down,
    // 20001:20000 (a fine step), 280001:20000 (steps beyond the doubles').
    const double ratios[] = {300, 125, 50, 80, 33, 100.005, 1400.005};
    // Seeks to a frame of the record (the time at the new frequency).
    const Start starts[] = {{-1, 0}, {-1, 1}, {-1, 77}, {1234, 0}, {1234, 3}, {7990, 0}};
    for (const auto &rec : records)
        for (double f : ratios)
            for (const Start &frame_start : starts) {
                const Start s{frame_start.from < 0 ? -1 : static_cast<long>(frame_start.from * f / 100),
                              frame_start.before};
                // To the end and beyond: every frame, at most 30000 vectors.
                const long long rows = std::min<long long>(30000, static_cast<long long>(frames * f / 100.0) + 5);
                SCOPED_TRACE(std::string(rec.record) + " at " + std::to_string(f) + " Hz, from " +
                             std::to_string(s.from) + " after " + std::to_string(s.before));
                wfdbquit();
                setibsize(s.before == 77 ? 512 : 0);  // small windows of ready frames
                const Read plain = read_resampled(rec.record, rec.nsig, WFDB_LOWRES, f, s, rows, 0, rec.nsig);
                ASSERT_GT(plain.made, 0);
                if (rows < 30000) ASSERT_EQ(plain.status, -1);
                // The vectors left, known beforehand (the layer and the
                // modules size their matrix by them).
                ASSERT_GE(plain.left, plain.made);
                if (plain.status < 0) {
                    EXPECT_EQ(plain.left, plain.made);
                    EXPECT_EQ(plain.left_end, plain.status);
                }
                for (long long piece : {rows, 1000LL, 7LL}) {
                    const Read bulk = read_resampled(rec.record, rec.nsig, WFDB_LOWRES, f, s, rows, piece, rec.nsig);
                    EXPECT_TRUE(bulk == plain) << "in pieces of " << piece << ": " << describe(bulk) << " against "
                                               << describe(plain);
                }
            }
}

// A record of more signals opened after setifreq is read at the frequency
// set, its vectors as wide as its signals (they were as wide as the first
// record's: read and written beyond their end), the bulk read as getvec.
TEST_F(Resampled, ARecordOfMoreSignalsOpenedAfterSetifreq) {
    std::vector<int32_t> three;
    for (int i = 0; i < 3000; ++i) three.insert(three.end(), {i, -i, 1000 - (i % 77)});
    write("o1.dat", little_endian({1, 2, 3, 4, 5, 6, 7, 8}, 2));
    write("o1.hea", "o1 1 100 8\no1.dat 16 200 12 0 0\n");
    write("o3.dat", little_endian(three, 2));
    write("o3.hea", "o3 3 100 3000\no3.dat 16 200 12 0 0\no3.dat 16 200 12 0 0\no3.dat 16 200 12 0 0\n");
    std::vector<std::vector<uint64_t>> reads;
    for (int bulk = 0; bulk < 2; ++bulk) {
        wfdbquit();
        WFDB_Siginfo si[3];
        ASSERT_EQ(isigopen(const_cast<char *>("o1"), si, 1), 1);
        ASSERT_EQ(setifreq(150), 0);
        ASSERT_EQ(isigopen(const_cast<char *>("o3"), si, 3), 3);
        ASSERT_DOUBLE_EQ(getifreq(), 150);
        const size_t rows = 4000;
        std::vector<double> m(rows * 3);
        WFDB_Sample v[3];
        if (bulk) {
            int status = 0;
            ASSERT_EQ(wfdb_read_rows(getvec, v, m.data(), rows, 3, rows, 0, &status, nullptr), 4000);
        } else {
            for (size_t j = 0; j < rows; ++j) {
                ASSERT_GT(getvec(v), 0) << j;
                for (size_t k = 0; k < 3; ++k) m[k * rows + j] = v[k];
            }
        }
        // The new record's samples at 1.5 vectors a frame, two frames late:
        // the two vectors setifreq read were the first record's.
        EXPECT_EQ(m[3000 + rows], -1998.0);
        EXPECT_EQ(m[3003 + rows], -2000.0);
        reads.emplace_back(m.size());
        std::memcpy(reads.back().data(), m.data(), m.size() * sizeof(double));
    }
    EXPECT_EQ(reads[0], reads[1]);
}

// Picked columns in ADC and physical units, and a width smaller than the
// vector, as the layer reads them.
TEST_F(Resampled, PickedColumnsAndPhysicalUnits) {
    std::vector<int32_t> s;
    for (int i = 0; i < 5000; ++i) {
        s.push_back(i % 29 == 4 ? WFDB_INVALID_SAMPLE : (i * 131) % 3001 - 1500);
        s.push_back((i * 17) % 901 - 450);
        s.push_back(i % 13 == 0 ? WFDB_INVALID_SAMPLE : -i);
    }
    write("p.dat", little_endian(s, 2));
    write("p.hea", "p 3 100 5000\np.dat 16 200 12 0 0\np.dat 16 30(-7) 12 0 0\np.dat 16 0(3) 12 0 0\n");
    // The first two signals alone, and the first alone: their columns in
    // order go straight into the matrix.
    std::vector<int32_t> two, one;
    for (size_t i = 0; i < s.size(); i += 3) {
        two.insert(two.end(), {s[i], s[i + 1]});
        one.push_back(s[i]);
    }
    write("p2.dat", little_endian(two, 2));
    write("p2.hea", "p2 2 100 5000\np2.dat 16 200 12 0 0\np2.dat 16 30(-7) 12 0 0\n");
    write("p1.dat", little_endian(one, 2));
    write("p1.hea", "p1 1 100 5000\np1.dat 16 200 12 0 0\n");
    const struct {
        const char *record;
        int nsig;
        std::vector<unsigned> picks;
        bool physical;
        unsigned width;
    } cases[] = {{"p", 3, {2, 0}, true, 0},     {"p", 3, {1}, false, 0},      {"p", 3, {2, 1, 0, 2}, true, 0},
                 {"p", 3, {}, false, 2},        {"p", 3, {}, false, 1},       {"p2", 2, {0, 1}, true, 0},
                 {"p2", 2, {0, 1}, false, 0},   {"p2", 2, {1, 0}, true, 0},   {"p2", 2, {1}, true, 0},
                 {"p1", 1, {0}, true, 0},       {"p1", 1, {0}, false, 0}};
    for (double f : {250.0, 60.0})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.record) + " at " + std::to_string(f) + " Hz, " +
                         std::to_string(c.picks.size()) + " picks, width " + std::to_string(c.width) +
                         (c.physical ? ", physical" : ""));
            const Start s{-1, 1};
            const long long rows = 14000;
            const Read plain =
                read_resampled(c.record, c.nsig, WFDB_LOWRES, f, s, rows, 0, c.width, c.picks, c.physical);
            ASSERT_EQ(plain.status, -1);
            const Read bulk =
                read_resampled(c.record, c.nsig, WFDB_LOWRES, f, s, rows, rows, c.width, c.picks, c.physical);
            EXPECT_TRUE(bulk == plain) << describe(bulk) << " against " << describe(plain);
        }
}

// Failures inside the data: a checksum that does not match (-4 on the last
// frame, read on), a file cut short of its stated length (-3), a seek that
// fails (-3 before reading on); and the layouts whose input vectors are no
// one source's frames (two signal files, samples per frame in both
// resolutions, padding).
TEST_F(Resampled, FailuresAndOtherLayoutsGiveTheVectorsOfGetvec) {
    std::vector<int32_t> a, b, spf;
    for (int i = 0; i < 6000; ++i) {
        a.push_back((i * 7) % 1001 - 500);
        a.push_back(i % 31 == 0 ? WFDB_INVALID_SAMPLE : -(i % 300));
        b.push_back((i * 11) % 777);
        spf.insert(spf.end(), {i % 500, -(i % 211), 3 * (i % 97), i % 19 == 0 ? WFDB_INVALID_SAMPLE : i % 50});
    }
    write("fa.dat", little_endian(a, 2));
    write("fb.dat", little_endian(b, 2));
    write("fs.dat", little_endian(spf, 2));
    write("fcut.dat", little_endian(std::vector<int32_t>(a.begin(), a.begin() + 7001), 2));
    write("fsum.hea", "fsum 2 100 6000\nfa.dat 16 200 12 0 0 1234 0 A\nfa.dat 16 200 12 0 0 -77 0 B\n");
    write("fcut.hea", "fcut 2 100 6000\nfcut.dat 16 200 12 0 0 0 0 A\nfcut.dat 16 200 12 0 0 0 0 B\n");
    write("ftwo.hea", "ftwo 3 100 6000\nfa.dat 16 200 12 0 0 0 0 A\nfa.dat 16 200 12 0 0 0 0 B\n"
                      "fb.dat 16 200 12 0 0 0 0 C\n");
    write("fspf.hea", "fspf 2 100 6000\nfs.dat 16x3 200 12 0 0 0 0 A\nfs.dat 16 200 12 0 0 0 0 B\n");
    // A variable layout whose segments hold two signals, then one (statuses 2 and 1).
    write("fb.hea", "fb 1 100 6000\nfb.dat 16 200 12 0 0 0 0 B\n");
    write("fvlay.hea", "fvlay 2 100 0\n~ 0 200 12 0 0 0 0 A\n~ 0 200 12 0 0 0 0 B\n");
    write("fsa.hea", "fsa 2 100 6000\nfa.dat 16 200 12 0 0 0 0 A\nfa.dat 16 200 12 0 0 0 0 B\n");
    write("fv.hea", "fv/3 2 100 9000\nfvlay 0\nfsa 3000\nfb 6000\n");
    const struct {
        const char *record;
        int nsig;
        int mode;
        long seek;       // after setifreq, -1: none
        long long rows;  // 0: to the end
    } cases[] = {
        {"fsum", 2, WFDB_LOWRES, -1, 0},    {"fcut", 2, WFDB_LOWRES, -1, 0},
        {"fsum", 2, WFDB_LOWRES, 99999, 0}, {"ftwo", 3, WFDB_LOWRES, -1, 0},
        {"fspf", 2, WFDB_LOWRES, -1, 0},    {"fspf", 2, WFDB_HIGHRES, 1000, 0},
        {"fsum", 2, WFDB_LOWRES | WFDB_GVPAD, 10, 0},
        // Into the segment of one signal, the statuses after it from there.
        {"fv", 2, WFDB_LOWRES, 2000, 0},    {"fv", 2, WFDB_LOWRES, 2000, 3000},
    };
    for (const auto &c : cases)
        for (double f : {175.0, 40.0}) {
            SCOPED_TRACE(std::string(c.record) + " mode " + std::to_string(c.mode) + " at " + std::to_string(f) +
                         " Hz, seek " + std::to_string(c.seek));
            const Start s{c.seek, 0};
            const long long rows = c.rows ? static_cast<long long>(c.rows * f / 100) : 30000;
            const int width = c.record[1] == 't' ? 3 : 2;
            const Read plain = read_resampled(c.record, c.nsig, c.mode, f, s, rows, 0, width);
            ASSERT_GT(plain.made + (c.seek > 10000), 0);
            ASSERT_EQ(plain.status < 0, c.rows == 0);
            // Where the vectors left are known, they are those read, or (a
            // checksum that fails is not foreseen) more.
            if (plain.left >= 0) EXPECT_GE(plain.left, plain.made);
            if (plain.left >= 0 && plain.status == -1) EXPECT_EQ(plain.left, plain.made);
            if (plain.left >= 0 && plain.left == plain.made) EXPECT_EQ(plain.left_end, plain.status);
            const Read bulk = read_resampled(c.record, c.nsig, c.mode, f, s, rows, rows, width);
            EXPECT_TRUE(bulk == plain) << describe(bulk) << " against " << describe(plain);
        }
}

}  // namespace
