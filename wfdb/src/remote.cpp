#include "files.hpp"

namespace wfdb {

// Without network support an address simply fails to open.
std::unique_ptr<InputFile> open_remote(const std::string &) { return nullptr; }

}  // namespace wfdb
