#!/bin/sh
# export_bench.sh - how fast orvanth-render exports, against FFmpeg's own tool.
#
# Renders a stretch of the show once as raw RGB565 frames, then times two
# encodings of the same frames with the same settings, the renderer's
# default for .mp4 (the letterbox band, rows 60-419, enlarged x3
# nearest-neighbour to 1920x1080, yuv420p, libx264 veryfast CRF 18): the
# ffmpeg command line reading the raw file, and orvanth-render exporting
# straight from the show (rendering, its audio and all). Prints both times,
# their ratio (above 1: orvanth-render is faster) and orvanth-render's
# speed as a multiple of real time.
#
#   bench/export_bench.sh [--build DIR] [--data DIR] [--start T] [--seconds S] [--cores N | --cpus LIST]
#
# The passes before --start are run (not encoded) by orvanth-render and
# count in its time. --cores N runs both on the first N processors only
# (taskset), e.g. 2 for the two-core case; --cpus LIST on those processors
# (taskset's list, e.g. 6,7: on a shared machine, two idle ones). The raw
# file takes 36 MB per second of show (the whole frames; ffmpeg crops them).
set -e

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
data=""
start=0
seconds=20
cores=""
cpus=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --data) data="$2"; shift 2 ;;
        --start) start="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --cores) cores="$2"; shift 2 ;;
        --cpus) cpus="$2"; shift 2 ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "export_bench.sh: unknown option $1" >&2; exit 1 ;;
    esac
done
[ -n "$data" ] || data="$build/data"
tool="$build/orvanth-render"
[ -x "$tool" ] || { echo "export_bench.sh: $tool not found (build it first)" >&2; exit 1; }
[ -f "$data/(velkora.xm" ] || { echo "export_bench.sh: no show data in $data (--data DIR)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "export_bench.sh: the ffmpeg command is not installed" >&2; exit 1; }

pin=""
if [ -n "$cpus" ]; then
    pin="taskset -c $cpus"
    cores="$cpus"
elif [ -n "$cores" ]; then
    pin="taskset -c 0-$((cores - 1))"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanth-export-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

now() { date +%s.%N; }

# The frames of the stretch, rendered once. --start T covers the show from
# T on; the passes before it are run but not written.
end=$(awk -v s="$start" -v n="$seconds" 'BEGIN { split(s, p, ":"); t = (length(p) > 1) ? p[1] * 60 + p[2] : s; print t + n }')
"$tool" --quiet --data "$data" --start "$start" --end "$end" --raw "$work/frames.raw"
frames=$(( $(stat -c %s "$work/frames.raw") / 614400 ))
[ "$frames" -gt 0 ] || { echo "export_bench.sh: no frames rendered" >&2; exit 1; }
show=$(awk -v f="$frames" 'BEGIN { printf "%.3f", f / 60 }')

t0=$(now)
$pin ffmpeg -v error -y -f rawvideo -pix_fmt rgb565le -s 640x480 -r 60 -i "$work/frames.raw" \
    -vf crop=640:360:0:60,scale=1920:1080:flags=neighbor -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 18 \
    "$work/ffmpeg.mp4"
t1=$(now)
$pin "$tool" --quiet --data "$data" --start "$start" --end "$end" --out "$work/render.mp4"
t2=$(now)

awk -v a="$t0" -v b="$t1" -v c="$t2" -v show="$show" -v frames="$frames" -v cores="${cores:-all}" 'BEGIN {
    ffmpeg = b - a; render = c - b;
    printf "stretch:        %d frames, %.3f s of show (cores: %s)\n", frames, show, cores;
    printf "ffmpeg (raw):   %.2f s  (%.1f frames/s)\n", ffmpeg, frames / ffmpeg;
    printf "orvanth-render: %.2f s  (%.1f frames/s, rendering and audio included)\n", render, frames / render;
    printf "ratio:          %.2f (ffmpeg time / orvanth-render time; above 1 is faster than ffmpeg)\n", ffmpeg / render;
    printf "real time:      %.2fx\n", show / render;
}'
