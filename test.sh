#!/bin/sh
# Builds everything (installing what is missing) and runs every test: the
# normal build, then the same tests and the whole show built with the
# address and undefined-behaviour sanitizers; the plain kernels alone and
# the AArch64 cross build (under qemu), each on the unit tests and the
# golden list; the core library compiled for WebAssembly; then, where clang
# is installed, each fuzzer for a short while; then the browser version and
# its tests in headless Chromium. Every build treats warnings as errors.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVANTH_WERROR=ON > /dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Sanitizer build. Any report ends the program at once with a failure; a
# complete show also ends with LeakSanitizer's look at what is left. Every
# test runs here too, the recorded checksums and the golden list included:
# the instrumented build must draw exactly the same frames.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DORVANTH_SANITIZE=ON -DORVANTH_WERROR=ON > /dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The plain kernels alone (no vector code): the unit tests and the golden
# list must come out the same.
cmake -S . -B build-scalar -DCMAKE_BUILD_TYPE=Release -DORVANTH_SIMD=OFF -DORVANTH_WERROR=ON > /dev/null
cmake --build build-scalar -j"$jobs" --target orvanth_tests orvanth-render orvanth_data
ctest --test-dir build-scalar --output-on-failure -j"$jobs" -LE show

# AArch64: NEON vector kernels, glibc's maths of that processor; the unit
# tests and the golden list run under qemu-user.
if [ "$(uname -m)" = x86_64 ]; then
    cmake -S . -B build-aarch64 -DCMAKE_BUILD_TYPE=Release -DORVANTH_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake > /dev/null
    cmake --build build-aarch64 -j"$jobs" --target orvanth_tests orvanth-render orvanth_data
    ctest --test-dir build-aarch64 --output-on-failure -j"$jobs"
fi

# WebAssembly: the core library compiles to SIMD128 without SSE emulation.
./scripts/check-wasm-core.sh "$jobs"

# Fuzzers: the archive with the image loader, and the driver's passes.
if command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DORVANTH_FUZZ=ON -DORVANTH_WERROR=ON > /dev/null
    cmake --build build-fuzz -j"$jobs" --target orvanth_fuzz_archive orvanth_fuzz_passes
    ./bench/fuzz.sh 20 build-fuzz
else
    echo "test.sh: clang not found, the fuzzers are not run"
fi

# The browser version (build-web/) and its tests in headless Chromium, against
# the native build's frames.
./scripts/build-web.sh -DORVANTH_WERROR=ON
./tests/web/run.sh
