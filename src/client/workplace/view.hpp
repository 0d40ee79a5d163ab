#pragma once
// The canvas's view: the screen position of the world origin, in points,
// and the points one metre covers. World y grows upward, screen y downward.

#include "sim/geom/geom.hpp"

namespace client::workplace {

struct View {
  double ox = 0.0, oy = 0.0;
  double ppm = 100.0;  // kept within 0.5 to 200000
  bool operator==(const View&) const = default;
};

inline sim::Vec2 to_screen(const View& v, sim::Vec2 w) { return {v.ox + w.x * v.ppm, v.oy - w.y * v.ppm}; }
inline sim::Vec2 to_world(const View& v, sim::Vec2 s) { return {(s.x - v.ox) / v.ppm, (v.oy - s.y) / v.ppm}; }

}  // namespace client::workplace
