#pragma once
// How a round shows in the lists of rounds and on the range's panel: one
// clickable row (icon, name, price or calibre, a problem dot, a tooltip),
// the range's round picker built from those rows, and the summary block
// under it. `row_look` works a row out without a window (what the tests
// read); the rest draw in Dear ImGui.

#include <optional>
#include <span>
#include <string>

#include "client/platform/fonts.hpp"
#include "client/platform/painter.hpp"

namespace sim {
struct Gun;
struct ShellDesign;
struct Vehicle;
}  // namespace sim
namespace client::range {
struct RangeState;
}

namespace client::ammo {

// A row's texts and colours.
struct RowLook {
  std::optional<std::string> problem;  // the first problem's sentence
  std::string right;                   // the price, or "{} mm" with a problem
  std::string tooltip;
  // The name's colour: light red with a problem, white when selected, else
  // none (the theme's text colour).
  std::optional<painter::Rgba> name_colour;
};
RowLook row_look(const sim::ShellDesign& round, std::span<const sim::Gun> guns, bool selected);

struct RowResponse {
  bool clicked = false;
  bool hovered = false;
};
// One row of the full available width (at least 120 points), 24 high, with
// its tooltip; the caller decides what a click does and gives each row an
// id of its own (ImGui::PushID).
RowResponse shell_row(const sim::ShellDesign& round, std::span<const sim::Gun> guns, bool selected);

// The range's round picker: the design's rounds, then the stock rounds by
// calibre; a choice changes the range's round in the same frame.
void shell_picker(range::RangeState& range, std::span<const sim::ShellDesign> design_rounds,
                  std::span<const sim::Gun> guns);
// The block under the picker: icon and name, summary, the first problem or
// what the gun shown makes of the round, and the button that opens or
// closes the ammunition window.
void panel_summary(range::RangeState& range, const sim::Vehicle& vehicle, bool& window_open, const fonts::Faces& faces);

}  // namespace client::ammo
