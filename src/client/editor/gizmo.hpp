#pragma once
// The move gizmo drawn on the selected part or selection: two arrows, a
// centre square and, when it can turn, a knob on a ring. Sizes are screen
// points divided by the view's points per metre.

#include "sim/geom/geom.hpp"

namespace client {

struct Gizmo {
  bool turns = false;    // the knob and its ring are offered
  sim::Vec2 knob;        // centre of the knob (when it turns), hull frame
  sim::Vec2 origin;      // the gizmo's centre, hull frame
  sim::Vec2 x_axis;      // unit directions of the two arrows, hull frame
  sim::Vec2 y_axis;
  double arrow_length = 0.0;  // 60 points
  double ring_radius = 0.0;   // 45 points, from origin to knob
  double half_size = 0.0;     // 6 points: half the side of the centre square
  double knob_radius = 0.0;   // 6 points

  bool operator==(const Gizmo&) const = default;
};

}  // namespace client
