#!/usr/bin/env bash
# Installs what the build and the tests need, and only what is missing:
# Debian packages, V8 from Debian's libnode debs (unpacked into the build
# folder, since libnode-dev cannot be installed beside the machine's Node.js),
# and the npm packages of the three.js bundle and of the inspector tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libegl-dev libx11-dev libasound2-dev
  xvfb xauth xdotool libgl1-mesa-dri libegl-mesa0
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  fonts-liberation fonts-wqy-microhei fonts-noto-color-emoji
  libpng-dev libjpeg62-turbo-dev libwebp-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
  libboost-dev libsimdjson-dev nlohmann-json3-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev curl
  clang libclang-rt-14-dev
  libuv1 libicu72 libc-ares2 libnghttp2-14 libbrotli1 libssl3 zlib1g
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

as_root() { if [[ $(id -u) == 0 ]]; then "$@"; else sudo "$@"; fi; }

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# V8 10.2 from libnode108: headers under usr/include/nodejs/deps/v8/include,
# library under usr/lib/x86_64-linux-gnu.
if [[ ! -f "$deps/libnode/usr/lib/x86_64-linux-gnu/libnode.so.108" || \
      ! -f "$deps/libnode/usr/include/nodejs/deps/v8/include/v8-inspector.h" ]]; then
  echo "setup: fetching libnode108 and libnode-dev"
  mkdir -p "$deps/debs"
  chmod 777 "$deps/debs"   # apt-get download runs as _apt
  (cd "$deps/debs" && rm -f ./*.deb &&
    { apt-get download libnode108 libnode-dev >/dev/null 2>&1 ||
      { as_root apt-get update -qq && apt-get download libnode108 libnode-dev >/dev/null; }; })
  rm -rf "$deps/libnode"
  for deb in "$deps"/debs/*.deb; do dpkg-deb -x "$deb" "$deps/libnode"; done
fi
# The unversioned name for the linker.
ln -sf libnode.so.108 "$deps/libnode/usr/lib/x86_64-linux-gnu/libnode.so"
"$root/tools/build_three.sh"
"$root/tools/install_inspect_client.sh"
