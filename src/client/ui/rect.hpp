#pragma once
// A rectangle in screen points, as the screens lay themselves out and
// remember where their windows stood.

#include <limits>

namespace client::ui {

// The empty rectangle has its minimum at +infinity.
struct Rect {
  float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
  float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();

  bool proper() const { return x0 < x1 && y0 < y1; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool operator==(const Rect&) const = default;
};

}  // namespace client::ui
