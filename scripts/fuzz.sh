#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, as many at once as there are
# cores; a crash, a hang or a sanitizer report ends the run with a failure.
#
# Without libFuzzer's entropic schedule: after every input it updates a
# count for each feature the input reached, and on the targets that compile
# designs (tens of thousands of features an input) that bookkeeping took
# half their time or more. Over runs this short the plain schedule reached
# about as much coverage, with two to seven times the inputs on those targets
# (docs/architecture/build.md, "Fuzz targets").
#
# AddressSanitizer records each allocation's and free's stack four frames
# deep instead of thirty: storing the deep stacks took a tenth of the editing
# targets' time, and a failure's input is kept (libFuzzer's crash-*, leak-*
# and timeout-* files in the working directory), to be replayed with the
# whole stacks. ASAN_OPTIONS set by the caller come after, so they win.
set -euo pipefail
export ASAN_OPTIONS="malloc_context_size=4${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
dir=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds="$here/fuzz/corpus/${name%_fuzz}"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 -entropic=0 \
    -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    echo "fuzz: $name for ${seconds}s: $(tail -n 1 "$corpus.log")"
  else
    echo "fuzz: $name FAILED"
    tail -n 60 "$corpus.log"
    return 1
  fi
}

failed=0
running=0
for target in "$dir"/*_fuzz; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
