// Sample codecs: byte layouts of every fixed-size format, from the format
// definitions, round trips at every width edge, partial units, and the
// format-8 running sums.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "codec.hpp"
#include "codec_test_records.hpp"

using namespace wfdb;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int32_t>;

namespace {

const SampleCodec &codec(int fmt) {
    const SampleCodec *c = find_sample_codec(fmt);
    if (!c) throw std::runtime_error("no codec for format " + std::to_string(fmt));
    return *c;
}

Bytes encode(int fmt, const Samples &s) {
    const SampleCodec &c = codec(fmt);
    Bytes b(encoded_size(c, s.size()) + 8, 0xAA);  // slack shows writes past the size
    size_t n = c.encode(s.data(), s.size(), b.data());
    EXPECT_EQ(n, encoded_size(c, s.size())) << "format " << fmt;
    for (size_t i = n; i < b.size(); ++i) EXPECT_EQ(b[i], 0xAA) << "format " << fmt << " wrote past its size";
    b.resize(n);
    return b;
}

// Decodes with room for `count` samples and a guard after them.
Samples decode(int fmt, const Bytes &b, size_t count) {
    const SampleCodec &c = codec(fmt);
    Samples s(count + 4, 0x5A5A5A5A);
    size_t n = c.decode(b.data(), b.size(), s.data(), count);
    for (size_t i = count; i < s.size(); ++i) EXPECT_EQ(s[i], 0x5A5A5A5A) << "format " << fmt << " wrote past count";
    s.resize(n);
    return s;
}

Bytes hex(const char *text) {
    Bytes b;
    unsigned v;
    int used;
    while (std::sscanf(text, " %2x%n", &v, &used) == 1) {
        b.push_back(static_cast<uint8_t>(v));
        text += used;
    }
    return b;
}

}  // namespace

TEST(Codec, RegistryListsEveryFixedSizeFormat) {
    for (int fmt : {8, 16, 61, 80, 160, 212, 310, 311, 24, 32}) {
        const SampleCodec *c = find_sample_codec(fmt);
        ASSERT_NE(c, nullptr) << fmt;
        EXPECT_EQ(c->format, fmt);
        EXPECT_FALSE(is_flac_format(fmt));
    }
    for (int fmt : {0, 1, 9, 100, 213, 508, 516, 524, -16})
        EXPECT_EQ(find_sample_codec(fmt), nullptr) << fmt;
    for (int fmt : {508, 516, 524}) EXPECT_TRUE(is_flac_format(fmt));
    EXPECT_FALSE(is_flac_format(500));
}

// The stream 0, 1, -1, 100 in each format, and the worked examples.
TEST(Codec, ByteLayouts) {
    struct Case { int fmt; Samples in; const char *bytes; };
    const Case cases[] = {
        {16, {0, 1, -1, 100}, "00 00 01 00 ff ff 64 00"},
        {61, {0, 1, -1, 100}, "00 00 00 01 ff ff 00 64"},
        {80, {0, 1, -1, 100}, "80 81 7f e4"},
        {160, {0, 1, -1, 100}, "00 80 01 80 ff 7f 64 80"},
        {24, {0, 1, -1, 100}, "00 00 00 01 00 00 ff ff ff 64 00 00"},
        {32, {0, 1, -1, 100}, "00 00 00 00 01 00 00 00 ff ff ff ff 64 00 00 00"},
        {8, {0, 1, -2, 101, -128, 127}, "00 01 fe 65 80 7f"},
        {212, {-100, 0, 0, -1, 100, -2, 200, -3, 300, -4}, "9c 0f 00 00 f0 ff 64 f0 fe c8 f0 fd 2c f1 fc"},
        {310, {0, 1, -1}, "00 f8 02 f8"},
        {311, {0, 1, -1}, "00 04 f0 3f"},
        // Trailing partial units in their short forms.
        {212, {-100, 0, 5}, "9c 0f 00 05 00"},
        {212, {-1}, "ff 0f"},
        {310, {0, 1, -1, -1}, "00 f8 02 f8 fe 07"},
        {310, {0, 1, -1, 5, -1}, "00 f8 02 f8 0a 00 fe 07"},
        {311, {0, 1, -1, -1}, "00 04 f0 3f ff 03"},
        {311, {0, 1, -1, 5, -1}, "00 04 f0 3f 05 fc 0f 00"},
        // Extreme values of each width.
        {16, {-32768, 32767}, "00 80 ff 7f"},
        {80, {-128, 127}, "00 ff"},
        {160, {-32768, 32767}, "00 00 ff ff"},
        {24, {-8388608, 8388607}, "00 00 80 ff ff 7f"},
        {32, {INT32_MIN, INT32_MAX}, "00 00 00 80 ff ff ff 7f"},
        {212, {-2048, 2047}, "00 78 ff"},
        {311, {-512, 511, 0}, "00 fe 07 00"},
        {310, {-512, 511, -512}, "00 04 fe 83"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.fmt));
        EXPECT_EQ(encode(c.fmt, c.in), hex(c.bytes));
    }
}

