#pragma once
// Taking cover while the guns reload: how long until the main gun is ready
// again, a spot a few metres behind the unit hidden from every nearby enemy
// and reachable in a straight drive before then, and failing that the
// nearest hidden corner of the route graph reachable along a route in time.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct NavGraph;
struct Unit;
struct World;

namespace cover {

// Seconds until the unit's quickest whole, loaded main-trigger gun is ready
// again; none without such a gun.
std::optional<double> reload_left(std::span<const Unit> units, std::size_t unit);

// The centres of mass of the listed enemies (unit indices, in that order)
// that lie within 396 m (360 m and a tenth) of the point.
std::vector<Vec2> threat_points(const World& world, std::span<const std::size_t> enemies, Vec2 from);

// Whether every line from the threat to the point, and to either flank of
// a vehicle of that side offset (m) standing there, is blocked.
bool hidden(const World& world, Vec2 threat, Vec2 point, double side);

// A spot 6 to 18 m behind the unit, straight or fanned out to either side,
// hidden from every threat and reachable straight within the time left (s).
std::optional<Vec2> hiding_place(const World& world, std::size_t unit, std::span<const std::size_t> enemies,
                                 double time_left, const NavGraph& graph);
// The route (way points after the start) to the nearest hidden corner of
// the graph within 35 m that the unit reaches in the time left.
std::optional<std::vector<Vec2>> hiding_corner(const World& world, std::size_t unit,
                                               std::span<const std::size_t> enemies, double time_left,
                                               const NavGraph& graph, Vec2 start);

}  // namespace cover

}  // namespace sim
