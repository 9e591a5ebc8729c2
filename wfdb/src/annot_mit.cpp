// The MIT annotation format: 16-bit little-endian words, a 6-bit code over a
// 10-bit time difference, with pseudo-words for long gaps (SKIP), the num,
// subtyp and chan members (NUM, SUB, CHN) and counted aux texts (AUX).
#include "annotations.hpp"

#include <cstring>

namespace wfdb {

namespace {

constexpr int kSkip = 59, kNum = 60, kSub = 61, kChn = 62, kAux = 63;
constexpr long long kSkipMax = 2147483647LL;

long long saturating_add(long long a, long long b) {
    long long r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

bool next_word(InputAnnotator &a) {
    uint8_t b[2];
    if (!a.source.get(b, 2)) return false;
    a.word = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

// The 32-bit interval of a SKIP: high 16-bit word first, each little-endian.
bool read_interval(InputAnnotator &a, long long &value) {
    uint8_t b[4];
    if (!a.source.get(b, 4)) return false;
    uint32_t u = (static_cast<uint32_t>(b[1]) << 24) | (static_cast<uint32_t>(b[0]) << 16) |
                 (static_cast<uint32_t>(b[3]) << 8) | b[2];
    value = static_cast<int32_t>(u);
    return true;
}

// Applies one NUM/SUB/CHN/AUX word to the annotation being assembled (r may
// be null for stray words before the first annotation). False if the aux
// bytes run past the end of the file.
bool apply_pseudo(InputAnnotator &a, int code, int data, RawAnnotation *r) {
    switch (code) {
    case kNum:
        a.num = static_cast<signed char>(data & 0xFF);
        return true;
    case kSub:
        if (r) r->subtyp = static_cast<signed char>(data & 0xFF);
        return true;
    case kChn:
        a.chan = data & 0xFF;
        return true;
    default: {  // AUX
        size_t n = static_cast<size_t>(data & 0xFF);
        unsigned char bytes[256];
        if (!a.source.get(bytes, n + (n & 1))) return false;
        if (r) r->aux = a.store_aux(bytes, n);
        return true;
    }
    }
}

void put_word(std::vector<uint8_t> &out, unsigned w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
}

void put_skip(std::vector<uint8_t> &out, long long interval) {
    uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(interval));
    put_word(out, kSkip << 10);
    put_word(out, u >> 16);
    put_word(out, u & 0xFFFF);
}

}  // namespace

unsigned char *InputAnnotator::store_aux(const unsigned char *bytes, size_t n) {
    if (ring_pos + n + 2 > sizeof ring) ring_pos = 0;
    unsigned char *p = ring + ring_pos;
    p[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(p + 1, bytes, n);
    p[n + 1] = 0;
    ring_pos += n + 2;
    return p;
}

bool mit_start(InputAnnotator &a) {
    a.time = 0;
    a.chan = a.num = 0;
    return next_word(a);
}

int mit_read(InputAnnotator &a, RawAnnotation &r) {
    for (;;) {
        int code = a.word >> 10, data = a.word & 0x3FF;
        if (a.word == 0) return -1;
        if (code == kSkip) {
            long long interval;
            if (!read_interval(a, interval) || !next_word(a)) return -3;
            a.time = saturating_add(a.time, interval);
            continue;
        }
        if (code >= kNum) {
            if (!apply_pseudo(a, code, data, nullptr) || !next_word(a)) return -3;
            continue;
        }
        // An annotation word (a null annotation when code is 0): the pseudo
        // words after it, up to the next annotation, SKIP or EOF, belong to it.
        a.time = saturating_add(a.time, data);
        r = RawAnnotation{};
        r.time = a.time;
        r.anntyp = code;
        for (;;) {
            if (!next_word(a)) return -3;
            int c = a.word >> 10;
            if (c < kNum) break;
            if (!apply_pseudo(a, c, a.word & 0x3FF, &r)) return -3;
        }
        r.chan = a.chan;
        r.num = a.num;
        return 0;
    }
}

void mit_encode(OutputAnnotator &o, const WFDB_Annotation &p) {
    std::vector<uint8_t> &out = o.pending;
    // The difference can exceed 64 bits only for absurd pairs of times.
    __int128 d = static_cast<__int128>(p.time) - o.prev_time;
    while (d > kSkipMax) {
        put_skip(out, kSkipMax);
        d -= kSkipMax;
        annotation_drain_if_full(o);
    }
    while (d < -kSkipMax) {
        put_skip(out, -kSkipMax);
        d += kSkipMax;
        annotation_drain_if_full(o);
    }
    unsigned type = static_cast<unsigned char>(p.anntyp) & 0x3F;
    if (type == 0) {
        put_skip(out, static_cast<long long>(d) - 1);
        put_word(out, 1);
    } else if (d > 1023 || d < 0) {
        put_skip(out, static_cast<long long>(d));
        put_word(out, type << 10);
    } else {
        put_word(out, (type << 10) | static_cast<unsigned>(d));
    }
    if (p.subtyp != 0) put_word(out, (kSub << 10) | (static_cast<unsigned>(p.subtyp) & 0x3FF));
    if (p.chan != o.prev_chan) put_word(out, (kChn << 10) | p.chan);
    if (p.num != o.prev_num) put_word(out, (kNum << 10) | (static_cast<unsigned>(p.num) & 0x3FF));
    if (p.aux && p.aux[0] != 0) {
        unsigned n = p.aux[0];
        put_word(out, (kAux << 10) + n);
        out.insert(out.end(), p.aux + 1, p.aux + 1 + n);
        if (n & 1) out.push_back(0);
    }
    o.prev_time = p.time;
    o.prev_chan = p.chan;
    o.prev_num = p.num;
}

void mit_encode_eof(std::vector<uint8_t> &out) { put_word(out, 0); }

}  // namespace wfdb