// Decoding the bytes of each format, written out by hand.
TEST(Codec, DecodesHandBuiltBytes) {
    struct Case { int fmt; const char *bytes; size_t count; Samples out; };
    const Case cases[] = {
        {16, "00 00 01 00 ff ff 64 00 00 80", 5, {0, 1, -1, 100, -32768}},
        {61, "00 00 00 01 ff ff 00 64 80 00", 5, {0, 1, -1, 100, -32768}},
        {80, "80 81 7f e4 00 ff", 6, {0, 1, -1, 100, -128, 127}},
        {160, "00 80 01 80 ff 7f 64 80 00 00 ff ff", 6, {0, 1, -1, 100, -32768, 32767}},
        {24, "00 00 00 01 00 00 ff ff ff 64 00 00 00 00 80", 5, {0, 1, -1, 100, -8388608}},
        {32, "00 00 00 00 ff ff ff ff 00 00 00 80", 3, {0, -1, INT32_MIN}},
        {8, "00 01 fe 65 80 7f", 6, {0, 1, -2, 101, -128, 127}},
        {212, "9c 0f 00 00 f0 ff 64 f0 fe c8 f0 fd 2c f1 fc", 10, {-100, 0, 0, -1, 100, -2, 200, -3, 300, -4}},
        {212, "00 78 ff", 2, {-2048, 2047}},
        {310, "00 f8 02 f8", 3, {0, 1, -1}},
        {311, "00 04 f0 3f", 3, {0, 1, -1}},
        {310, "01 00 03 00", 3, {0, 1, 0}},     // bit 0 of each word is not data
        {311, "00 00 00 c0", 3, {0, 0, 0}},     // nor are the top 2 bits of 311
        // Files ending inside a unit: only the samples completely held.
        {212, "9c 0f 00 05 00", 4, {-100, 0, 5}},
        {212, "9c 0f 00 05", 4, {-100, 0}},
        {212, "9c", 4, {}},
        {310, "00 f8 02 f8 fe 07", 6, {0, 1, -1, -1}},
        {310, "00 f8 02 f8 fe 07 0a", 6, {0, 1, -1, -1}},
        {310, "00 f8 02 f8 0a 00 fe 07", 6, {0, 1, -1, 5, -1, 0}},  // two leftovers read an extra 0
        {311, "00 04 f0 3f ff 03", 6, {0, 1, -1, -1}},
        {311, "00 04 f0 3f 05 fc 0f", 6, {0, 1, -1, 5, -1}},        // 4n+3 bytes hold 3n+2 samples
        {311, "00 04 f0 3f 05 fc 0f 00", 6, {0, 1, -1, 5, -1, 0}},
        {311, "00 04 f0", 6, {0, 1}},
        {16, "00 00 01", 4, {0}},
        {24, "00 00 00 01 00", 4, {0}},
        {32, "00 00 00 00 01 00 00", 4, {0}},
        // Fewer samples wanted than the bytes hold.
        {212, "9c 0f 00 00 f0 ff", 3, {-100, 0, 0}},
        {310, "00 f8 02 f8 fe 07 fe 07", 4, {0, 1, -1, -1}},
        {310, "00 f8 02 f8 fe 07 fe 07", 5, {0, 1, -1, -1, -1}},
        {311, "00 04 f0 3f 00 04 f0 3f", 5, {0, 1, -1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.fmt) + " bytes " + c.bytes);
        EXPECT_EQ(decode(c.fmt, hex(c.bytes), c.count), c.out);
    }
}

