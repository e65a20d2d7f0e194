#!/bin/sh
# Builds what it plays (installing what is missing): the show, its default
# data in build/data/ and the offline renderer; then plays the show there.
# Where no display can be opened, the show is rendered to build/orvanth.mp4
# instead. The tests and benchmarks are ./test.sh's to build.
#   ./demo.sh --web   builds the browser version and serves it on 127.0.0.1
set -e
cd "$(dirname "$0")"
if [ "$1" = "--web" ]; then
    ./scripts/build-web.sh
    exec python3 scripts/serve-web.py build-web
fi
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target orvanth orvanth_data orvanth-render
cd build/data
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    # Status 3: no display could be opened (any other status is the show's own).
    status=0
    ../orvanth "$@" || status=$?
    if [ "$status" -ne 3 ]; then
        exit "$status"
    fi
    echo "The show's display could not be opened: rendering it to a video instead."
else
    echo "No display here: rendering the show to a video instead."
fi
../orvanth-render --out ../orvanth.mp4
echo "The show is in $(cd .. && pwd)/orvanth.mp4"
