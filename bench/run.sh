#!/bin/sh
# Prints what the show costs on this machine:
#   - each scene's steady-state frame, in nanoseconds and in frame copies
#     (one memcpy of a 614400-byte frame, timed in the same run);
#   - the whole show at 60 passes a second, headless, through
#     orvanth-render --bench (start-up excluded);
#   - the peak memory of that headless show;
#   - a move through the show, from the key to its frame, on one core.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j"$(nproc)" --target orvanth-bench orvanth-render orvanth-seek-times orvanth_data > /dev/null

echo "scene frames (steady state):"
"$BUILD/orvanth-bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ {
        name = $1; gsub(/"/, "", name); sub(/^BM_/, "", name)
        printf "  %-28s %10.1f us  %6.2f copies\n", name, $3 / 1000, $NF
    }'

positions=$(mktemp)
trap 'rm -f "$positions"' EXIT
"$BUILD/orvanth-render" --data "$BUILD/data" --crc | awk 'NF == 3 { print $2 }' > "$positions"
echo "whole show at 60 passes/s ($(wc -l < "$positions") passes), three runs:"
for run in 1 2 3; do
    "$BUILD/orvanth-render" --data "$BUILD/data" --positions "$positions" --bench | sed 's/^/  /'
done
if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$BUILD/orvanth-render" --data "$BUILD/data" --positions "$positions" --bench 2>&1 >/dev/null |
        awk '/Maximum resident/ { printf "peak memory of the headless show: %.1f MB\n", $NF / 1024 }'
else
    echo "peak memory: /usr/bin/time is missing (Debian package time)"
fi
echo "moves through the show, on one core:"
taskset -c 0 "$BUILD/orvanth-seek-times" "$BUILD/data" | sed 's/^/  /'
