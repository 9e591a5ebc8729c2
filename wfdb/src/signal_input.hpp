// Signal input: the open input signals of the current record and their reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "header.hpp"
#include "input_source.hpp"
#include "wfdb/wfdb.h"

namespace wfdb {

// One open input signal.
struct InputSignal {
    SignalSpec params;        // as read from the header; group = open-group number
    unsigned source = 0;      // index into InputState::sources
    GroupReader *reader = nullptr;  // its group reader (null in multi-segment records)
    unsigned index_in_reader = 0;
    int frame_pos = 0;        // offset of its samples in an assembled frame
};

struct InputState {
    std::vector<std::unique_ptr<FrameSource>> sources;
    std::vector<unsigned> source_first_group;  // first open-group number of each source
    std::vector<InputSignal> signals;
    std::string record;           // the record whose signals these are ("" when none, or several: '+')
    unsigned groups = 0;          // open groups
    int frame_size = 0;           // samples per assembled frame
    bool all_spf1 = true;
    bool fast = false;            // getvec is one frame copy (see refresh_fast)
    // With `fast`, the window of ready frames taken from the only source.
    const int32_t *win_cur = nullptr;
    const int32_t *win_end = nullptr;
    int win_status = 0;
    int spf_max = 1;              // among the open signals
    bool ever_opened = false;     // since the last wfdbquit
    long in_time = 0;             // frame number of the next input frame (after the window getvec holds)
    size_t buffer_size = 8192;    // setibsize
    HeaderInfo header;            // last header read by isigopen (shallow copies point here)
    std::vector<int32_t> frame;   // assembled frame
    std::vector<int32_t> last_valid;  // per signal, for WFDB_GVPAD
    std::vector<int32_t> pad_start;   // last_valid as a fresh open (or a seek to 0) sets it
    // High resolution: the current frame and the next sample within it.
    std::vector<int32_t> hr_frame;
    int hr_index = 0;
    int hr_status = 0;
    // Resampling (setifreq).
    long rs_t = 0, rs_tr = 0, rs_m = 1, rs_n = 1, rs_mn = 1;
    double rs_recip = 1;          // 1.0 / rs_n
    std::vector<int32_t> rs_a, rs_b;
    int rs_status = 0;
    // sample(): a window of getvec vectors.
    std::vector<int32_t> cache;
    long cache_start = 0;
    long cache_len = 0;
    std::vector<int32_t> cache_last;  // last vector read (values beyond the end)
    int sample_valid = 0;
    // getinfo
    std::vector<std::string> info;
    size_t info_next = 0;
    bool info_collected = false;
};

// A signal's value in a low-resolution vector: the mean of its k samples of
// a frame, rounded half up (floor of the mean plus a half), or invalid when
// any of them is.
inline int32_t frame_mean(const int32_t *x, int k) {
    if (k == 1) return x[0];
    long long sum = 0;
    bool invalid = false;
    for (int j = 0; j < k; ++j) {
        if (x[j] == WFDB_INVALID_SAMPLE) invalid = true;
        sum += x[j];
    }
    if (invalid) return WFDB_INVALID_SAMPLE;
    const long long num = sum + k / 2;
    long long q = num / k;
    if (num % k != 0 && num < 0) --q;  // floor
    return static_cast<int32_t>(q);
}

// The public extensions of signal_input.cpp (wfdb_input_vector_size,
// wfdb_input_frame_size) are declared in wfdb/vord_extensions.h.

// What other concerns ask of the open input signals.
unsigned input_signal_count();  // open input signals (a variable layout's signals)
// Gain (0 kept as 0) and baseline of open input signal s; false if s is not open.
bool input_signal_calibration(unsigned s, double &gain, int &baseline);
long input_time();              // frame number of the next input frame
// For the bulk reads (bulk_read.cpp), which read the same state as getvec:
void input_settle();            // gives getvec's window of frames back to its source
bool input_resampling();        // setifreq set a frequency other than the record's
int input_resampled_vector(int32_t *v);  // getvec's read while resampling (input signals open)
int input_no_signals_status();  // what a read gives with no input signals open
// Every input signal back at sample 0 as isigopen left it, with the checks
// of stated lengths and checksums that seeks turn off; -1 where a signal file
// cannot be positioned.
int input_restart();
void input_close_all();         // closes every input signal and forgets the info strings (wfdbquit)
void input_forget_info();       // releases the info strings getinfo collected (wfdb_freeinfo)

}  // namespace wfdb
