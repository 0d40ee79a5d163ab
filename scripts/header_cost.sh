#!/usr/bin/env bash
# What a header costs its includers, against the standard library and fmt.
#
# For each header it compiles (clang-16 -fsyntax-only, the project's options:
# C++23, the src include folder, fmt as a shared library, the concepts level
# libstdc++ 12 wants for <expected>) a file that includes only that header,
# and a file that includes only the standard and fmt headers the header pulls
# in (every outside header that one of the project's headers includes, read
# from clang's -H list). Each is compiled a few times and the least processor
# time kept; the ratio of the two is what the project's headers add.
#
# With -i each file is compiled once under callgrind and the figure is the
# count of instructions it took: slow (a minute a file) but the same on a
# busy machine as on a quiet one.
#
# Usage: scripts/header_cost.sh [-n runs | -i] <header>...   (e.g. sim/vehicle/vehicle.hpp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
count=
if [ "${1:-}" = "-n" ]; then runs=$2; shift 2; fi
if [ "${1:-}" = "-i" ]; then count=1; shift; fi
[ $# -gt 0 ] || { echo "usage: scripts/header_cost.sh [-n runs | -i] <header>..." >&2; exit 2; }
cxx=${CXX_FOR_COST:-clang++-16}
flags=(-std=c++2b -fsyntax-only -Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L
       -DFMT_SHARED -I"$root/src")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The least processor time (user and system) of $runs compiles of a file, in
# milliseconds: processor time, not the clock's, so that other work on the
# machine moves the figure less.
fastest() {
  local best= ms i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%U %S' -o "$work/time" "$cxx" "${flags[@]}" "$1"
    ms=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/time")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Millions of instructions one compile of a file takes, counted by callgrind.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$cxx" "${flags[@]}" "$1" 2>&1 |
    awk '/Collected :/ { printf "%d", $NF / 1e6 }'
}

for header in "$@"; do
  [ -f "$root/src/$header" ] || { echo "header_cost: no src/$header" >&2; exit 2; }
  printf '#include "%s"\n' "$header" >"$work/alone.cpp"
  # -H writes one line per include, its depth in dots; an outside header
  # whose includer is the main file or a project header is one the header
  # pulls in itself (what the outside header includes in turn comes with it).
  "$cxx" "${flags[@]}" -H "$work/alone.cpp" 2>"$work/tree" || { cat "$work/tree" >&2; exit 1; }
  awk -v src="$root/src/" '
    /^\.+ / {
      depth = length($1); path = $2
      own[depth] = index(path, src) == 1
      if (!own[depth] && (depth == 1 || own[depth - 1])) print path
    }' "$work/tree" | sort -u >"$work/outside"
  sed 's/.*/#include "&"/' "$work/outside" >"$work/outside.cpp"
  if [ -n "$count" ]; then
    instructions "$work/alone.cpp" >"$work/a" &
    instructions "$work/outside.cpp" >"$work/b"
    wait
    alone=$(cat "$work/a") base=$(cat "$work/b") unit="million instructions"
  else
    alone=$(fastest "$work/alone.cpp") base=$(fastest "$work/outside.cpp") unit=ms
  fi
  awk -v h="$header" -v a="$alone" -v b="$base" -v u="$unit" -v n="$(wc -l <"$work/outside")" \
    'BEGIN { printf "%s: %d %s alone, %d for its %d standard and fmt headers: %.2f times\n", h, a, u, b, n, a / b }'
done
