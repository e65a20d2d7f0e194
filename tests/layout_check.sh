#!/bin/sh
# The tree's dependencies point one way, so that a frame's way reads in one
# direction (README, Architecture):
#   - platform/ includes nothing of driver/, render/, scenes/ or tools/, and
#     holds no program's entry point (main lives beside the program it starts);
#   - render/ includes nothing of scenes/, driver/ or platform/;
#   - the page's programs (web/) take nothing of the renderer's own
#     (tools/render/): what they share is tools/checksums/;
#   - no two files of driver/ include each other's header (the one that is
#     called does not call back into its caller).
# Usage: tests/layout_check.sh [SOURCE_DIR]
cd "${1:-$(dirname "$0")/..}" || exit 2
includes() {  # the project headers a directory's files include: "file header"
    grep -HoE '^#include "[a-z_/]+\.h"' "$1"/*.cpp "$1"/*.h 2>/dev/null |
        sed -E 's/:#include "(.*)"$/ \1/'
}
found=$(
    includes platform | grep -E ' (driver|render|scenes|tools)/' | sed 's/^/platform calls up: /'
    grep -lE '^int main\(' platform/*.cpp 2>/dev/null | sed 's/^/an entry point in platform: /'
    includes render | grep -E ' (scenes|driver|platform)/' | sed 's/^/render reaches out: /'
    includes web | grep -E ' tools/render/' | sed 's/^/the page takes the renderer'"'"'s own: /'
    includes driver | while read -r file header; do
        case "$header" in driver/*) ;; *) continue ;; esac
        own="${file%.*}.h"
        callee="${header%.h}.cpp"
        [ "$header" = "$own" ] && continue
        [ -f "$callee" ] || continue
        if grep -qE "^#include \"$own\"" "$callee" && [ "$file" != "$callee" ]; then
            echo "a circle in driver: $file includes $header, and $callee includes $own"
        fi
    done
)
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
echo "platform/, render/ and driver/ depend one way"
