#pragma once

namespace wfdb {

struct ConversionState {};

}  // namespace wfdb
