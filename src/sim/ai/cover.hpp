#pragma once
// Taking cover while the guns reload. Here the threats a hiding place must
// hide from; the search for the place itself comes with cover seeking.

#include <cstddef>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct World;

namespace cover {

// The centres of mass of the listed enemies (unit indices, in that order)
// that lie within 396 m (360 m and a tenth) of the point.
std::vector<Vec2> threat_points(const World& world, std::span<const std::size_t> enemies, Vec2 from);

}  // namespace cover

}  // namespace sim
