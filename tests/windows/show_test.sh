#!/bin/sh
# show_test.sh WINE_RUN WINE_PREFIX BUILD_DIR SOURCE_DIR - orvanth.exe from
# the unpacked zip under Wine on a 1920x1080 Xvfb: started with no
# argument and standard input from the null device (no console to ask on)
# where no sound device is found, it takes the silent device without
# asking; it opens full screen with the band whole at 3x (a root-window
# screenshot: the screen is the band enlarged, every 3x3 square one colour,
# and the picture is drawn, not one colour); Esc ends it with status 0
# and the frame-rate line. (The start from cmd.exe with input from NUL is
# zip_test.sh's.) Its Wine prefix is its own, and its Wine server is ended
# with the test: Wine's desktop process keeps the display it started on.
. "$(dirname "$0")/common.sh"
for program in Xvfb xdotool xwd python3; do
    command -v $program > /dev/null || fail "$program is missing: scripts/install-deps.sh installs it"
done
unpack_zip
# A display of our own: Xvfb tells its number once it listens.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$SCRATCH/display" > "$SCRATCH/xvfb.log" 2>&1 &
xvfb=$!
wine_stop display
show=""
finish() {
    status=$?
    set +e
    [ -z "$show" ] || kill "$show" 2>/dev/null
    wine_stop display
    kill "$xvfb" 2>/dev/null
    rm -rf "$SCRATCH"
    exit $status
}
trap finish EXIT
for i in $(seq 100); do
    [ -s "$SCRATCH/display" ] && break
    sleep 0.1
done
DISPLAY=:$(cat "$SCRATCH/display")
export DISPLAY
SDL_AUDIODRIVER=dummy wine_in display "$UNPACKED/orvanth.exe" < /dev/null > "$SCRATCH/show.out" 2>&1 &
show=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Orvanth$' 2>/dev/null | head -n 1) ||
    fail "no window: $(cat "$SCRATCH/show.out")"

# The screenshot, checked until the show has drawn (or 30 s passed).
cat > "$SCRATCH/check.py" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
size, width, height = header[0], header[4], header[5]
order, bpp, line, masks, colours = header[7], header[11] // 8, header[12], header[14:17], header[19]
pixels = data[size + 12 * colours:]
if (width, height) != (1920, 1080):
    sys.exit("the screen is %dx%d" % (width, height))
def low(mask):
    return (mask & -mask).bit_length() - 1
def rgb(x, y):
    at = y * line + x * bpp
    v = int.from_bytes(pixels[at:at + bpp], "big" if order else "little")
    return tuple((v & m) >> low(m) for m in masks)
seen = set()
for by in range(0, 360):
    for bx in range(0, 640, 7):
        c = rgb(3 * bx, 3 * by)
        for dy in range(3):
            for dx in range(3):
                if rgb(3 * bx + dx, 3 * by + dy) != c:
                    sys.exit("not 3x: the square at (%d, %d) is not one colour" % (3 * bx, 3 * by))
        seen.add(c)
if len(seen) < 16:
    sys.exit("only %d colours: no picture yet" % len(seen))
PY
shown=""
for i in $(seq 30); do
    sleep 1
    xwd -root -silent > "$SCRATCH/screen.xwd" 2>/dev/null || continue
    if fault=$(python3 "$SCRATCH/check.py" "$SCRATCH/screen.xwd" 2>&1); then
        shown=yes
        break
    fi
done
[ -n "$shown" ] || fail "the screen does not show the band at 3x: $fault
$(cat "$SCRATCH/show.out")"
xdotool windowfocus "$window" key Escape 2>/dev/null
status=0
wait $show || status=$?
show=""
[ "$status" = 0 ] || fail "Esc: status $status: $(cat "$SCRATCH/show.out")"
grep -q "Orvanth at .* frames/sec" "$SCRATCH/show.out" || fail "no frame rate: $(cat "$SCRATCH/show.out")"
grep -q "no terminal to ask on" "$SCRATCH/show.out" || fail "the silent device was not taken: $(cat "$SCRATCH/show.out")"
grep -q "Type a number" "$SCRATCH/show.out" && fail "it asked: $(cat "$SCRATCH/show.out")"

echo "the show under Wine: passed"
