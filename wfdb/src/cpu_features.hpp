// The vector instructions the library's fast paths use, as the processor
// offers them (asked once each); false off x86-64.
#pragma once

namespace wfdb {

#if defined(__x86_64__)
inline bool cpu_has_avx() {
    static const bool yes = __builtin_cpu_supports("avx");
    return yes;
}
inline bool cpu_has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
inline bool cpu_has_avx512f() {
    static const bool yes = __builtin_cpu_supports("avx512f");
    return yes;
}
// AVX-512 with byte and word operations and byte permutes (VBMI), and AVX2.
inline bool cpu_has_avx512_bw_vbmi() {
    static const bool yes = cpu_has_avx512f() && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") && cpu_has_avx2();
    return yes;
}
#else
inline bool cpu_has_avx() { return false; }
inline bool cpu_has_avx2() { return false; }
inline bool cpu_has_avx512f() { return false; }
inline bool cpu_has_avx512_bw_vbmi() { return false; }
#endif

}  // namespace wfdb
