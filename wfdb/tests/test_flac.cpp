// FLAC streams: round trips through FlacWriter/FlacReader, STREAMINFO fields
// read from the bytes, seeking, the shared FLAC records, and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "codec.hpp"
#include "codec_test_records.hpp"
#include "files.hpp"
#include "flac.hpp"
#include <wfdb/wfdb.h>

using namespace wfdb;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int32_t>;

namespace {

// An input file over bytes in memory; `seekable` false acts like a pipe.
class MemoryInput final : public InputFile {
public:
    explicit MemoryInput(Bytes b, bool seekable = true) : bytes_(std::move(b)), seekable_(seekable) {}
    size_t read(void *buffer, size_t n) override {
        // The position test comes first because seek() accepts offsets past the end. Without it,
        // bytes_.size() - pos_ would wrap around to a huge unsigned count. Past the end k is 0,
        // which the caller sees as end of file, and memcpy is skipped, so an empty vector's data
        // pointer is not used.
        size_t k = pos_ < bytes_.size() ? std::min(n, bytes_.size() - pos_) : 0;
        if (k) std::memcpy(buffer, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    bool seek(uint64_t offset) override {
        if (!seekable_) return false;
        // The offset is not checked against the size: like a real file, a seek past the end
        // succeeds and the next read() returns 0.
        pos_ = static_cast<size_t>(offset);
        return true;
    }
    bool failed() const override { return false; }
    const std::string &name() const override { return name_; }

private:
    Bytes bytes_;
    size_t pos_ = 0;
    bool seekable_;
    std::string name_ = "memory";
};

// An output file in memory; `rewritable` false acts like a pipe, and
// `fail_after` makes writes fail once that many bytes were taken.
class MemoryOutput final : public OutputFile {
public:
    explicit MemoryOutput(bool rewritable = true, size_t fail_after = SIZE_MAX)
        : rewritable_(rewritable), fail_after_(fail_after) {}
    bool write(const void *data, size_t n) override {
        // A write is taken whole or not at all, so `bytes` never holds part of a refused block.
        // The size stays as it was after a refusal, so a later, smaller write can still fit and
        // succeed; the writer itself has to remember that one failed.
        if (bytes.size() + n > fail_after_) return false;
        const uint8_t *p = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    bool rewrite(uint64_t offset, const void *data, size_t n) override {
        // Rewriting covers bytes that were already written and cannot extend the file. A false
        // return is how the writer learns that STREAMINFO cannot be completed afterwards.
        if (!rewritable_ || offset + n > bytes.size()) return false;
        std::memcpy(bytes.data() + offset, data, n);
        return true;
    }
    bool flush() override { return true; }
    bool close() override { return true; }
    const std::string &name() const override { return name_; }
    Bytes bytes;

private:
    bool rewritable_;
    size_t fail_after_;
    std::string name_ = "memory";
};

// Writes FLAC-interleaved samples as one stream and returns its bytes.
Bytes write_stream(const Samples &values, unsigned channels, int bits, unsigned spf = 1,
                   bool rewritable = true, bool as_frames = false) {
    MemoryOutput out(rewritable);
    std::string error;
    auto w = FlacWriter::create(out, channels, bits, spf, error);
    EXPECT_TRUE(w) << error;
    if (!w) return {};
    if (as_frames) {
        // write_frames() counts frames and write_samples() counts samples per channel, so the
        // divisors differ. With 12 values, 2 channels and spf 3 this passes 12 / 6 = 2 frames,
        // while the other branch would pass 12 / 2 = 6 samples.
        EXPECT_TRUE(w->write_frames(values.data(), values.size() / (channels * spf)));
    } else {
        EXPECT_TRUE(w->write_samples(values.data(), values.size() / channels));
    }
    // finish() has to come before the bytes are taken: it flushes what the encoder still holds and
    // fills in the totals of STREAMINFO when the output is rewritable.
    EXPECT_TRUE(w->finish()) << w->error();
    return out.bytes;
}

// Opens the stream with spf 1, so the result is in FLAC order (one value of each channel in turn)
// however the stream was written. With `failed` null, a read error fails the test here; otherwise
// the status goes to the caller, which receives the samples decoded before the error as well.
Samples read_all(const Bytes &bytes, unsigned channels, int bits, bool *failed = nullptr) {
    MemoryInput in(bytes);
    std::string error;
    auto r = FlacReader::open(in, channels, bits, 1, error);
    EXPECT_TRUE(r) << error;
    if (!r) return {};
    Samples out;
    // Room for 1000 samples of each channel. read_samples() counts samples per channel, so a
    // return of n stands for n * channels values in the block; the rest of the block is left over
    // from the previous call and must not be copied.
    Samples block(1000 * channels);
    size_t n;
    while ((n = r->read_samples(block.data(), 1000)) > 0) out.insert(out.end(), block.begin(), block.begin() + n * channels);
    if (failed) *failed = r->failed();
    else EXPECT_FALSE(r->failed()) << r->error();
    return out;
}

// STREAMINFO fields, decoded from the bytes as the FLAC format lays them out.
struct StreamInfo {
    uint32_t rate, channels, bits;
    uint64_t total;
};
StreamInfo stream_info(const Bytes &b) {
    // 42 bytes are the 4-byte marker, the 4-byte block header and the 34-byte STREAMINFO body.
    EXPECT_GE(b.size(), 42u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "fLaC");
    // The top bit of this byte marks the last metadata block, so it is masked off before the type
    // is compared.
    EXPECT_EQ(b[4] & 0x7F, 0);  // block type STREAMINFO
    // 8 skips the marker and the block header. 10 skips two 16-bit block sizes and two 24-bit
    // frame sizes: 2 + 2 + 3 + 3.
    const uint8_t *p = b.data() + 8 + 10;  // after min/max block and frame sizes
    StreamInfo s;
    // The rate has 20 bits: two whole bytes and the upper half of the third. 96000 is 0x17700,
    // stored as 0x17, 0x70 and a zero upper half.
    s.rate = (uint32_t(p[0]) << 12) | (uint32_t(p[1]) << 4) | (p[2] >> 4);
    s.channels = ((p[2] >> 1) & 7) + 1;
    // Channels (3 bits) and width (5 bits) are stored less one, and the width straddles two bytes.
    // For 24 bits the stored 23 is binary 10111: the 1 is the low bit of p[2] and 0111 is the
    // upper half of p[3].
    s.bits = (((p[2] & 1) << 4) | (p[3] >> 4)) + 1;
    // The total has 36 bits, the top four in the lower half of p[3]. The casts to 64 bits come
    // before the shifts, since a shift by 32 would not fit an int. A stored 0 means that the
    // length is unknown.
    s.total = (uint64_t(p[3] & 0x0F) << 32) | (uint64_t(p[4]) << 24) | (uint64_t(p[5]) << 16) |
              (uint64_t(p[6]) << 8) | p[7];
    return s;
}

// Builds repeatable test data from the seed. In each run of 11 values come the lowest value, the
// highest, a random one and then eight steps of a slow walk, so both the range limits and the
// compressible case are covered. The index runs over the interleaved values, not over one channel.
Samples random_values(size_t n, int bits, unsigned seed) {
    std::mt19937 rng(seed);
    const int32_t lo = -(1 << (bits - 1)), hi = (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int32_t> any(lo, hi);
    Samples v(n);
    int32_t walk = 0;
    for (size_t i = 0; i < n; ++i) {
        switch (i % 11) {
        case 0: v[i] = lo; break;
        case 1: v[i] = hi; break;
        case 2: v[i] = any(rng); break;
        default:  // mostly a slow walk, as real signals are
            // The step is -10 to 10. The cast to a signed type has to come before the 10 is
            // subtracted, because rng() is unsigned. The clamp matters most at 8 bits, where a
            // walk soon reaches -128 or 127.
            walk = std::clamp(walk + static_cast<int32_t>(rng() % 21) - 10, lo, hi);
            v[i] = walk;
        }
        // The writer replaces this value by the invalid code, so at 24 bits -32768 would come back
        // as -8388608 and the round trip would not compare equal. At 16 bits this turns the lowest
        // value into -32767; at 8 bits it cannot occur.
        if (v[i] == kInvalidSample) v[i] = lo + 1;  // kept for the invalid-code test
    }
    return v;
}

}  // namespace

TEST(Flac, FormatProperties) {
    EXPECT_EQ(flac_bits(508), 8);
    EXPECT_EQ(flac_bits(516), 16);
    EXPECT_EQ(flac_bits(524), 24);
    // Format 16 is plain 16-bit storage, not FLAC; a width of 0 is the answer for such formats.
    EXPECT_EQ(flac_bits(16), 0);
    EXPECT_EQ(flac_invalid_code(508), -128);
    EXPECT_EQ(flac_invalid_code(516), -32768);
    // The invalid code is the lowest value of the width, here -(1 << 23).
    EXPECT_EQ(flac_invalid_code(524), -8388608);
}

TEST(Flac, RoundTripsEveryWidthAndChannelCount) {
    for (int bits : {8, 16, 24})
        for (unsigned channels : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " channels " + std::to_string(channels));
            // 10007 samples per channel are not a multiple of the 1000 that read_all() asks for,
            // so the last read is a short one of 7 samples.
            Samples v = random_values(channels * 10007, bits, bits * 10 + channels);
            Bytes b = write_stream(v, channels, bits);
            StreamInfo info = stream_info(b);
            // create() is given no sampling frequency, so this rate is the writer's own fixed
            // value and says nothing about the signal.
            EXPECT_EQ(info.rate, 96000u);
            EXPECT_EQ(info.channels, channels);
            EXPECT_EQ(info.bits, static_cast<uint32_t>(bits));
            EXPECT_EQ(info.total, 10007u);
            EXPECT_EQ(read_all(b, channels, bits), v);
        }
}

// A read takes what the buffer holds of the last block, then decodes the
// next blocks straight into its memory and keeps what does not fit for the
// next read. Reads of every size around the block size (4096), from the
// start and from inside a block, for every channel count: the same values
// as the stream holds, and nothing written past the samples returned.
TEST(Flac, ReadsOfAnySizeAcrossBlocks) {
    const size_t n = 3 * 4096 + 1000;
    const size_t sizes[] = {1, 7, 4095, 4096, 4097, 2 * 4096 + 3, n};
    for (unsigned channels = 1; channels <= 8; ++channels) {
        Samples v = random_values(channels * n, 16, 40 + channels);
        Bytes b = write_stream(v, channels, 16);
        for (uint64_t start : {uint64_t(0), uint64_t(4000), uint64_t(4096 + 17)})
            for (size_t size : sizes) {
                SCOPED_TRACE("channels " + std::to_string(channels) + " from " + std::to_string(start) +
                             ", reads of " + std::to_string(size));
                MemoryInput in(b);
                std::string error;
                auto r = FlacReader::open(in, channels, 16, 1, error);
                ASSERT_TRUE(r) << error;
                ASSERT_TRUE(r->seek(start));
                Samples got;
                Samples block((size + 1) * channels);
                for (;;) {
                    std::fill(block.begin(), block.end(), 7777);
                    const size_t k = r->read_samples(block.data(), size);
                    ASSERT_TRUE(std::all_of(block.begin() + static_cast<long>(k * channels), block.end(),
                                            [](int32_t x) { return x == 7777; }));
                    got.insert(got.end(), block.begin(), block.begin() + static_cast<long>(k * channels));
                    if (k < size) break;
                }
                EXPECT_FALSE(r->failed()) << r->error();
                EXPECT_EQ(r->position(), n);
                ASSERT_EQ(got.size(), (n - start) * channels);
                EXPECT_TRUE(std::equal(got.begin(), got.end(), v.begin() + static_cast<long>(start * channels)));
            }
    }
}

// Frames in the group's stream order (a0 a1 a2 b0 b1 b2 per frame for spf 3)
// are stored as FLAC samples a0 b0 a1 b1 a2 b2.
TEST(Flac, FramesWithSeveralSamplesPerFrame) {
    const unsigned channels = 2, spf = 3;
    // Two frames: a is 1 2 3 and b is 10 20 30 in the first, a is 4 5 6 and b is 40 50 60 in the
    // second.
    Samples stream = {1, 2, 3, 10, 20, 30, 4, 5, 6, 40, 50, 60};
    Bytes b = write_stream(stream, channels, 16, spf, true, true);
    // STREAMINFO counts samples per channel, not frames: 2 frames of 3 samples give 6.
    EXPECT_EQ(stream_info(b).total, 6u);
    EXPECT_EQ(read_all(b, channels, 16), (Samples{1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60}));

    MemoryInput in(b);
    std::string error;
    auto r = FlacReader::open(in, channels, 16, spf, error);
    ASSERT_TRUE(r) << error;
    // There is room for a third frame, which the stream does not have. The read has to return 2
    // rather than fail, and the spare six values are dropped before the comparison.
    Samples back(stream.size() + 6, 7777);
    EXPECT_EQ(r->read_frames(back.data(), 3), 2u);
    back.resize(stream.size());
    EXPECT_EQ(back, stream);
    EXPECT_FALSE(r->failed());
    // Frame 1 begins at FLAC sample 1 * spf = 3. The seek goes backwards, after the reader has met
    // the end of the stream.
    ASSERT_TRUE(r->seek_frame(1));
    Samples one(6);
    EXPECT_EQ(r->read_frames(one.data(), 1), 1u);
    EXPECT_EQ(one, (Samples{4, 5, 6, 40, 50, 60}));
}

// Values are cut to the width; WFDB_INVALID_SAMPLE becomes the invalid code.
TEST(Flac, TruncatesAndStoresInvalidCodes) {
    // 40000 keeps its low 16 bits: 40000 - 65536 = -25536; in the same way 200 becomes 200 - 256 =
    // -56 at 8 bits. The invalid sample has to be recognized before the cut: the low 8 bits of
    // -32768 are 0, yet -128 is stored. At 24 bits it is replaced although it would fit, while its
    // neighbour -32769 passes unchanged.
    struct Case { int bits; int32_t in, stored; };
    const Case cases[] = {
        {16, 40000, -25536}, {16, -32768, -32768}, {8, 200, -56}, {8, -32768, -128},
        {24, 8388608, -8388608}, {24, -32768, -8388608}, {24, -32769, -32769}, {8, 127, 127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " value " + std::to_string(c.in));
        // The second value, 1, shows that replacing the first leaves its neighbour alone.
        EXPECT_EQ(read_all(write_stream({c.in, 1}, 1, c.bits), 1, c.bits), (Samples{c.stored, 1}));
    }
}

TEST(Flac, SeeksToAnySample) {
    const unsigned channels = 3;
    const size_t n = 50000;
    Samples v = random_values(channels * n, 16, 99);
    for (bool rewritable : {true, false}) {
        SCOPED_TRACE(rewritable ? "complete STREAMINFO" : "unknown length");
        // With rewritable false the totals cannot be filled in at finish(), so the stream keeps a
        // total of 0 and the reader has to find its way without a known length.
        Bytes b = write_stream(v, channels, 16, 1, rewritable);
        EXPECT_EQ(stream_info(b).total, rewritable ? n : 0u);
        MemoryInput in(b);
        std::string error;
        auto r = FlacReader::open(in, channels, 16, 1, error);
        ASSERT_TRUE(r) << error;
        Samples got(channels * 5);
        // The list mixes directions: a seek to the current position, a read across sample 4096, a
        // long jump ahead, jumps back, and 49995, whose five samples are the last ones. The
        // repeated 1 goes back just five samples, from position 6.
        for (uint64_t t : {uint64_t(0), uint64_t(4095), uint64_t(4096), uint64_t(33333), uint64_t(12), uint64_t(49995),
                           uint64_t(1), uint64_t(1)}) {
            ASSERT_TRUE(r->seek(t)) << t << " " << r->error();
            // position() gives the target right after the seek, before a sample has been read.
            EXPECT_EQ(r->position(), t);
            ASSERT_EQ(r->read_samples(got.data(), 5), 5u) << t;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), v.begin() + t * channels)) << "at " << t;
        }
        // At or past the end: accepted, nothing more to read, not an error.
        for (uint64_t t : {uint64_t(n), uint64_t(n + 100)}) {
            ASSERT_TRUE(r->seek(t));
            EXPECT_EQ(r->read_samples(got.data(), 5), 0u);
            EXPECT_FALSE(r->failed());
        }
        // The reader must still work after a seek beyond the end. Two samples remain from 49998,
        // so asking for five gives a short read, which is not a failure.
        ASSERT_TRUE(r->seek(49998));
        EXPECT_EQ(r->read_samples(got.data(), 5), 2u);
        EXPECT_FALSE(r->failed());
    }
}

