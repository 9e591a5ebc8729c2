#include "instance.hpp"

namespace wfdb {

long output_time() { return 0; }
void output_flush_all() {}
void output_close_all() {}

}  // namespace wfdb
