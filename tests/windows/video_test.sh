#!/bin/sh
# video_test.sh WINE_RUN WINE_PREFIX BUILD_DIR SOURCE_DIR NATIVE_RENDERER - a
# 5 s .mp4 (H.264 + AAC) and .mkv (FFV1 + FLAC) from orvanth-render.exe
# under Wine decode (with the native FFmpeg) to the same video frames as
# the native renderer's; and --raw - writes the frames to standard output
# byte for byte as --raw FILE does natively.
. "$(dirname "$0")/common.sh"
native=$1
if [ ! -x "$native" ]; then
    echo "the native renderer $native is not built: nothing to compare with"
    exit 77
fi
command -v ffmpeg > /dev/null || fail "ffmpeg is missing: scripts/install-deps.sh installs it"
data="$build/data"
for kind in mp4 mkv; do
    $WINE "$build/orvanth-render.exe" --data "$data" --out "$SCRATCH/windows.$kind" --end 0:05 --quiet \
        2> "$SCRATCH/windows.err" || fail "orvanth-render.exe --out .$kind: $(cat "$SCRATCH/windows.err")"
    "$native" --data "$data" --out "$SCRATCH/native.$kind" --end 0:05 --quiet 2> "$SCRATCH/native.err" ||
        fail "orvanth-render --out .$kind: $(cat "$SCRATCH/native.err")"
    for side in windows native; do
        ffmpeg -v error -i "$SCRATCH/$side.$kind" -map 0:v -f framemd5 - 2> "$SCRATCH/ffmpeg.err" |
            grep -v '^#' > "$SCRATCH/$side.$kind.frames" || fail "ffmpeg on $side.$kind: $(cat "$SCRATCH/ffmpeg.err")"
    done
    frames=$(wc -l < "$SCRATCH/native.$kind.frames")
    [ "$frames" -ge 290 ] || fail "the native .$kind has $frames frames"
    cmp -s "$SCRATCH/windows.$kind.frames" "$SCRATCH/native.$kind.frames" ||
        fail "the .$kind videos decode to other frames: $(diff "$SCRATCH/windows.$kind.frames" "$SCRATCH/native.$kind.frames" | head -n 4)"
done
$WINE "$build/orvanth-render.exe" --data "$data" --raw - --end 0:01 --quiet > "$SCRATCH/windows.raw" ||
    fail "orvanth-render.exe --raw -"
"$native" --data "$data" --raw "$SCRATCH/native.raw" --end 0:01 --quiet || fail "orvanth-render --raw"
cmp -s "$SCRATCH/windows.raw" "$SCRATCH/native.raw" || fail "--raw - wrote other bytes than --raw FILE natively"
echo "the videos and raw frames under Wine: passed"
