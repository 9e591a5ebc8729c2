// Shared set-up of the fuzz targets: each process works in a private folder
// (in memory where /dev/shm exists) that is the WFDB path and the current
// folder, with library messages silenced.
#pragma once

#include <wfdb/wfdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[64];
    std::snprintf(tmpl, sizeof tmpl, "%s/vord-fuzz-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
    setwfdb(const_cast<char *>("."));
    wfdbquiet();
}

inline void write_file(const char *name, const void *data, size_t n) {
    FILE *f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (n) std::fwrite(data, 1, n, f);
    std::fclose(f);
}

// isigopen hands the caller its own copies of the signals' texts.
inline void free_siginfo(WFDB_Siginfo *si, int n) {
    for (int i = 0; i < n; ++i) {
        std::free(si[i].fname);
        std::free(si[i].desc);
        std::free(si[i].units);
        si[i].fname = si[i].desc = si[i].units = nullptr;
    }
}

// The negation of a time without overflow at the most negative value.
inline WFDB_Time negated(WFDB_Time t) { return t == std::numeric_limits<WFDB_Time>::min() ? t : -t; }

// A NUL-terminated copy of fuzz bytes, as a writable text.
inline std::string text_of(const uint8_t *data, size_t n) {
    return std::string(reinterpret_cast<const char *>(data), n).c_str();
}

}  // namespace fuzz
