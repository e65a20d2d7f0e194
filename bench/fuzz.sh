#!/bin/sh
# Runs each libFuzzer target for a while.
#
#   bench/fuzz.sh SECONDS [BUILD_DIR [TARGET...]]
#
# BUILD_DIR (default build-fuzz) is a build configured with
#   cmake --preset fuzz   (clang, -DORVANTH_FUZZ=ON)
# and built (the script builds the targets if they are missing). TARGET is
# archive or passes (default both). Each target keeps its corpus in
# BUILD_DIR/fuzz/TARGET/corpus, started from tests/fuzz/seeds/TARGET, and
# writes what it finds to BUILD_DIR/fuzz/TARGET/ (crash-*, leak-*, timeout-*)
# with its log in BUILD_DIR/fuzz/TARGET/log.txt. A finding ends the script
# with a failure; reproduce it with BUILD_DIR/orvanth_fuzz_TARGET FILE.
set -e
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
seconds=$1
build=$(cd "${2:-build-fuzz}" && pwd)
shift
[ $# -gt 0 ] && shift
targets=${*:-archive passes}

status=0
for target in $targets; do
    case "$target" in
    archive) max_len=16384 ;;  # a few small pictures
    passes) max_len=512 ;;     # 256 passes
    *) echo "fuzz.sh: no target $target (archive, passes)" >&2; exit 2 ;;
    esac
    binary="$build/orvanth_fuzz_$target"
    [ -x "$binary" ] || cmake --build "$build" --target "orvanth_fuzz_$target"
    work="$build/fuzz/$target"
    mkdir -p "$work/corpus"
    cp -n tests/fuzz/seeds/"$target"/* "$work/corpus/" 2>/dev/null || true
    echo "fuzz.sh: $target for ${seconds}s"
    # The targets' own messages (can't open ..., the decoder's complaints)
    # are dropped; libFuzzer and the sanitizers still report.
    if "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2560 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" > "$work/log.txt" 2>&1; then
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/log.txt" | sed 's/^/    /'
    else
        echo "fuzz.sh: $target found a fault:" >&2
        tail -n 60 "$work/log.txt" >&2
        status=1
    fi
done
exit $status
