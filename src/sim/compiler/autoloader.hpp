#pragma once
// The autoloader rules a design goes through outside the compile: the fit
// of racks that feed an autoloader when a design file is read.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {
struct Blueprint;
}

namespace sim::autoloader {

// A rack that feeds an autoloader holds half the rounds of a hand-served
// rack its size: the rounds beyond that move to the nearest hull racks that
// do not feed one, or leave the design. One note per rack fitted, in the
// order of the compiled vehicle's racks; none when nothing changed.
std::vector<std::string> fit_autoloader_racks(Blueprint& design);

// The rounds such a rack keeps of the `full` it would hold by hand: half,
// and the one round of a rack that holds only one.
constexpr std::uint32_t half_of(std::uint32_t full) { return full < 2 ? full : full / 2; }

}  // namespace sim::autoloader

#include <cstddef>
#include <optional>

#include "sim/geom/geom.hpp"

namespace sim {
struct Vehicle;
struct Issue;
}  // namespace sim

namespace sim::autoloader {

// An autoloaded gun of a mount with no turret rack beside its breech.
struct ShortGun {
  Vec2 breech;             // turret frame
  std::size_t slot = 0;    // in the turret the mount carries
  double caliber = 0.0;    // m
};

// The free room of one mount's turret, turret frame.
struct Room {
  std::vector<Vec2> area;                      // convex: a ready rack must lie inside it
  std::vector<std::vector<Vec2>> obstacles;    // armour, barrels and recoil paths, racks, bins
  std::vector<Vec2> seats;                     // crew stations riding in the turret
};

// The mount's autoloaded guns without a turret rack within reach, slot order.
std::vector<ShortGun> autoloaders_short(const Blueprint& design, std::size_t mount);
// None when the mount or its turret does not exist or has no outline.
std::optional<Room> turret_room(const Blueprint& design, std::size_t mount, std::optional<std::size_t> leave_out);
// Where a rack of this size can stand beside the breech, best first, at
// most `limit` (in quick mode the first one met, not the best).
std::vector<Pose> ready_rack_spots(const Room& room, Vec2 breech, double gun_angle, double length, double width,
                                   bool quick, std::size_t limit);
// Copies of the design, each with one ready rack placed for the gun.
std::vector<Blueprint> ready_rack_designs(const Blueprint& design, std::size_t mount, Vec2 breech, double gun_angle,
                                          double caliber, std::size_t limit, bool quick);
// Places a ready rack for the mount's first short gun when a candidate
// clears that gun's problem without adding any other or narrowing the
// mount's traverse; the accepted design's vehicle, or none (design unchanged).
std::optional<Vehicle> place_ready_rack(Blueprint& design, std::size_t mount, const Vehicle& compiled);
// The repairs of a kind-61 issue: a ready rack beside the breech, or the
// first short gun loaded by hand. Whether the design changed.
bool fix_autoloader(Blueprint& design, const Issue& issue, bool beside_breech);
// The design with ready racks placed wherever a kind-61 issue can be repaired.
Blueprint with_ready_racks(Blueprint design);

}  // namespace sim::autoloader
