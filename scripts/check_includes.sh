#!/usr/bin/env bash
# Every source compiles on its own includes: the libraries', the tests', the
# benchmarks' and the fuzz targets'.
#
# The test command's builds are unity builds: the sources of a batch are
# compiled as one file, so a source that uses a name without including its
# header still compiles when an earlier source of its batch included it, and
# the default build (one source a file) fails. This check configures the
# build without batches and has clang check the syntax of each source alone
# (-fsyntax-only: the parse and the templates, no code), which is what can
# fail in the default build, at about a quarter of a full compile's cost. A
# test source is checked with the text of the tests' precompiled header
# (GoogleTest and a few standard headers) in front, as the default build
# compiles it; the fuzz targets, which only a sanitizer build makes, come
# from a configuration of their own in the folder's "fuzz" folder.
#
# Checking all of them costs more compiler time than a Release build, so by
# default only the sources that can have changed their answer are checked:
# those changed since the commit named in scripts/includes_checked (the last
# commit whose whole check passed) and those including, at any depth, a
# header changed since then. Anything else that could change an answer (a
# build file, this script, a commit that is not an ancestor, no history at
# all) checks every source.
#
# Usage: scripts/check_includes.sh [--all | --record] <build folder> [jobs]
#   --all     checks every source.
#   --record  checks every source and, when all pass on a tree without
#             changes, writes the commit into scripts/includes_checked.
# Fails naming each source that does not compile alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=changed
case ${1:-} in
  --all) mode=all; shift ;;
  --record) mode=record; shift ;;
esac
out=${1:?usage: scripts/check_includes.sh [--all | --record] <build folder> [jobs]}
jobs=${2:-$(nproc)}
configure() {
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DTAVROSEL_UNITY=OFF -DCMAKE_CXX_COMPILER_LAUNCHER= "${@:2}" >/dev/null
}
configure "$out" -DTAVROSEL_TESTS=ON -DTAVROSEL_GTESTS=ON -DTAVROSEL_BENCH=ON
configure "$out/fuzz" -DTAVROSEL_TESTS=OFF -DTAVROSEL_BENCH=OFF -DTAVROSEL_SANITIZE=ON -DTAVROSEL_FUZZ=ON
# The compile commands of the project's own sources (not the generated
# ones), each turned into a syntax check of that source: every source of the
# first configuration, the fuzz targets of the second. A test's precompiled
# header is not built: its text is included instead. Each command runs in
# its build folder, as ninja writes it.
compile_commands() {
  ninja -C "$1" -t commands all | grep -E " -c $root/$2/[^ ]+\.cpp$" |
    sed -E 's/^[^ ]*ccache //; s/ -o [^ ]+//; s/ -Xclang -include-pch -Xclang [^ ]+//; s/ -c / -fsyntax-only -Wno-everything /' |
    sed "s|^|cd '$1' \&\& |"
}
commands=$({
  compile_commands "$out" '(src|tests|bench)'
  compile_commands "$out/fuzz" fuzz
} | sort -u)
count=$(printf '%s\n' "$commands" | wc -l)

# The files changed since the recorded commit, committed or not, relative to
# the top; empty output with status 0 means nothing changed, status 1 that
# every source must be checked.
changed_files() {
  local base
  [ "$mode" = changed ] || return 1
  base=$(tr -d '[:space:]' <"$root/scripts/includes_checked" 2>/dev/null) || return 1
  [ -n "$base" ] || return 1
  git -C "$root" merge-base --is-ancestor "$base" HEAD 2>/dev/null || return 1
  {
    git -C "$root" diff --name-only "$base" --
    git -C "$root" ls-files --others --exclude-standard
  } | sort -u
}

selected=$commands
if changed=$(changed_files); then
  if printf '%s\n' "$changed" | grep -qE '(^|/)CMakeLists\.txt$|\.cmake$|^scripts/check_includes\.sh$|^scripts/deps\.sh$'; then
    echo "includes: a build file changed since the recorded commit; checking every source"
  else
    # Sources to check: the changed ones and every source reaching a changed
    # header through its includes. An include is written from src/
    # ("sim/...", "net/...", "client/..."), from the top ("tests/...",
    # "fuzz/...") or beside the includer ("app_fixtures.hpp").
    wanted=$(cd "$root" && {
      printf '%s\n' "$changed" | awk '{ print "C\t" $0 }'
      grep -rnoE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.inl' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src tests bench fuzz |
        sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)"$/I\t\1\t\2/'
    } | awk -F'\t' '
      $1 == "C" { hit[$2] = 1; next }
      {
        n++; from[n] = $2
        dir = $2; sub(/\/[^\/]*$/, "", dir)
        beside[n] = dir "/" $3; in_src[n] = "src/" $3; at_top[n] = $3
      }
      END {
        # Walk the includes backwards from the changed files until no file
        # is added: a file is hit when it includes a hit file.
        do {
          more = 0
          for (i = 1; i <= n; i++)
            if (!(from[i] in hit) && (beside[i] in hit || in_src[i] in hit || at_top[i] in hit)) {
              hit[from[i]] = 1
              more = 1
            }
        } while (more)
        for (f in hit) if (f ~ /\.cpp$/) print f
      }')
    selected=$(printf '%s\n' "$commands" | awk -v top="$root/" '
      NR == FNR { want[$0] = 1; next }
      {
        src = $0; sub(/.* -fsyntax-only -Wno-everything /, "", src); sub(/ .*/, "", src)
        if (index(src, top) == 1) src = substr(src, length(top) + 1)
        if (src in want) print
      }' <(printf '%s\n' "$wanted") -)
    if [ -z "$selected" ]; then
      echo "includes: no source changed its includes since the recorded commit ($count sources)"
      exit 0
    fi
    echo "includes: checking the $(printf '%s\n' "$selected" | wc -l) of $count sources that changed or include a changed header"
  fi
fi
checked=$(printf '%s\n' "$selected" | wc -l)

failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
printf '%s\n' "$selected" | xargs -d '\n' -P "$jobs" -I{} sh -c '{} || echo "{}" >>'"$failed"
if [ -s "$failed" ]; then
  echo "includes: $(wc -l <"$failed") of $checked sources do not compile on their own includes:" >&2
  sed -E 's/.* -fsyntax-only -Wno-everything ([^ ]+).*/  \1/' "$failed" >&2
  exit 1
fi
echo "includes: each of the $checked sources checked compiles on its own includes"
if [ "$mode" = record ]; then
  if [ -n "$(git -C "$root" status --porcelain -- src CMakeLists.txt cmake scripts)" ]; then
    echo "includes: the tree has changes; nothing recorded" >&2
    exit 1
  fi
  git -C "$root" rev-parse HEAD >"$root/scripts/includes_checked"
  echo "includes: recorded $(cat "$root/scripts/includes_checked") in scripts/includes_checked; commit it"
fi