// Sizes of the trailing partial units (17 samples: 212 -> 26 bytes, 310 and
// 311 -> 24 bytes).
TEST(Codec, EncodedSizes) {
    struct Case { int fmt; size_t count, bytes; };
    const Case cases[] = {
        {212, 17, 26}, {310, 17, 24}, {311, 17, 24}, {212, 16, 24}, {310, 16, 22}, {311, 16, 22},
        {310, 18, 24}, {311, 18, 24}, {212, 0, 0}, {8, 5, 5}, {16, 5, 10}, {61, 3, 6}, {80, 3, 3},
        {160, 3, 6}, {24, 3, 9}, {32, 3, 12},
    };
    for (const Case &c : cases) EXPECT_EQ(encoded_size(codec(c.fmt), c.count), c.bytes) << c.fmt << " " << c.count;
}

// Random values over each format's whole range, plus the edges, survive an
// encode/decode at every stream length around the unit size.
TEST(Codec, RoundTripsAtEveryWidthEdge) {
    std::mt19937 rng(12345);
    for (int fmt : {8, 16, 61, 80, 160, 212, 310, 311, 24, 32}) {
        const SampleCodec &c = codec(fmt);
        const int64_t lo = -(int64_t(1) << (c.bits - 1)), hi = (int64_t(1) << (c.bits - 1)) - 1;
        std::uniform_int_distribution<int64_t> any(lo, hi);
        for (size_t len = 0; len <= 50; ++len) {
            Samples in(len);
            for (size_t i = 0; i < len; ++i) {
                switch (i % 7) {
                case 0: in[i] = static_cast<int32_t>(lo); break;
                case 1: in[i] = static_cast<int32_t>(hi); break;
                case 2: in[i] = static_cast<int32_t>(lo + 1); break;
                case 3: in[i] = -1; break;
                default: in[i] = static_cast<int32_t>(any(rng));
                }
            }
            Bytes b = encode(fmt, in);
            Samples out = decode(fmt, b, len);
            ASSERT_EQ(out, in) << "format " << fmt << " length " << len;
        }
    }
}

// Encoders keep only the format's low bits (70000 in 16 -> 4464, in 212 ->
// 368); stored_value predicts what a reader gets back.
TEST(Codec, TruncatesToTheLowBits) {
    struct Case { int fmt; int32_t in, stored; };
    const Case cases[] = {
        {16, 70000, 4464}, {212, 70000, 368}, {61, 70000, 4464}, {160, 40000, -25536},
        {80, 200, -56}, {310, 1000, -24}, {311, 513, -511}, {24, 8388608, -8388608},
        {32, INT32_MIN, INT32_MIN}, {212, -2049, 2047},
        // WFDB_INVALID_SAMPLE becomes the format's invalid code.
        {212, -32768, -2048}, {310, -32768, -512}, {311, -32768, -512}, {80, -32768, -128},
        {24, -32768, -8388608}, {32, -32768, INT32_MIN}, {16, -32768, -32768}, {160, -32768, -32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.fmt) + " value " + std::to_string(c.in));
        const SampleCodec &k = codec(c.fmt);
        EXPECT_EQ(stored_value(k, c.in), c.stored);
        // The encoders themselves truncate; substituting the invalid code is
        // the writer's step (stored_value), done before encoding.
        Samples raw(k.unit_samples, c.in);
        EXPECT_EQ(decode(c.fmt, encode(c.fmt, raw), raw.size()), Samples(k.unit_samples, sign_extend(c.in, k.bits)));
        Samples stored(k.unit_samples, stored_value(k, c.in));
        EXPECT_EQ(decode(c.fmt, encode(c.fmt, stored), stored.size()), stored);
    }
}

