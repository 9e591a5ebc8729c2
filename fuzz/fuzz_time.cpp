// Time and date texts: strtim, strdat and setbasetime on arbitrary text, and
// the formatting functions on values drawn from it, at several frequencies.
#include "fuzz_common.hpp"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::init_once();
    if (size < 2) return 0;
    static const double freqs[] = {0, 1, 128, 360, 1000, 0.5, 62.4725};
    setsampfreq(freqs[data[0] % 7]);
    std::string text = fuzz::text_of(data + 1, size - 1);
    std::string copy = text;
    WFDB_Time t = strtim(&copy[0]);
    copy = text;
    WFDB_Date d = strdat(&copy[0]);
    timstr(t);
    mstimstr(t);
    timstr(fuzz::negated(t));
    datstr(d);
    copy = text;
    if (setbasetime(&copy[0]) == 0) {
        timstr(t);
        mstimstr(fuzz::negated(t));
    }
    copy = text;
    strann(&copy[0]);
    strecg(&copy[0]);
    wfdbquit();
    return 0;
}
