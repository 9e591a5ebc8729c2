/*
 * Answers false for every annotation code, whatever value is passed.
 */
#include "instance.hpp"

namespace wfdb {

bool annotation_code_modified(int) { return false; }

}  // namespace wfdb
