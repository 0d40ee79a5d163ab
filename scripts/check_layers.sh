#!/usr/bin/env bash
# The layers check. Reads every `#include "<part>/<folder>/..."` under src/sim,
# src/net and src/client and holds it against the layers' picture, the
# ```layers block of docs/architecture.md (see "Layers" there for how the
# block is written). A file may include its own folder, a folder of a lower
# layer, and those folders of its own layer that its entry lists in
# brackets; the files at the top of a part are the layer "(top)". A part may
# include only the parts named before it on the "parts" line.
#
# Fails, naming the file and line, on every include that goes up a layer,
# across without leave, into a later part or into a folder in no layer; and
# when a folder on disk is in no layer, a folder of the picture is not on
# disk, a leave to include across names a folder of another layer or goes
# round a circle.
#
# Needs bash, grep and awk (any POSIX awk). Tests, benchmarks and fuzz
# targets are not held to the picture: a test of the application builds the
# application.
# Usage: scripts/check_layers.sh [top of a checkout]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
if [ ! -f docs/architecture.md ]; then
  echo "layers: $root has no docs/architecture.md" >&2
  exit 2
fi
picture=$(awk '/^```layers[[:space:]]*$/ { on = 1; next } on && /^```/ { exit } on' docs/architecture.md)
if [ -z "$picture" ]; then
  echo "layers: docs/architecture.md has no \`\`\`layers block" >&2
  exit 2
fi
{
  printf '%s\n' "$picture" | awk '{ print "P\t" $0 }'
  for part in sim net client; do
    for dir in "src/$part"/*/; do
      [ -d "$dir" ] || continue
      dir=${dir%/}
      printf 'D\t%s\t%s\n' "$part" "${dir##*/}"
    done
  done
  grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(sim|net|client)/' src/sim src/net src/client |
    awk '{ print "I\t" $0 }'
} | LC_ALL=C awk -F'\t' '
function fail(msg) { print msg; bad++ }
function visit(p, f,    i, n, a) {
  if (state[p, f] == 1) { fail("layers: " p ": the leave to include across goes round a circle through " f); return }
  if (state[p, f] == 2) return
  state[p, f] = 1
  n = split(across[p, f], a, ",")
  for (i = 1; i <= n; i++) if (a[i] != "") visit(p, a[i])
  state[p, f] = 2
}
$1 == "P" {
  line = substr($0, 3); sub(/#.*/, "", line); gsub(/^[ \t]+|[ \t]+$/, "", line)
  if (line == "") next
  if (line ~ /^parts[ \t]/) { n = split(substr(line, 7), a, " "); for (i = 1; i <= n; i++) partrank[a[i]] = i; next }
  if (line ~ /^part[ \t]/) { part = substr(line, 6); gsub(/[ \t]/, "", part); layer = 0; next }
  if (part == "") { fail("layers: the picture names a layer before its first \"part\" line: " line); next }
  layer++
  if (line ~ /^\{.*\}$/) {                 # a knot: folders that still include each other
    gsub(/[{}]/, "", line); n = split(line, a, " ")
    for (i = 1; i <= n; i++) { rank[part, a[i]] = layer; knot[part, a[i]] = 1 }
    knots[part] = knots[part] " {" line "}"
    next
  }
  n = split(line, a, " ")
  for (i = 1; i <= n; i++) {
    f = a[i]; leave = ""
    if (match(f, /\[.*\]$/)) { leave = substr(f, RSTART + 1, RLENGTH - 2); f = substr(f, 1, RSTART - 1) }
    if ((part, f) in rank) fail("layers: the picture names " part "/" f " twice")
    rank[part, f] = layer; across[part, f] = leave
  }
  next
}
$1 == "D" {
  ondisk[$2, $3] = 1
  if (!(($2, $3) in rank)) fail("layers: src/" $2 "/" $3 " is in no layer of the picture")
  next
}
$1 == "I" {
  # grep wrote "file:line:text"; the header is the first quoted text.
  rest = substr($0, 3)
  c = index(rest, ":"); file = substr(rest, 1, c - 1); rest = substr(rest, c + 1)
  c = index(rest, ":"); at = substr(rest, 1, c - 1); rest = substr(rest, c + 1)
  match(rest, /"[^"]+"/); header = substr(rest, RSTART + 1, RLENGTH - 2)
  lines++; files[file] = 1; count[substr(header, 1, index(header, "/") - 1)]++
  ns = split(file, s, "/"); p = s[2]; from = ns > 3 ? s[3] : "(top)"
  nd = split(header, d, "/"); q = d[1]; to = nd > 2 ? d[2] : "(top)"
  where = file ":" at ": includes \"" header "\": "
  if (q != p) { if (partrank[q] > partrank[p]) fail(where p " may not include " q " (a later part)"); next }
  if (to == from) next
  if (!((p, to) in rank)) { fail(where "folder " to " is in no layer"); next }
  if (!((p, from) in rank)) {             # a folder in no layer is reported once, above
    if (from == "(top)" && !(p in toplost)) { toplost[p] = 1; fail("layers: src/" p " has files at its top, and its picture no layer (top)") }
    next
  }
  if (rank[p, to] < rank[p, from]) next
  if (rank[p, to] > rank[p, from]) { fail(where from " (layer " rank[p, from] ") includes " to " (layer " rank[p, to] "), a layer above it"); next }
  if (((p, from) in knot) && ((p, to) in knot)) next
  if (index("," across[p, from] ",", "," to ",")) next
  fail(where from " includes " to " of its own layer, which the picture does not allow")
}
END {
  if (!("sim" in partrank) || !("net" in partrank) || !("client" in partrank)) fail("layers: the picture has no \"parts\" line naming sim, net and client")
  for (k in rank) { split(k, s, SUBSEP); if (s[2] != "(top)" && !(k in ondisk)) fail("layers: the picture names src/" s[1] "/" s[2] ", which is not on disk") }
  for (k in rank) {
    split(k, s, SUBSEP); visit(s[1], s[2])
    n = split(across[k], a, ",")
    for (i = 1; i <= n; i++)
      if (a[i] != "" && (!((s[1], a[i]) in rank) || rank[s[1], a[i]] != rank[k])) fail("layers: " s[1] ": " s[2] " has leave to include " a[i] ", which is not of its layer")
  }
  nf = 0; for (f in files) nf++
  print "layers: read " lines + 0 " includes in " nf " files (" count["sim"] + 0 " of sim headers, " count["net"] + 0 " of net headers, " count["client"] + 0 " of client headers)"
  for (p in knots) print "layers: note: " p " keeps knots not yet in order:" knots[p]
  if (bad) { print "layers: failures: " bad; exit 1 }
  print "layers: every include of src/sim, src/net and src/client follows the picture"
}'
