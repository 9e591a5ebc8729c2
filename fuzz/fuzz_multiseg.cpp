// Multi-segment records: the fuzz bytes describe a record set (a layout
// header, up to four segments with their own headers and signal files, null
// segments) with hostile numbers where they matter: segment lengths, signal
// counts, frequencies, formats, missing files; the signal files take raw
// bytes. Opens the master header, reads, seeks across segments, reads in
// high resolution.
#include "fuzz_common.hpp"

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
    // A first segment of length 0 whose signals have "~" as file name is the layout segment of a
    // variable-layout record.
    if (layout) {
        std::string lay = "lay 0 360 0\n";
        for (int s = 0; s < master_nsig; ++s) lay += "~ 16 200 12 0 0 0 0 sig" + std::to_string(s) + "\n";
        fuzz::write_file("lay.hea", lay.data(), lay.size());
        master_segments += "lay 0\n";
    }
    for (int g = 0; g < nseg; ++g) {
        // One byte steers several independent choices by divisibility and by its top bits: 5 makes
        // a null segment, 7 a drawn signal count, 11 a frequency of 250, 13 a missing header. So
        // 77 gives both a drawn count and 250.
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
            // The folder outlives each input, so a header left by an earlier one has to be deleted
            // for the segment to lack it.
            if (kind % 13 != 0) fuzz::write_file((seg + ".hea").c_str(), hea.data(), hea.size());
            else std::remove((seg + ".hea").c_str());  // a segment whose header is missing
            // Up to 1020 bytes, clipped to what is left; p then moves past them so the next
            // segment draws fresh bytes.
            size_t n = b.byte() * 4u;
            if (n > static_cast<size_t>(b.end - b.p)) n = static_cast<size_t>(b.end - b.p);
            fuzz::write_file((seg + ".dat").c_str(), b.p, n);
            b.p += n;
            master_segments += seg + " " + std::to_string(len) + "\n";
        }
        total += len;
    }
    // The layout segment counts as one more. The total is either the true sum or an unrelated
    // length.
    std::string master = "m/" + std::to_string(nseg + layout) + " " + std::to_string(master_nsig) + " 360 " +
                         std::to_string(b.byte() & 1 ? total : length(b)) + "\n" + master_segments;
    fuzz::write_file("m.hea", master.data(), master.size());

    if (high) setgvmode(WFDB_HIGHRES);
    char rec[] = "m";
    int n = isigopen(rec, nullptr, 0);
    if (n > 0 && n <= 16) {
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
        int m = isigopen(rec, si.data(), n);
        if (m > 0) {
            fuzz::free_siginfo(si.data(), m);
            // The headers above describe at most four signals, with two samples per frame on the
            // first only, so a frame stays far below 64 values.
            std::vector<WFDB_Sample> v(64);
            for (int i = 0; i < 512 && getvec(v.data()) > 0; ++i) {}
            // The remaining bytes become seek targets. Each length() uses at least one byte, so
            // the loop ends.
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
