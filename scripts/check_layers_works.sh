#!/usr/bin/env bash
# Shows that the layers check finds what it looks for. On a copy of the tree
# it first expects scripts/check_layers.sh to pass, then plants one fault of
# each kind the check exists to catch and expects the check to fail and name
# every one:
# - in each of the three libraries (sim, net, client), an include that goes
#   up: a header of the library's lowest layer includes one of its highest
#   (both read from the copy's picture, so the test holds whatever the
#   layers are);
# - the network library's old circle closed again: the operations include
#   the match, which includes them;
# - a circle of includes within a layer: where the picture lets a folder
#   include another of its layer (`drive[range]`), the other includes it
#   back;
# - an include across to a screen of the same layer without leave, an
#   include of the network library from the simulation (a later part), a
#   folder that no layer holds.
# Then, on the same copy, it gives the folder just planted leave to include
# back, so that the picture's own leaves go round a circle, and expects the
# check to fail on that. The copy is a plain one (-L), so that a symbolic
# link in the way can never let it write into the real tree.
# Usage: scripts/check_layers_works.sh [top of a checkout]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir "$copy/docs"
cp -L "$root/docs/architecture.md" "$copy/docs/"
cp -RL "$root/src" "$copy/"

if ! out=$("$root/scripts/check_layers.sh" "$copy"); then
  printf '%s\n' "$out" >&2
  echo "layers: the check fails on the tree itself, before any fault is planted" >&2
  exit 1
fi

# The layers of the picture, one line each: "PART LAYER FOLDER[LEAVE] ...",
# the layers numbered as the check numbers them (braces dropped).
layers=$(awk '/^```layers[[:space:]]*$/ { on = 1; next } on && /^```/ { exit } on' "$copy/docs/architecture.md" |
  awk '{ sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "") }
    $0 == "" || $1 == "parts" { next }
    $1 == "part" { part = $2; layer = 0; next }
    { layer++; gsub(/[{}]/, ""); print part, layer, $0 }')
# first_header PART FOLDER: the first header of the folder, by name.
first_header() {
  local h
  h=$(cd "$copy/src/$1/$2" && find . -maxdepth 1 -name '*.hpp' | LC_ALL=C sort | head -n 1)
  if [ -z "$h" ]; then
    echo "layers: src/$1/$2 has no header to plant an include with" >&2
    exit 1
  fi
  printf '%s\n' "${h#./}"
}
# plant FILE HEADER: appends the include to FILE and sets "at" to FILE:LINE.
plant() {
  echo "#include \"$2\"" >>"$copy/$1"
  at="$1:$(wc -l <"$copy/$1" | tr -d ' ')"
}
expected=()

# Up a layer, in each library: the lowest layer's first folder includes the
# highest layer's first folder (the top's own files aside).
for part in sim net client; do
  read -r low high top < <(printf '%s\n' "$layers" | awk -v p="$part" '
    $1 == p && $2 == 1 { low = $3 }
    $1 == p && $3 != "(top)" { high = $2; top = $3 }
    END { sub(/\[.*/, "", low); sub(/\[.*/, "", top); print low, high, top }')
  if [ -z "$low" ] || [ -z "$top" ] || [ "$high" -lt 2 ]; then
    echo "layers: the picture of $part has no two layers to plant an upward include between" >&2
    exit 1
  fi
  header="$part/$top/$(first_header "$part" "$top")"
  file="src/$part/$low/$(first_header "$part" "$low")"
  plant "$file" "$header"
  expected+=("$at: includes \"$header\": $low (layer 1) includes $top (layer $high), a layer above it")
done

plant src/net/ops/ops.cpp net/game/game.hpp
expected+=("$at: includes \"net/game/game.hpp\": ops (layer ")

# A circle within a layer: the first folder with leave to include another,
# included back by that other.
read -r cpart holder other < <(printf '%s\n' "$layers" | awk '{
    for (i = 3; i <= NF; i++) if (match($i, /\[.*\]$/)) {
      leave = substr($i, RSTART + 1, RLENGTH - 2); sub(/,.*/, "", leave)
      print $1, substr($i, 1, RSTART - 1), leave; exit
    } }')
if [ -z "$holder" ]; then
  echo "layers: no folder of the picture has leave to include across, to plant a circle with" >&2
  exit 1
fi
header="$cpart/$holder/$(first_header "$cpart" "$holder")"
file="src/$cpart/$other/$(first_header "$cpart" "$other")"
plant "$file" "$header"
expected+=("$at: includes \"$header\": $other includes $holder of its own layer, which the picture does not allow")

plant src/client/tutorial/tutorial.cpp client/career/career_state.hpp
expected+=("$at: includes \"client/career/career_state.hpp\": tutorial includes career of its own layer, which the picture does not allow")
plant src/sim/core/checksum.hpp net/wire/frame.hpp
expected+=("$at: includes \"net/wire/frame.hpp\": sim may not include net (a later part)")
mkdir "$copy/src/client/stray"
expected+=("layers: src/client/stray is in no layer of the picture")

# expect_failure WHAT EXPECTED...: the check fails on the copy and names each.
expect_failure() {
  local what=$1 line missed=0
  shift
  if out=$("$root/scripts/check_layers.sh" "$copy"); then
    printf '%s\n' "$out" >&2
    echo "layers: the check passed a tree with $what" >&2
    exit 1
  fi
  for line in "$@"; do
    if ! grep -qF -- "$line" <<<"$out"; then
      echo "layers: the check did not report: $line" >&2
      missed=$((missed + 1))
    fi
  done
  if [ "$missed" -gt 0 ]; then
    printf '%s\n' "$out" >&2
    exit 1
  fi
}
expect_failure "faults planted in it" "${expected[@]}"
printf '%s\n' "$out" | grep -F -e "${expected[0]}"
echo "layers: the check failed on all ${#expected[@]} planted faults and named each"

# The leave back: the folder that now includes the holder may, by the
# picture, and the leaves go round a circle.
awk -v p="$cpart" -v f="$other" -v to="$holder" '
  /^```layers[[:space:]]*$/ { on = 1; print; next }
  on && /^```/ { on = 0 }
  on && $1 == "part" { part = $2 }
  on && part == p && $1 != "part" {
    n = split($0, a, " "); line = ""
    for (i = 1; i <= n; i++) {
      e = a[i]; name = e; sub(/\[.*/, "", name); gsub(/[{}]/, "", name)
      if (name == f) e = (e ~ /\]$/) ? substr(e, 1, length(e) - 1) "," to "]" : e "[" to "]"
      line = line (i > 1 ? " " : "") e
    }
    print line; next
  }
  { print }' "$copy/docs/architecture.md" >"$copy/docs/architecture.md.new"
mv "$copy/docs/architecture.md.new" "$copy/docs/architecture.md"
expect_failure "a circle in the picture's leaves" "layers: $cpart: the leave to include across goes round a circle through "
echo "layers: the check failed on the picture whose leaves go round a circle ($other and $holder of $cpart)"