// A file that cannot seek (a pipe, a server without ranges): reading and
// seeking ahead work, seeking back is an error status.
TEST(Flac, UnseekableInput) {
    Samples v = random_values(20000, 16, 21);
    Bytes b = write_stream(v, 1, 16);
    MemoryInput in(b, false);
    std::string error;
    auto r = FlacReader::open(in, 1, 16, 1, error);
    ASSERT_TRUE(r) << error;
    Samples got(3);
    // The input refuses to seek, so the reader can get to sample 10000 only by decoding and
    // dropping what lies before it.
    ASSERT_TRUE(r->seek(10000));
    ASSERT_EQ(r->read_samples(got.data(), 3), 3u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), v.begin() + 10000));
    // The reader now stands at 10003 and cannot return to sample 5. The failure is kept: failed()
    // stays set, and later reads give 0 samples rather than values from the wrong place.
    EXPECT_FALSE(r->seek(5));
    EXPECT_TRUE(r->failed());
    EXPECT_EQ(r->read_samples(got.data(), 3), 0u);
}

TEST(Flac, EmptyStream) {
    // finish() without a single sample still has to leave a valid header. The total of 0 is also
    // the mark for an unknown length, so the reader must take the immediate end of the stream as a
    // normal end.
    Bytes b = write_stream({}, 2, 16);
    EXPECT_EQ(stream_info(b).total, 0u);
    EXPECT_EQ(read_all(b, 2, 16), Samples{});
}

