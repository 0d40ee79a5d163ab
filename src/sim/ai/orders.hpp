#pragma once
// The tests of places on the map that the computer commanders and the
// battle's rules share, with the orders the rules give a commander.

#include <cstdint>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/unit/orders.hpp"

namespace sim {
struct World;
}  // namespace sim

namespace sim::orders {

// Whether a vehicle of that radius (m) fits at p: inside the battlefield by
// its radius and 1 m more, and neither p nor the eight points of the circle
// round it at every eighth of a turn inside any obstacle's outline. Other
// units do not count.
bool spot_is_clear(const World& world, Vec2 p, double radius);

// Up to 24 spots spread evenly over the disc of that radius round the centre
// in a sunflower pattern, starting at its `first`th spot, that pass
// spot_is_clear with the clearance; in that order.
std::vector<Vec2> spots_room(const World& world, Vec2 centre, double radius, std::uint64_t first, double clearance);

}  // namespace sim::orders
