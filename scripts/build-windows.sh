#!/bin/sh
# Builds the show for 64-bit Windows into build-windows/: orvanth.exe,
# orvanth-render.exe and the tests, then build-windows/orvanth-win64.zip
# (what a player unzips and double-clicks) and orvanth-win64-sources.zip
# (the exact sources of everything in it).
#   scripts/build-windows.sh [CMAKE_OPTION...]   (passed on, e.g. -DORVANTH_WERROR=ON)
#
# The programs are built by Debian's mingw-w64 compilers from the same
# driver, scenes and platform layers as the native ones (the CMake preset
# windows, cmake/x86_64-w64-mingw32.cmake); the build's own programs and
# the tests run under Wine (ctest --preset windows). SDL2, libopenmpt,
# libjpeg-turbo, x264 and FFmpeg are built for Windows from Debian's source
# packages of exactly the versions the native build links (the same song
# mixing, the same decoded pictures, the same encoders), only the parts the
# programs use (windows/libs/libs.mk); zlib is Debian's mingw package. The
# source packages come through a private apt source list and state
# directory; the system's own lists are never touched. The built libraries
# and the source packages are kept between runs in a cache folder, keyed by
# the versions, the compilers and the recipe:
#   ORVANTH_WINDOWS_CACHE   the cache folder (default ~/.cache/orvanth-windows)
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/debian-sources.sh
./scripts/install-deps.sh
jobs=$(nproc)

# ---- The libraries -------------------------------------------------------
# The source versions of the native build's installed packages: SDL2,
# libopenmpt, libjpeg-turbo and FFmpeg from their development packages,
# x264 from the library the native FFmpeg links; zlib, whose every version
# works alike here, the release's own (security updates' sources are not
# always reachable where their binaries are).
arch=$(dpkg --print-architecture)
source_version() {
    dpkg-query -W -f='${source:Package}=${source:Version}' "$1"
}
x264_library=$(dpkg-query -W -f='${Package}\n' 'libx264-[0-9]*' 2>/dev/null | head -n 1)
if [ -z "$x264_library" ]; then
    echo "build-windows.sh: no x264 library is installed (libx264-NNN, which the native FFmpeg needs)" >&2
    exit 1
fi
built="$(source_version libsdl2-dev:"$arch") $(source_version libopenmpt-dev:"$arch") \
$(source_version libjpeg62-turbo-dev:"$arch") $(source_version "$x264_library:$arch") \
$(source_version libavcodec-dev:"$arch")"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
packages="$built zlib/$suite"

cache=${ORVANTH_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvanth-windows}
mkdir -p "$cache"
key=$( { echo "$packages"; x86_64-w64-mingw32-g++-posix --version | head -n 1; nasm -v;
         dpkg-query -W -f='${Version}\n' googletest;
         cat windows/libs/libs.mk web/libs/jpeg_zlib.mk web/libs/openmpt_xm_only.mk web/libs/openmpt_xm_only.cpp; } |
       sha256sum | cut -c1-16)
libs="$cache/libs-$key"
sources="$cache/sources-$key"

if [ ! -f "$libs/built" ]; then
    echo "Building SDL2, libopenmpt, libjpeg-turbo, x264, FFmpeg and GoogleTest for Windows (cached in $libs)"
    fetch_debian_sources build-windows.sh "$cache" "$sources" $packages
    work="$cache/work-$key.$$"
    rm -rf "$work"
    mkdir -p "$work/src"
    trap 'rm -rf "$work"' EXIT
    unpack_debian_sources "$sources" "$work/src" $packages
    started=$(date +%s)
    make -s -f windows/libs/libs.mk -j"$jobs" OUT="$work/out" \
        SDL="$work/src/libsdl2" OPENMPT="$work/src/libopenmpt" JPEG="$work/src/libjpeg-turbo" \
        X264="$work/src/x264" FFMPEG="$work/src/ffmpeg" ZLIB="$work/src/zlib"
    echo "The libraries took $(( $(date +%s) - started )) s"
    rm -rf "$libs"
    mkdir -p "$libs"
    mv "$work/out/include" "$work/out/lib" "$work/out/licences" "$libs/"
    ls "$sources"/*/*.dsc | sed 's|.*/||' > "$libs/built"
    rm -rf "$work"
    trap - EXIT
fi

# ---- The programs, the tests and the zips ---------------------------------
cmake --preset windows -DORVANTH_WINDOWS_LIBS="$libs" -DORVANTH_WINDOWS_SOURCES="$sources" "$@" > /dev/null
cmake --build --preset windows -j"$jobs"
echo "The Windows programs are in $root/build-windows/orvanth-win64.zip" \
     "($(du -k build-windows/orvanth-win64.zip | cut -f1) KiB; their sources beside it)"
