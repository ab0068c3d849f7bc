#!/usr/bin/env bash
# Builds the browser engine and writes build-web/<game>/: index.html, the engine's JavaScript and
# WebAssembly, and the game's files as one package. Usage: web/package.sh games/demo
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:?usage: web/package.sh GAME_FOLDER}"
game="${game%/}"
name="$(basename "$game")"
export NODE_PATH=/usr/share/nodejs
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S web -B build-web/engine -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${launcher[@]}" >/dev/null 2>&1
if ! cmake --build build-web/engine -j "${JOBS:-2}" >build-web/engine/build.log 2>&1; then
  grep -E 'error' build-web/engine/build.log | head -20
  exit 1
fi
grep -E 'warning:' build-web/engine/build.log && exit 1
out="build-web/$name"
rm -rf "$out"
mkdir -p "$out"
cp build-web/engine/advengine.js build-web/engine/advengine.wasm web/engine.js "$out/"
caption="$(sed -n 's/^[[:space:]]*<window>[[:space:]]*\([^[:space:]]*\).*/\1/p' "$game/configs/ruq_config" 2>/dev/null | head -1 | tr _ " ")"
sed "s|@TITLE@|${caption:-$name}|; s|@GAME@|$name|" web/index.html > "$out/index.html"
# The game's folder as /<name> (its recorded sessions included: the browser replays them too).
python3 /usr/share/emscripten/tools/file_packager.py "$out/game.data" --preload "$game@/$name" \
  --js-output="$out/game.data.js" --no-node --use-preload-plugins >/dev/null 2>&1
echo "$out"
