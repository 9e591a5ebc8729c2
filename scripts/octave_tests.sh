#!/usr/bin/env bash
# Builds the modules for Octave (build/octave, or $VORD_OCTAVE_BUILD) and runs
# the Octave tests: the %! blocks of every module's help file and of the
# high-level layer (highlevel/), and the cross-module suites of octave/tests.
# Each file's tests run in a scratch
# folder of their own, their current folder, which is first in the WFDB path
# ('.'); they write their own records there. The real records of
# ../shared/records follow it in the path when that folder exists.
# Ends with "N passed, N failed"; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${VORD_OCTAVE_BUILD:-$root/build/octave}

if ! command -v octave-cli >/dev/null || ! command -v mkoctfile >/dev/null; then
  echo "octave_tests: octave-cli and mkoctfile are needed (Debian: octave liboctave-dev)" >&2
  exit 1
fi

# Build output goes to a log, shown when the build fails.
log=$(mktemp /tmp/vord-octave-build.XXXXXX)
if ! { cmake -S "$root" -B "$build" -DVORD_MEX_HOST=octave -DVORD_BUILD_TESTS=OFF &&
       cmake --build "$build" -j"$(nproc)" &&
       # The package tarball, which the package suite installs into a scratch prefix.
       cmake --build "$build" --target octave_package; } >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "octave_tests: the Octave build failed (full log: $log)" >&2
  exit 1
fi
rm -f "$log"
package=$(ls -t "$build"/vord-*.tar.gz | head -n 1)

scratch=$(mktemp -d /tmp/vord-octave-tests.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
wfdb_path="."
shared=""
if [ -d "$root/../shared/records" ]; then
  shared=$(cd "$root/../shared/records" && pwd)
  wfdb_path="$wfdb_path $shared"
fi

cd "$scratch"
# HOME in the scratch folder: Octave writes nothing into the user's own.
WFDB="$wfdb_path" VORD_SHARED_RECORDS="$shared" VORD_OCTAVE_PACKAGE="$package" HOME="$scratch" \
  timeout -k 10 1800 octave-cli --no-history --norc --no-window-system --eval \
  "addpath('$root/octave'); run_tests('$build/mex', '$root/octave/tests', '$root/highlevel')"
