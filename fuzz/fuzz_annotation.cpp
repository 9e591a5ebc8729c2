// Annotation reader: the first byte chooses the MIT or the AHA format; the
// rest is the annotation file. Reads everything, rewinds, pushes one back.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::init_once();
    if (size < 1) return 0;
    bool aha = data[0] & 1;
    fuzz::write_file("a.atr", data + 1, size - 1);
    static const char header[] = "a 0 360\n";
    fuzz::write_file("a.hea", header, sizeof header - 1);
    char rec[] = "a";
    WFDB_Anninfo ai{const_cast<char *>("atr"), aha ? WFDB_AHA_READ : WFDB_READ};
    if (annopen(rec, &ai, 1) == 0) {
        WFDB_Annotation a;
        long limit = static_cast<long>(size) + 16;
        for (long i = 0; i < limit && getann(0, &a) == 0; ++i) {}
        iannsettime(0);
        if (getann(0, &a) == 0) {
            ungetann(0, &a);
            getann(0, &a);
        }
    }
    wfdbquit();
    return 0;
}
