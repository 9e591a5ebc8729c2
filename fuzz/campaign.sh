#!/usr/bin/env bash
# Deep runs: each target to a number of executions (default ten million;
# modules a fifth of it), at most VORD_FUZZ_PARALLEL (default 5) processes at
# once, then its corpus minimised (-merge=1) into fuzz/corpus/<target>/.
#   bash fuzz/campaign.sh [executions] [target...]
# VORD_FUZZ_SECONDS caps each target's time (-max_total_time) where the
# executions cannot be reached in the time at hand. VORD_FUZZ_FORK=N runs each target in N worker processes (-fork=N; they
# count against the parallel limit). Figures (target, executions, seconds, findings, corpus files before and
# after minimising) are appended to build/fuzz/campaign.tsv; findings land in
# build/fuzz/findings/<target>/ as with fuzz/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/options.sh
runs=${1:-10000000}
shift || true
build=$(pwd)/build/fuzz
parallel=${VORD_FUZZ_PARALLEL:-5}
fork=${VORD_FUZZ_FORK:-1}
fork_options=()
[ "$fork" -gt 1 ] && fork_options=(-fork="$fork")
[ -n "${VORD_FUZZ_SECONDS:-}" ] && fork_options+=(-max_total_time="$VORD_FUZZ_SECONDS")
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORD_BUILD_TESTS=OFF \
  -DVORD_FUZZ=ON -DVORD_SANITIZE=ON >/dev/null
cmake --build "$build" -j4 --target fuzz_targets >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log"; exit 1; }
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for exe in "$build"/bin/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi

one() {
  local target=$1 n=$runs
  [ "$target" = modules ] && n=$((runs / 5))
  local exe="$build/bin/fuzz_$target" work="$build/corpus/$target" findings="$build/findings/$target"
  local log="$build/$target.campaign.log"
  mkdir -p "$work" "$findings"
  [ -d "fuzz/corpus/$target" ] && cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  target_options "$target"
  local start=$SECONDS
  ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$exe" "$work" -runs="$n" "${options[@]}" \
    "${fork_options[@]}" -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || true
  local took=$((SECONDS - start))
  local done_runs
  if [ "$fork" -gt 1 ]; then
    # Fork mode: the parent's status lines ("#N: cov: ...") count every
    # worker; the final statistics are those of one job.
    done_runs=$(grep -a -o '^#[0-9]*: cov' "$log" | tail -1 | tr -dc '0-9')
  else
    done_runs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  fi
  local before
  before=$(ls "$work" | wc -l)
  # Minimise into a fresh folder, then replace the kept corpus with it.
  local fresh="$build/merged/$target"
  rm -rf "$fresh" && mkdir -p "$fresh"
  ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$exe" -merge=1 "${options[@]}" "$fresh" "$work" \
    >"$build/$target.merge.log" 2>&1 || true
  if [ "$(ls "$fresh" | wc -l)" -gt 0 ]; then
    rm -rf "fuzz/corpus/$target" && mkdir -p "fuzz/corpus/$target" && cp "$fresh"/* "fuzz/corpus/$target/"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$target" "${done_runs:-?}" "$took" "$(ls "$findings" | wc -l)" \
    "$before" "$(ls "fuzz/corpus/$target" 2>/dev/null | wc -l)" >>"$build/campaign.tsv"
}

printf 'target\texecutions\tseconds\tfindings\tcorpus\tminimised\n' >>"$build/campaign.tsv"
for target in "${targets[@]}"; do
  while [ $(($(jobs -rp | wc -l) * fork)) -ge "$parallel" ]; do wait -n || true; done
  one "$target" &
done
wait
column -t -s $'\t' "$build/campaign.tsv"
