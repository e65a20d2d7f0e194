#!/bin/sh
# The Debian package as a user gets it.
#
#   check_package.sh build BUILD_DIR     cpack writes BUILD_DIR/package/orvanth_*.deb
#   check_package.sh contents BUILD_DIR  every file at its path, and nothing else
#   check_package.sh lintian BUILD_DIR   Debian's lintian reports no error
#   check_package.sh run BUILD_DIR       unpacked into a scratch root and started
#       from an unrelated folder, with no terminal and no display (SDL's dummy
#       drivers): it finds its data, takes the silent device without a
#       dialogue, and ends with status 0 on SIGINT
#   check_package.sh missing BUILD_DIR   the same root without its archive:
#       the message names every place that was looked in
#   check_package.sh dump BUILD_DIR      the same root, the show in a window
#       of its own X server (Xvfb) started in a folder that refuses writes;
#       `d` typed with xdotool: the dump lands in the pictures folder and the
#       show says so. Skipped (status 77) without Xvfb, xdotool or a way to
#       make the folder read-only.
set -e
mode=$1
build=$(cd "$2" && pwd)
packages="$build/package"

deb() {
    set -- "$packages"/orvanth_*.deb
    if [ ! -f "$1" ] || [ $# -ne 1 ]; then
        echo "no single package in $packages (run the PackageBuild test first)" >&2
        exit 1
    fi
    echo "$1"
}

# A scratch folder that goes away when the script ends.
scratch=""
cleanup() { if [ -n "$scratch" ]; then rm -rf "$scratch"; fi; }
trap cleanup EXIT
makeScratch() { scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvanth-package-XXXXXX"); }

# Starts the unpacked show in $scratch/elsewhere (or the folder given) with
# standard input not a terminal and SDL's dummy sound; without $DISPLAY also
# SDL's dummy display. Any further arguments are a command that runs the show
# (its last argument). The output goes to $scratch/output.txt.
startShow() {
    folder=$1
    shift
    mkdir -p "$folder" "$scratch/home"
    : > "$scratch/output.txt"
    (
        cd "$folder"
        unset XDG_PICTURES_DIR XDG_CONFIG_HOME ORVANTH_DATA
        [ -n "$DISPLAY" ] || export SDL_VIDEODRIVER=dummy
        # A background job of a script ignores SIGINT; the show must not.
        HOME="$scratch/home" SDL_AUDIODRIVER=dummy ORVANTH_WINDOWED=1 \
            exec env --default-signal=INT "$@" "$scratch/root/usr/bin/orvanth" < /dev/null > "$scratch/output.txt" 2>&1
    ) &
    pid=$!
}

# Waits (at most 60 s) until the output holds the text; false when the show
# ended or the time ran out first.
waitForOutput() {
    waited=0
    until grep -qF "$1" "$scratch/output.txt"; do
        kill -0 "$pid" 2>/dev/null || return 1
        [ "$waited" -lt 300 ] || return 1
        sleep 0.2
        waited=$((waited + 1))
    done
}

# SIGINT (SDL makes it a quit request, as closing the window) after the given
# seconds, and the show's exit status in $status. The show must end soon
# after it, not at the end of its song minutes later.
stopShow() {
    if kill -0 "$pid" 2>/dev/null; then
        sleep "$1"
        kill -INT "$pid" 2>/dev/null || true
    fi
    signalled=$(date +%s)
    status=0
    wait "$pid" || status=$?
    [ $(($(date +%s) - signalled)) -le 20 ] || fail "the show went on for more than 20 s after SIGINT"
}

runShow() {
    startShow "$scratch/elsewhere"
    waitForOutput "Loading music" || true
    stopShow "$1"
}

fail() {
    echo "check_package.sh $mode: $1" >&2
    echo "--- the show's output:" >&2
    cat "$scratch/output.txt" >&2
    exit 1
}

case "$mode" in
build)
    rm -rf "$packages"
    cd "$build"
    cpack -G DEB -B "$packages" > "$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
    echo "built $(deb)"
    ;;
contents)
    file=$(deb)
    case "$(basename "$file")" in
    orvanth_*_"$(dpkg --print-architecture)".deb) ;;
    *) echo "the package's name is not orvanth_VERSION_ARCH.deb: $file" >&2; exit 1 ;;
    esac
    dpkg-deb --contents "$file" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
        sort > "$build/package-files.txt"
    sort > "$build/package-expected.txt" <<'LIST'
