# common.sh - what the Windows programs' tests share (sourced): WINE (the
# build's emulator, cmake/wine-run.sh with the build's prefix), wine_in
# (the same in a prefix of its own: Wine's desktop process, which every
# window of a prefix goes through, keeps the display it started with), a
# scratch folder for the test (SCRATCH, removed at the end), fail, and the
# zip unpacked into a folder whose name is not ASCII, "Bilder/ørvanth".
#   . common.sh WINE_RUN WINE_PREFIX BUILD_DIR SOURCE_DIR
set -e
wine_run=$1
wine_prefix=$2
build=$3
source=$4
shift 4
WINE="$wine_run $wine_prefix"
export WINEDEBUG=-all
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/orvanth-windows-test-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
# wine_in NAME PROGRAM [ARGUMENT...] - in the prefix PREFIX-NAME.
wine_in() {
    prefix="$wine_prefix-$1"
    shift
    "$wine_run" "$prefix" "$@"
}
# Ends the Wine server of the prefix PREFIX-NAME and what runs under it.
wine_stop() {
    WINEPREFIX="$wine_prefix-$1" "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k \
        2>/dev/null || true
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# The zip unpacked; its folder's path is UNPACKED.
unpack_zip() {
    mkdir -p "$SCRATCH/Bilder/ørvanth"
    unzip -q "$build/orvanth-win64.zip" -d "$SCRATCH/Bilder/ørvanth"
    UNPACKED="$SCRATCH/Bilder/ørvanth/orvanth-win64"
}