TEST(Flac, CompressionLevelFromTheEnvironment) {
    Samples v = random_values(2 * 20000, 16, 5);
    ::setenv("WFDB_FLAC_COMPRESSION_LEVEL", "0", 1);
    // The variable is set anew between streams of one process, so the level has to be looked up
    // for each stream and not kept from the first use.
    Bytes fast = write_stream(v, 2, 16);
    ::setenv("WFDB_FLAC_COMPRESSION_LEVEL", "8", 1);
    Bytes best = write_stream(v, 2, 16);
    ::setenv("WFDB_FLAC_COMPRESSION_LEVEL", "junk", 1);
    Bytes junk = write_stream(v, 2, 16);
    ::unsetenv("WFDB_FLAC_COMPRESSION_LEVEL");
    // The variable is removed before this stream is written, which gives the default level and
    // keeps the setting away from the tests that follow.
    Bytes normal = write_stream(v, 2, 16);
    EXPECT_LT(best.size(), fast.size());
    EXPECT_EQ(junk, normal);  // an unusable value means the default level 5
    for (const Bytes *b : {&fast, &best, &normal}) EXPECT_EQ(read_all(*b, 2, 16), v);
}

TEST(Flac, RefusesImpossibleLayouts) {
    MemoryOutput out;
    std::string error;
    EXPECT_FALSE(FlacWriter::create(out, 9, 16, 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FlacWriter::create(out, 0, 16, 1, error));
    EXPECT_FALSE(FlacWriter::create(out, 1, 12, 1, error));
    // A good 16-bit stream of two channels with two samples each. The opens below ask for a wrong
    // channel count, a wrong width and a count that the writer refuses too.
    Bytes b = write_stream({1, 2, 3, 4}, 2, 16);
    for (auto [channels, bits] : {std::pair<unsigned, int>{1, 16}, {2, 24}, {9, 16}}) {
        MemoryInput in(b);
        // Cleared so that the message checked below comes from this open and not from an earlier
        // refusal.
        error.clear();
        EXPECT_FALSE(FlacReader::open(in, channels, bits, 1, error)) << channels << " " << bits;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Flac, WriteErrorIsReported) {
    Samples v = random_values(2 * 100000, 16, 3);
    // The headers fit into 5000 bytes, so create() succeeds. The data, 400000 bytes before coding
    // and with noise and jumps in it, do not, so the failure comes later.
    MemoryOutput out(true, 5000);
    std::string error;
    auto w = FlacWriter::create(out, 2, 16, 1, error);
    ASSERT_TRUE(w) << error;
    bool ok = w->write_samples(v.data(), v.size() / 2);
    // finish() stands first so that it runs even when the write has already failed. The encoder
    // may hold data back, so the refused write can show up in either call.
    ok = w->finish() && ok;
    EXPECT_FALSE(ok);
    EXPECT_TRUE(w->failed());
    // The failure is lasting: a further write is turned down even if its few bytes would fit.
    EXPECT_FALSE(w->write_samples(v.data(), 1));
}

// A writer dropped without finish() must not touch its (possibly gone) file.
TEST(Flac, AbandonedWriterWritesNothingMore) {
    // Held by pointer so that the file can be destroyed while the writer still refers to it.
    auto out = std::make_unique<MemoryOutput>();
    std::string error;
    auto w = FlacWriter::create(*out, 1, 16, 1, error);
    ASSERT_TRUE(w);
    Samples v = random_values(100, 16, 1);
    EXPECT_TRUE(w->write_samples(v.data(), v.size()));
    const size_t before = out->bytes.size();
    // The order is the point of the test: the file goes first, so the writer's destructor runs
    // when its reference no longer leads to an object.
    out.reset();
    w.reset();  // ASan would catch a write through the freed file
    EXPECT_GT(before, 0u);
}

// Damaged streams: an error status (or fewer samples), never a crash.
TEST(Flac, DamagedStreamsGiveAnError) {
    const unsigned channels = 2;
    Samples v = random_values(channels * 30000, 16, 77);
    Bytes good = write_stream(v, channels, 16);

    // Truncated inside the frames: STREAMINFO promised more samples.
    for (size_t keep : {good.size() / 2, good.size() - 1, size_t(200)}) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(keep));
        bool failed = false;
        Samples got = read_all(cut, channels, 16, &failed);
        EXPECT_TRUE(failed) << "kept " << keep;
        EXPECT_LT(got.size(), v.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), v.begin())) << "what was read is right";
    }
    // Without totals in STREAMINFO, a cut inside a frame is still seen.
    {
        Bytes unknown = write_stream(v, channels, 16, 1, false);
        ASSERT_EQ(stream_info(unknown).total, 0u);
        // With a total of 0 the missing samples cannot be noticed by counting; the incomplete
        // frame is what gives the cut away.
        Bytes cut(unknown.begin(), unknown.begin() + static_cast<long>(unknown.size() / 2));
        bool failed = false;
        Samples got = read_all(cut, channels, 16, &failed);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), v.begin()));
    }
    // Cut inside STREAMINFO or not FLAC at all: refused at open.
    for (Bytes bad : {Bytes(good.begin(), good.begin() + 20), Bytes{}, Bytes(300, 0x55),
                      Bytes{'f', 'L', 'a', 'C'}}) {
        // 20 bytes end within STREAMINFO, which reaches to byte 42; the others are empty, have no
        // marker, or have nothing after it. The refusal has to come with a message.
        MemoryInput in(bad);
        std::string error;
        EXPECT_FALSE(FlacReader::open(in, channels, 16, 1, error));
        EXPECT_FALSE(error.empty());
    }
    // Bytes changed inside the frames: the frame checks fail.
    std::mt19937 rng(4);
    for (int trial = 0; trial < 20; ++trial) {
        Bytes bad = good;
        // The first 100 bytes are spared, so the marker and STREAMINFO stay intact and the
        // promised total is still known.
        size_t at = 100 + rng() % (bad.size() - 100);
        // The mask is 1 to 255 and not 0, so each of the up to eight bytes really changes.
        for (size_t i = at; i < std::min(bad.size(), at + 8); ++i) bad[i] ^= static_cast<uint8_t>(1 + rng() % 255);
        bool failed = false;
        Samples got = read_all(bad, channels, 16, &failed);
        // Wrong values without a failure are what must not happen; a change that leaves the
        // decoded samples intact is allowed.
        EXPECT_TRUE(failed || got == v) << "trial " << trial;
        EXPECT_LE(got.size(), v.size());
        // Seeking in a damaged stream may fail, but must be safe.
        MemoryInput in(bad);
        std::string error;
        auto r = FlacReader::open(in, channels, 16, 1, error);
        if (r) {
            Samples one(channels * 3);
            // The results are ignored on purpose: seeks and reads may fail here, and the calls
            // just have to return without a crash, also seek(0) after an earlier failure.
            r->seek(rng() % 30000);
            r->read_samples(one.data(), 3);
            r->seek(0);
            r->read_samples(one.data(), 3);
        }
    }
}

