// Signal output: the open output signals and their writing.
#pragma once

namespace wfdb {

struct OutputState {};

long output_time();       // number of putvec calls so far
void output_flush_all();  // writes out everything buffered (wfdbflush)
void output_close_all();  // flushes and closes every output signal (wfdbquit, exit)

}  // namespace wfdb
