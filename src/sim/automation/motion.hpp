#pragma once
// The two rules of a rail cart's run that need nothing of the unit: where it
// must halt before the doorways on its way and which doors it asks for, and
// one step of its motion towards a target. The machinery's step (a unit's
// `run_machinery`) applies them to every cart.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "sim/automation/automation.hpp"

namespace sim::automation {

struct DoorwayPlan {
  double target = 0.0;             // where the cart heads now, m along the rail
  std::vector<std::size_t> asked;  // the doors it asks to open, each once
};

// For a cart at `at` heading for x with this power share: the doorway
// stretches of its rail, widened by 0.15 m, ask for their doors when the
// cart is inside or within 1 m ahead; a shut one ahead (less than
// 0.999999999 open; a door beyond `openings` is shut) stops the cart 0.005 m
// short of it.
DoorwayPlan plan_doorways(double at, double x, double share, std::span<const RailDoor> doorways,
                          std::span<const double> openings);

// One step of 1/60 s towards x for a cart of that load mass (kg, at least
// 150 counted) on a rail of that length: accelerating at 300 / M up to
// 1.5 √(150 / M) × share, braking to arrive, never slower than 0.05 m/s
// while the share allows. The new position and speed.
std::pair<double, double> cart_motion(double at, double speed, double x, double mass, double share, double length);

}  // namespace sim::automation
