#!/usr/bin/env bash
# Installs the DevTools-protocol client that the inspector's end-to-end tests
# drive, at the versions pinned in tools/inspect_client/package.json, into
# build/node/inspect (never into the repository).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
recipe="$root/tools/inspect_client"
work="$root/build/node/inspect"

mkdir -p "$work"
if [[ ! -f "$work/node_modules/chrome-remote-interface/package.json" ||
      "$recipe/package.json" -nt "$work/node_modules/.installed" ]]; then
  echo "setup: installing the DevTools-protocol client for the inspector tests"
  cp "$recipe/package.json" "$work/"
  (cd "$work" && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$work/node_modules/.installed"
fi
