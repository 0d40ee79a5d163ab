#pragma once
// The three builders the designs drawn in code share: a hull outline with
// armoured walls and ports left open in them, a turret that is an armoured
// arc in front of its guns, and a turret placed on the hull. What they add is
// ordinary design data, exactly as a player could have drawn it.
//
// Design frame: metres, x forward, y to the left. Builder angles are in
// degrees counter-clockwise from +x and stored in radians; drive power is
// given in kW and stored in W. Materials are rows of the standard table:
// 1 steel, 2 hardened steel, 3 aluminium, 4 composite.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "sim/design/design.hpp"

namespace sim::roster {

inline constexpr MaterialId steel{1};
inline constexpr MaterialId hardened{2};
inline constexpr MaterialId aluminium{3};
inline constexpr MaterialId composite{4};

// The wall along one outline edge.
struct Wall {
  double thickness = 0.0;  // measured inward, m
  MaterialId material;     // painted into the wall
};

// An opening left in a wall.
struct Port {
  Vec2 at;                // a point on the edge; the port is centred on its projection onto it
  std::size_t edge = 0;   // edge i runs from outline point i to point i + 1, the last back to point 0
  double width = 0.0;     // along the edge, m
};

// Adds an armoured ring round the counter-clockwise outline (one wall per
// edge, in edge order) with the ports open, and gives the inner outline:
// point i is the inner corner behind outline point i.
std::vector<Vec2> walled_hull(Blueprint& design, std::span<const Vec2> outline, std::span<const Wall> walls,
                              std::span<const Port> ports);

// A turret whose armour is an arc `half_arc_deg` either side of its +x, from
// `inner_radius` to `outer_radius` about its origin, with the guns' slots cut
// out of it.
Turret mantlet(std::string name, std::vector<GunSlot> guns, double inner_radius, double outer_radius,
               double half_arc_deg, MaterialId material, double drive_kw);

// Appends the turret and a mount for it at (x, y), resting at `rest_deg`,
// not mirrored and worked by the crew; gives the mount's index.
std::size_t mount(Blueprint& design, std::string name, double x, double y, double rest_deg, Turret turret);

// Degrees to radians as the builders store angles.
double radians(double degrees);

}  // namespace sim::roster
