// Conformance over the real records of the shared folder: lengths, checksums,
// values decoded by hand from the bytes, seeks, skew, spf, multi-segment and
// error records. Skipped when the folder is absent.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instance.hpp"
#include <wfdb/wfdb.h>

using wfdb::instance;

namespace {

class Records : public ::testing::Test {
protected:
    void SetUp() override {
        // Names containing ".." are never opened: use the resolved folder.
        char resolved[PATH_MAX];
        if (!realpath(VORD_SHARED_RECORDS, resolved)) GTEST_SKIP() << "no shared records";
        root_ = resolved;
        wfdbquiet();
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
        setwfdb(const_cast<char *>(root_.c_str()));
    }
    int open(const std::string &record) {
        int n = isigopen(const_cast<char *>(record.c_str()), nullptr, 0);
        if (n <= 0) return n;
        si_.assign(static_cast<size_t>(n), WFDB_Siginfo{});
        return isigopen(const_cast<char *>(record.c_str()), si_.data(), n);
    }
    std::vector<unsigned char> bytes(const std::string &file) {
        std::vector<unsigned char> b;
        std::FILE *f = std::fopen((root_ + "/" + file).c_str(), "rb");
        if (!f) return b;
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
        return b;
    }
    std::string message() { return instance().messages.last; }
    std::string root_;
    std::vector<WFDB_Siginfo> si_;
};

int sx12(unsigned v) { return (v & 0x800) ? static_cast<int>(v) - 4096 : static_cast<int>(v); }

// Every record with signal files reads to its stated length; single-segment
// records with checksum fields verify them on the way (a mismatch gives -4).
TEST_F(Records, EveryRecordReadsToItsLengthWithMatchingChecksums) {
    struct Case {
        const char *record;
        long frames;
        int end;
    } cases[] = {
        {"100", 650000, -1}, {"100s", 21600, -1}, {"100-no-len", 650000, -1},
        {"100skew", 649997, -1}, {"100_3chan", 999, -1}, {"03700181", 74996, -1},
        {"3000003_0003", 1028, -1}, {"310derive", 1026, -1}, {"310derive_2", 1020, -1},
        {"310derive_3", 1018, -1}, {"311derive", 1026, -1}, {"311derive_2", 1020, -1},
        {"311derive_3", 1019, -1}, {"311derive_4", 1018, -1}, {"a103l", 82500, -1},
        {"a103l-no-len", 82500, -1}, {"binformats", 499, -1}, {"null", 1800, -1},
        {"p10143", 450000, -1}, {"s0010_re", 38400, -1}, {"test01_00s", 4000, -1},
        {"test01_00s_frame", 4000, -1}, {"test01_00s_skew", 3997, -1},
        {"test01_00s_skewframe", 3997, -1}, {"test_generator_2", 600, -1}, {"v102s", 75000, -1},
        {"flacformats", 499, -1}, {"mixedsignals", 14400, -1}, {"multi", 45000, -1},
        {"multi-segment/041s/041s", 2000, -1}, {"multi-segment/fixed1/v102s", 225000, -1},
        {"multi-segment/s00001/s00001-2896-10-09-01-56", 7500, -1},
        {"multi-segment/s25047/s25047-2704-05-04-10-44", 543240, -1},
        {"multi-segment/s25047/s25047-2704-05-04-10-44n", 72, -1},
        {"checkpkg/237s", 2500, -3},
    };
    for (const Case &c : cases) {
        reset();
        int n = open(c.record);
        ASSERT_GT(n, 0) << c.record;
        std::vector<WFDB_Sample> v(static_cast<size_t>(n));
        long frames = 0;
        int st;
        while ((st = getvec(v.data())) > 0) ++frames;
        EXPECT_EQ(frames, c.frames) << c.record;
        EXPECT_EQ(st, c.end) << c.record;
    }
}

// The checksum field is the 16-bit sum of a signal's samples: a full read
// with getframe reproduces it (signals that hold invalid samples excepted,
// since those read as WFDB_INVALID_SAMPLE, not as their stored code). The
// segments of multi-segment records are checked as records of their own.
TEST_F(Records, FullReadsReproduceTheHeaderChecksums) {
    const char *records[] = {
        "100", "100s", "100_3chan", "3000003_0003", "310derive", "310derive_2", "310derive_3",
        "311derive", "311derive_2", "311derive_3", "311derive_4", "a103l", "binformats", "p10143",
        "s0010_re", "test01_00s", "test01_00s_frame", "test_generator_2", "v102s", "flacformats",
        "mixedsignals", "multi-segment/041s/041s01", "multi-segment/041s/041s02",
        "multi-segment/fixed1/v102s_1", "multi-segment/s25047/3234460_0001",
        "multi-segment/s25047/3234460_0018", "checkpkg/237s1", "checkpkg/237s2"};
    int checked = 0;
    for (const char *record : records) {
        reset();
        int n = open(record);
        ASSERT_GT(n, 0) << record;
        size_t frame = 0;
        for (const WFDB_Siginfo &s : si_) frame += static_cast<size_t>(s.spf);
        std::vector<WFDB_Sample> f(frame);
        std::vector<long long> sum(static_cast<size_t>(n), 0);
        std::vector<bool> invalid(static_cast<size_t>(n), false);
        long frames = 0;
        int st;
        while ((st = getframe(f.data())) > 0) {
            size_t k = 0;
            for (int s = 0; s < n; ++s)
                for (int j = 0; j < si_[static_cast<size_t>(s)].spf; ++j, ++k) {
                    if (f[k] == WFDB_INVALID_SAMPLE) invalid[static_cast<size_t>(s)] = true;
                    sum[static_cast<size_t>(s)] += f[k];
                }
            ++frames;
        }
        EXPECT_EQ(st, -1) << record;
        EXPECT_EQ(frames, si_[0].nsamp) << record;
        for (int s = 0; s < n; ++s) {
            if (invalid[static_cast<size_t>(s)]) continue;
            EXPECT_EQ((sum[static_cast<size_t>(s)] - si_[static_cast<size_t>(s)].cksum) & 0xffff, 0)
                << record << " signal " << s;
            ++checked;
        }
    }
    EXPECT_GT(checked, 80);
}

TEST_F(Records, Record100ColumnSumsAndHandDecodedVectors) {
    ASSERT_EQ(open("100"), 2);
    std::vector<unsigned char> b = bytes("100.dat");
    ASSERT_EQ(b.size(), 650000u * 3);
    long long sum0 = 0, sum1 = 0;
    WFDB_Sample v[2], first[2] = {0, 0}, last[2] = {0, 0}, at100[3][2];
    long n = 0;
    while (getvec(v) > 0) {
        if (n == 0) { first[0] = v[0]; first[1] = v[1]; }
        if (n >= 100 && n < 103) { at100[n - 100][0] = v[0]; at100[n - 100][1] = v[1]; }
        last[0] = v[0];
        last[1] = v[1];
        sum0 += v[0];
        sum1 += v[1];
        ++n;
    }
    EXPECT_EQ(sum0, 625781133);
    EXPECT_EQ(sum1, 640765524);
    auto decode = [&](size_t frame, int s) {
        const unsigned char *p = &b[frame * 3];
        return s == 0 ? sx12(p[0] | (p[1] & 0x0fu) << 8) : sx12(p[2] | (p[1] & 0xf0u) << 4);
    };
    EXPECT_EQ(first[0], decode(0, 0));
    EXPECT_EQ(first[1], decode(0, 1));
    EXPECT_EQ(first[0], 995);
    EXPECT_EQ(first[1], 1011);
    EXPECT_EQ(last[0], decode(649999, 0));
    EXPECT_EQ(last[1], decode(649999, 1));
    // Reading three vectors from sample 100 gives vectors 100..102.
    ASSERT_EQ(isigsettime(100), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(getvec(v), 2);
        EXPECT_EQ(v[0], at100[i][0]);
        EXPECT_EQ(v[1], at100[i][1]);
        EXPECT_EQ(v[0], decode(100 + static_cast<size_t>(i), 0));
    }
    // A seek into the middle of a 212 unit pair far away.
    ASSERT_EQ(isigsettime(600001), 0);
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[1], decode(600001, 1));
}

