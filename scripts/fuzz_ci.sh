#!/usr/bin/env bash
# CI run of the fuzz targets: each for a few seconds (default 25; five targets,
# under three minutes in all) over its seed corpus. Fails on any finding.
# Long runs by hand: bash fuzz/run.sh 3600 (see fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps
exec bash fuzz/run.sh "${VORD_FUZZ_SECONDS:-25}"
