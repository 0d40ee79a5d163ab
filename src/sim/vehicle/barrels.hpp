#pragma once
// Where the gun barrels of a vehicle lie as their mounts turn: what the crew
// layout and the players' notes ask of a barrel over the hull's floor.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "sim/geom/geom.hpp"

namespace sim {
struct Vehicle;

namespace crew {

// Gun g's barrel with its mount turned to `angle` (hull frame, rad), hull frame.
std::optional<std::array<Vec2, 4>> barrel_outline_at(const Vehicle& v, std::size_t g, double angle);
// The first mount (of those `crewed` marks) one of whose guns' barrels passes
// within `margin` of the point p somewhere in the mount's arc, sampled every
// degree, both ends included; none when no barrel does. A barrel of a crewed
// turret takes the hull floor under it from the crew wherever it points.
std::optional<std::size_t> barrel_sweeping(const Vehicle& v, std::span<const bool> crewed, Vec2 p, double margin);

}  // namespace crew
}  // namespace sim