TEST_F(Records, EndOfRecordPositions) {
    ASSERT_EQ(open("100s"), 2);
    WFDB_Sample v[2];
    while (getvec(v) > 0) {
    }
    EXPECT_EQ(isigsettime(21601), 0);  // the failed read advanced the position
    EXPECT_EQ(getvec(v), -1);
    EXPECT_EQ(isigsettime(21600), 0);
    EXPECT_EQ(getvec(v), -1);
    EXPECT_EQ(isigsettime(21600 + 8400), -1);
    EXPECT_EQ(isigsettime(21599), 0);
    EXPECT_EQ(getvec(v), 2);
    EXPECT_EQ(v[0], 975);
}

TEST_F(Records, ByteOffsetRecordStartsAfterThePrologue) {
    ASSERT_EQ(open("a103l"), 3);
    EXPECT_EQ(wfdbgetstart(0), 24);
    std::vector<unsigned char> b = bytes("a103l.mat");
    ASSERT_GT(b.size(), 30u);
    WFDB_Sample v[3];
    ASSERT_EQ(getvec(v), 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(v[s], static_cast<int16_t>(b[24 + 2 * s] | b[25 + 2 * s] << 8)) << s;
}

TEST_F(Records, SkewAndSamplesPerFrame) {
    ASSERT_EQ(open("03700181"), 3);
    EXPECT_EQ(wfdbgetskew(2), 4);
    EXPECT_EQ(si_[0].spf, 4);
    std::vector<unsigned char> b = bytes("03700181.dat");
    // Frame layout: MCL1 x4, ABP, RESP = 6 samples = 9 bytes per frame.
    auto sample = [&](size_t frame, int k) {
        size_t i = frame * 6 + static_cast<size_t>(k);
        const unsigned char *p = &b[(i / 2) * 3];
        return (i % 2 == 0) ? sx12(p[0] | (p[1] & 0x0fu) << 8) : sx12(p[2] | (p[1] & 0xf0u) << 4);
    };
    WFDB_Sample f[6], v[3];
    ASSERT_EQ(getframe(f), 3);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(f[k], sample(0, k)) << k;
    EXPECT_EQ(f[5], sample(4, 5));  // RESP read 4 frames ahead
    ASSERT_EQ(getvec(v), 3);
    int sum = sample(1, 0) + sample(1, 1) + sample(1, 2) + sample(1, 3);
    int q = (sum + 2) / 4 - ((sum + 2) % 4 < 0 ? 1 : 0);
    EXPECT_EQ(v[0], q);
    EXPECT_EQ(v[2], sample(5, 5));
    // High resolution: 4 vectors per frame, ABP held.
    setgvmode(WFDB_HIGHRES);
    EXPECT_DOUBLE_EQ(sampfreq(nullptr), 500);
    ASSERT_EQ(isigsettime(8), 0);  // frame 2
    for (int j = 0; j < 4; ++j) {
        ASSERT_EQ(getvec(v), 3);
        EXPECT_EQ(v[0], sample(2, j));
        EXPECT_EQ(v[1], sample(2, 4));
    }
}

TEST_F(Records, FlacAndFixedFormatsHoldTheSameSamples) {
    ASSERT_EQ(open("binformats"), 10);
    std::vector<std::vector<int>> fixed;
    WFDB_Sample v[10];
    while (getvec(v) > 0) fixed.emplace_back(v, v + 10);
    reset();
    ASSERT_EQ(open("flacformats"), 3);
    WFDB_Sample w[3];
    size_t n = 0;
    while (getvec(w) > 0) {
        ASSERT_LT(n, fixed.size());
        EXPECT_EQ(w[1], fixed[n][1]) << n;  // 516 against 16
        ++n;
    }
    EXPECT_EQ(n, fixed.size());
    // Seeking in a FLAC stream.
    ASSERT_EQ(isigsettime(250), 0);
    ASSERT_EQ(getvec(w), 3);
    EXPECT_EQ(w[1], fixed[250][1]);
}

TEST_F(Records, MultiSegmentSeeksAndNextValidSample) {
    ASSERT_EQ(open("multi"), 2);
    EXPECT_EQ(strtim(const_cast<char *>("e")), 45000);
    EXPECT_EQ(isigsettime(45000), -1);
    EXPECT_EQ(isigsettime(44999), 0);
    EXPECT_EQ(tnextvec(0, 44999), 44999);
    EXPECT_EQ(tnextvec(0, 45000), -1);
    EXPECT_EQ(tnextvec(0, 22000), 23400);  // exact seek into the null segment
    EXPECT_EQ(tnextvec(5, 0), -1);
    // The null segment reads invalid samples.
    ASSERT_EQ(isigsettime(22000), 0);
    WFDB_Sample v[2];
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[0], WFDB_INVALID_SAMPLE);
    // The third segment repeats the first.
    ASSERT_EQ(isigsettime(23400), 0);
    WFDB_Sample third[2];
    ASSERT_EQ(getvec(third), 2);
    ASSERT_EQ(isigsettime(0), 0);
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[0], third[0]);
    EXPECT_EQ(v[1], third[1]);
    // Its info strings.
    int count = 0;
    for (char *s = getinfo(const_cast<char *>("multi")); s; s = getinfo(nullptr)) ++count;
    EXPECT_EQ(count, 19);
}

