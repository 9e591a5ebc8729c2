#!/usr/bin/env bash
# Demo: builds the modules for Octave, then in Octave writes a two-signal ECG
# record with beat labels (vord_write, vord_write_annotations), reads it back
# (vord_read, vord_read_annotations) and plots a few seconds of it, with the
# labels, to a PNG (vord_plot). Needs no network and no records of its own.
#   bash scripts/demo.sh            the generated record vord_demo
#   bash scripts/demo.sh RECORD     a record of yours, found along $WFDB
# The record and the PNG go to build/demo (or $VORD_DEMO_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
install_deps

build=${VORD_OCTAVE_BUILD:-$root/build/octave}
out=${VORD_DEMO_DIR:-$root/build/demo}
log=$(mktemp /tmp/vord-demo-build.XXXXXX)
if ! { cmake -S "$root" -B "$build" -DVORD_MEX_HOST=octave -DVORD_BUILD_TESTS=OFF &&
       cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "demo: the Octave build failed (full log: $log)" >&2
  exit 1
fi
rm -f "$log"
mkdir -p "$out"
out=$(cd "$out" && pwd)

record=${1:-}
record=${record//\'/\'\'}   # quoted for Octave
# The demo folder comes first in the path. The generated record needs nothing
# else; a record of yours is looked up along your WFDB path, or the library's
# default one (which ends with PhysioNet's server).
if [ -z "$record" ]; then
  export WFDB="."
elif [ -n "${WFDB:-}" ]; then
  export WFDB=". $WFDB"
fi
cd "$out"
timeout -k 10 600 octave-cli --no-history --norc --no-window-system --eval \
  "addpath('$root/highlevel'); addpath('$build/mex'); addpath('$root/octave'); png = vord_demo('$record'); printf('plot saved: %s\n', png);"
