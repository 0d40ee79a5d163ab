#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, the bounded fuzz runs included. Works on a fresh Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTAVROSEL_BENCH=OFF \
  -DTAVROSEL_SANITIZE=ON -DTAVROSEL_TEST_OPTIMIZE=-O0 -DTAVROSEL_UNITY=ON
cmake --build build/test -j "$jobs"

CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DTAVROSEL_FUZZ=ON -DTAVROSEL_UNITY=ON
cmake --build build/fuzz -j "$jobs"
# The pinned hashes of the determinism checks from clang too (CTest runs gcc's).
build/fuzz/fuzz/determinism_test
build/fuzz/fuzz/golden_match
build/fuzz/fuzz/sketch_pins
scripts/fuzz.sh build/fuzz/fuzz "${FUZZ_SECONDS:-15}"

ctest --test-dir build/test --output-on-failure -j "$jobs" -LE window
# Tests that open a window run on a virtual display with Mesa's software renderer.
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" env LIBGL_ALWAYS_SOFTWARE=1 \
  ctest --test-dir build/test --output-on-failure -L window
