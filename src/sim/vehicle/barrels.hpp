#pragma once
// Where a gun barrel of a vehicle lies as its mount turns: what the drive's
// alarms ask of a barrel over the hull's floor.

#include <array>
#include <cstddef>
#include <optional>

#include "sim/geom/geom.hpp"

namespace sim {
struct Vehicle;

namespace crew {

// Gun g's barrel with its mount turned to `angle` (hull frame, rad), hull frame.
std::optional<std::array<Vec2, 4>> barrel_outline_at(const Vehicle& v, std::size_t g, double angle);

}  // namespace crew
}  // namespace sim
