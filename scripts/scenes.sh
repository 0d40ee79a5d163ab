#!/usr/bin/env bash
# Photographs the listed scenes with N scene runners side by side on one
# display, each taking every N-th scene of the list, and prints their
# reports one after another. Fails when any runner fails.
#   scripts/scenes.sh RUNNER OUT LIST N BUDGET
set -uo pipefail
runner=$1 out=$2 list=$3 n=$4 budget=$5
mkdir -p "$out"
pids=()
for ((k = 0; k < n; ++k)); do
  "$runner" --out "$out" --budget "$budget" --shard "$k/$n" --list "$list" >"$out/runner-$k.log" 2>&1 &
  pids+=($!)
done
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
for ((k = 0; k < n; ++k)); do cat "$out/runner-$k.log"; done
exit $rc
