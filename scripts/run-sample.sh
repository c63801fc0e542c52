#!/usr/bin/env bash
# The program's main job on the bundled sample. Until the application exists: pack the sample resource folder
# data/sample-bundle/ into a bundle with tools/bundle and list what it holds.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/sample/Lumivane.bundle"
mkdir -p "$(dirname "$out")"
"$build/tools/bundle/bundle" pack "$root/data/sample-bundle" "$out"
"$build/tools/bundle/bundle" list "$out"