TEST_F(Records, MissingSegment) {
    ASSERT_EQ(open("checkpkg/237s"), 6);
    EXPECT_EQ(isigsettime(3000), -1);
    EXPECT_EQ(message(), "isigsettime: can't open segment missing\n");
    WFDB_Sample v[6];
    EXPECT_EQ(getvec(v), -1);
}

TEST_F(Records, VariableLayoutCountsPresentSignals) {
    ASSERT_EQ(open("multi-segment/s25047/s25047-2704-05-04-10-44"), 3);
    EXPECT_EQ(si_[0].fmt, 0);
    EXPECT_STREQ(si_[2].desc, "ABP");
    WFDB_Sample v[3];
    ASSERT_EQ(getvec(v), 1);  // the gap
    EXPECT_EQ(v[2], WFDB_INVALID_SAMPLE);
    ASSERT_EQ(isigsettime(25740), 0);  // first real segment: II and V only
    ASSERT_EQ(getvec(v), 2);
    EXPECT_EQ(v[2], WFDB_INVALID_SAMPLE);
    EXPECT_NE(v[0], WFDB_INVALID_SAMPLE);
}

TEST_F(Records, MissingSignalFiles) {
    EXPECT_EQ(open("1003"), 0);
    EXPECT_EQ(message(), "isigopen: none of the signals for record 1003 is readable\n");
    EXPECT_EQ(isigopen(const_cast<char *>("1003"), nullptr, 0), 6);
    EXPECT_EQ(open("100a"), 0);
}

