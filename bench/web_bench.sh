#!/bin/sh
# What the browser version costs, in the system's Chromium (headless, 60 Hz):
#   scenes  each scene's frame time in wasm with SIMD128 against the same
#           scene natively, in the same run (orvanth-scene-times, both ways)
#   bytes   what a first visit transfers (.wasm, .js, data)
#   frames  the live page over the whole show (about four minutes): frames
#           dropped, counted from requestAnimationFrame timestamps
#   loop    handing control to the browser once a pass: the program's own
#           loop with Asyncify waits (as the show does) against the
#           browser's main loop calling one pass; the scenes' frame times
#           and the rest of each animation-frame callback
#   seeks   the live page: a move to each of the costliest moments until
#           its frame is on the canvas
# Usage: bench/web_bench.sh [scenes|bytes|frames|loop|seeks ...]   (default: all five)
set -e
cd "$(dirname "$0")/.."
./scripts/build-web.sh > /dev/null
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake --build build -j"$(nproc)" --target orvanth-scene-times orvanth-seek-times orvanth_data > /dev/null
cmake --build build-web/cmake -j"$(nproc)" --target orvanth-scene-times orvanth-loop-asyncify orvanth-loop-mainloop > /dev/null
for p in orvanth-scene-times orvanth-loop-asyncify orvanth-loop-mainloop; do
    cp "build-web/cmake/$p.js" "build-web/cmake/$p.wasm" build-web/
done
./tests/web/run.sh --install-only
for what in ${*:-scenes bytes frames loop seeks}; do
    node bench/web_bench.mjs "$what"
done
