// The library settings a layer function changes on its way and gives back
// (vord_libstate, vord_readrecord): frame frequency, counter frequency, base
// count, getvec mode, annotation frequency, and the base time.
#ifndef VORD_HIGHLEVEL_LIBSTATE_H
#define VORD_HIGHLEVEL_LIBSTATE_H

#include <string>

#include "vord_frame.h"

namespace vord_layer {

struct LibState {
    double numbers[5];  // frame frequency, counter frequency, base count, getvec mode, annotation frequency
    std::string base;   // "hh:mm:ss.sss dd/mm/yyyy", '' for none
};

// Keeps the library's messages to itself while it lives, then gives the
// caller's setting back (verbose where the library cannot tell it).
class QuietMessages {
  public:
    QuietMessages() : was_quiet_(wfdb_messages_quiet && wfdb_messages_quiet() == 1) { wfdbquiet(); }
    ~QuietMessages() {
        if (!was_quiet_) wfdbverbose();
    }
    QuietMessages(const QuietMessages &) = delete;
    QuietMessages &operator=(const QuietMessages &) = delete;

  private:
    bool was_quiet_;
};

inline LibState save_libstate() {
    LibState s;
    const int spf = getspf();
    s.numbers[0] = sampfreq(nullptr) / (spf > 1 ? spf : 1);
    s.numbers[1] = getcfreq();
    s.numbers[2] = getbasecount();
    s.numbers[3] = getgvmode();
    s.numbers[4] = getafreq();
    // The base time as mstimstr(0) gives it: "[hh:mm:ss.sss dd/mm/yyyy]"
    // where one is set, an elapsed time otherwise.
    const char *t = mstimstr(0);
    if (t) {
        const std::string text(t);
        const size_t open = text.find('['), close = text.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            s.base = text.substr(open + 1, close - open - 1);
    }
    return s;
}

inline void restore_libstate(const double numbers[5], const char *base) {
    setgvmode(static_cast<int>(numbers[3]));
    setsampfreq(numbers[0]);
    setcfreq(numbers[1]);
    setbasecount(numbers[2]);
    setafreq(numbers[4]);
    std::string text(base);
    if (!text.empty()) {
        setbasetime(&text[0]);
    } else if (const char *t = mstimstr(0); t && std::strchr(t, '[')) {
        // setbasetime clears the base time and date when it refuses a text;
        // that refusal is expected here and kept quiet. (Only where one is
        // set, so that wfdberror keeps the message of the caller's call.)
        const QuietMessages quiet;
        char refused[] = "-";
        setbasetime(refused);
    }
}

}  // namespace vord_layer

#endif
