#!/usr/bin/env bash
# Runs every fuzz target for a bounded time; a crash, a hang or a sanitizer
# report ends the run with a failure.
set -euo pipefail
dir=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
for target in "$dir"/*_fuzz; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="$here/fuzz/corpus/${name%_fuzz}"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
    -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 || { tail -n 60 "$corpus.log"; exit 1; }
  tail -n 2 "$corpus.log"
  rm -rf "$corpus" "$corpus.log"
done
