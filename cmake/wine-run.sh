#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENT...] - runs a Windows program of the
# build under Debian's Wine, in the Wine prefix (the Windows folders and
# registry) PREFIX, made at the first start, and without Wine's own debug
# messages. cmake/x86_64-w64-mingw32.cmake names it, with a prefix in the
# build folder, as the build's emulator: the asset writer during the build,
# and every test, run through it.
set -e
prefix=$1
shift
WINEPREFIX=$(mkdir -p "$prefix" && cd "$prefix" && pwd)
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
wine=""
for w in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
    if command -v "$w" >/dev/null 2>&1; then
        wine=$w
        break
    fi
done
if [ -z "$wine" ]; then
    echo "wine-run.sh: wine64 not found (Debian's wine64 package)" >&2
    exit 127
fi
# The prefix is made at the first start. The Wine server of the prefix
# then stays for half a minute after its last program (the tests start one
# program after another, and a new server with Wine's own services takes
# seconds each time). A new server's services are started here, with the
# null device for their output: started by the program, they would hold
# its output open, and whoever reads it would wait for them. Programs
# started together wait while one of them does this (the lock is not
# passed on: the server would hold it).
server=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$server" ] || server=wineserver
flock -o "$WINEPREFIX/.starting" sh -c '
    if "$2" -p30 >/dev/null 2>&1 || [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$1" wineboot --init </dev/null >/dev/null 2>&1
    fi' sh "$wine" "$server"
exec "$wine" "$@"
