#!/usr/bin/env bash
# The number texts check. Every number a player reads goes through the
# number texts of src/sim/core/format.hpp (sim::fixed, sim::up_to,
# sim::signed_fixed), which write a unit's decimals and no sign on a zero
# (a signed reading, sim::signed_reading, writes "+0", never "-0");
# every number field goes through ui::widgets::drag_double or slider_double,
# which show a zero unsigned. A template that rounds a float itself writes
# "-0.00" for a value just under zero, and one that writes a double with
# "{}" gives its own digits ("17.893813899999973 t").
#
# Fails, naming the file and line, on each line of src/sim, src/net and
# src/client (comments aside) that
#   - formats a float in an fmt template with a precision or a float
#     presentation ("{:.1f}", "{:>8.3f}", "{:g}", "{:.{}f}"), or
#   - hands a printf float format to the toolkit's text ("ImGui::Text("%.1f")"),
#   - or draws a number field of a float with the toolkit directly
#     (ImGui::DragScalar or SliderScalar of ImGuiDataType_Double or _Float,
#     DragFloat, SliderFloat, InputDouble, InputFloat) outside ui/widgets.cpp.
# A "{}" of a double cannot be told from a "{}" of a text by its spelling:
# the scene runner's text-fit check stops those on the screen
# (tests/client/text_fit/text_fit.hpp, "number").
#
# Needs bash and grep with Perl patterns.
# Usage: scripts/check_number_texts.sh [top of a checkout]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
if [ ! -d src/sim/core ]; then
  echo "number texts: $root has no src/sim/core" >&2
  exit 2
fi

found=0
report() {
  local what=$1
  shift
  local hits
  hits=$(grep -rnP --include='*.cpp' --include='*.hpp' "$@" src/sim src/net src/client | grep -vP '^[^:]+:[0-9]+:\s*//' || true)
  if [ -n "$hits" ]; then
    while IFS= read -r line; do echo "number texts: $line: $what"; done <<<"$hits"
    found=1
  fi
}

# An fmt replacement field whose part after the colon rounds or presents a float.
report 'a float rounded by its template; write it with sim::fixed or sim::up_to' \
  '"[^"]*\{[0-9]*:[^{}"]*(\.[0-9]+|\.\{\})[fFeEgG%]?\}|"[^"]*\{[0-9]*:[^{}"]*[eEgG]\}'
report 'a printf float in the toolkit'"'"'s text; write it with sim::fixed' \
  'ImGui::(Text|TextColored|TextDisabled|TextWrapped|BulletText|LabelText)\([^;]*"[^"]*%[-+ #0]*[0-9]*(\.[0-9]+)?[fFeEgG]'
report 'a float field drawn by the toolkit itself; use ui::widgets::drag_double or slider_double' \
  --exclude=widgets.cpp \
  'ImGui::(DragScalar|SliderScalar)\([^;]*ImGuiDataType_(Double|Float)|ImGui::(DragFloat|SliderFloat|InputDouble|InputFloat)[0-9]?\('

if [ "$found" -ne 0 ]; then
  exit 1
fi
echo "number texts: every float in a template or a field goes through the number texts"
