#!/bin/sh
# Installs the Debian packages the show, its tools and its tests need (the
# display tests run the show on Xvfb, with and without openbox, driven by
# xdotool and photographed with xwd; MPFR is the reference of the maths
# tests; the live sound tests start their own PulseAudio server with a null
# sink and record it with parec; the Windows build's are below).
# Only what is missing is installed; sudo is used only when not root.
set -e
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
PACKAGES="cmake g++ make pkg-config libsdl2-dev libopenmpt-dev libjpeg62-turbo-dev zlib1g-dev \
libgtest-dev libgmock-dev googletest libbenchmark-dev libmpfr-dev \
libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg xmp clang libclang-rt-dev time \
libx11-dev xvfb openbox xdotool x11-apps x11-utils pulseaudio pulseaudio-utils \
dpkg-dev file lintian desktop-file-utils emscripten chromium"
# The page's tests drive Chromium from Node.js; a machine with its own
# Node.js keeps it.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"
# The Windows build (scripts/build-windows.sh): mingw-w64's compilers (the
# POSIX thread model, for std::thread), NASM for x264's assembly, Wine to
# run the programs and their tests, zip and unzip for the zips, Python for
# the screenshot's check.
PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix nasm wine64 zip unzip python3"
# The AArch64 cross build (cmake/aarch64-linux-gnu.cmake) on an x86-64
# host: the cross compiler, qemu to run what it builds, and the target's
# libraries from Debian's arm64 architecture beside the host's (multiarch;
# all of these co-install with the host's own on Debian 12).
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    PACKAGES="$PACKAGES g++-aarch64-linux-gnu qemu-user-static"
    for p in libjpeg62-turbo-dev zlib1g-dev libopenmpt-dev libgtest-dev libgmock-dev libsdl2-dev \
             libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libmpfr-dev; do
        PACKAGES="$PACKAGES $p:arm64"
    done
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding the arm64 architecture"
        $SUDO dpkg --add-architecture arm64
    fi
fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
