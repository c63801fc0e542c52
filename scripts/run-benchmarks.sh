#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own figures and the peer's ratio.
set -euo pipefail
build=$1
found=0
for program in "$build"/bench/*Bench; do
  [[ -x "$program" ]] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true
done
((found)) || echo "No benchmarks are built yet."
