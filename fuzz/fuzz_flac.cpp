// FLAC signal files (formats 508, 516, 524): either the fuzz bytes raw as the
// stream, or a stream our writer encodes from fuzz samples and the fuzz bytes
// then damage at chosen places. Reads everything, seeks, reads again.
#include "fuzz_common.hpp"

#include <vector>

namespace {

// Returns an empty string when the file can't be opened, which the damage loop checks for before
// taking a remainder by the size.
std::string read_file(const char *name) {
    std::string out;
    FILE *f = std::fopen(name, "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int formats[] = {508, 516, 524};
    fuzz::init_once();
    // Four control bytes come first: format, signal count, samples per frame, and flags.
    if (size < 4) return 0;
    int fmt = formats[data[0] % 3];
    int nsig = 1 + data[1] % 3;
    int spf = 1 + data[2] % 2;
    bool raw = data[3] & 1, with_length = data[3] & 2;
    const uint8_t *rest = data + 4;
    size_t left = size - 4;
    std::string desc = "f.dat " + std::to_string(fmt);
    if (raw) {
        fuzz::write_file("f.dat", rest, left);
    } else {
        // The first half: samples (two bytes each) to encode; the second:
        // (position, value) pairs that damage the stream.
        size_t half = left / 2;
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
        for (int s = 0; s < nsig; ++s) {
            si[s] = WFDB_Siginfo{};
            si[s].fname = const_cast<char *>("f.dat");
            si[s].desc = const_cast<char *>("x");
            si[s].fmt = fmt;
            // Only the first signal may have two samples per frame, hence nsig + spf - 1 values
            // per frame below: three signals with spf 2 make 4.
            si[s].spf = s == 0 ? spf : 1;
            si[s].group = 0;
            si[s].gain = 200;
        }
        setsampfreq(360);
        if (osigfopen(si.data(), static_cast<unsigned>(nsig)) == nsig) {
            size_t frame = static_cast<size_t>(nsig + spf - 1);
            std::vector<WFDB_Sample> v(frame);
            const int bits = fmt - 500;
            // Only whole frames are encoded; leftover bytes of the first half are dropped.
            for (size_t i = 0; i + 2 * frame <= half; i += 2 * frame) {
                for (size_t k = 0; k < frame; ++k) {
                    int x = static_cast<int16_t>(rest[i + 2 * k] | rest[i + 2 * k + 1] << 8);
                    // Fits the 16-bit value to the format's width: 8 bits gives -128 to 127, and
                    // 24 bits reaches 32767 * 97 = 3178399, inside the signed 24-bit range.
                    v[k] = bits == 8 ? x / 256 : bits == 24 ? x * 97 : x;
                }
                putvec(v.data());
            }
        }
        // Closing the output must come before reading the file back, so that the encoder has
        // finished the stream.
        wfdbquit();
        std::string stream = read_file("f.dat");
        // Each damage step takes three bytes: a little-endian position, wrapped to the stream's
        // size, and the new value. Bytes 1, 2 address 513, which lands at 113 in a 400-byte
        // stream.
        for (size_t i = half; i + 2 < left && !stream.empty(); i += 3) {
            size_t at = (rest[i] | rest[i + 1] << 8) % stream.size();
            stream[at] = static_cast<char>(rest[i + 2]);
        }
        fuzz::write_file("f.dat", stream.data(), stream.size());
    }
    // The stated length is a fixed 500 or absent, whatever number of samples the stream holds, so
    // both agreement and disagreement occur.
    std::string header = "f " + std::to_string(nsig) + " 360" + (with_length ? " 500" : "") + "\n";
    for (int s = 0; s < nsig; ++s)
        header += desc + (s == 0 && spf > 1 ? "x" + std::to_string(spf) : "") + " 200 16 0 0 0 0 s\n";
    fuzz::write_file("f.hea", header.data(), header.size());

    char rec[] = "f";
    std::vector<WFDB_Siginfo> si(static_cast<size_t>(nsig));
    int opened = isigopen(rec, si.data(), nsig);
    if (opened > 0) {
        fuzz::free_siginfo(si.data(), opened);
        // A frame holds at most nsig + 1 values, so this fits getframe as well as getvec.
        std::vector<WFDB_Sample> v(static_cast<size_t>(nsig) + 2);
        long limit = 4 * static_cast<long>(size) + 64;
        for (long i = 0; i < limit && getframe(v.data()) > 0; ++i) {}
        isigsettime(static_cast<WFDB_Time>(size / 5));
        for (int i = 0; i < 64 && getvec(v.data()) > 0; ++i) {}
        isigsettime(0);
        // In this mode getvec gives each sample of the faster signal its own vector, so the
        // rewound record is read along another path than before.
        setgvmode(WFDB_HIGHRES);
        for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
        // The mode is global and would otherwise change how the next input is read.
        setgvmode(WFDB_LOWRES);
    }
    wfdbquit();
    return 0;
}
