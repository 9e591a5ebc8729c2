// Annotation files: open input and output annotators.
#pragma once

namespace wfdb {

struct AnnotationState {};

void annotations_flush_all();  // writes out buffered output annotations (wfdbflush)
void annotations_close_all();  // closes every annotator (wfdbquit, exit)

}  // namespace wfdb
