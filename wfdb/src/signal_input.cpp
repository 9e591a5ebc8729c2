#include "instance.hpp"

namespace wfdb {

unsigned input_signal_count() { return 0; }
bool input_signal_calibration(unsigned, double &, int &) { return false; }
long input_time() { return 0; }
void input_close_all() {}

}  // namespace wfdb
