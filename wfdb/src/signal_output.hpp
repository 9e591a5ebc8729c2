#pragma once

namespace wfdb {

struct OutputState {};

}  // namespace wfdb
