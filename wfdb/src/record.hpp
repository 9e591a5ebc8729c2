// Parameters of the current record that several concerns share: frequencies,
// counters, base time and date, length, and the getvec mode.
#pragma once

#include <string>

namespace wfdb {

struct RecordState {
    double frame_freq = 0;    // frame frequency of the current record (Hz)
    double samp_freq = 0;     // frame_freq * spf_max in high resolution, else frame_freq
    double in_freq = 0;       // input resampling frequency set by setifreq; 0: none
    double counter_freq = 0;  // counter frequency; <= 0 means frame_freq
    double base_count = 0;    // counter value at sample 0
    long base_time_ms = 0;    // time of day of sample 0, ms since midnight
    long base_date = 0;       // Julian day number of sample 0; 0: no date
    long rec_len = 0;         // record length in frames; 0: unknown
    int spf_max = 1;          // largest samples-per-frame among the signals
    int gv_mode = 0;          // WFDB_LOWRES/WFDB_HIGHRES plus WFDB_GVPAD
    std::string current_record;  // last record named by a reader (for %r)
};

}  // namespace wfdb
