#!/usr/bin/env bash
# Runs the benchmarks by hand: the library benchmark, then the Octave timings,
# vord_map's batch (on a two-server cluster too, as root) and the memory probe
# over the records it generated.
#   bash bench/run.sh [records-folder] [google-benchmark flags]
# Each figure is the best of 5 repetitions (set BENCH_FLAGS to change that).
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-/tmp/vord-bench-records}
shift || true
mkdir -p "$records"
records=$(cd "$records" && pwd)
if [ -d ../shared/records ]; then export VORD_RECORDS=$(cd ../shared/records && pwd); fi
flags=${BENCH_FLAGS:---benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.3}
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVORD_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" --target bench_library
# shellcheck disable=SC2086
build/bench/bin/bench_library --records="$records" $flags "$@"
if command -v octave-cli >/dev/null; then
  cmake -S . -B build/octave-bench -DCMAKE_BUILD_TYPE=Release -DVORD_BUILD_TESTS=OFF -DVORD_MEX_HOST=octave >/dev/null
  cmake --build build/octave-bench -j"$(nproc)"
  mex=$(pwd)/build/octave-bench/mex
  floor=$(pwd)/build/octave-bench/bench
  bench=$(pwd)/bench
  highlevel=$(pwd)/highlevel
  echo
  (cd "$records" && timeout 1800 octave-cli --no-history --norc \
     --eval "addpath('$mex'); addpath('$floor'); addpath('$bench'); octave_bench")
  echo
  # The high-level layer: vord_read of record 100 and vord_map's workers.
  (cd "$records" && timeout 1800 octave-cli --no-history --norc \
     --eval "addpath('$highlevel'); addpath('$mex'); addpath('$bench'); highlevel_bench")
  echo
  # vord_map over the 48-record batch with 1 to 12 workers, and (as root,
  # where network namespaces can be made) on a two-server cluster in them.
  if [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && command -v unshare >/dev/null &&
     command -v setpriv >/dev/null && [ -x /usr/libexec/octave-pserver ]; then
    VORD_CLUSTER_PATH=$bench VORD_CLUSTER_RECORDS=$records \
      VORD_CLUSTER_CLIENT="addpath('$bench'); batch_bench('cluster', @HOSTS@)" bash octave/tests/cluster.sh "$mex"
  else
    (cd "$records" && timeout 1800 octave-cli --no-history --norc \
       --eval "addpath('$highlevel'); addpath('$mex'); addpath('$bench'); batch_bench")
  fi
  echo
  # Each probe in a fresh Octave, so that earlier calls leave no peak behind.
  probes=("b212s2m30 2" "b16s2m30 2" "b212s2h24 2" "bms80 3")
  if [ -n "${VORD_RECORDS:-}" ]; then probes+=("100 2"); fi
  for probe in "${probes[@]}"; do
    set -- $probe
    (cd "$records" && WFDB=". ${VORD_RECORDS:-}" timeout 600 octave-cli --no-history --norc \
       --eval "addpath('$mex'); addpath('$bench'); memory_probe('$1', $2)")
  done
fi
