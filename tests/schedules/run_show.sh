#!/bin/sh
# The whole show on a fixed schedule of song positions, through the offline
# renderer's checksum run.
#
#   run_show.sh run RENDER DATA RUNS NAME
#       expands RUNS into NAME.positions, runs RENDER on it with the data in
#       DATA, keeps the checksum lines in NAME.crc, and fails unless the
#       renderer ends cleanly in the last pass at the timeline's end marker.
#   run_show.sh record RENDER DATA FPS
#       prints the schedule of the song clock at FPS passes a second.
#
# A schedule file has one line per run of passes that read the same
# position: "position count".
set -e
mode=$1
render=$2
data=$3
case "$mode" in
record)
    "$render" --data "$data" --fps "$4" --crc |
        awk '$1 == "quit" || $1 == "end" { next }
             { if (n > 0 && $2 == last) n++; else { if (n > 0) print last, n; last = $2; n = 1 } }
             END { if (n > 0) print last, n }'
    ;;
run)
    runs=$4
    name=$5
    awk '{ for (i = 0; i < $2; i++) print $1 }' "$runs" > "$name.positions"
    passes=$(awk '{ s += $2 } END { print s }' "$runs")
    "$render" --data "$data" --positions "$name.positions" --crc > "$name.crc"
    last=$(tail -n 1 "$name.crc")
    if [ "$last" != "quit $passes" ]; then
        echo "$name: the run ended with '$last', not 'quit $passes'" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: run_show.sh run RENDER DATA RUNS NAME | record RENDER DATA FPS" >&2
    exit 2
    ;;
esac
