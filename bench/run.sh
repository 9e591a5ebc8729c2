#!/usr/bin/env bash
# Runs the benchmarks by hand: the library benchmark, then the Octave timings
# and the memory probe over the records it generated.
#   bash bench/run.sh [records-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-/tmp/vord-bench-records}
mkdir -p "$records"
if [ -d ../shared/records ]; then export VORD_RECORDS=$(cd ../shared/records && pwd); fi
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVORD_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" --target bench_library
build/bench/bin/bench_library --records="$records"
if command -v octave-cli >/dev/null; then
  cmake -S . -B build/octave-bench -DCMAKE_BUILD_TYPE=Release -DVORD_BUILD_TESTS=OFF -DVORD_MEX_HOST=octave >/dev/null
  cmake --build build/octave-bench -j"$(nproc)"
  mex=$(pwd)/build/octave-bench/mex
  bench=$(pwd)/bench
  (cd "$records" && octave-cli --no-history --norc --eval "addpath('$mex'); addpath('$bench'); octave_bench")
  (cd "$records" && octave-cli --no-history --norc --eval "addpath('$mex'); addpath('$bench'); memory_probe('b212s2m30', 2)")
fi
