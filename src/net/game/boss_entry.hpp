#pragma once
// Where a boss battle's boss may enter the map: the candidate points (the
// team 1 spawns, then every spawn point, each list farthest from team 0
// first), each moved by the first of eight offsets that stands on free
// ground, facing the goal; those with a clear lane ahead first.

#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/maps/map.hpp"

namespace net::boss {

std::vector<sim::Pose> entry_options(const sim::Map& map);

}  // namespace net::boss
