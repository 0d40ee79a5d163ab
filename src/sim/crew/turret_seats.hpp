#pragma once
// Seating crew in turrets: which turret a footprint lies in given the
// vehicle's turret floors, where a gunner or loader sits on a turret floor,
// handing the stations of older designs to their turrets, and moving the
// stations of ready-made designs into the turrets that have room for them.

#include <cstddef>
#include <optional>
#include <span>

#include "sim/core/result.hpp"
#include "sim/design/design.hpp"
#include "sim/nav/turret_floor.hpp"

namespace sim {
struct Vehicle;
}

namespace sim::contents {

// The mount whose turret holds the hull-frame footprint, none for the hull, or
// the sentence refusing a straddling one. With a vehicle, a single point (a
// crew station) belongs to a turret only near one of that turret's floor cells.
Result<std::optional<std::size_t>> turret_for(const Blueprint& design, std::span<const Vec2> footprint,
                                              const Vehicle* vehicle);
// Where station i, a gunner or loader of mount m, sits on that turret's floor (turret frame).
std::optional<Vec2> turret_seat_on(std::span<const CrewStation> stations, const Vehicle& v, const TurretFloor& floor,
                                   std::size_t m, std::size_t i);
// The same with the design compiled and mount m's floor built for it.
std::optional<Vec2> turret_seat(const Blueprint& design, std::size_t m, std::size_t i);
// Hands the hull-frame stations of an older design that stand on a turret's
// floor to that turret; gives their number.
std::size_t adopt_old_turret_stations(Blueprint& design);
// The design with its gunners and loaders seated in the turrets that turn far
// enough (any turret with `every_turret`) and have a seat for them.
Blueprint crewed_turrets(Blueprint design, bool every_turret);

}  // namespace sim::contents
