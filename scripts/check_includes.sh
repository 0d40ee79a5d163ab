#!/usr/bin/env bash
# Every source of the libraries compiles on its own includes.
#
# The test command's builds are unity builds: the sources of a batch are
# compiled as one file, so a source that uses a name without including its
# header still compiles when an earlier source of its batch included it, and
# the default build (one source a file) fails. This check configures the
# libraries without batches and has clang check the syntax of each source
# alone (-fsyntax-only: the parse and the templates, no code), which is what
# can fail in the default build, at about a quarter of a full compile's cost.
#
# Usage: scripts/check_includes.sh <build folder> [jobs]
# Fails naming each source that does not compile alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: scripts/check_includes.sh <build folder> [jobs]}
jobs=${2:-$(nproc)}
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DTAVROSEL_UNITY=OFF -DTAVROSEL_TESTS=OFF -DTAVROSEL_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
# The compile commands of the libraries' own sources (not the generated
# ones), each turned into a syntax check of that source.
commands=$(ninja -C "$out" -t commands tavrosel_sim tavrosel_net tavrosel_editor tavrosel_settings tavrosel_client |
  grep -E " -c $root/src/[^ ]+\.cpp$" |
  sed -E 's/^[^ ]*ccache //; s/ -o [^ ]+//; s/ -c / -fsyntax-only -Wno-everything /' | sort -u)
count=$(printf '%s\n' "$commands" | wc -l)
failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
# ninja writes commands to run from the build folder.
printf '%s\n' "$commands" | (cd "$out" && xargs -d '\n' -P "$jobs" -I{} sh -c '{} || echo "{}" >>'"$failed")
if [ -s "$failed" ]; then
  echo "includes: $(wc -l <"$failed") of $count sources do not compile on their own includes:" >&2
  sed -E 's/.* -fsyntax-only -Wno-everything ([^ ]+).*/  \1/' "$failed" >&2
  exit 1
fi
echo "includes: each of the $count library sources compiles on its own includes"
