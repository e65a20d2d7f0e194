#!/bin/sh
# Installs the Debian packages the show, its tools and its tests need (the
# display tests run the show on Xvfb, with and without openbox, driven by
# xdotool and photographed with xwd).
# Only what is missing is installed; sudo is used only when not root.
set -e
PACKAGES="cmake g++ make pkg-config libsdl2-dev libopenmpt-dev libjpeg62-turbo-dev zlib1g-dev \
libgtest-dev libgmock-dev googletest libbenchmark-dev \
libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg xmp clang libclang-rt-dev time \
libx11-dev xvfb openbox xdotool x11-apps x11-utils \
dpkg-dev file lintian desktop-file-utils"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
