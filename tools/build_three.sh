#!/usr/bin/env bash
# Builds lib/velmar/three-0.186.1-fx.js: three.js and its post-processing
# addons as one classic script that defines the global THREE. The npm packages
# go into build/node/three (never into the repository); nothing is done when
# the bundle already exists and is newer than the recipe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
recipe="$root/tools/three"
out="$root/lib/velmar/three-0.186.1-fx.js"
work="$root/build/node/three"

if [[ -s "$out" && "$out" -nt "$recipe/package.json" && "$out" -nt "$recipe/entry.js" ]]; then
  exit 0
fi

mkdir -p "$work" "$(dirname "$out")"
cp "$recipe/package.json" "$recipe/entry.js" "$work/"
if [[ ! -f "$work/node_modules/three/package.json" || ! -x "$work/node_modules/.bin/esbuild" ||
      "$recipe/package.json" -nt "$work/node_modules/.installed" ]]; then
  echo "setup: installing three.js and esbuild for the bundle"
  (cd "$work" && npm install --no-package-lock --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$work/node_modules/.installed"
fi

# V8 10.2 is the engine that runs the bundle: target its Chromium release.
"$work/node_modules/.bin/esbuild" "$work/entry.js" --bundle --format=iife \
  --global-name=THREE --target=chrome102 --legal-comments=inline \
  --log-level=warning --outfile="$out.part"
mv "$out.part" "$out"
echo "setup: built ${out#"$root"/}"
