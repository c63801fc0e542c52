#!/usr/bin/env bash
# Runs the tests of one build folder: scripts/run-tests.sh <build folder> <jobs> [ctest options...]
# The display tests get an Xvfb server of their own for the run. They drive a real X server whose timing a loaded
# machine can upset, so each display suite gets up to three tries; every other suite must pass at its first. Each
# ctest test is a whole GoogleTest suite, hence the generous time limit (a hang still ends).
set -euo pipefail
build=$1
jobs=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

cd "$build"
if [[ " $* " == *" -L "* || " $* " == *" -LE "* ]]; then
  # The caller chose the labels.
  ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
  exit 0
fi
ctest --output-on-failure --timeout 600 -j "$jobs" -L display --repeat until-pass:3 "$@"
ctest --output-on-failure --timeout 600 -j "$jobs" -LE display "$@"
