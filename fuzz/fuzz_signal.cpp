// Signal decoders: the first bytes choose a format, a signal count, the
// samples per frame, a skew and a second signal file; the rest is the signal
// file. Reads everything, seeks, and reads again in high resolution; then
// reads everything in bulk (what VORD_getvec does) in both resolutions, also
// resampled where the first byte chooses a frequency, which must give the
// rows and the ending status of the reads one by one.
#include "fuzz_common.hpp"

#include <cstdlib>
#include <vector>

#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

namespace {

// Only the count survives: the description strings are freed at once, while the signals themselves
// stay open until wfdbquit.
int open_record(int nsig) {
    char rec[] = "s";
    std::vector<WFDB_Siginfo> si(nsig);
    int opened = isigopen(rec, si.data(), nsig);
    if (opened > 0) fuzz::free_siginfo(si.data(), opened);
    return opened;
}

// At `ifreq` (> 0: resampled by setifreq after each open).
void compare_bulk_read(int nsig, long limit, double ifreq) {
    const int n = open_record(nsig);
    if (n <= 0) return;
    if (ifreq > 0 && setifreq(ifreq) != 0) return;
    std::vector<WFDB_Sample> v(static_cast<size_t>(n));
    std::vector<WFDB_Sample> rows;
    int end = 1;
    for (long i = 0; i < limit; ++i) {
        const int st = getvec(v.data());
        if (st < 0) {
            end = st;
            break;
        }
        rows.insert(rows.end(), v.begin(), v.end());
    }
    wfdbquit();
    if (open_record(nsig) != n) std::abort();
    if (ifreq > 0 && setifreq(ifreq) != 0) std::abort();
    const size_t count = rows.size() / static_cast<size_t>(n), ask = end < 0 ? count + 1 : count;
    // The rows the library says are left, where it says it knows them, are
    // the reads that succeeded, ending with the status they ended with (a
    // read failing a checksum test may be counted: the reads go on after it).
    int left_end = 0;
    long long certain = 0, stated = -1;
    const long long left = wfdb_rows_left(getvec, &left_end, &certain, &stated);
    if (end < 0 && end != -4 && left >= 0 && (left != static_cast<long long>(count) || left_end != end))
        std::abort();
    std::vector<double> m(ask * static_cast<size_t>(n) + 1);
    int status = 0;
    const long long got = wfdb_read_rows(getvec, v.data(), m.data(), ask, static_cast<unsigned>(n), ask, 0,
                                         &status, nullptr);
    if (got != static_cast<long long>(count) || (end < 0 && status != end)) std::abort();
    for (size_t r = 0; r < count; ++r)
        for (size_t k = 0; k < static_cast<size_t>(n); ++k)
            if (m[k * ask + r] != rows[r * static_cast<size_t>(n) + k]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int formats[] = {8, 16, 61, 80, 160, 212, 310, 311, 24, 32, 508, 516, 524, 0};
    fuzz::init_once();
    if (size < 3) return 0;
    int fmt = formats[data[0] % (sizeof formats / sizeof formats[0])];
    int nsig = 1 + data[1] % 4;
    int spf = 1 + data[2] % 4;
    bool with_length = data[2] & 0x80;
    // The later half of the signals in a second file of the same bytes; the
    // last signal skewed.
    const bool two_files = (data[1] & 0x20) && nsig > 1;
    const int skew = (data[1] & 0x40) ? 1 + (data[2] >> 4) % 3 : 0;
    fuzz::write_file("s.dat", data + 3, size - 3);
    if (two_files) fuzz::write_file("t.dat", data + 3, size - 3);
    std::string header = "s " + std::to_string(nsig) + " 360" + (with_length ? " 100" : "") + "\n";
    for (int s = 0; s < nsig; ++s)
        header += std::string(two_files && s >= (nsig + 1) / 2 ? "t.dat " : "s.dat ") + std::to_string(fmt) +
                  (s == 0 ? "x" + std::to_string(spf) : "") +
                  (skew && s == nsig - 1 ? ":" + std::to_string(skew) : "") + " 200 12 0 0 0 0 signal " +
                  std::to_string(s) + "\n";
    fuzz::write_file("s.hea", header.data(), header.size());

    const long limit = 4 * static_cast<long>(size) + 64;
    if (open_record(nsig) > 0) {
        std::vector<WFDB_Sample> v(static_cast<size_t>(nsig) * 4);
        for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
        isigsettime(size / 3);
        getframe(v.data());
        setgvmode(WFDB_HIGHRES);
        isigsettime(0);
        for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
        setgvmode(WFDB_LOWRES);
    }
    wfdbquit();
    // In both resolutions: several samples per frame give means or rows of
    // the fastest signal.
    // Where the first byte's high part chooses one, at a frequency of 360 Hz
    // resampled too: up and down, by whole factors and fractions.
    static const double frequencies[] = {0, 480, 180, 270, 1000, 361, 120, 900};
    const double ifreq = frequencies[(data[0] / 14) % (sizeof frequencies / sizeof frequencies[0])];
    for (int mode : {WFDB_LOWRES, WFDB_HIGHRES}) {
        setgvmode(mode);
        compare_bulk_read(nsig, limit, 0);
        wfdbquit();
        if (ifreq > 0) {
            compare_bulk_read(nsig, 3 * limit, ifreq);
            wfdbquit();
        }
    }
    setgvmode(WFDB_LOWRES);
    return 0;
}
