#pragma once
// The shell tree pane of the ammunition window: one row per shell of the
// round's carrier tree, indented by depth, with its folding triangle, icon,
// name, kind and fuse and a mark when it has problems, and the toolbar of
// tree edits above it. Neither changes the round: both queue actions that
// the window carries out after drawing. `tree_row_look` lays one row out
// without a window (what the tests read).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/rounds/ammo.hpp"
#include "client/ammo/library.hpp"
#include "client/platform/fonts.hpp"
#include "client/platform/painter.hpp"

namespace client::ammo {

struct AmmoUi;

// One row's layout, in points from the row's left edge.
struct TreeRowLook {
  float x = 0;                  // where the row's content starts: 6 + 20 a level
  bool connectors = false;      // below the round: lines up to the parent
  std::optional<bool> folded;   // a carrier's triangle: pointing right when folded
  std::string name;             // the round with its calibre, else its batch's text
  std::string second;           // "{kind}, {fuse}"
  bool second_shown = false;    // room for the second text
  float second_at = 0;          // where it starts
  float name_end = 0;           // the name is clipped here
  std::optional<painter::Rgba> name_colour;  // none: the theme's text colour
  bool badge = false;           // the problem mark
  std::string hover;
};
// Text widths at a size in points.
using TextWidth = std::function<float(float size, std::string_view text)>;
TreeRowLook tree_row_look(const sim::ShellDesign& round, const Row& row, bool selected,
                          const std::optional<std::string>& problem, float width, const TextWidth& measure);

// The toolbar's buttons for the selected path: label, hover text, enabled
// and the action each queues.
struct TreeButton {
  const char* label;
  const char* hover;
  bool enabled = false;
  Action action;
};
std::vector<TreeButton> tree_buttons(const sim::ShellDesign& round, const Path& selected);

// The pane of the tree rows, each `pitch` points from the last and `pitch`
// less `spacing` high: as high as `rows` rows need, and at most `most`
// points. A pane that scrolls is `most` high where the window has the room
// (`available`), and never lower than 100 points (or `most`, when lower):
// the row cut at its bottom edge shows there is more below.
float tree_pane_height(std::size_t rows, float pitch, float spacing, float most, float available);
// The scroll that brings row `row` of `rows` into view in a pane showing
// `shown` whole rows: in the middle where it can be, at a row's top edge.
float tree_scroll_to(std::size_t row, std::size_t rows, std::size_t shown, float pitch);

void tree_toolbar(AmmoUi& ui, const sim::ShellDesign& round, const fonts::Faces& faces, std::vector<Action>& actions);
// The rows of the round with their context menu; `problems` holds each
// path's first problem.
void tree_rows(AmmoUi& ui, const sim::ShellDesign& round, std::span<const std::pair<Path, std::string>> problems,
               std::vector<Action>& actions);

}  // namespace client::ammo
