// Library-wide controls: message switches, version texts, counter settings,
// and closing or flushing everything at once.
#include "instance.hpp"

#include <wfdb/wfdb.h>

#define VORD_STR2(x) #x
#define VORD_STR(x) VORD_STR2(x)
#define VORD_VERSION VORD_STR(WFDB_MAJOR) "." VORD_STR(WFDB_MINOR) "." VORD_STR(WFDB_RELEASE)

using namespace wfdb;

WFDB_API void wfdbquiet(void) {
    guarded_void("wfdbquiet", [] { instance().messages.quiet = true; });
}

WFDB_API void wfdbverbose(void) {
    guarded_void("wfdbverbose", [] { instance().messages.quiet = false; });
}

WFDB_API char *wfdberror(void) {
    return guarded("wfdberror", static_cast<char *>(nullptr), []() -> char * {
        MessageState &m = instance().messages;
        // Before any message the answer is the version line; it is not a
        // message itself, so the first real one replaces it.
        if (!m.any) m.last = "WFDB library version " VORD_VERSION " (" __DATE__ ").\n";
        return &m.last[0];
    });
}

WFDB_API void wfdbmemerr(int exit_on_error) {
    // Recorded only: memory exhaustion always fails the call with a message
    // instead of ending the host process, which would lose unwritten data.
    guarded_void("wfdbmemerr", [&] { instance().messages.memerr_fatal = exit_on_error != 0; });
}

WFDB_API const char *wfdbversion(void) { return VORD_VERSION; }
WFDB_API const char *wfdbldflags(void) { return "-lwfdb"; }
WFDB_API const char *wfdbcflags(void) { return "-I/usr/local/include"; }
WFDB_API const char *wfdbdefwfdb(void) { return default_path(); }
WFDB_API const char *wfdbdefwfdbcal(void) { return "wfdbcal"; }

WFDB_API WFDB_Frequency getcfreq(void) {
    return guarded("getcfreq", 0.0, [] {
        const RecordState &r = instance().record;
        return r.counter_freq > 0 ? r.counter_freq : r.frame_freq;
    });
}

WFDB_API void setcfreq(WFDB_Frequency counter_frequency) {
    guarded_void("setcfreq", [&] { instance().record.counter_freq = counter_frequency; });
}

WFDB_API double getbasecount(void) {
    return guarded("getbasecount", 0.0, [] { return instance().record.base_count; });
}

WFDB_API void setbasecount(double count) {
    guarded_void("setbasecount", [&] { instance().record.base_count = count; });
}

WFDB_API void wfdbflush(void) {
    guarded_void("wfdbflush", [] {
        annotations_flush_all();
        output_flush_all();
    });
}

WFDB_API void wfdbquit(void) {
    guarded_void("wfdbquit", [] {
        // Annotators first (their closing may sort files), then inputs, then
        // outputs with their headers.
        annotations_close_all();
        input_close_all();
        output_close_all();
        // What a fresh start needs; the resolution mode, samples per frame,
        // the quiet flag and the search list stay. The counter frequency and
        // base count go too: a record written next must not carry those of a
        // record read before.
        RecordState &r = instance().record;
        r.counter_freq = 0;
        r.base_count = 0;
        r.frame_freq = 0;
        r.samp_freq = 0;
        r.in_freq = 0;
        r.base_time_ms = 0;
        r.base_date = 0;
        r.rec_len = 0;
        path_reset();
    });
}
