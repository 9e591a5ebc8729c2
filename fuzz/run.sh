#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and reports executions and findings.
#   bash fuzz/run.sh [seconds-per-target] [target...]   (default 600 s, every target)
# Needs clang and its sanitizer runtime (Debian clang, libclang-rt-14-dev).
# The corpora grow in build/fuzz/corpus/<target>/ (seeded from fuzz/corpus/);
# findings (crash-*, leak-*, oom-*, timeout-*) are kept in
# build/fuzz/findings/<target>/; each one becomes a regression test. Replay one
# with build/fuzz/bin/fuzz_<target> <file> (for modules, VORD_FUZZ_TRACE=1
# names each call and its inputs).
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/options.sh
seconds=${1:-600}
shift || true
build=$(pwd)/build/fuzz   # absolute: the targets change their working folder
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORD_BUILD_TESTS=OFF \
  -DVORD_FUZZ=ON -DVORD_SANITIZE=ON >/dev/null
mkdir -p "$build"
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log"; exit 1; }
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for exe in "$build"/bin/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi
status=0
printf '%-12s %12s %9s %7s\n' target executions findings corpus
for target in "${targets[@]}"; do
  exe="$build/bin/fuzz_$target"
  work="$build/corpus/$target"; findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  [ -d "fuzz/corpus/$target" ] && cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  log="$build/$target.log"
  target_options "$target"
  set +e
  ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$exe" "$work" -max_total_time="$seconds" \
    "${options[@]}" -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  set -e
  runs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  found=$(ls "$findings" | wc -l)
  printf '%-12s %12s %9s %7s\n' "$target" "${runs:-?}" "$found" "$(ls "$work" | wc -l)"
  if [ "$found" != 0 ]; then status=1; grep -a -E "ERROR|SUMMARY|runtime error|fuzz_modules:" "$log" | head -5 || true; fi
done
exit $status
