#!/bin/sh
# Builds the show for web browsers into build-web/: index.html, the page's
# script and style, orvanth.js/.wasm (the show), orvanth-check.js/.wasm (the
# page's check mode) and the default data (orvanth.dat, "(velkora.xm").
# Serve the folder over HTTP and open index.html (./demo.sh --web does).
#   scripts/build-web.sh [CMAKE_OPTION...]   (passed on, e.g. -DORVANTH_WERROR=ON)
#
# The program is built by Debian's emscripten from the same driver, scenes
# and SDL platform layer as the native one. SDL2, libopenmpt, libjpeg-turbo
# and zlib are built for wasm from Debian's source packages of exactly the
# versions the native build links (the same song mixing, the same decoded
# pictures). The source packages come through a private apt source list and
# state directory; the system's own lists are never touched. The built
# libraries are kept between runs in a cache folder, keyed by the versions,
# the compiler and the recipe:
#   ORVANTH_WEB_CACHE   the cache folder (default ~/.cache/orvanth-web)
# A mirror that cannot be reached ends the build with a message, it does not
# wait for ever.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/debian-sources.sh
./scripts/install-deps.sh

# Debian's emscripten finds acorn (its JavaScript optimiser's parser) here
# when the machine's Node.js is not Debian's own.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs=$(nproc)

# ---- The libraries -------------------------------------------------------
# SDL2, libopenmpt and libjpeg-turbo: the source versions of the native
# build's installed packages. zlib serves only the check mode's checksums
# and the dump's PNG picture, which every version computes and decodes
# alike: the release's own version, whose sources every mirror keeps
# (security updates' sources are not always reachable where their binaries
# are).
arch=$(dpkg --print-architecture)
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
source_version() {
    dpkg-query -W -f='${source:Package}=${source:Version}' "$1:$arch"
}
packages="$(source_version libsdl2-dev) $(source_version libopenmpt-dev) $(source_version libjpeg62-turbo-dev) zlib/$suite"

cache=${ORVANTH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvanth-web}
mkdir -p "$cache"
key=$( { echo "$packages"; emcc --version | head -n 1; cat web/libs/libs.mk web/libs/jpeg_zlib.mk web/libs/openmpt_xm_only.mk web/libs/openmpt_xm_only.cpp; } |
       sha256sum | cut -c1-16)
libs="$cache/libs-$key"
sources="$cache/sources-$key"

if [ ! -f "$libs/built" ]; then
    echo "Building SDL2, libopenmpt, libjpeg-turbo and zlib for wasm (cached in $libs)"
    fetch_debian_sources build-web.sh "$cache" "$sources" $packages
    work="$cache/work-$key.$$"
    rm -rf "$work"
    mkdir -p "$work/src"
    trap 'rm -rf "$work"' EXIT
    unpack_debian_sources "$sources" "$work/src" $packages
    make -s -f web/libs/libs.mk -j"$jobs" OUT="$work/out" \
        SDL="$work/src/libsdl2" OPENMPT="$work/src/libopenmpt" \
        JPEG="$work/src/libjpeg-turbo" ZLIB="$work/src/zlib"
    rm -rf "$libs"
    mkdir -p "$libs"
    mv "$work/out/include" "$work/out/lib" "$libs/"
    ls "$sources"/*/*.dsc | sed 's|.*/||' > "$libs/built"
    rm -rf "$work" "$sources"
    trap - EXIT
fi

# ---- The default data, from the native build ----------------------------
if [ ! -f build/data/orvanth.dat ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build build -j"$jobs" --target orvanth_data
fi

# ---- The show ------------------------------------------------------------
emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release -DORVANTH_WEB_LIBS="$libs" "$@" > /dev/null
cmake --build build-web/cmake -j"$jobs"

out=build-web
cp web/index.html web/page.js web/page.css "$out/"
cp build-web/cmake/orvanth.js build-web/cmake/orvanth.wasm \
   build-web/cmake/orvanth-check.js build-web/cmake/orvanth-check.wasm "$out/"
cp build/data/orvanth.dat "build/data/(velkora.xm" "$out/"
echo "The browser version is in $root/$out (serve it over HTTP and open index.html)"
