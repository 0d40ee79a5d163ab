#pragma once
// The rectangle tool's side of the editor: reading a typed size such as
// "3 x 1.5", and the request EditorState::add_rectangle takes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/geom/geom.hpp"

namespace client {

// Four corners in order round the rectangle (scope frame): side k runs from
// corner k to corner k + 1.
struct RectangleRequest {
  std::array<sim::Vec2, 4> corners{};
  bool aligned = true;      // the sides run along the axes
  bool constrained = true;  // "Rectangles stay rectangles": add the constraints that keep it one
  // The two sizes as typed, when they were: the texts and their values (m).
  std::optional<std::pair<std::string, std::string>> typed;
};

namespace rectangle {

// The text trimmed and split at the first "x", "X", "*" or "×" (tried in
// that order) that parts two sizes, else at white space into exactly two
// words: "1.2x0.8", "1200mm x 800mm", "w*h" and "1.2 0.8" split, "wxh" does not.
std::optional<std::pair<std::string, std::string>> split_size(std::string_view text);

}  // namespace rectangle

}  // namespace client
