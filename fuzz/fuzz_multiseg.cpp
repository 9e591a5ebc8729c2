// Multi-segment records: the fuzz bytes describe a record set (a layout
// header, up to four segments with their own headers and signal files, null
// segments) with hostile numbers where they matter: segment lengths, signal
// counts, frequencies, formats, missing files; the signal files take raw
// bytes. Opens the master header, reads, seeks across segments, reads in
// high resolution; the bulk reads (rows, and picked columns in physical
// units) must give what getvec gives one call at a time.
#include "fuzz_common.hpp"

#define VORD_EXTENSIONS_REQUIRED  // the bulk reads are ours
#include <wfdb/vord_extensions.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reading past the end gives 0, so the record set is always completed; more() is what ends the
// seek loop.
struct Bytes {
    const uint8_t *p, *end;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
};

// Most bytes give short lengths of 0 to 63, so that segments join up within reach of the reads;
// from 200 on the last digit picks an extreme, as 207 gives 2147483647.
long length(Bytes &b) {
    static const long lengths[] = {0, 1, 2, 10, 100, 1000, -1, 2147483647L, 2147483648L, 99999999999L};
    uint8_t k = b.byte();
    return k < 200 ? k % 64 : lengths[k % 10];
}

int open_record(char *rec, int n) {
    std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
    const int m = isigopen(rec, si.data(), n);
    if (m > 0) fuzz::free_siginfo(si.data(), m);
    return m;
}

bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0; }

// Up to `rows` rows from frame `start` read with getvec one call at a time,
// then through wfdb_read_rows (all n values) and wfdb_read_columns (the last
// and first signals in physical units): the same values, statuses, last row
// and position afterwards, or abort.
void compare_bulk(char *rec, int n, long start, unsigned long long rows) {
    const size_t w = static_cast<size_t>(n);
    std::vector<WFDB_Sample> v(w), next(w);
    std::vector<double> plain, plain_phys;
    int plain_status = 1;
    if (open_record(rec, n) != n || (start > 0 && isigsettime(start) != 0)) return;
    for (unsigned long long j = 0; j < rows; ++j) {
        const int st = getvec(v.data());
        if (st < 0) {
            plain_status = st;
            break;
        }
        for (size_t k = 0; k < w; ++k) plain.push_back(v[k]);
        for (int k : {n - 1, 0}) plain_phys.push_back(v[k] == WFDB_INVALID_SAMPLE ? NAN : aduphys(k, v[k]));
    }
    const std::vector<WFDB_Sample> last = v;
    const int next_status = getvec(next.data());
    const size_t made = plain.size() / w;
    const unsigned picks[2] = {static_cast<unsigned>(n - 1), 0};
    for (int physical = 0; physical < 2; ++physical) {
        if (open_record(rec, n) != n || (start > 0 && isigsettime(start) != 0)) std::abort();
        std::vector<WFDB_Sample> buffer(w);
        const size_t width = physical ? 2 : w;
        std::vector<double> m(static_cast<size_t>(rows) * width);
        int status = 0;
        const long long got =
            physical ? wfdb_read_columns(getvec, buffer.data(), m.data(), rows, picks, 2, 1, rows, 0, &status)
                     : wfdb_read_rows(getvec, buffer.data(), m.data(), rows, static_cast<unsigned>(w), rows, 0,
                                      &status, nullptr);
        if (got != static_cast<long long>(made) || status != plain_status || buffer != last) std::abort();
        for (size_t j = 0; j < made; ++j)
            for (size_t k = 0; k < width; ++k)
                if (!same(m[k * rows + j], physical ? plain_phys[j * 2 + k] : plain[j * w + k])) std::abort();
        if (getvec(v.data()) != next_status || v != next) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int formats[] = {16, 212, 8, 80, 310, 0, 24};
    fuzz::init_once();
    Bytes b{data, data + size};
    int nseg = 1 + b.byte() % 4;
    uint8_t flags = b.byte();
    bool layout = flags & 1, high = flags & 2;
    int master_nsig = 1 + (flags >> 2) % 3;
    std::string master_segments;
    long total = 0;
    if (layout) {
        std::string lay = "lay 0 360 0\n";
        for (int s = 0; s < master_nsig; ++s) lay += "~ 16 200 12 0 0 0 0 sig" + std::to_string(s) + "\n";
        fuzz::write_file("lay.hea", lay.data(), lay.size());
        master_segments += "lay 0\n";
    }
    for (int g = 0; g < nseg; ++g) {
        uint8_t kind = b.byte();
        long len = length(b);
        std::string seg = "g" + std::to_string(g);
        if (kind % 5 == 0) {
            master_segments += "~ " + std::to_string(len) + "\n";
        } else {
            int nsig = kind % 7 == 0 ? 1 + b.byte() % 4 : master_nsig;  // sometimes a mismatch
            int fmt = formats[b.byte() % (sizeof formats / sizeof formats[0])];
            int freq = kind % 11 == 0 ? 250 : 360;
            std::string hea = seg + " " + std::to_string(nsig) + " " + std::to_string(freq) +
                              (kind & 0x80 ? "" : " " + std::to_string(len)) + "\n";
            for (int s = 0; s < nsig; ++s)
                hea += seg + ".dat " + std::to_string(fmt) + (s == 0 && (kind & 0x40) ? "x2" : "") +
                       " 200 12 0 0 0 0 sig" + std::to_string(s) + "\n";
            if (kind % 13 != 0) fuzz::write_file((seg + ".hea").c_str(), hea.data(), hea.size());
            else std::remove((seg + ".hea").c_str());  // a segment whose header is missing
            size_t n = b.byte() * 4u;
            if (n > static_cast<size_t>(b.end - b.p)) n = static_cast<size_t>(b.end - b.p);
            fuzz::write_file((seg + ".dat").c_str(), b.p, n);
            b.p += n;
            master_segments += seg + " " + std::to_string(len) + "\n";
        }
        total += len;
    }
    std::string master = "m/" + std::to_string(nseg + layout) + " " + std::to_string(master_nsig) + " 360 " +
                         std::to_string(b.byte() & 1 ? total : length(b)) + "\n" + master_segments;
    fuzz::write_file("m.hea", master.data(), master.size());

    if (high) setgvmode(WFDB_HIGHRES);
    char rec[] = "m";
    int n = isigopen(rec, nullptr, 0);
    if (n > 0 && n <= 16) {
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
        int m = isigopen(rec, si.data(), n);
        if (m > 0) fuzz::free_siginfo(si.data(), m);
        if (m == n) {
            const long start = length(b);
            compare_bulk(rec, n, start, 1 + b.byte() * 97ull);
            m = open_record(rec, n);
        }
        if (m > 0) {
            std::vector<WFDB_Sample> v(64);
            for (int i = 0; i < 512 && getvec(v.data()) > 0; ++i) {}
            while (b.more()) {
                long t = length(b);
                if (isigsettime(t) == 0)
                    for (int i = 0; i < 64 && getframe(v.data()) > 0; ++i) {}
            }
        }
    }
    setgvmode(WFDB_LOWRES);
    wfdbquit();
    return 0;
}
