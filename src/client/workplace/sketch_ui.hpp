#pragma once
// The sketching state the sketch panel and the canvas share: a value box
// pressed or dragged, the dimension whose value is being typed on the
// canvas, what the Dimension tool has picked, the texts being typed in the
// panel's rows, which row the pointer is over, and the switch that shows
// the dimensions and constraint markers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/sketch/editing.hpp"
#include "client/sketch/scope.hpp"
#include "sim/geom/geom.hpp"

namespace client {

class EditorState;

// A dimension's value typed on the canvas.
struct DimEdit {
  Scope scope;                       // the scope when typing began; dropped when it changes
  std::string text;                  // starts as the stored value text
  std::optional<std::string> error;  // the refusal of the last value typed
  std::size_t index = 0;
  bool focus = true;  // the box takes the keyboard at its next drawing

  bool operator==(const DimEdit&) const = default;
};

struct SketchUi {
  std::optional<std::pair<std::size_t, sim::Vec2>> label_press;  // dimension, screen position
  bool label_dragged = false;
  std::optional<std::size_t> hovered_constraint;  // the panel's row under the pointer this frame
  std::optional<std::size_t> hovered_dimension;
  std::optional<DimEdit> editing;
  std::vector<SketchPick> picks;  // the Dimension tool's, in click order
  std::string offset_text;
  // Texts being typed in the panel: kind 0 a dimension's value, 1 a
  // parameter's name, 2 a parameter's value.
  std::map<std::pair<std::uint8_t, std::size_t>, std::string> texts;
  bool show = true;  // "Show dimensions and constraints"

  // Begins typing the value of dimension `index` of the current scope;
  // nothing when there is no such dimension.
  void edit(const EditorState& editor, std::size_t index);
  // Drops the typing and the picks; whether there was any (or, without
  // them, a circle centre waiting: `circle_pending`).
  bool cancel(bool circle_pending = false);
  // The text kept for the row, made from `initial` when there is none.
  std::string& row_text(std::uint8_t kind, std::size_t index, const std::string& initial);
};

}  // namespace client
