#pragma once

namespace wfdb {

struct InputState {};

}  // namespace wfdb
