// Header parsing: arbitrary bytes as a record's header, then opening and a
// short read of whatever the header describes.
#include "fuzz_common.hpp"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::init_once();
    fuzz::write_file("f.hea", data, size);
    char rec[] = "f";
    int n = isigopen(rec, nullptr, 0);
    wfdbquit();
    if (n > 0 && n <= 64) {
        std::vector<WFDB_Siginfo> si(n);
        int m = isigopen(rec, si.data(), n);
        if (m > 0) {
            // getframe fills one value per sample of the frame.
            size_t frame = 0;
            for (int i = 0; i < m; ++i) frame += si[i].spf > 0 ? static_cast<size_t>(si[i].spf) : 1;
            std::vector<WFDB_Sample> v(frame > static_cast<size_t>(m) ? frame : static_cast<size_t>(m));
            for (int i = 0; i < 256 && getvec(v.data()) > 0; ++i) {}
            isigsettime(1000);
            getframe(v.data());
            fuzz::free_siginfo(si.data(), m);
        }
    }
    sampfreq(rec);
    for (char *info = getinfo(rec); info; info = getinfo(nullptr)) {}
    wfdbquit();
    return 0;
}
