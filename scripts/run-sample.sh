#!/usr/bin/env bash
# The program's main job on the bundled sample: the sample CT series (made at build time from formulas by
# scripts/make-sample-series.py) is loaded from its RLE copy into a DICOM scan, so the run goes through a pixel
# codec, its volume rendering is written to <build>/sample/specimen-volume.png and its isosurface at a bone-like
# value to <build>/sample/specimen-surface.png; with a display the pictures are also shown in a window until it
# is closed. The sample resources are packed into a bundle as before.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/sample/Lumivane.bundle"
mkdir -p "$(dirname "$out")"
"$build/tools/bundle/bundle" pack "$root/data/sample-bundle" "$out"
"$build/tools/bundle/bundle" list "$out"
echo
"$build/tools/showspecimen/showspecimen" "$build/sample/ct-rle" "$build/sample"
