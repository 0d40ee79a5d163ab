#!/usr/bin/env bash
# Builds everything twice and runs every test. Works on a fresh Debian 12.
#
# 1. clang with AddressSanitizer and UndefinedBehaviorSanitizer: every
#    library, the client, every test program and the fuzz targets, from one
#    compile of each library (the libraries carry the fuzzer's coverage
#    instrumentation, which the tests link without harm).
# 2. gcc, Release: the game as a player runs it, the benchmarks, the
#    determinism check and the golden match (the pinned hashes from the
#    second compiler) and the scene runner, which photographs the prepared
#    scenes under Xvfb.
# 3. clang, syntax only: each source of the libraries, the tests, the
#    benchmarks and the fuzz targets on its own includes (those changed, or
#    reaching a changed header, since the last commit whose whole check
#    passed: scripts/includes_checked), beside the steps that follow the
#    builds.
# Then the tests, the bounded fuzz runs and the scenes; last, the time of
# each step and the slowest compile units and tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)
# The sanitizer build's programs take about 13 GB (each test program holds
# its own instrumented copy of the libraries it uses); a full disk shows only
# as a linker's error minutes in, so before a first build a disk short of
# room is named first.
if [ ! -e build/test/build.ninja ]; then
  mkdir -p build
  free_gb=$(df -Pk build | awk 'NR == 2 { print int($4 / 1048576) }')
  if [ "$free_gb" -lt 16 ]; then
    echo "test.sh: only ${free_gb} GB free for build/, and a first build needs about 15 GB." >&2
  fi
fi

times=()
phase() {
  local name=$1 began=$SECONDS
  shift
  "$@"
  times+=("$(printf '%6d s  %s' $((SECONDS - began)) "$name")")
}
with_display() { xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" env LIBGL_ALWAYS_SOFTWARE=1 "$@"; }

build_test() {
  CC=clang-16 CXX=clang++-16 cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTAVROSEL_BENCH=OFF -DTAVROSEL_SANITIZE=ON -DTAVROSEL_FUZZ=ON \
    -DTAVROSEL_TEST_OPTIMIZE=-O0 -DTAVROSEL_CLIENT_OPTIMIZE=-O0 -DTAVROSEL_NET_OPTIMIZE=-O0 -DTAVROSEL_UNITY=ON >/dev/null
  cmake --build build/test -j "$jobs"
}
build_release() {
  CC=gcc CXX=g++ cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVROSEL_GTESTS=OFF \
    -DTAVROSEL_UNITY=ON >/dev/null
  cmake --build build/release -j "$jobs"
}
pins_release() {
  build/release/tests/sim/determinism_test && build/release/tests/net/golden_match && build/release/tests/client/sketch_pins
}
phase "clang sanitizer build (libraries, client, tests, fuzz targets)" build_test
phase "gcc Release build (libraries, game, benchmarks, checks)" build_release
# Each source compiled on its own includes (the builds above batch them,
# which hides a missing include). The whole check costs more compiler time
# than the Release build; the sources whose answer cannot have changed since
# the recorded commit are skipped. It runs beside the steps
# below at the lowest priority, in the time their waits leave, and the
# command waits for it last.
# The check writes its own time last, since the command waits for it only
# after the scenes.
(
  began=$SECONDS
  status=0
  nice -n 19 scripts/check_includes.sh build/includes "$jobs" || status=$?
  echo "includes: $((SECONDS - began)) s"
  exit "$status"
) >build/includes.log 2>&1 &
includes_pid=$!

# The pinned hashes from gcc's Release build; CTest checks clang's below.
phase "determinism check and golden match, gcc Release" pins_release
# A test that fails is run once more before the step fails: the tests that
# play a match over loopback depend on the machine's load (a results test
# whose player's controls never reached its server under a load of 60 on 15
# cores, once in six runs); a fault fails both runs.
phase "tests (clang sanitizers)" ctest --test-dir build/test --output-on-failure -j "$jobs" -LE window --repeat until-pass:2
# Tests that open a window run on a virtual display with Mesa's software renderer.
phase "window tests (clang sanitizers, Xvfb)" with_display ctest --test-dir build/test --output-on-failure -L window
# Each target's share of about two minutes of the machine's cores: 15 s a
# target on a big machine, at least 5 s on two cores. The targets are links
# to one program (fuzz/CMakeLists.txt).
fuzz_targets=$(find build/test/fuzz -maxdepth 1 -name '*_fuzz' -xtype f | wc -l)
fuzz_share=$((120 * jobs / (fuzz_targets > 0 ? fuzz_targets : 1)))
fuzz_seconds=${FUZZ_SECONDS:-$((fuzz_share > 15 ? 15 : (fuzz_share < 5 ? 5 : fuzz_share)))}
phase "fuzz runs (${fuzz_seconds} s a target)" scripts/fuzz.sh build/test/fuzz "$fuzz_seconds"
# Three runners share the scenes, whatever the cores: a scene spends most of
# its time in its frames' and its match's waits. The text-fit check of each
# picture's frame fails the step on a cut, broken or covered text.
rm -rf build/scenes
phase "scenes (gcc Release, Xvfb, three runners)" with_display scripts/scenes.sh build/release/tests/client/scene_runner \
  build/scenes tests/client/scenes.txt 3 "${SCENE_BUDGET:-600}"

includes_status=0
wait "$includes_pid" || includes_status=$?
includes_seconds=$(sed -n 's/^includes: \([0-9]*\) s$/\1/p' build/includes.log)
times+=("$(printf '%6d s  %s' "${includes_seconds:-0}" "each source on its own includes (clang, beside the steps above)")")
cat build/includes.log
[ "$includes_status" -eq 0 ] || exit "$includes_status"
echo "time of each step:"
printf '%s\n' "${times[@]}"
scripts/slowest.sh build/test build/release