TEST(Codec, MapsInvalidCodes) {
    struct Case { int fmt; int32_t code; };
    for (const Case &c : {Case{80, -128}, Case{212, -2048}, Case{310, -512}, Case{311, -512},
                          Case{24, -8388608}, Case{32, INT32_MIN}, Case{16, -32768}}) {
        const SampleCodec &k = codec(c.fmt);
        EXPECT_TRUE(k.has_invalid);
        EXPECT_EQ(k.invalid_code, c.code);
        Samples s = {c.code, c.code + 1, 0, c.code};
        map_invalid(k, s.data(), s.size());
        EXPECT_EQ(s, (Samples{-32768, c.code + 1, 0, -32768})) << c.fmt;
    }
    // Format 8 has no invalid code: -128 differences stay as they are.
    const SampleCodec &k8 = codec(8);
    EXPECT_FALSE(k8.has_invalid);
    EXPECT_TRUE(k8.differential);
    Samples s = {-128, -32768};
    map_invalid(k8, s.data(), s.size());
    EXPECT_EQ(s, (Samples{-128, -32768}));
}

// Format 8: input 0, 1, -1, 100, -100, 200 -> bytes 00 01 fe 65 80 7f, read
// back as 0, 1, -1, 100, -28, 99.
TEST(Codec, Format8DifferencesAndRunningSums) {
    const int spf[] = {1};
    Samples values = {0, 1, -1, 100, -100, 200}, diff(values.size());
    int32_t previous[] = {0};  // the writer starts from initval = first sample
    EXPECT_TRUE(format8_differences(values.data(), diff.data(), diff.size(), spf, 1, previous));
    EXPECT_EQ(previous[0], 99);
    EXPECT_EQ(encode(8, diff), hex("00 01 fe 65 80 7f"));

    Samples back = decode(8, hex("00 01 fe 65 80 7f"), 6);
    int32_t running[] = {0};
    format8_integrate(back.data(), back.size(), spf, 1, running);
    EXPECT_EQ(back, (Samples{0, 1, -1, 100, -28, 99}));
    EXPECT_EQ(running[0], 99);

    // No clamping: false, and the values come back exactly.
    Samples small = {5, 6, 4, 4}, d2(4);
    int32_t prev2[] = {5};
    EXPECT_FALSE(format8_differences(small.data(), d2.data(), 4, spf, 1, prev2));
    EXPECT_EQ(d2, (Samples{0, 1, -2, 0}));
}

// Two signals with spf 2 and 1: each keeps its own running value across
// frames and across blocks that end inside a frame.
TEST(Codec, Format8KeepsOneRunningValuePerSignal) {
    const int spf[] = {2, 1};
    // stream a0 a1 b0 a2 a3 b1 a4
    Samples diff = {1, 2, 10, 3, 4, -20, 5};
    int32_t running[] = {100, -100};
    Samples s = diff;
    format8_integrate(s.data(), 3, spf, 2, running);  // one whole frame
    format8_integrate(s.data() + 3, 4, spf, 2, running);  // a frame and a part
    EXPECT_EQ(s, (Samples{101, 103, -90, 106, 110, -110, 115}));
    EXPECT_EQ(running[0], 115);
    EXPECT_EQ(running[1], -110);

    Samples values = {101, 103, -90, 106, 110, -110}, d(6);
    int32_t previous[] = {100, -100};
    EXPECT_FALSE(format8_differences(values.data(), d.data(), 6, spf, 2, previous));
    EXPECT_EQ(d, (Samples{1, 2, 10, 3, 4, -20}));

    const int none[] = {0, 0};  // a frame without samples must not loop forever
    int32_t r[] = {0, 0};
    format8_integrate(s.data(), s.size(), none, 2, r);
    EXPECT_FALSE(format8_differences(values.data(), d.data(), 6, none, 2, r));
}

TEST(Codec, SignExtend) {
    EXPECT_EQ(sign_extend(0xFFF, 12), -1);
    EXPECT_EQ(sign_extend(0x7FF, 12), 2047);
    EXPECT_EQ(sign_extend(0x800, 12), -2048);
    EXPECT_EQ(sign_extend(70000, 16), 4464);
    EXPECT_EQ(sign_extend(-1, 1), -1);
    EXPECT_EQ(sign_extend(INT32_MIN, 32), INT32_MIN);
}

