#!/usr/bin/env bash
# CI run of the fuzz targets: each for a few seconds (default 25; ten targets,
# about four and a half minutes in all) over its corpus. Fails on any finding.
# Long runs by hand: bash fuzz/run.sh 3600, or to a number of executions
# bash fuzz/campaign.sh (see fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_deps
exec bash fuzz/run.sh "${VORD_FUZZ_SECONDS:-25}"