// ------------------------------------------------------------ shared records

namespace {

struct FileInput final : public InputFile {
    // Loads the whole file at once and passes reads and seeks on to the MemoryInput, so the seeks
    // of a long record are done in memory.
    explicit FileInput(const std::string &path) : mem(codec_test::read_file(path)) {}
    size_t read(void *b, size_t n) override { return mem.read(b, n); }
    bool seek(uint64_t o) override { return mem.seek(o); }
    bool failed() const override { return false; }
    const std::string &name() const override { return mem.name(); }
    MemoryInput mem;
};

// Reads every signal group of a FLAC record; checks each signal's sample
// count, first value (initval) and checksum against the header. Returns the
// values of each signal.
std::vector<Samples> check_flac_record(const std::string &record) {
    const std::string dir = codec_test::records_dir();
    long frames = 0;
    auto lines = codec_test::signal_lines(dir + "/" + record + ".hea", &frames);
    std::vector<Samples> signals;
    for (size_t first = 0; first < lines.size();) {
        // A group is a run of adjacent signal lines that name the same file. The line at `first`
        // matches itself, so `end` moves on by at least one and the outer loop makes progress.
        size_t end = first;
        while (end < lines.size() && lines[end].file == lines[first].file) ++end;
        // Each signal of the group is one FLAC channel. The samples per frame and the format are
        // taken from the group's first line and applied to the others.
        const unsigned channels = static_cast<unsigned>(end - first);
        const unsigned spf = static_cast<unsigned>(lines[first].spf);
        const int bits = flac_bits(lines[first].fmt);
        SCOPED_TRACE(lines[first].file);
        FileInput in(dir + "/" + lines[first].file);
        std::string error;
        auto r = FlacReader::open(in, channels, bits, spf, error);
        EXPECT_TRUE(r) << error;
        if (!r) return {};
        // The header counts frames and STREAMINFO counts samples per channel, hence the factor:
        // 14400 frames with spf 4 make 57600.
        EXPECT_EQ(r->total_samples(), static_cast<uint64_t>(frames) * spf);
        std::vector<Samples> group(channels);
        Samples block(4096 * channels * spf);
        size_t n, total = 0;
        while ((n = r->read_frames(block.data(), 4096)) > 0) {
            // Within a frame the spf samples of one signal lie together. With 2 channels and spf
            // 3, signal 1 of frame 1 starts at (1 * 2 + 1) * 3 = 9 and takes values 9 to 11.
            for (size_t f = 0; f < n; ++f)
                for (unsigned c = 0; c < channels; ++c)
                    group[c].insert(group[c].end(), block.begin() + (f * channels + c) * spf,
                                    block.begin() + (f * channels + c + 1) * spf);
            total += n;
        }
        EXPECT_FALSE(r->failed()) << r->error();
        EXPECT_EQ(total, static_cast<size_t>(frames));
        for (unsigned c = 0; c < channels; ++c) {
            const auto &line = lines[first + c];
            // Summed in 64 bits, so that millions of samples cannot overflow before the sum is
            // compared with the header's checksum.
            int64_t sum = 0;
            for (int32_t x : group[c]) sum += x;
            EXPECT_TRUE(codec_test::checksum_matches(sum, line.cksum)) << "signal " << first + c;
            // A header's initval is the first sample unless that one is
            // invalid (mixedsignals starts with invalid samples, initval 0).
            if (!group[c].empty() && group[c][0] != flac_invalid_code(line.fmt)) {
                EXPECT_EQ(group[c][0], line.initval) << "signal " << first + c;
            }
            signals.push_back(group[c]);
        }
        first = end;
    }
    return signals;
}

}  // namespace