// Any bytes, any length, any count: a decoder returns exactly the samples
// the bytes completely hold (up to count) and touches nothing beyond either
// buffer (the helpers' guards; ASan builds check the byte reads too).
TEST(Codec, DecodesOnlyWhatTheBytesHold) {
    std::mt19937 rng(7);
    auto held = [](int fmt, size_t a) -> size_t {
        switch (fmt) {
        case 212: return 2 * (a / 3) + (a % 3 >= 2);
        case 310: return 3 * (a / 4) + (a % 4 >= 2);
        case 311: return 3 * (a / 4) + (a % 4 >= 2) + (a % 4 >= 3);
        default: return a / static_cast<size_t>(codec(fmt).unit_bytes);
        }
    };
    for (int fmt : {8, 16, 61, 80, 160, 212, 310, 311, 24, 32})
        for (size_t available = 0; available <= 25; ++available)
            for (size_t count = 0; count <= 20; ++count) {
                Bytes b(available);
                for (auto &x : b) x = static_cast<uint8_t>(rng());
                Samples s = decode(fmt, b, count);
                ASSERT_EQ(s.size(), std::min(count, held(fmt, available)))
                    << "format " << fmt << " bytes " << available << " count " << count;
                // Decoding in two parts at a unit boundary gives the same values.
                const SampleCodec &c = codec(fmt);
                const size_t units = available / static_cast<size_t>(c.unit_bytes) / 2;
                const size_t split = std::min(count, units * static_cast<size_t>(c.unit_samples));
                Samples first = decode(fmt, b, split);
                Bytes rest(b.begin() + static_cast<long>(units * static_cast<size_t>(c.unit_bytes)), b.end());
                Samples second = decode(fmt, rest, count - split);
                first.insert(first.end(), second.begin(), second.end());
                ASSERT_EQ(first, s) << "format " << fmt << " split at " << split;
            }
}

// binformats: one ramp per file in formats 8, 16, 61, 80, 160, 212, 310, 311,
// 24, 32 (the files hold different ramps, scaled to each width). Each file
// decodes to the header's 499 samples, first value = initval, checksum =
// header's; re-encoding the values gives the file back byte for byte.
TEST(CodecRecords, BinformatsDecodeAndReencodeExactly) {
    const std::string dir = codec_test::records_dir();
    if (!codec_test::exists(dir + "/binformats.hea")) GTEST_SKIP() << "no shared records";
    long frames = 0;
    auto lines = codec_test::signal_lines(dir + "/binformats.hea", &frames);
    ASSERT_EQ(lines.size(), 10u);
    ASSERT_EQ(frames, 499);
    std::vector<Samples> ramps;
    for (const auto &s : lines) {
        SCOPED_TRACE(s.file);
        const SampleCodec &c = codec(s.fmt);
        Bytes bytes = codec_test::read_file(dir + "/" + s.file);
        Samples v = decode(s.fmt, bytes, static_cast<size_t>(frames));
        ASSERT_EQ(v.size(), static_cast<size_t>(frames));
        Samples stored = v;
        if (c.differential) {
            const int spf[] = {1};
            int32_t running[] = {static_cast<int32_t>(s.initval)};
            format8_integrate(v.data(), v.size(), spf, 1, running);
        }
        EXPECT_EQ(v[0], s.initval);
        int64_t sum = 0;
        for (int32_t x : v) sum += x;
        EXPECT_TRUE(codec_test::checksum_matches(sum, s.cksum)) << "sum " << sum << " header " << s.cksum;
        if (c.differential) {
            const int spf[] = {1};
            int32_t previous[] = {static_cast<int32_t>(s.initval)};
            Samples d(v.size());
            EXPECT_FALSE(format8_differences(v.data(), d.data(), v.size(), spf, 1, previous));
            EXPECT_EQ(d, stored);
        }
        EXPECT_EQ(encode(s.fmt, stored), bytes);
        ramps.push_back(v);
    }
    // Formats of the same width hold the same ramp up to a small offset
    // (16, 61, 160 start at -32766, -32765, -32763 and climb alike).
    for (size_t i = 0; i < ramps[1].size(); ++i) {
        EXPECT_EQ(ramps[2][i] - ramps[1][i], 1);
        EXPECT_EQ(ramps[4][i] - ramps[1][i], 3);
    }
}

