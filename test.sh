#!/bin/sh
# Builds everything (installing what is missing) and runs every test: the
# normal build, then the same tests and the whole show built with the
# address and undefined-behaviour sanitizers; the plain kernels alone and
# the AArch64 cross build (under qemu), each on the unit tests and the
# golden list; the core library compiled for WebAssembly; then, where clang
# is installed, each fuzzer for a short while; then the browser version and
# its tests in headless Chromium; then the Windows build, its programs and
# tests under Wine. Every build treats warnings as errors.
# Each native build is a preset of CMakePresets.json (its folder, its
# options, the targets it builds and the tests it runs).
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs="$(nproc)"
cmake --preset normal > /dev/null
cmake --build --preset normal -j"$jobs"
ctest --preset normal -j"$jobs"

# Sanitizer build. Any report ends the program at once with a failure; a
# complete show also ends with LeakSanitizer's look at what is left. Every
# test runs here too, the recorded checksums and the golden list included:
# the instrumented build must draw exactly the same frames. Of the live
# sound cases (each some 40 s of a real show against a real sound server)
# only the dialogue's and the killed server's run here: the loss, the clock
# and the reconnection are the same code in the other three, which the
# normal build runs.
cmake --preset sanitizer > /dev/null
cmake --build --preset sanitizer -j"$jobs"
ctest --preset sanitizer -j"$jobs"

# The plain kernels alone (no vector code): the unit tests and the golden
# list must come out the same (the live sound cases, which reach no kernel,
# are left to the normal build).
cmake --preset scalar > /dev/null
cmake --build --preset scalar -j"$jobs"
ctest --preset scalar -j"$jobs"

# AArch64: NEON vector kernels, glibc's maths of that processor; the unit
# tests and the golden list run under qemu-user.
if [ "$(uname -m)" = x86_64 ]; then
    cmake --preset aarch64 > /dev/null
    cmake --build --preset aarch64 -j"$jobs"
    ctest --preset aarch64 -j"$jobs"
fi

# WebAssembly: the core library compiles to SIMD128 without SSE emulation.
./scripts/check-wasm-core.sh "$jobs"

# Fuzzers: the archive with the image loader, and the driver's passes.
if command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1; then
    cmake --preset fuzz > /dev/null
    cmake --build --preset fuzz -j"$jobs"
    ./bench/fuzz.sh 20 build-fuzz
else
    echo "test.sh: clang not found, the fuzzers are not run"
fi

# The browser version (build-web/) and its tests in headless Chromium, against
# the native build's frames.
./scripts/build-web.sh -DORVANTH_WERROR=ON
./tests/web/run.sh

# Windows (build-windows/): the libraries, the programs and both zips, then
# the unit tests, the golden list in every kernel form, the zips, the show
# on Xvfb and the videos against the native renderer's, all under Wine.
./scripts/build-windows.sh -DORVANTH_WERROR=ON
ctest --preset windows -j"$jobs"