TEST(FlacRecords, Flacformats) {
    const std::string dir = codec_test::records_dir();
    if (!codec_test::exists(dir + "/flacformats.hea")) GTEST_SKIP() << "no shared records";
    auto signals = check_flac_record("flacformats");
    ASSERT_EQ(signals.size(), 3u);
    // d1 (516) holds the same data as binformats.d1 (16): same initval and
    // checksum in both headers; compare the values.
    auto bin = codec_test::signal_lines(dir + "/binformats.hea");
    auto flac = codec_test::signal_lines(dir + "/flacformats.hea");
    ASSERT_EQ(bin[1].initval, flac[1].initval);
    ASSERT_EQ(bin[1].cksum, flac[1].cksum);
    Bytes d1 = codec_test::read_file(dir + "/binformats.d1");
    // Format 16 takes two bytes per sample, so half the byte count is the number of values.
    Samples v(d1.size() / 2);
    ASSERT_EQ(find_sample_codec(16)->decode(d1.data(), d1.size(), v.data(), v.size()), v.size());
    EXPECT_EQ(signals[1], v);
}

TEST(FlacRecords, Flac3ConstantLongStreamAndSeek) {
    const std::string dir = codec_test::records_dir();
    if (!codec_test::exists(dir + "/flac_3_constant.hea")) GTEST_SKIP() << "no shared records";
    auto signals = check_flac_record("flac_3_constant");
    ASSERT_EQ(signals.size(), 3u);
    ASSERT_EQ(signals[0].size(), 5600000u);
    // Opened a second time for seeking; the values read in sequence above serve as the reference.
    FileInput in(dir + "/flac_3_constant.dat");
    std::string error;
    auto r = FlacReader::open(in, 3, 8, 1, error);
    ASSERT_TRUE(r) << error;
    Samples got(3 * 4);
    // The first target leaves exactly the last four of 5600000 samples; the others go back,
    // further back and far ahead again.
    for (uint64_t t : {uint64_t(5599996), uint64_t(2800000), uint64_t(17), uint64_t(4000001)}) {
        ASSERT_TRUE(r->seek(t)) << r->error();
        ASSERT_EQ(r->read_samples(got.data(), 4), 4u);
        for (size_t k = 0; k < 4; ++k)
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(got[k * 3 + c], signals[c][t + k]) << t + k;
    }
}

