#!/usr/bin/env bash
# Builds everything (library, MEX stand-in, every module, every test) with
# AddressSanitizer and UndefinedBehaviorSanitizer into build/asan (or
# $VORD_ASAN_BUILD) and runs the whole ctest suite under them. Any report
# stops the test that made it and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VORD_ASAN_BUILD:-build/asan}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORD_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"
# The test programs dlopen the modules (and through them libwfdb, libcurl,
# libFLAC). intercept_tls_get_addr=0: with dlopen'ed libraries that have
# thread-local storage, the leak checker's record of dynamic TLS ranges is
# wrong on this glibc and its tracer crashes at exit. fast_unwind_on_malloc=0
# keeps leak stacks through the modules complete. The library stays loaded
# (NODELETE), so what it still holds at exit is reachable, not a leak.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:${LSAN_OPTIONS:-}"
ctest --test-dir "$build" -j"$jobs" --timeout 600 --output-on-failure  # a hung test fails, never the run
