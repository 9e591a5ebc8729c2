#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root), builds the
# library, the MEX stand-in and every module, and runs every test: the C++
# unit and module tests (ctest) and the Octave end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps

jobs=$(nproc)
cmake -S . -B build/stub -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/stub -j"$jobs"
ctest --test-dir build/stub -j"$jobs" --output-on-failure

if [ -f scripts/octave_tests.sh ]; then
  bash scripts/octave_tests.sh
fi
