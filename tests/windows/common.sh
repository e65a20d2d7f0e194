# common.sh - what the Windows programs' tests share (sourced): WINE (the
# build's emulator, cmake/wine-run.sh with the build's prefix), a scratch
# folder for the test (SCRATCH, removed at the end), fail, and the zip
# unpacked into a folder whose name is not ASCII, "Bilder/ørvanth".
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
