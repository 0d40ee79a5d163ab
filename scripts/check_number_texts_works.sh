#!/usr/bin/env bash
# Shows that the number texts check finds what it looks for. On a copy of the
# tree it first expects scripts/check_number_texts.sh to pass, then plants
# one fault of each kind it exists to catch, each in a file of its own in a
# different library, and expects the check to fail and name every one; a
# planted comment that spells the same things out must not be named. The
# copy is a plain one (-L), so that a symbolic link in the way can never let
# it write into the real tree.
# Usage: scripts/check_number_texts_works.sh [top of a checkout]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -RL "$root/src" "$copy/"

if ! out=$("$root/scripts/check_number_texts.sh" "$copy"); then
  printf '%s\n' "$out" >&2
  echo "number texts: the check fails on the tree itself, before any fault is planted" >&2
  exit 1
fi

cat >"$copy/src/sim/core/planted_fixed.cpp" <<'PLANT'
std::string a(double t) { return fmt::format("the wheels carry {:.1f} t", t); }
PLANT
cat >"$copy/src/net/planted_spec.cpp" <<'PLANT'
std::string b(double x, int n) { return fmt::format("at {:>8.{}f} m and {:g} s", x, n, x); }
PLANT
cat >"$copy/src/client/planted_text.cpp" <<'PLANT'
void c(double t) { ImGui::Text("World time %.1f s", t); }
PLANT
cat >"$copy/src/client/planted_field.cpp" <<'PLANT'
void d(double& x) { ImGui::DragScalar("##x", ImGuiDataType_Double, &x, 0.01f, nullptr, nullptr, "%.2f m"); }
void e(float& x) { ImGui::SliderFloat("##y", &x, 0.0f, 1.0f); }
PLANT
cat >"$copy/src/client/planted_comment.cpp" <<'PLANT'
// fmt::format("{:.1f}", x) and ImGui::Text("%.2f") and ImGui::DragFloat("##z", &z) are what the check stops.
PLANT

if out=$("$root/scripts/check_number_texts.sh" "$copy"); then
  echo "number texts: the check passes a tree with planted faults" >&2
  exit 1
fi
missing=0
for planted in sim/core/planted_fixed.cpp:1 net/planted_spec.cpp:1 client/planted_text.cpp:1 \
  client/planted_field.cpp:1 client/planted_field.cpp:2; do
  if ! grep -q "src/$planted:" <<<"$out"; then
    echo "number texts: the check did not name $planted" >&2
    missing=1
  fi
done
if grep -q "planted_comment" <<<"$out"; then
  echo "number texts: the check named a comment" >&2
  missing=1
fi
if [ "$missing" -ne 0 ]; then
  printf '%s\n' "$out" >&2
  exit 1
fi
echo "number texts: the check names every planted fault"
