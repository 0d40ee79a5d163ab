/*
 * Brings a replica up to date from a decoded match start or tick. Both paths store vehicles before
 * designs and designs before units, because each step looks up what the one before it stored. A
 * step that fails adds its sentence to `problems` and the rest still run.
 */
#include "net/protocol/apply.hpp"

#include <fmt/format.h>

#include "sim/maps/builtin.hpp"

namespace net {

static_assert(state::most_unit_index == most_units, "a replica takes the unit indexes a match's messages can list");

namespace {

void note(std::vector<std::string>& problems, const sim::Result<void>& r) {
  if (!r) problems.push_back(r.error());
}

void add_vehicles(state::Replica& r, ArrivedVehicles& vehicles) {
  // A vehicle whose id is already known replaces the old one. The list's vehicles are moved from,
  // so it is spent afterwards.
  for (auto& [id, v] : vehicles) r.vehicles.insert_or_assign(id, std::move(v));
}

void add_shots(state::Replica& r, const std::vector<sim::json::Value>& shots) {
  // A shot that does not read back is left out without an entry in `problems`.
  for (const sim::json::Value& v : shots)
    if (auto shot = r.world.shot_from_outside(v)) r.world.shots.push_back(std::move(*shot));
}

}  // namespace

sim::Result<state::Replica> replica_from_start(const MatchStart& start, ArrivedVehicles vehicles,
                                               std::vector<std::string>& problems) {
  auto map = sim::maps::by_name(start.map);
  if (!map) return std::unexpected(fmt::format("there is no map called '{}'", start.map));
  state::Replica r = state::Replica::make(std::move(*map), start.seed);
  note(problems, r.apply_world(start.world.object));
  add_vehicles(r, vehicles);
  // Runs to the longer of the two lists: with 3 slots and 2 units, the third round sets only a
  // design.
  for (std::size_t i = 0; i < start.slots.size() || i < start.units.size(); ++i) {
    if (i < start.slots.size()) note(problems, r.set_unit_design(i, start.slots[i].design));
    if (i < start.units.size()) note(problems, r.apply_unit(i, start.units[i].object));
  }
  add_shots(r, start.shots);
  r.world.log = start.log;
  return r;
}

void apply_tick(state::Replica& r, const TickUpdate& tick, ArrivedVehicles vehicles,
                std::vector<std::string>& problems) {
  add_vehicles(r, vehicles);
  // Slots come before the unit deltas, so a unit whose design changes in this tick is updated
  // against the new one.
  for (const auto& [index, slot] : tick.slots) note(problems, r.set_unit_design(index, slot.design));
  note(problems, r.apply_world(tick.world.object));
  for (const auto& [index, delta] : tick.units) note(problems, r.apply_unit(index, delta.object));
  add_shots(r, tick.shots);
}

}  // namespace net