// Real records with one signal file each: decoding the whole file gives every
// signal's header checksum and initial value.
TEST(CodecRecords, RealRecordsMatchTheirChecksums) {
    const std::string dir = codec_test::records_dir();
    if (!codec_test::exists(dir + "/100.hea")) GTEST_SKIP() << "no shared records";
    for (const char *record : {"310derive", "310derive_2", "310derive_3", "311derive", "311derive_2", "311derive_3",
                               "311derive_4", "100", "100_3chan", "03700181", "test01_00s", "p10143",
                               "3000003_0003", "v102s"}) {
        SCOPED_TRACE(record);
        long frames = 0;
        auto lines = codec_test::signal_lines(dir + "/" + record + ".hea", &frames);
        ASSERT_FALSE(lines.empty());
        size_t frame_samples = 0;
        for (const auto &l : lines) {
            ASSERT_EQ(l.file, lines[0].file);
            ASSERT_EQ(l.fmt, lines[0].fmt);
            frame_samples += static_cast<size_t>(l.spf);
        }
        const SampleCodec &c = codec(lines[0].fmt);
        Bytes bytes = codec_test::read_file(dir + "/" + lines[0].file);
        const size_t want = static_cast<size_t>(frames) * frame_samples;
        Samples v = decode(lines[0].fmt, bytes, want);
        ASSERT_EQ(v.size(), want);
        std::vector<int64_t> sums(lines.size(), 0);
        std::vector<bool> first_ok(lines.size(), false);
        size_t i = 0;
        for (long f = 0; f < frames; ++f)
            for (size_t s = 0; s < lines.size(); ++s)
                for (int k = 0; k < lines[s].spf; ++k, ++i) {
                    if (f == 0 && k == 0) first_ok[s] = v[i] == lines[s].initval;
                    sums[s] += v[i];
                }
        for (size_t s = 0; s < lines.size(); ++s) {
            EXPECT_TRUE(codec_test::checksum_matches(sums[s], lines[s].cksum)) << "signal " << s;
            EXPECT_TRUE(first_ok[s]) << "signal " << s;
        }
        (void)c;
    }
}

namespace {

// Format 212 by its definition, one unit at a time: the reference the two
// decoders are held to.
std::vector<int32_t> decode212_by_definition(const std::vector<uint8_t> &b, size_t count) {
    std::vector<int32_t> s;
    auto sx = [](uint32_t v) { return static_cast<int32_t>((v & 0x800u) ? v - 0x1000u : v); };
    for (size_t i = 0; s.size() < count && i + 1 < b.size(); i += 3) {
        s.push_back(sx(b[i] | (b[i + 1] & 0x0Fu) << 8));
        if (s.size() < count && i + 2 < b.size()) s.push_back(sx(b[i + 2] | (b[i + 1] & 0xF0u) << 4));
    }
    return s;
}

// The portable and the vectorised 212 decoders agree with the definition
// for every byte count (partial units included) and sample count, the
// vectorised one also where its 16-byte loads meet the end of the bytes.
TEST(Codec, Format212DecodersAgree) {
    std::mt19937 rng(212);
    std::vector<uint8_t> bytes(400);
    for (uint8_t &x : bytes) x = static_cast<uint8_t>(rng());
    bytes[0] = 0x00, bytes[1] = 0x88, bytes[2] = 0xFF;  // -2048 and -1 in the first unit
    for (size_t available = 0; available <= bytes.size(); ++available) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<long>(available));
        for (size_t count : {available * 2 / 3 + 1, available * 2 / 3, available / 3, size_t{7}}) {
            std::vector<int32_t> want = decode212_by_definition(b, count);
            std::vector<int32_t> p(count + 1, 99), v(count + 1, 99);
            ASSERT_EQ(wfdb::decode212_portable(b.data(), available, p.data(), count), want.size()) << available;
            ASSERT_EQ(wfdb::decode212_vector(b.data(), available, v.data(), count), want.size()) << available;
            p.resize(want.size());
            v.resize(want.size());
            EXPECT_EQ(p, want) << available << " " << count;
            EXPECT_EQ(v, want) << available << " " << count;
        }
    }
}

