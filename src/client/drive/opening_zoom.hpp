#pragma once
// The zoom a battle opens at, the one rule the test drive, a skirmish, a
// career mission and a multiplayer match all start with: wide enough that
// an enemy as far off as the battle's guns fight from stands inside the view
// round the followed vehicle. The player's own zoom after that is kept.

#include <cstddef>
#include <optional>

#include "sim/geom/geom.hpp"

namespace sim {
struct World;
}

namespace client::opening_zoom {

// The old fixed zoom, points per metre: the closest a battle opens at.
inline constexpr double closest = 22.0;

// How far the guns of the battle fight from, seen from unit `followed`: the
// farthest any enemy still fighting fights from (a computer commander's at
// its skill, any other's at the middle skill), else the followed vehicle's
// own; none when neither has guns (or the index names no unit).
std::optional<double> fighting_distance(const sim::World& world, std::size_t followed);

// Points per metre at which a view of `size` points shows, round its
// centre, a vehicle standing `distance` metres off in any direction, whole
// and clear of the view's edge; `closest` without a distance. Within the
// match view's limits, 2 to `closest`.
double for_distance(sim::Vec2 size, std::optional<double> distance);

// The opening zoom of a view of `size` points following that unit.
double of(const sim::World& world, std::size_t followed, sim::Vec2 size);

}  // namespace client::opening_zoom