// Seeks past the end of FLAC streams fail; the first failure leaves the
// stream in error (-3) until the next seek, except where the decoder already
// holds the stream's last block (flacformats: streams of one block of 499
// samples; mixedsignals: several blocks): there the reads end cleanly (-1).
// A resampled read after a failed seek of a single-segment record reports -3
// too. Values observed on the reference library.
TEST_F(Records, SeeksPastTheEndAsTheReference) {
    struct Step {
        long seek;
        int seek_status, getvec_status;
    };
    struct Case {
        const char *record;
        double ifreq;  // 0: none
        std::vector<Step> steps;
    } cases[] = {
        {"flacformats", 0, {{1000, -1, -1}, {499, -1, -1}, {0, 0, 3}}},
        {"mixedsignals", 0, {{21599, -1, -3}, {30000, -1, -1}, {21599, -1, -1}}},
        {"mixedsignals", 120, {{44999, -1, -3}}},
        {"test01_00s_frame", 61, {{1000, -1, -3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        reset();
        ASSERT_GT(open(c.record), 0);
        if (c.ifreq > 0) ASSERT_EQ(setifreq(c.ifreq), 0);
        std::vector<WFDB_Sample> v(16);
        for (const Step &st : c.steps) {
            SCOPED_TRACE(st.seek);
            EXPECT_EQ(isigsettime(st.seek), st.seek_status);
            EXPECT_EQ(getvec(v.data()), st.getvec_status);
        }
    }
}

// A seek beyond the length of a multi-segment record leaves the input where
// it was: the next vectors are those after the last one read. Values
// observed on the reference library.
TEST_F(Records, FailedSeekBeyondAMultiSegmentRecordAsTheReference) {
    const struct {
        const char *record;
        long from, beyond;
        std::vector<std::vector<int>> next;  // the first two signals of the next vectors
    } cases[] = {
        {"multi-segment/041s/041s", 1000, 100000, {{-94, -20}}},
        {"multi", 1000, 100000, {{945, 972}, {947, 975}}},
        {"multi-segment/fixed1/v102s", 25000, 649999, {{-1628, -377}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        reset();
        ASSERT_GT(open(c.record), 1);
        std::vector<WFDB_Sample> v(16);
        ASSERT_EQ(isigsettime(c.from), 0);
        ASSERT_GT(getvec(v.data()), 0);
        EXPECT_EQ(isigsettime(c.beyond), -1);
        for (const auto &want : c.next) {
            ASSERT_GT(getvec(v.data()), 0);
            EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 2), want);
        }
    }
}

// sampfreq(record) reads that record's header alone: its own samples per
// frame in high resolution (a master header has one), and a header that
// cannot be read leaves no frequency behind.
TEST_F(Records, SampfreqOfARecordUsesItsOwnFrames) {
    setgvmode(WFDB_HIGHRES);
    EXPECT_EQ(sampfreq(const_cast<char *>("mixedsignals")), 62.4725 * 4);
    wfdbquit();
    setgvmode(WFDB_HIGHRES);
    EXPECT_EQ(sampfreq(const_cast<char *>("multi")), 360);
    EXPECT_EQ(getspf(), 1);
    EXPECT_EQ(strtim(const_cast<char *>("e")), 45000);
    EXPECT_EQ(sampfreq(const_cast<char *>("multi-segment/s25047/s25047-2704-05-04-10-44")), 125);
    EXPECT_EQ(sampfreq(const_cast<char *>("nonexistent")), -1);
    EXPECT_EQ(sampfreq(nullptr), 0);
}

// sample() far past the end gives WFDB_INVALID_SAMPLE, and the input stays
// just after the last vector sample() read.
TEST_F(Records, SampleFarPastTheEndAndTheInputAfterIt) {
    struct Case {
        const char *record;
        long t;
    } cases[] = {{"100s", 30000}, {"100s", 25740}, {"100s", 50000}, {"100s", 543239}, {"multi", 50000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.t));
        reset();
        ASSERT_GT(open(c.record), 0);
        sample(0, 100);  // a window of real values first
        EXPECT_EQ(sample_valid(), 1);
        EXPECT_EQ(sample(0, c.t), WFDB_INVALID_SAMPLE);
        EXPECT_EQ(sample_valid(), 0);
    }
    // Just beyond the end: the last value, not valid.
    reset();
    ASSERT_GT(open("100s"), 0);
    EXPECT_EQ(sample(0, 21700), 975);
    EXPECT_EQ(sample_valid(), 0);

    reset();
    const std::string rec = "multi-segment/s25047/s25047-2704-05-04-10-44";
    ASSERT_GT(open(rec), 0);
    sample(0, 50000);
    EXPECT_EQ(strtim(const_cast<char *>("i")), 50001);
    std::vector<WFDB_Sample> after(3), fresh(3);
    ASSERT_GT(getvec(after.data()), 0);
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1], 0);
    ASSERT_EQ(isigsettime(50001), 0);
    ASSERT_GT(getvec(fresh.data()), 0);
    EXPECT_EQ(after, fresh);
}

