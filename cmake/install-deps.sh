#!/usr/bin/env bash
# Installs what a make target needs from Debian's archive, when something is missing: without an
# argument what building and running the engine needs (`make run`); --test adds the test build's
# tools, --bench the benchmarks' references, --fuzz clang's libFuzzer.
# Run as root on Debian 12; does nothing when everything is present.
set -euo pipefail
packages=(
  build-essential cmake pkg-config zlib1g-dev ttf-bitstream-vera nlohmann-json3-dev
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev libsdl-gfx1.2-dev
)
if [ "${1:-}" = "--test" ]; then
  # GoogleTest; the format check (clang-format over `git ls-files`); the real-input tests run
  # the engine under Xvfb and drive it with xdotool; ImageMagick makes and decodes the
  # pictures that picture loading is compared against.
  packages+=(libgtest-dev clang-format git xvfb xdotool imagemagick)
  # The editor grammar's test runs the editor's TextMate engine, two npm packages, on node.
  command -v npm >/dev/null || packages+=(nodejs npm)
fi
if [ "${1:-}" = "--bench" ]; then
  # The references the benchmarks measure against.
  packages+=(lua5.4 python3 libboost-graph-dev)
fi
if [ "${1:-}" = "--web" ]; then
  # The browser build (Emscripten, stb_truetype's and stb_image's headers) and its tests
  # (the system's chromium driven by playwright-core from npm).
  packages+=(emscripten libstb-dev chromium nodejs python3 ccache)
  # npm comes with some builds of nodejs (NodeSource's); Debian's own is a package of its own.
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
