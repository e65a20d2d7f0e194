#!/bin/sh
# What the browser version costs, in the system's Chromium (headless, 60 Hz):
#   scenes  each scene's frame time in wasm with SIMD128 against the same
#           scene natively, in the same run (orvanth-scene-times, both ways)
#   bytes   what a first visit transfers (.wasm, .js, data)
#   frames  the live page over the whole show (about four minutes): frames
#           dropped, counted from requestAnimationFrame timestamps
# Usage: bench/web_bench.sh [scenes|bytes|frames ...]   (default: all three)
set -e
cd "$(dirname "$0")/.."
./scripts/build-web.sh > /dev/null
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake --build build -j"$(nproc)" --target orvanth-scene-times orvanth_data > /dev/null
cmake --build build-web/cmake -j"$(nproc)" --target orvanth-scene-times > /dev/null
cp build-web/cmake/orvanth-scene-times.js build-web/cmake/orvanth-scene-times.wasm build-web/
./tests/web/run.sh --install-only
for what in ${*:-scenes bytes frames}; do
    node bench/web_bench.mjs "$what"
done
