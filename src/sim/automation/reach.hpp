#pragma once
// The geometry under an arm's reach, shared by the touch queries and the
// layout build.

#include <optional>
#include <span>

#include "sim/automation/automation.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::automation {

// Into [-pi, pi); the remainder keeps the sign of the dividend.
double wrap(double x);
// Whether bearing b lies in the arm's working sector (always, for a full circle).
bool within_arc(const LoaderArm& arm, double b);
// May the arm's hand be at p? The boom, stopped 2 mm short of p so that a
// wall through p itself does not block, is tested against `walls` if given.
std::optional<ArmTouch> touch_point(const LoaderArm& arm, Vec2 p, std::optional<std::span<const WallSegment>> walls);
// The point `distance` along the rail's polyline from its first point; the
// first point for a negative distance, the last beyond its end, (0, 0) for a
// rail without points.
Vec2 rail_point(const Rail& rail, double distance);
// Where a gun's breech face stands with its mount at `angle`.
Vec2 breech_point(const Vehicle& v, std::size_t gun, double angle);
// The hull-frame point a spot names with the mounts at these angles; none for
// an index outside its list (and for an arm's hand, which depends on the arm asking).
std::optional<Vec2> spot_point(const Vehicle& v, const Spot& spot, std::span<const double> angles);

}  // namespace sim::automation