./usr/bin/orvanth
./usr/bin/orvanth-render
./usr/share/applications/orvanth.desktop
./usr/share/doc/orvanth/changelog.gz
./usr/share/doc/orvanth/copyright
./usr/share/icons/hicolor/128x128/apps/orvanth.png
./usr/share/icons/hicolor/256x256/apps/orvanth.png
./usr/share/icons/hicolor/64x64/apps/orvanth.png
./usr/share/man/man1/orvanth-render.1.gz
./usr/share/man/man6/orvanth.6.gz
./usr/share/orvanth/(velkora.xm
./usr/share/orvanth/orvanth.dat
LIST
    diff -u "$build/package-expected.txt" "$build/package-files.txt"
    # The programs are executable, the rest is not.
    dpkg-deb --contents "$file" | awk '$1 !~ /^d/ {
        executable = substr($1, 4, 1) == "x"
        if (($6 ~ /^\.\/usr\/bin\//) != executable) { print "wrong mode " $1 " " $6; bad = 1 }
    } END { exit bad }'
    # The package's fields.
    for field in Package Version Architecture Maintainer Depends Description; do
        dpkg-deb --field "$file" "$field" | grep -q . || { echo "no $field field" >&2; exit 1; }
    done
    dpkg-deb --field "$file" Depends | grep -q "libsdl2" || { echo "Depends misses SDL2" >&2; exit 1; }
    [ "$(dpkg-deb --field "$file" Description | wc -l)" -ge 3 ] || { echo "no long description" >&2; exit 1; }
    # The menu entry and the icons it names.
    makeScratch
    dpkg-deb -x "$file" "$scratch"
    if command -v desktop-file-validate > /dev/null 2>&1; then
        desktop-file-validate "$scratch/usr/share/applications/orvanth.desktop"
    fi
    grep -qx "Exec=orvanth" "$scratch/usr/share/applications/orvanth.desktop"
    grep -qx "Icon=orvanth" "$scratch/usr/share/applications/orvanth.desktop"
    for size in 64 128 256; do
        head -c 24 "$scratch/usr/share/icons/hicolor/${size}x$size/apps/orvanth.png" | od -An -tx1 | tr -d ' \n' |
            grep -q "^89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")$" ||
            { echo "the ${size}px icon is not a ${size}x$size PNG" >&2; exit 1; }
    done
    # The manual pages format without a complaint (man comes with lintian).
    command -v man > /dev/null 2>&1 || exit 0
    for page in man6/orvanth.6.gz man1/orvanth-render.1.gz; do
        warnings=$(zcat "$scratch/usr/share/man/$page" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
    done
    ;;
lintian)
    file=$(deb)
    # lintian ends with a failure when it reports an error.
    lintian --fail-on error --info "$file"
    ;;
run)
    makeScratch
    dpkg-deb -x "$(deb)" "$scratch/root"
    runShow 3
    [ "$status" -eq 0 ] || fail "the show ended with status $status"
    ! grep -q "can't open" "$scratch/output.txt" || fail "a picture was not found"
    grep -q "Orvanth at " "$scratch/output.txt" || fail "no frame-rate line"
    grep -q "silent device" "$scratch/output.txt" || fail "no word of the silent device"
    ! grep -q "Sound output:" "$scratch/output.txt" || fail "the sound dialogue ran without a terminal"
    ;;
missing)
    makeScratch
    dpkg-deb -x "$(deb)" "$scratch/root"
    rm "$scratch/root/usr/share/orvanth/orvanth.dat"
    runShow 0
    [ "$status" -ne 0 ] || fail "the show ended with status 0 without its pictures"
    for place in "$scratch/elsewhere" "$scratch/root/usr/share/orvanth"; do
        grep -qF "$place" "$scratch/output.txt" || fail "the message does not name $place"
    done
    ;;
dump)
    for tool in Xvfb xdotool; do
        command -v "$tool" > /dev/null 2>&1 || { echo "no $tool: not checked"; exit 77; }
    done
    makeScratch
    dpkg-deb -x "$(deb)" "$scratch/root"
    mkdir -p "$scratch/home/Pictures" "$scratch/read-only"
    # Root writes through permission bits, so as root the folder is an empty
    # tmpfs mounted read-only in a mount namespace of the show's own.
    if [ "$(id -u)" -eq 0 ]; then
        unshare -m true 2> /dev/null || { echo "no mount namespace here: not checked"; exit 77; }
        set -- unshare -m sh -c 'mount -t tmpfs -o ro,size=64k orvanth-read-only "$1" && cd "$1" && exec "$2"' sh \
            "$scratch/read-only"
    else
        chmod 0555 "$scratch/read-only"
        set --
    fi
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9> "$scratch/display" 2> /dev/null &
    xvfb=$!
    cleanup() { kill "$xvfb" 2> /dev/null || true; rm -rf "$scratch"; }
    waited=0
    until [ -s "$scratch/display" ]; do
        [ "$waited" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
        waited=$((waited + 1))
    done
    DISPLAY=:$(cat "$scratch/display")
    export DISPLAY
    startShow "$scratch/read-only" "$@"
    waitForOutput "Loading music" || fail "the show did not start"
    window=$(xdotool search --sync --name '^Orvanth$' | head -n 1)
    sleep 2
    xdotool windowfocus --sync "$window" key d
    waitForOutput "so the dump went to" || fail "no word of where the dump went"
    stopShow 0
    [ "$status" -eq 0 ] || fail "the show ended with status $status"
    set -- "$scratch"/home/Pictures/f*.dmp
    [ -f "$1" ] && [ $# -eq 1 ] || fail "no single dump in the pictures folder"
    [ "$(wc -c < "$1")" -eq 1228800 ] || fail "the dump $1 is not 1228800 bytes"
    picture="${1%.dmp}.png"
    [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG picture beside $1"
    grep -qF "so the dump went to $1 and $picture" "$scratch/output.txt" || fail "the message does not name $1 and $picture"
    ;;
*)
    echo "usage: check_package.sh build|contents|lintian|run|missing|dump BUILD_DIR" >&2
    exit 2
    ;;
esac
