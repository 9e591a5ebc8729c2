// The AHA annotation format: fixed 16-byte records with an AHA code letter,
// an absolute time, a serial number, subtyp, the MIT code and up to six aux
// bytes; the file ends in 0xFF bytes up to a multiple of 1024.
#include "annotations.hpp"
#include "instance.hpp"

#include <wfdb/ecgcodes.h>
#include <wfdb/ecgmap.h>

#include <cstring>

namespace wfdb {

namespace {
constexpr size_t kRecord = 16;
constexpr uint64_t kBlock = 1024;
}  // namespace

bool aha_signature(const uint8_t b[2]) {
    return b[0] == 0 && b[1] != 0 && std::strchr("EFNOPQRUV", b[1]) != nullptr;
}

int aha_read(InputAnnotator &a, RawAnnotation &r) {
    uint8_t b[kRecord];
    uint8_t head[2];
    if (a.source.peek2(head) && head[1] == 0xFF) return -1;
    if (!a.source.get(b, kRecord)) return -3;
    if (b[1] == 0xFF) return -1;
    r = RawAnnotation{};
    r.anntyp = ammap(b[1]);
    uint32_t u = (static_cast<uint32_t>(b[3]) << 24) | (static_cast<uint32_t>(b[2]) << 16) |
                 (static_cast<uint32_t>(b[5]) << 8) | b[4];
    r.time = static_cast<int32_t>(u);
    int serial = static_cast<int16_t>(b[6] | (b[7] << 8));
    if (serial <= 0) report("getann: unexpected annot number in annotator %s\n", a.name.c_str());
    r.subtyp = static_cast<signed char>(b[8]);
    if (b[1] == 'U' && b[8] == 0) r.subtyp = -1;
    r.chan = b[9];
    r.num = 0;
    if (b[10] != 0) r.aux = a.store_aux(b + 10, 6);
    return 0;
}

void aha_encode(OutputAnnotator &o, const WFDB_Annotation &p) {
    uint8_t b[kRecord] = {};
    b[1] = static_cast<uint8_t>(mamap(p.anntyp, p.subtyp));
    uint32_t t = static_cast<uint32_t>(p.time);
    b[2] = static_cast<uint8_t>(t >> 16);
    b[3] = static_cast<uint8_t>(t >> 24);
    b[4] = static_cast<uint8_t>(t);
    b[5] = static_cast<uint8_t>(t >> 8);
    unsigned serial = ++o.serial;
    b[6] = static_cast<uint8_t>(serial);
    b[7] = static_cast<uint8_t>(serial >> 8);
    b[8] = static_cast<uint8_t>(p.subtyp);
    b[9] = static_cast<uint8_t>(p.anntyp);
    if (p.aux) {
        size_t n = p.aux[0] < 6 ? p.aux[0] : 6;
        std::memcpy(b + 10, p.aux + 1, n);
    }
    o.pending.insert(o.pending.end(), b, b + kRecord);
}

size_t aha_pad_length(uint64_t size) {
    return static_cast<size_t>(kBlock - size % kBlock);
}

}  // namespace wfdb
