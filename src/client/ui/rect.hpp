#pragma once
// A rectangle in screen points, and the toolkit's windows standing over one:
// what a screen's labels keep off.

#include <limits>
#include <vector>

#include "client/platform/labels.hpp"

namespace client::ui {

// A rectangle in screen points; the empty one has its minimum at +infinity.
struct Rect {
  float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
  float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();

  bool proper() const { return x0 < x1 && y0 < y1; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool operator==(const Rect&) const = default;
};

// The windows standing over the area as they were last drawn (the
// designer's windows, the ammunition window, a tooltip), which the
// canvas's labels keep off; not the fixed panels behind them.
std::vector<labels::Box> windows_over(const Rect& area);

}  // namespace client::ui
