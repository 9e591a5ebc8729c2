// Signal decoders: the first bytes choose a format, a signal count and the
// samples per frame; the rest is the signal file. Reads everything, seeks,
// and reads again in high resolution.
#include "fuzz_common.hpp"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int formats[] = {8, 16, 61, 80, 160, 212, 310, 311, 24, 32, 508, 516, 524, 0};
    fuzz::init_once();
    if (size < 3) return 0;
    int fmt = formats[data[0] % (sizeof formats / sizeof formats[0])];
    int nsig = 1 + data[1] % 4;
    int spf = 1 + data[2] % 3;
    bool with_length = data[2] & 0x80;
    fuzz::write_file("s.dat", data + 3, size - 3);
    std::string header = "s " + std::to_string(nsig) + " 360" + (with_length ? " 100" : "") + "\n";
    for (int s = 0; s < nsig; ++s)
        header += "s.dat " + std::to_string(fmt) + (s == 0 ? "x" + std::to_string(spf) : "") +
                  " 200 12 0 0 0 0 signal " + std::to_string(s) + "\n";
    fuzz::write_file("s.hea", header.data(), header.size());

    char rec[] = "s";
    std::vector<WFDB_Siginfo> si(nsig);
    int opened = isigopen(rec, si.data(), nsig);
    if (opened > 0) {
        fuzz::free_siginfo(si.data(), opened);
        std::vector<WFDB_Sample> v(static_cast<size_t>(nsig) * 4);
        long limit = 4 * static_cast<long>(size) + 64;
        for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
        isigsettime(size / 3);
        getframe(v.data());
        setgvmode(WFDB_HIGHRES);
        isigsettime(0);
        for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
        setgvmode(WFDB_LOWRES);
    }
    wfdbquit();
    return 0;
}
