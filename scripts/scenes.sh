#!/usr/bin/env bash
# Photographs the listed scenes with N scene runners side by side on one
# display, each taking every N-th scene of the list, and prints their
# reports one after another, then the text-fit check's findings of all the
# runners counted together. Fails when any runner fails. Options after the
# budget go to every runner (`--text-report-only`).
#   scripts/scenes.sh RUNNER OUT LIST N BUDGET [RUNNER OPTIONS]...
set -uo pipefail
runner=$1 out=$2 list=$3 n=$4 budget=$5
shift 5
mkdir -p "$out"
pids=()
for ((k = 0; k < n; ++k)); do
  "$runner" --out "$out" --budget "$budget" --shard "$k/$n" --list "$list" "$@" >"$out/runner-$k.log" 2>&1 &
  pids+=($!)
done
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
for ((k = 0; k < n; ++k)); do cat "$out/runner-$k.log"; done
# "text-fit SCENE: KIND ..." a finding; the scenes with each kind.
cat "$out"/runner-*.log | awk '
  /^text-fit [^ ]+: [a-z]+ / { scene = $2; kind = $3; n[kind]++; if (!seen[kind, scene]++) s[kind]++ }
  END {
    line = ""
    split("cut broken covered scrolled overlap shortened number", kinds, " ")
    for (i = 1; i <= 7; i++) line = line sprintf("%s%d %s in %d scenes", i > 1 ? ", " : "", n[kinds[i]], kinds[i],
                                                 s[kinds[i]])
    print "text-fit, all runners: " line
  }'
exit $rc
