#pragma once

namespace wfdb {

struct AnnotationState {};

}  // namespace wfdb
