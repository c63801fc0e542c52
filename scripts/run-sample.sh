#!/usr/bin/env bash
# The program's main job on the bundled sample: the sample CT series (made at build time from formulas by
# scripts/make-sample-series.py) is loaded from its RLE copy, so the run goes through a pixel codec, its
# isosurface at a bone-like value is drawn and the picture written to <build>/sample/specimen-surface.png, and its
# volume rendering to <build>/sample/specimen-volume.png; with a display the surface picture is also shown in a
# window until it is closed. The sample resources are packed into a bundle as before.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/sample/Lumivane.bundle"
mkdir -p "$(dirname "$out")"
"$build/tools/bundle/bundle" pack "$root/data/sample-bundle" "$out"
"$build/tools/bundle/bundle" list "$out"
echo
"$build/tools/showspecimen/showspecimen" "$build/sample/ct-rle" "$build/sample"
