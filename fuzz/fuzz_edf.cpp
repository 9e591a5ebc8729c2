// EDF and BDF files read as records: either the fuzz bytes raw, or a header
// built from fuzz numbers (signal count, samples per record, record count and
// duration, digital and physical ranges) followed by fuzz data, then damaged
// at chosen places. Opens, reads, seeks, reads the header only.
#include "fuzz_common.hpp"

#include <vector>

namespace {

// Cuts or space-fills to exactly w characters, so each header field keeps its fixed width and the
// fields after it stay at their offsets.
std::string padded(const std::string &s, size_t w) {
    std::string f = s.substr(0, w);
    f.resize(w, ' ');
    return f;
}

// Yields 0 once the input is used up, so a header can be finished from any input. What p has not
// passed serves later as body and damage.
struct Bytes {
    const uint8_t *p, *end;
    uint8_t byte() { return p < end ? *p++ : 0; }
};

// One byte below 200 picks a text by remainder of 19, so 32 gives "abc"; from 200 on a second byte
// is taken as signed, so 200 then 0xff gives "-1".
std::string number(Bytes &b) {
    static const char *const texts[] = {"0", "1", "-1", "250", "2047", "-2048", "32767", "-32768", "8388607",
                                        "-8388608", "0.5", "1e9", "-1e9", "abc", "", "99999999", "1.5",
                                        "100000", "-0"};
    uint8_t k = b.byte();
    if (k < 200) return texts[k % (sizeof texts / sizeof texts[0])];
    return std::to_string(static_cast<int8_t>(b.byte()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::init_once();
    if (size < 2) return 0;
    const bool raw = data[0] & 1, bdf = data[0] & 2;
    std::string file;
    if (raw) {
        file.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    } else {
        Bytes b{data + 1, data + size};
        int ns = b.byte() % 5;
        std::string records = number(b), duration = number(b);
        // The literal is split because B is a hex digit and would otherwise extend the \xff
        // escape. The fixed part adds up to 256 bytes, as do the ten widths per signal, so 256 *
        // (ns + 1) is the true header size: 768 for two signals.
        std::string h = (bdf ? std::string("\xff" "BIOSEMI") : padded("0", 8)) + padded("p", 80) + padded("r", 80) +
                        padded(b.byte() & 1 ? "01.02.03" : number(b), 8) + padded("10.20.30", 8) +
                        padded(std::to_string(256 * (ns + 1)), 8) + padded("", 44) + padded(records, 8) +
                        padded(duration, 8) + padded(std::to_string(ns), 4);
        std::vector<std::string> fields[10];
        static const size_t widths[10] = {16, 80, 8, 8, 8, 8, 8, 80, 8, 32};
        for (int s = 0; s < ns; ++s) {
            fields[0].push_back("sig" + std::to_string(s));
            fields[1].push_back("t");
            fields[2].push_back("uV");
            fields[3].push_back(number(b));  // physical minimum
            fields[4].push_back(number(b));
            fields[5].push_back(number(b));  // digital minimum
            fields[6].push_back(number(b));
            fields[7].push_back("");
            fields[8].push_back(std::to_string(1 + b.byte() % 8));  // samples per record
            fields[9].push_back("");
        }
        // Values go out field by field, with all signals' labels before the next field, not signal
        // by signal.
        for (int f = 0; f < 10; ++f)
            for (const std::string &v : fields[f]) h += padded(v, widths[f]);
        // The rest: half data, half (position, value) damage to the header.
        size_t left = static_cast<size_t>(b.end - b.p), half = left / 2;
        std::string body(reinterpret_cast<const char *>(b.p), half);
        // Positions wrap at the header's end: byte 100 in a 256-byte header hits 700 % 256 = 188.
        // An odd last byte is ignored.
        for (size_t i = half; i + 1 < left; i += 2) h[b.p[i] * 7u % h.size()] = static_cast<char>(b.p[i + 1]);
        file = h + body;
    }
    const char *name = bdf ? "x.bdf" : "x.edf";
    fuzz::write_file(name, file.data(), file.size());
    char rec[16];
    std::snprintf(rec, sizeof rec, "%s", name);
    int n = isigopen(rec, nullptr, 0);
    if (n > 0 && n <= 64) {
        std::vector<WFDB_Siginfo> si(static_cast<size_t>(n));
        int m = isigopen(rec, si.data(), n);
        if (m > 0) {
            size_t frame = 0;
            for (int i = 0; i < m; ++i) frame += si[i].spf > 0 ? static_cast<size_t>(si[i].spf) : 1;
            fuzz::free_siginfo(si.data(), m);
            // Sized for getframe, which stores spf values per signal, where getvec needs one per
            // signal at low resolution.
            std::vector<WFDB_Sample> v(frame + static_cast<size_t>(m));
            // The header may claim a huge record count, so reading is capped in proportion to the
            // input.
            long limit = 4 * static_cast<long>(size) + 64;
            for (long i = 0; i < limit && getvec(v.data()) > 0; ++i) {}
            isigsettime(static_cast<WFDB_Time>(size / 3));
            getframe(v.data());
        }
    }
    std::snprintf(rec, sizeof rec, "%s", name);
    sampfreq(rec);
    // Many inputs share one process, so open files and the global read mode must not carry over.
    wfdbquit();
    setgvmode(WFDB_LOWRES);
    return 0;
}
