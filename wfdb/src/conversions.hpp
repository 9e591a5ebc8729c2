// Conversions: time and date texts, annotation code tables, amplitudes.
#pragma once

namespace wfdb {

struct ConversionState {};

// True if the mnemonic or description of annotation code c was changed by
// setannstr/setanndesc with a positive code (output annotation files then
// carry its definition).
bool annotation_code_modified(int code);

}  // namespace wfdb
