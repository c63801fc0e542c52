#!/usr/bin/env bash
# Runs the tests of one build folder: scripts/run-tests.sh <build folder> <jobs> [ctest options...]
# The display tests get an Xvfb server of their own for the run.
set -euo pipefail
build=$1
jobs=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

cd "$build"
ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
