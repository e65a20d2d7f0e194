#!/bin/sh
# Compiles the core library (driver, render, scenes) for WebAssembly with
# Debian's em++ and -msimd128 alone, no SSE emulation (-msse2): the vector
# kernels must build from render/simd.h as SIMD128 code, and no source may
# name a processor's intrinsics. Compile only: the browser build links it.
# The JPEG and zlib headers are the host's (libjpeg62-turbo-dev,
# zlib1g-dev), which is all a compile needs.
# Usage: scripts/check-wasm-core.sh [JOBS]
set -e
cd "$(dirname "$0")/.."
jobs=${1:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

intrinsics=$(grep -rlE '#include <([a-z]*mmintrin|arm_neon|wasm_simd128)\.h>' driver render scenes platform tools || true)
if [ -n "$intrinsics" ]; then
    echo "check-wasm-core: intrinsics headers included by:" $intrinsics
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/include"
for h in jpeglib.h jmorecfg.h jerror.h zlib.h zconf.h; do cp "/usr/include/$h" "$work/include/"; done
cp "/usr/include/$(gcc -dumpmachine)/jconfig.h" "$work/include/"
flags="-std=c++17 -O2 -ffp-contract=off -Wall -Wextra -Werror -msimd128 -I. -I$work/include"

printf '#include "render/simd.h"\n#if !ORVANTH_VECTORS\n#error "no vector kernels for SIMD128"\n#endif\n' > "$work/vectors.cpp"
# shellcheck disable=SC2086
em++ $flags -fsyntax-only "$work/vectors.cpp"

ls driver/*.cpp render/*.cpp scenes/*.cpp | grep -v '^driver/main\.cpp$' |
    # shellcheck disable=SC2086
    xargs -P "$jobs" -I{} sh -c 'em++ '"$flags"' -c "{}" -o "'"$work"'/$(echo "{}" | tr / _).o"'
echo "check-wasm-core: $(ls "$work"/*.o | wc -l) core sources compiled for wasm32 with -msimd128"
