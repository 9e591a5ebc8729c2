#include "instance.hpp"

namespace wfdb {

void annotations_flush_all() {}
void annotations_close_all() {}

}  // namespace wfdb
