#!/usr/bin/env bash
# Shows that the layers check finds what it looks for. On a copy of the tree
# it plants one fault of each kind the check exists to catch, and expects
# scripts/check_layers.sh to fail and name every one: an include of the
# application object at the end of the platform folder's input layer (up a
# layer), an include across to a screen of the same layer without leave, an
# include of the network library from the simulation (a later part), a
# folder that no layer holds. The copy is a plain one (-L), so that a symbolic link in
# the way can never let it write into the real tree.
# Usage: scripts/check_layers_works.sh [top of a checkout]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir "$copy/docs"
cp -L "$root/docs/architecture.md" "$copy/docs/"
cp -RL "$root/src" "$copy/"

# plant FILE HEADER: appends the include to FILE and sets "at" to FILE:LINE.
plant() {
  echo "#include \"$2\"" >>"$copy/$1"
  at="$1:$(wc -l <"$copy/$1" | tr -d ' ')"
}
expected=()
plant src/client/platform/input.hpp client/app/app.hpp
expected+=("$at: includes \"client/app/app.hpp\": platform (layer 1) includes app (layer ")
plant src/client/tutorial/tutorial.cpp client/career/career_state.hpp
expected+=("$at: includes \"client/career/career_state.hpp\": tutorial includes career of its own layer, which the picture does not allow")
plant src/sim/core/checksum.hpp net/wire/frame.hpp
expected+=("$at: includes \"net/wire/frame.hpp\": sim may not include net (a later part)")
mkdir "$copy/src/client/stray"
expected+=("layers: src/client/stray is in no layer of the picture")

if out=$("$root/scripts/check_layers.sh" "$copy"); then
  printf '%s\n' "$out" >&2
  echo "layers: the check passed a tree with faults planted in it" >&2
  exit 1
fi
missed=0
for line in "${expected[@]}"; do
  if ! grep -qF -- "$line" <<<"$out"; then
    echo "layers: the check did not report: $line" >&2
    missed=$((missed + 1))
  fi
done
if [ "$missed" -gt 0 ]; then
  printf '%s\n' "$out" >&2
  exit 1
fi
printf '%s\n' "$out" | grep -F -e "${expected[0]}"
echo "layers: the check failed on all ${#expected[@]} planted faults and named each"
