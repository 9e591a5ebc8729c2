// Signal input: the open input signals of the current record and their reading.
#pragma once

namespace wfdb {

struct InputState {};

// What other concerns ask of the open input signals.
unsigned input_signal_count();  // open input signals (a variable layout's signals)
// Gain (0 kept as 0) and baseline of open input signal s; false if s is not open.
bool input_signal_calibration(unsigned s, double &gain, int &baseline);
long input_time();              // frame number of the next input frame
void input_close_all();         // closes every input signal (wfdbquit, isigopen)

}  // namespace wfdb
