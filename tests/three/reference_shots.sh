#!/usr/bin/env bash
# Installs playwright-core into build/node/chromium when missing and draws the
# reference frames of tests/three/scenes.js with Chromium's WebGL into the
# folder given (default tests/three/reference, the committed frames).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$root/build/node/chromium"
if [[ ! -f "$work/node_modules/playwright-core/package.json" ]]; then
  mkdir -p "$work"
  cp "$root/tests/three/chromium/package.json" "$work/"
  (cd "$work" && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
fi
"$root/tools/build_three.sh"
node "$root/tests/three/reference_shots.js" "${1:-$root/tests/three/reference}" "${@:2}"
