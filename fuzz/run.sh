#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and reports executions and findings.
#   bash fuzz/run.sh [seconds-per-target]      (default 600; CI uses a few seconds)
# Needs clang and its sanitizer runtime (Debian clang, libclang-rt-14-dev).
# Findings (crash-*, leak-*, timeout-*) are kept in build/fuzz/findings/<target>/;
# each one becomes a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=$(pwd)/build/fuzz   # absolute: the targets change their working folder
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORD_BUILD_TESTS=OFF \
  -DVORD_FUZZ=ON -DVORD_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets
status=0
printf '%-22s %12s %9s\n' target executions findings
for exe in "$build"/bin/fuzz_*; do
  target=${exe##*/fuzz_}
  work="$build/corpus/$target"; findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  [ -d "fuzz/corpus/$target" ] && cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  log="$build/$target.log"
  set +e
  "$exe" "$work" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  found=$(ls "$findings" | wc -l)
  printf '%-22s %12s %9s\n' "$target" "${runs:-?}" "$found"
  if [ "$found" != 0 ]; then status=1; tail -40 "$log"; fi
done
exit $status