// The two-column decoders of two-signal 212 and 16 groups give each signal's
// samples as the format defines them (212's invalid code read as the
// readers' invalid value) and the wrapping sums of the stored values, for every frame count
// (the vectorised one's loads meeting the end of the bytes included), on
// top of the sums passed in; nothing beyond the frames is written.
TEST(Codec, PairColumnDecodersAgree) {
    std::mt19937 rng(16212);
    std::vector<uint8_t> bytes(4 * 70);
    for (uint8_t &x : bytes) x = static_cast<uint8_t>(rng());
    bytes[0] = 0x00, bytes[1] = 0x88, bytes[2] = 0x00;  // 212: frame 0 is -2048 twice (invalid)
    bytes[4] = 0x00, bytes[5] = 0x80;                     // 16: frame 1 starts with -32768
    for (int format : {212, 16}) {
        const size_t fb = wfdb::pair_frame_bytes(format);
        for (size_t frames = 0; frames * fb <= bytes.size(); ++frames) {
            std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<long>(frames * fb));
            std::vector<int32_t> want(2 * frames);
            ASSERT_EQ(wfdb::find_sample_codec(format)->decode(b.data(), b.size(), want.data(), 2 * frames),
                      2 * frames);
            // Checksums add the stored values, before invalid codes are mapped.
            uint32_t want_sums[2] = {7, 0xFFFFFFFFu};
            for (size_t k = 0; k < frames; ++k) {
                want_sums[0] += static_cast<uint32_t>(want[2 * k]);
                want_sums[1] += static_cast<uint32_t>(want[2 * k + 1]);
            }
            wfdb::map_invalid(*wfdb::find_sample_codec(format), want.data(), want.size());
            if (format == 212 && frames >= 1) ASSERT_EQ(want[0], wfdb::kInvalidSample);
            if (format == 16 && frames >= 2) ASSERT_EQ(want[2], wfdb::kInvalidSample);
            std::vector<double> want_a(frames + 1, 99), want_c(frames + 1, 99);
            for (size_t k = 0; k < frames; ++k) {
                want_a[k] = want[2 * k];
                want_c[k] = want[2 * k + 1];
            }
            for (bool vector : {false, true}) {
                if (vector && !wfdb::pair_columns_vector_available()) continue;  // no AVX2 here
                std::vector<double> a(frames + 1, 99), c(frames + 1, 99);
                uint32_t sums[2] = {7, 0xFFFFFFFFu};
                (vector ? wfdb::decode_pair_columns_vector : wfdb::decode_pair_columns_portable)(
                    format, b.data(), frames, a.data(), c.data(), sums);
                EXPECT_EQ(a, want_a) << format << " " << frames << " vector " << vector;
                EXPECT_EQ(c, want_c) << format << " " << frames << " vector " << vector;
                EXPECT_EQ(sums[0], want_sums[0]) << format << " " << frames;
                EXPECT_EQ(sums[1], want_sums[1]) << format << " " << frames;
            }
        }
    }
}

}  // namespace

// The one-column decoders of one-signal 212 and 16 groups, held to the
// codecs the same way: every whole number of units (212: two frames in
// three bytes), the vectorised loads meeting the end of the bytes, sums on
// top of the one passed in, nothing written beyond the frames.
TEST(Codec, OneColumnDecodersAgree) {
    std::mt19937 rng(1216);
    std::vector<uint8_t> bytes(2 * 90);
    for (uint8_t &x : bytes) x = static_cast<uint8_t>(rng());
    bytes[4] = 0x80, bytes[5] = 0x00;   // 212: frame 3 is -2048 (invalid)
    bytes[6] = 0x00, bytes[7] = 0x80;   // 16: frame 3 is -32768 (invalid)
    bytes[30] = 0x00, bytes[31] = 0x08;  // 212: frame 20 too (in the second vector step)
    for (int format : {212, 16}) {
        const size_t uf = wfdb::one_column_unit_frames(format), ub = wfdb::one_column_unit_bytes(format);
        for (size_t units = 0; units * ub <= bytes.size(); ++units) {
            const size_t frames = units * uf;
            std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<long>(units * ub));
            std::vector<int32_t> want(frames);
            ASSERT_EQ(wfdb::find_sample_codec(format)->decode(b.data(), b.size(), want.data(), frames), frames);
            uint32_t want_sum = 0xFFFFFFF0u;
            for (int32_t v : want) want_sum += static_cast<uint32_t>(v);
            wfdb::map_invalid(*wfdb::find_sample_codec(format), want.data(), want.size());
            if (format == 212 && frames > 20) ASSERT_EQ(want[3], wfdb::kInvalidSample);
            if (format == 212 && frames > 20) ASSERT_EQ(want[20], wfdb::kInvalidSample);
            if (format == 16 && frames > 3) ASSERT_EQ(want[3], wfdb::kInvalidSample);
            std::vector<double> want_a(frames + 1, 99);
            for (size_t k = 0; k < frames; ++k) want_a[k] = want[k];
            for (bool vector : {false, true}) {
                if (vector && !wfdb::pair_columns_vector_available()) continue;  // no AVX2 here
                std::vector<double> a(frames + 1, 99);
                uint32_t sum = 0xFFFFFFF0u;
                (vector ? wfdb::decode_one_column_vector : wfdb::decode_one_column_portable)(format, b.data(), frames,
                                                                                             a.data(), sum);
                EXPECT_EQ(a, want_a) << format << " " << frames << " vector " << vector;
                EXPECT_EQ(sum, want_sum) << format << " " << frames << " vector " << vector;
            }
        }
    }
}