// findsig("") is signal 0; a record named as a file shows the file found
// along the path in its message; a search for a valid sample in a record of
// gaps only leaves the input where it began.
TEST_F(Records, SmallDifferences) {
    ASSERT_EQ(open("100s"), 2);
    EXPECT_EQ(findsig(const_cast<char *>("")), 0);
    EXPECT_EQ(findsig(const_cast<char *>("V5")), 1);

    reset();
    std::string dat = "100s.dat";
    EXPECT_EQ(isigopen(&dat[0], nullptr, 0), -2);
    EXPECT_EQ(message(), "init: '" + root_ + "/100s.dat' is not EDF or EDF+\n");

    reset();
    ASSERT_EQ(open("multi-segment/s00001/s00001-2896-10-09-01-56"), 4);
    EXPECT_EQ(tnextvec(0, 0), -1);
    EXPECT_EQ(strtim(const_cast<char *>("i")), 0);
    std::vector<WFDB_Sample> v(4);
    EXPECT_GT(getvec(v.data()), 0);
    EXPECT_EQ(v[0], WFDB_INVALID_SAMPLE);
}

// Where the reference library is faulty this library stays sound: reads
// after a failed seek or a missing segment end cleanly and a later seek reads
// the right data; a seek into a null segment is exact; a master header read
// earlier leaves no segments behind; WFDB_GVPAD carries the last valid
// sample through a null segment.
TEST_F(Records, KeptWhereTheReferenceIsFaulty) {
    auto first_vector = [&](const char *record) {
        reset();
        std::vector<WFDB_Sample> v(8, 0);
        EXPECT_GT(open(record), 0);
        EXPECT_GT(getvec(v.data()), 0);
        return v;
    };
    struct Failure {
        const char *record;
        long seek;
    } failures[] = {{"100s", 30000}, {"checkpkg/237s", 3000}};
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.record);
        const std::vector<WFDB_Sample> want = first_vector(f.record);
        reset();
        ASSERT_GT(open(f.record), 0);
        std::vector<WFDB_Sample> v(8, 0);
        EXPECT_EQ(isigsettime(f.seek), -1);
        EXPECT_EQ(getvec(v.data()), -1);  // the end of data, not a damaged file
        EXPECT_EQ(getvec(v.data()), -1);
        ASSERT_EQ(isigsettime(0), 0);
        EXPECT_GT(getvec(v.data()), 0);
        EXPECT_EQ(v, want);
    }

    // Into the middle of the null segment of multi (21600..23399): exact.
    reset();
    ASSERT_EQ(open("multi"), 2);
    ASSERT_EQ(isigsettime(22000), 0);
    WFDB_Sample v[2];
    long invalid = 0, frames = 0;
    int st;
    while ((st = getvec(v)) > 0) {
        if (frames == invalid && v[0] == WFDB_INVALID_SAMPLE) ++invalid;
        ++frames;
    }
    EXPECT_EQ(invalid, 1400);
    EXPECT_EQ(frames, 45000 - 22000);
    EXPECT_EQ(st, -1);
    // The null record read to its end after a seek ends with -1.
    reset();
    ASSERT_EQ(open("null"), 2);
    ASSERT_EQ(isigsettime(100), 0);
    frames = 0;
    while ((st = getvec(v)) > 0) ++frames;
    EXPECT_EQ(frames, 1700);
    EXPECT_EQ(st, -1);

    // A single-segment record after a master header: read as itself.
    const std::vector<WFDB_Sample> want = first_vector("100s");
    reset();
    ASSERT_EQ(isigopen(const_cast<char *>("multi"), nullptr, 0), 2);
    EXPECT_EQ(sampfreq(const_cast<char *>("multi")), 360);
    ASSERT_EQ(open("100s"), 2);
    std::vector<WFDB_Sample> w(8, 0);
    ASSERT_EQ(getvec(w.data()), 2);
    EXPECT_EQ(w, want);
    frames = 1;
    while (getvec(w.data()) > 0) ++frames;
    EXPECT_EQ(frames, 21600);

    // WFDB_GVPAD through the null segment: the last sample before it.
    reset();
    setgvmode(WFDB_GVPAD);
    ASSERT_EQ(open("multi"), 2);
    ASSERT_EQ(isigsettime(21599), 0);
    WFDB_Sample last[2], pad[2];
    ASSERT_EQ(getvec(last), 2);
    ASSERT_NE(last[0], WFDB_INVALID_SAMPLE);
    for (int i = 0; i < 1800; ++i) {
        ASSERT_GT(getvec(pad), 0);
        ASSERT_EQ(pad[0], last[0]) << i;
        ASSERT_EQ(pad[1], last[1]) << i;
    }
    setgvmode(0);
}

}  // namespace

