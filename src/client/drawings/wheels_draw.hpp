#pragma once
// The wheels of a wheeled vehicle: a tyre seen from above with its state,
// a unit's wheels with pressure, steering and crews at work, a design's
// wheels with their steering lock, and the turning circle.

#include <span>

#include "client/drawings/draw.hpp"

namespace sim {
struct Turning;
struct Unit;
struct Wheel;
struct WheelStatus;
}  // namespace sim

namespace client::wheels_draw {

using draw::Painter;
using draw::ScreenMap;

struct TyreLook {
  double pressure = 1.0;  // 0..1
  float fade = 1.0f;
  bool destroyed = false;
  bool selected = false;
  bool hovered = false;
  bool flagged = false;  // a design problem names the wheel
  bool greyed = false;
  bool operator==(const TyreLook&) const = default;
};

void draw_tyre(Painter& painter, const ScreenMap& map, const sim::Pose& pose, const sim::Wheel& wheel, double steer,
               const TyreLook& look);
// A unit's wheels, each with its running status (paired by index; a status
// past the last wheel is left out).
void draw_unit_wheels(Painter& painter, const ScreenMap& map, const sim::Unit& unit,
                      std::span<const sim::WheelStatus> statuses, float fade);
// A wheel of the design, with its steering lock when asked and steered.
void draw_design_wheel(Painter& painter, const ScreenMap& map, const sim::Wheel& wheel, bool show_steering,
                       const TyreLook& look);
// The turning circle of a vehicle that steers its wheels, design frame.
void draw_turning_circle(Painter& painter, const ScreenMap& map, const sim::Turning& turning);

}  // namespace client::wheels_draw
