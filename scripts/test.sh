#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root), builds the
# library, the MEX stand-in and every module, and runs every test: the C++
# unit and module tests (ctest), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded run of every fuzz target, a valgrind
# leak check of every module in Octave, vord_map on a two-server cluster in
# network namespaces (skipped where they cannot be made), and the
# Octave end-to-end tests, whose closing line "N passed, N failed" ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps

jobs=$(nproc)
cmake -S . -B build/stub -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/stub -j"$jobs"
ctest --test-dir build/stub -j"$jobs" --timeout 300 --output-on-failure  # a hung test fails, never the run

bash scripts/sanitize_tests.sh
bash scripts/fuzz_ci.sh
# Every module in Octave under valgrind, N and 2N rounds: nothing may grow.
bash scripts/leak_check.sh 10

# vord_map on a two-server cluster in network namespaces made for it (root only).
cmake -S . -B build/octave -DVORD_MEX_HOST=octave -DVORD_BUILD_TESTS=OFF >/dev/null
cmake --build build/octave -j"$jobs" >/dev/null
bash octave/tests/cluster.sh build/octave/mex

# Octave end to end: every module's help-file tests and the cross-module suites.
bash scripts/octave_tests.sh
