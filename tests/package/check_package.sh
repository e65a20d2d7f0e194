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

# Starts the unpacked show in $scratch/elsewhere with standard input not a
# terminal; SIGINT a few seconds after the music is loaded. Sets status and
# leaves the output in $scratch/output.txt.
runShow() {
    mkdir -p "$scratch/elsewhere" "$scratch/home"
    (
        cd "$scratch/elsewhere"
        HOME="$scratch/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            exec "$scratch/root/usr/bin/orvanth" < /dev/null > "$scratch/output.txt" 2>&1
    ) &
    pid=$!
    waited=0
    while ! grep -q "Loading music" "$scratch/output.txt" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || break
    done
    if kill -0 "$pid" 2>/dev/null; then
        sleep "${1:-3}"
        kill -INT "$pid" 2>/dev/null || true
    fi
    status=0
    wait "$pid" || status=$?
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
*)
    echo "usage: check_package.sh build|contents|lintian|run|missing BUILD_DIR" >&2
    exit 2
    ;;
esac
