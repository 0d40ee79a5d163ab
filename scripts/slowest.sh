#!/usr/bin/env bash
# The ten slowest compile units of each build, the compiler time of each
# target and the ten slowest tests, so that growth shows where it happens. Arguments: the build folders.
set -euo pipefail
# The lists are cut with awk, which reads its whole input: head would leave
# sort writing into a closed pipe, and pipefail would fail the run on it.
for build in "$@"; do
  log="$build/.ninja_log"
  [ -f "$log" ] || continue
  echo "slowest compile units of $build (s):"
  # .ninja_log: start and end in ms, then the output; a rebuilt output keeps its last line.
  awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%8.1f  %s\n", t[o], o }' "$log" |
    sort -rn | awk 'NR <= 10'
  total=$(awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 } END { s = 0; for (o in t) s += t[o]; printf "%.0f", s }' "$log")
  echo "  all compile units: $total s of compiler time; by target:"
  awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 }
    END { for (o in t) { n = o; sub(/\.dir\/.*/, "", n); sub(/.*CMakeFiles\//, "", n); s[n] += t[o] }
          for (n in s) printf "%8.0f  %s\n", s[n], n }' "$log" | sort -rn | awk 'NR <= 12'
  costs="$build/Testing/Temporary/CTestCostData.txt"
  if [ -f "$costs" ]; then
    echo "slowest tests of $build (s):"
    # name, runs, average time; the list ends at a line of dashes.
    awk '/^---/ { exit } NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$costs" | sort -rn | awk 'NR <= 10'
  fi
done