TEST(FlacRecords, MixedsignalsWithSeveralSamplesPerFrame) {
    const std::string dir = codec_test::records_dir();
    if (!codec_test::exists(dir + "/mixedsignals.hea")) GTEST_SKIP() << "no shared records";
    auto signals = check_flac_record("mixedsignals");
    ASSERT_EQ(signals.size(), 6u);
    // The groups differ in samples per frame: 14400 frames hold 4, 2 or 1 samples of these
    // signals, so their lengths differ although they cover the same time.
    EXPECT_EQ(signals[0].size(), 14400u * 4);
    EXPECT_EQ(signals[3].size(), 14400u * 2);
    EXPECT_EQ(signals[5].size(), 14400u);
    EXPECT_EQ(signals[0][0], -32768);
    EXPECT_NE(signals[0][14400], signals[0][14401]);  // a real signal, not a constant
}

// Over a real local file: STREAMINFO is completed in place at finish().
TEST(Flac, LocalFileGetsCompleteStreamInfo) {
    // mkdtemp() replaces the X characters in place, so this has to be an array that can be written
    // to.
    char dir[] = "/tmp/flac_test_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/local.dat";
    Samples v = random_values(2 * 3000, 24, 8);
    {
        auto out = open_output("", path);
        ASSERT_TRUE(out);
        std::string error;
        auto w = FlacWriter::create(*out, 2, 24, 1, error);
        ASSERT_TRUE(w) << error;
        ASSERT_TRUE(w->write_samples(v.data(), 3000));
        // finish() has to precede close(), since it goes back in the open file to fill in the
        // totals. The braces end both objects before the file is read.
        ASSERT_TRUE(w->finish());
        ASSERT_TRUE(out->close());
    }
    Bytes b = codec_test::read_file(path);
    EXPECT_EQ(stream_info(b).total, 3000u);
    EXPECT_EQ(read_all(b, 2, 24), v);
    std::remove(path.c_str());
    ::rmdir(dir);
}

