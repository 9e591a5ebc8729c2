/*
 * Allocates the library's state on the heap, value-initialised.
 */
#include "instance.hpp"

namespace wfdb {

Instance *make_instance() { return new Instance(); }

}  // namespace wfdb
