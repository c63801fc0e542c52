#!/usr/bin/env bash
# The program's main job on the bundled sample. Until the application exists this is a placeholder that says so.
set -euo pipefail
echo "Lumivane: no runnable program has been built yet; 'make test' builds and tests the library."
