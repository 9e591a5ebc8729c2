// The one library instance: every piece of state the library keeps lives in
// the Instance structure below, one member per concern. Each concern's state
// type is declared in that concern's own header.
#pragma once

#include <atomic>
#include <new>
#include <exception>

#include "files.hpp"
#include "messages.hpp"
#include "path.hpp"
#include "record.hpp"
#include "signal_input.hpp"
#include "signal_output.hpp"
#include "output_header.hpp"
#include "annotations.hpp"
#include "conversions.hpp"

namespace wfdb {

struct Instance {
    MessageState messages;
    FileState files;
    PathState path;
    RecordState record;
    InputState input;
    OutputState output;
    OutputHeaderState output_header;
    AnnotationState annotations;
    ConversionState conversions;
};

// The process-wide instance, created on first use. Reached through one
// pointer load, without a guard check or a call: getvec's per-vector path
// cannot afford either (instance_made() is null until the first entry point
// called makes it). Never destroyed: exit handlers that flush output files
// run after static destructors could otherwise have torn the state down.
Instance *make_instance();  // out of line and once, safe from any thread
extern std::atomic<Instance *> made_instance;  // set by make_instance
inline Instance *instance_made() { return made_instance.load(std::memory_order_acquire); }
inline Instance &instance() {
    Instance *p = instance_made();
    if (__builtin_expect(p == nullptr, 0)) p = make_instance();
    return *p;
}

// Runs the body of a C entry point so that no C++ exception ever crosses the
// C boundary: an exception becomes a library message and the failure value.
template <class Result, class Body>
Result guarded(const char *function, Result on_failure, Body &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        report("%s: insufficient memory\n", function);
    } catch (const std::exception &e) {
        report("%s: %s\n", function, e.what());
    } catch (...) {
        report("%s: internal error\n", function);
    }
    return on_failure;
}

template <class Body>
void guarded_void(const char *function, Body &&body) noexcept {
    guarded(function, 0, [&] { body(); return 0; });
}

}  // namespace wfdb

// Marks a definition of the public C interface for export from the shared
// library (everything else is hidden).
#define WFDB_API extern "C" __attribute__((visibility("default")))
