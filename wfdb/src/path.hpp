#pragma once

namespace wfdb {

struct PathState {};

}  // namespace wfdb
