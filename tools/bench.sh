#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
export MESA_SHADER_CACHE_DIR="$root/build/mesa-cache"
for bench in "$root"/build/bench/*_bench; do
  echo "== $(basename "$bench")"
  if [[ -n "${DISPLAY:-}" ]]; then "$bench"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$bench"; fi
done
