#!/usr/bin/env bash
# Leak check of the modules in Octave: runs octave/leak/leak_sequence.m (every
# module, thousands of calls, every module also raising) under valgrind for N
# and 2N rounds and compares the definitely lost bytes. Nothing may grow with
# the number of calls; losses in our own code (the library, the modules) must
# be none at all.
#   bash scripts/leak_check.sh [N]     (default 20 rounds, about 130 calls each)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
n=${1:-20}
build=${VORD_OCTAVE_BUILD:-$root/build/octave}
for tool in valgrind octave-cli mkoctfile; do
  command -v $tool >/dev/null || { echo "leak_check: $tool is needed" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -DVORD_MEX_HOST=octave -DVORD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

scratch=$(mktemp -d /tmp/vord-leak.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# run <rounds>: prints "<definitely lost bytes> <in our code> <in Octave's input wrappers> <at Octave's start>"
run() {
  local rounds=$1 log="$scratch/valgrind-$1.log" work="$scratch/work-$1"
  mkdir -p "$work"
  (cd "$work" && WFDB="$work" HOME="$work" timeout -k 10 1800 valgrind --leak-check=full \
     --show-leak-kinds=definite --num-callers=30 --keep-debuginfo=yes --log-file="$log" \
     octave-cli --no-history --norc --no-window-system --eval \
     "addpath('$build/mex'); addpath('$root/octave/leak'); leak_sequence($rounds); disp('leak_sequence done')" \
     >"$scratch/octave-$rounds.out" 2>&1) || { cat "$scratch/octave-$rounds.out" >&2; return 1; }
  grep -q 'leak_sequence done' "$scratch/octave-$rounds.out" || { cat "$scratch/octave-$rounds.out" >&2; return 1; }
  mkdir -p "$root/build" && cp "$log" "$root/build/leak-check-$rounds.log"
  # Definitely lost bytes by loss record (records are separated by "==pid== "
  # lines): in our code (a frame in the library or a module), in Octave's own
  # mxArray wrappers of inputs (mxGetN/mxGetDimensions keep a dimension list
  # that Octave 7 never frees), made while Octave's interpreter was being
  # built (once a run: valgrind finds a pointer to some of them at the exit
  # in one run and not in the next; 150 KB of class definitions were seen
  # to come and go), and in total.
  awk 'BEGIN { RS = "\n==[0-9]+== \n" }
       /definitely lost in loss record/ {
         match($0, /[0-9,]+ (\([0-9,]+ direct, [0-9,]+ indirect\) )?bytes/)
         s = substr($0, RSTART, RLENGTH); sub(/ .*/, "", s); gsub(/,/, "", s)
         total += s
         if ($0 ~ /mxArray_octave_value::get_dimensions/) host += s
         else if ($0 ~ /(libwfdb|VORD_|mexstub|vord_frame)/) ours += s
         else if ($0 ~ /octave::interpreter::interpreter\(/) start += s
       }
       END { printf "%d %d %d %d\n", total, ours, host, start }' "$log"
}

read -r lost1 ours1 host1 start1 < <(run "$n")
read -r lost2 ours2 host2 start2 < <(run $((2 * n)))
echo "rounds $n: definitely lost $lost1 bytes ($ours1 in our code, $host1 in Octave's input wrappers, $start1 at Octave's start)"
echo "rounds $((2 * n)): definitely lost $lost2 bytes ($ours2 in our code, $host2 in Octave's input wrappers, $start2 at Octave's start)"
status=0
if [ "$ours1" != 0 ] || [ "$ours2" != 0 ]; then
  echo "leak_check: losses in the library or the modules (see build/leak-check-*.log)"; status=1
fi
# Octave's own one-time losses vary a little from run to run (about a kilobyte
# seen); growth beyond this slack is a loss per call.
slack=${VORD_LEAK_SLACK:-4096}
if [ $((lost2 - host2 - start2)) -gt $((lost1 - host1 - start1 + slack)) ]; then
  echo "leak_check: definitely lost bytes grow with the number of calls"; status=1
fi
if [ "$host2" -gt "$host1" ]; then
  echo "leak_check: note: Octave's own input wrappers lose $((host2 - host1)) more bytes (mxGetN/mxGetDimensions of inputs)"
fi
[ $status = 0 ] && echo "leak_check: nothing grows with the number of calls"
exit $status
