// The WFDB path: the fuzz bytes are a path text and the contents of two path
// files it may name with @ (which may name each other), then lookups through
// it. No text can hold '/', so nothing names an address or a file outside
// the working folder; bytes 1 to 4 stand for the folder names "d1/", "d2/"
// and the indirections "@p1", "@p2".
#include "fuzz_common.hpp"

#include <sys/stat.h>

namespace {

std::string expand(const uint8_t *p, const uint8_t *end) {
    static const char *const tokens[] = {"", "d1/", "d2/", "@p1", "@p2"};
    std::string out;
    for (; p < end; ++p) {
        if (*p >= 1 && *p <= 4) out += tokens[*p];
        else out += *p == '/' || *p == 0 ? '_' : static_cast<char>(*p);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    fuzz::init_once();
    if (!ready) {
        mkdir("d1", 0755);
        mkdir("d2", 0755);
        static const char hea[] = "r 1 360 4\nr.dat 16 200 12 0 0 0 0 x\n";
        fuzz::write_file("d1/r.hea", hea, sizeof hea - 1);
        fuzz::write_file("d2/r.hea", hea, sizeof hea - 1);
        static const char dat[8] = {1, 0, 2, 0, 3, 0, 4, 0};
        fuzz::write_file("d2/r.dat", dat, sizeof dat);
        ready = true;
    }
    // Three parts separated by 0xff: the path, p1, p2.
    const uint8_t *end = data + size, *cut1 = data, *cut2;
    while (cut1 < end && *cut1 != 0xff) ++cut1;
    cut2 = cut1 < end ? cut1 + 1 : end;
    while (cut2 < end && *cut2 != 0xff) ++cut2;
    std::string path = expand(data, cut1);
    std::string p1 = expand(cut1 < end ? cut1 + 1 : end, cut2);
    std::string p2 = expand(cut2 < end ? cut2 + 1 : end, end);
    fuzz::write_file("p1", p1.data(), p1.size());
    fuzz::write_file("p2", p2.data(), p2.size());

    setwfdb(&path[0]);
    getwfdb();
    char hea[] = "hea", r[] = "r", rr[] = "r";
    wfdbfile(hea, r);
    int n = isigopen(rr, nullptr, 0);
    if (n == 1) {
        WFDB_Siginfo si;
        char rec[] = "r";
        if (isigopen(rec, &si, 1) == 1) {
            fuzz::free_siginfo(&si, 1);
            WFDB_Sample v;
            while (getvec(&v) > 0) {}
        }
    }
    char d1r[] = "d1/r";
    wfdbfile(hea, d1r);
    wfdbquit();
    char dot[] = ".";
    setwfdb(dot);
    return 0;
}