namespace {

// A multi-segment record opened with fewer slots than its first group
// holds opens nothing, as a single-segment record does; with enough slots
// it opens the group.
TEST_F(Records, MultiSegmentOpenWithFewerSlotsThanAGroup) {
    struct Case {
        const char *record;
        int nsig, opened;
    } cases[] = {
        {"multi", 1, 0},
        {"multi", 2, 2},
        {"multi-segment/041s/041s", 3, 0},
        {"multi-segment/041s/041s", 7, 7},
        {"multi-segment/s25047/s25047-2704-05-04-10-44", 2, 0},
        {"100s", 1, 0},
    };
    for (const Case &c : cases) {
        reset();
        std::vector<WFDB_Siginfo> si(8);
        EXPECT_EQ(isigopen(const_cast<char *>(c.record), si.data(), c.nsig), c.opened) << c.record << " " << c.nsig;
        if (c.opened == 0) {
            EXPECT_NE(message().find("is readable"), std::string::npos) << c.record << ": " << message();
            WFDB_Sample v[8];
            EXPECT_LE(getvec(v), 0) << c.record;
        }
    }
}

// WFDB_GVPAD on a variable layout: signals absent from the current segment
// (all three in the leading gap, ABP in the two-signal segments) read as
// invalid samples, present ones repeat their last valid value; a seek back
// to 0 reads what a fresh open reads.
TEST_F(Records, PaddedVariableLayout) {
    const std::string record = "multi-segment/s25047/s25047-2704-05-04-10-44";
    auto read = [](long count) {
        std::vector<WFDB_Sample> all;
        WFDB_Sample v[3];
        for (long i = 0; i < count && getvec(v) >= 0; ++i) all.insert(all.end(), v, v + 3);
        return all;
    };
    setgvmode(WFDB_LOWRES | WFDB_GVPAD);
    ASSERT_EQ(open(record), 3);
    std::vector<WFDB_Sample> fresh = read(40000);
    ASSERT_EQ(fresh.size(), 120000u);
    for (size_t i = 0; i < 25740 * 3; ++i) ASSERT_EQ(fresh[i], WFDB_INVALID_SAMPLE) << i;  // the leading gap
    for (size_t t = 25740; t < 40000; t += 997) {  // the first real segment
        EXPECT_NE(fresh[3 * t], WFDB_INVALID_SAMPLE) << t;
        EXPECT_EQ(fresh[3 * t + 2], WFDB_INVALID_SAMPLE) << t;  // ABP is not in this segment
    }
    read(500000);  // on to the end: the pad values now are those of the record's end
    ASSERT_EQ(isigsettime(0), 0);
    EXPECT_EQ(read(40000), fresh);
}

}  // namespace
