#pragma once
// The design's overall size against the largest a multiplayer server
// accepts (20 m either way), for the status bar and the canvas.

#include <array>
#include <optional>

#include "sim/geom/geom.hpp"

namespace sim {
struct Vehicle;
}

namespace client::limits {

inline constexpr double largest_side = 20.0;  // m

struct SizeLimits {
  sim::Vec2 min, max;                  // the box round the vehicle's outline (hull and tracks)
  sim::Vec2 allowed_min, allowed_max;  // the allowed square, centred on that box
  std::array<double, 2> sides{};       // the outline's length (along x) and width
  bool too_long = false, too_wide = false;
};

// None when a corner of the outline is not a finite number or both sides
// are 0 long. 20 m exactly is allowed.
std::optional<SizeLimits> size_check(const sim::Vehicle& vehicle);

}  // namespace client::limits
