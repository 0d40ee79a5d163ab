/*
 * Builds the stores a new unit starts with from its compiled vehicle. Each per-tank, per-rack and
 * per-bin list gets the length and order of the vehicle's own list, so one index serves both.
 */
#include "sim/vehicle/unit_stores.hpp"

#include "sim/core/json.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

UnitStores UnitStores::fresh(const Vehicle& vehicle) {
  UnitStores s;
  // A vehicle without tanks, or without racks, leaves that limit off.
  s.fuel_limited = !vehicle.tanks.empty();
  s.ammo_limited = !vehicle.racks.empty();
  for (const FuelTank& t : vehicle.tanks) s.fuel.push_back(t.fuel_capacity());
  s.tanks.assign(vehicle.tanks.size(), Component{});
  s.holes.assign(vehicle.tanks.size(), 0.0);
  s.racks.assign(vehicle.racks.size(), Component{});
  s.rounds.reserve(vehicle.racks.size());
  for (const CompiledRack& r : vehicle.racks) {
    // The inner list follows the entries of the rack's load, so entry k counts the rounds of
    // r.rounds[k].
    std::vector<std::uint32_t>& counts = s.rounds.emplace_back();
    counts.reserve(r.rounds.size());
    for (const RackRound& entry : r.rounds) counts.push_back(entry.second);
  }
  s.cooking.assign(vehicle.racks.size(), 0.0);
  s.scrap = stores::spread_scrap(vehicle.scrap_bins, vehicle.scrap);
  s.scrap_bins.assign(vehicle.scrap_bins.size(), Component{});
  return s;
}

TAVROSEL_JSON_DEFINE(Store);
TAVROSEL_JSON_DEFINE(Fire);
TAVROSEL_JSON_DEFINE(CookOff);
TAVROSEL_JSON_DEFINE(UnitStores);

}  // namespace sim