// The one-pass decoders of the frame buffer (212 and 16 groups of 1, 2, 4 or
// 8 samples a frame) give the codec's samples with 212's invalid code read
// as the readers' invalid value, and add each stored value to the lane of
// its position modulo 8, on top of the lanes passed in: every whole number
// of units, the vectorised steps (16 samples, 32 with AVX-512) and their loads
// meeting the end of the bytes included, nothing written beyond the samples.
TEST(Codec, SummedDecodersAgree) {
    std::mt19937 rng(8212);
    std::vector<uint8_t> bytes(2 * 140);
    for (uint8_t &x : bytes) x = static_cast<uint8_t>(rng());
    bytes[6] = 0x00, bytes[7] = 0x88, bytes[8] = 0x00;    // 212: samples 4 and 5 are -2048 (invalid)
    bytes[43] = 0x85, bytes[44] = 0x00;                    // 212: sample 29 too (second step, second of a unit)
    bytes[67] = 0x83, bytes[68] = 0x00;                    // 212: sample 45 (in a second step of 32)
    bytes[10] = 0x00, bytes[11] = 0x80;                    // 16: sample 5 is -32768 (invalid)
    bytes[80] = 0x00, bytes[81] = 0x80;                    // 16: sample 40 too
    for (int format : {212, 16}) {
        const SampleCodec &c = codec(format);
        for (size_t units = 0; units * c.unit_bytes <= bytes.size(); ++units) {
            const size_t samples = units * static_cast<size_t>(c.unit_samples);
            std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<long>(units * c.unit_bytes));
            std::vector<int32_t> want(samples + 1, 99);
            ASSERT_EQ(c.decode(b.data(), b.size(), want.data(), samples), samples);
            uint32_t want_lanes[8] = {0, 1, 2, 3, 0xFFFFFFF0u, 5, 6, 7};
            for (size_t i = 0; i < samples; ++i) want_lanes[i % 8] += static_cast<uint32_t>(want[i]);
            map_invalid(c, want.data(), samples);
            if (format == 212 && samples >= 46) {
                ASSERT_EQ(want[4], kInvalidSample);
                ASSERT_EQ(want[29], kInvalidSample);
                ASSERT_EQ(want[45], kInvalidSample);
            }
            if (format == 16 && samples > 40) {
                ASSERT_EQ(want[5], kInvalidSample);
                ASSERT_EQ(want[40], kInvalidSample);
            }
            const struct {
                const char *name;
                bool available;
                void (*decode)(int, const uint8_t *, size_t, int32_t *, uint32_t *);
            } decoders[] = {{"portable", true, decode_summed_portable},
                            {"AVX2", pair_columns_vector_available(), decode_summed_vector},
                            {"AVX-512", summed_wide_available(), decode_summed_wide}};
            for (const auto &d : decoders) {
                if (!d.available) continue;  // not on this processor
                std::vector<int32_t> out(samples + 1, 99);
                uint32_t lanes[8] = {0, 1, 2, 3, 0xFFFFFFF0u, 5, 6, 7};
                d.decode(format, b.data(), samples, out.data(), lanes);
                EXPECT_EQ(out, want) << format << " " << samples << " " << d.name;
                for (int j = 0; j < 8; ++j)
                    EXPECT_EQ(lanes[j], want_lanes[j]) << format << " " << samples << " " << d.name << " " << j;
            }
        }
    }
}