// A FLAC record's header offset counts FLAC samples before sample 0: reads
// and seeks are shifted by it, and a seek to the stream's end fails.
TEST(FlacRecords, OffsetCountsFlacSamples) {
    char dir[] = "/tmp/flac_offset_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    Samples ramp(100);
    // Each value tells its own index: value / 7 is the FLAC sample number, so a wrong shift shows
    // at once.
    for (int i = 0; i < 100; ++i) ramp[static_cast<size_t>(i)] = 7 * i;
    {
        Bytes b = write_stream(ramp, 1, 16);
        std::FILE *f = std::fopen((std::string(dir) + "/fo.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    // With offset 3, frame 0 is FLAC sample 3 (21), frame 10 is sample 13 (91), and 100 - 3 = 97
    // frames remain.
    struct Case {
        const char *header;
        int first, at10;
        long end;  // first frame past the end
    } cases[] = {
        {"fo 1 100\r\nfo.dat 516 200 16 0 0\r\n", 0, 70, 100},
        {"fo 1 100\r\nfo.dat 516+3 200 16 0 0\r\n", 21, 91, 97},
    };
    setwfdb(dir);
    wfdbquiet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        std::FILE *f = std::fopen((std::string(dir) + "/fo.hea").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.header, f);
        std::fclose(f);
        WFDB_Siginfo si;
        ASSERT_EQ(isigopen(const_cast<char *>("fo"), &si, 1), 1);
        WFDB_Sample v = 0;
        ASSERT_EQ(getvec(&v), 1);
        EXPECT_EQ(v, c.first);
        ASSERT_EQ(isigsettime(10), 0);
        ASSERT_EQ(getvec(&v), 1);
        EXPECT_EQ(v, c.at10);
        // The last frame is 99 without the offset and 96 with it; both are FLAC sample 99, whose
        // value is 7 * 99 = 693.
        ASSERT_EQ(isigsettime(c.end - 1), 0);
        ASSERT_EQ(getvec(&v), 1);
        EXPECT_EQ(v, 693);  // the stream's last sample
        EXPECT_EQ(getvec(&v), -1);
        EXPECT_EQ(isigsettime(c.end), -1);
        // Closes the record before the next case replaces fo.hea under the same name.
        wfdbquit();
        // The strings in the signal info belong to the caller, who frees them; wfdbquit() does
        // not.
        std::free(si.fname);
        std::free(si.desc);
        std::free(si.units);
    }
    wfdbverbose();
    EXPECT_EQ(std::system((std::string("rm -rf ") + dir).c_str()), 0);
}
