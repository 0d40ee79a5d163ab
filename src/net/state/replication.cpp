/*
 * Carries a world across as JSON objects. `Encoder` writes the world and each unit out, diffs them
 * against the objects it remembers and gives what changed; `Replica` merges those deltas into its
 * own objects and rebuilds the structs from the merged result, since a delta alone is no complete
 * object. What the objects do not supply is moved over from the old world, or for a unit's vehicle
 * taken from its design. A new unit therefore needs its design in `vehicles` and a
 * `set_unit_design` call before `apply_unit`, and units must arrive in index order.
 */
#include "net/state/replication.hpp"

#include <fmt/format.h>

#include "net/state/delta.hpp"
#include "net/state/tuning.hpp"
#include "sim/state/world_state.hpp"

namespace net::state {

using sim::json::Object;
using sim::json::Value;

namespace {

// Takes the value by copy or move so its object can be moved out; any other kind of value gives an
// empty object.
Object as_object(Value v) {
  if (auto* o = v.as_object()) return std::move(*o);
  return {};
}

}  // namespace

Object world_object(sim::World& world) {
  // The three lists travel elsewhere (units as unit objects, shots in wire
  // form, log lines in the messages' lists): they are set aside for the walk
  // rather than written and dropped.
  struct SetAside {
    sim::World& w;
    std::vector<sim::Unit> units;
    std::vector<sim::Shot> shots;
    std::vector<sim::LogEntry> log;
    explicit SetAside(sim::World& world)
        : w(world), units(std::move(world.units)), shots(std::move(world.shots)), log(std::move(world.log)) {
      // A moved-from vector is valid but not certain to be empty, so each is cleared before the
      // walk.
      w.units.clear();
      w.shots.clear();
      w.log.clear();
    }
    // Runs on every way out, an exception in the walk included, so the world gets its lists back.
    ~SetAside() {
      w.units = std::move(units);
      w.shots = std::move(shots);
      w.log = std::move(log);
    }
  } aside(world);
  Object o = as_object(sim::json::to_value(world));
  o.erase("units");
  o.erase("shots");
  o.erase("log");
  return o;
}

Object unit_object(const sim::Unit& unit) { return as_object(sim::json::to_value(unit)); }

Encoder::Delta Encoder::delta(sim::World& world) {
  Delta d;
  // The guard inside `world_object` has ended by the time it returns, so the loop below sees the
  // units again. The `state::` is needed because the plain name means the member here.
  d.world = diff(world_object, state::world_object(world));
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    // A unit seen for the first time is diffed against an empty object, so its first delta carries
    // all its keys.
    if (i == unit_objects.size()) unit_objects.emplace_back();
    Object changed = diff(unit_objects[i], unit_object(world.units[i]));
    if (!changed.empty()) d.units.emplace_back(i, std::move(changed));
  }
  return d;
}

void Encoder::clear() {
  world_object.clear();
  unit_objects.clear();
}

Replica Replica::make(sim::Map map, std::uint64_t seed) {
  Replica r;
  // The map is read here before the next line moves it away.
  r.world = sim::World::from_map(map, seed);
  r.map = std::move(map);
  return r;
}

sim::Result<void> Replica::apply_world(const Object& delta) {
  if (delta.empty()) return {};
  merge(world_object, delta);
  // The reader gets the three lists as empty arrays in a copy, so the merged object stays free of
  // keys the encoder does not send.
  Object copy = world_object;
  copy.insert_or_assign("units", Value(Value::Array{}));
  copy.insert_or_assign("shots", Value(Value::Array{}));
  copy.insert_or_assign("log", Value(Value::Array{}));
  auto fresh = sim::state::world_from_value(Value(std::move(copy)));
  if (!fresh) return std::unexpected("unreadable world state: " + fresh.error());
  // Moved only after the reading succeeded: on a failure the old world must still own these.
  fresh->units = std::move(world.units);
  fresh->shots = std::move(world.shots);
  fresh->log = std::move(world.log);
  fresh->obstacles = std::move(world.obstacles);
  fresh->obstacle_index = std::move(world.obstacle_index);
  fresh->reports = std::move(world.reports);
  world = std::move(*fresh);
  return {};
}

sim::Result<void> Replica::apply_unit(std::uint64_t index, const Object& delta) {
  const std::size_t n = unit_objects.size();
  if (index > n) return std::unexpected(fmt::format("unit {} arrived before unit {}", index, n));
  if (index == n) unit_objects.emplace_back();
  Object& merged = unit_objects[index];
  merge(merged, delta);
  // Reads a copy, because the merged object is the base for the unit's next delta.
  auto unit = sim::state::unit_from_value(Value(Object(merged)));
  if (!unit) return std::unexpected(fmt::format("unreadable state of unit {}: {}", index, unit.error()));
  // The objects can be ahead of the units when an earlier unit was merged but could not be built.
  if (index > world.units.size())
    return std::unexpected(fmt::format("unit {} cannot join a world of {} units", index, world.units.size()));

  const bool existing = index < world.units.size();
  // With equal upgrades the present vehicle is already tuned and is kept. Otherwise it starts
  // again from the design, because tuning multiplies: going from level 1 to 2 on the same vehicle
  // would give 1.1 * 1.2 = 1.32 instead of 1.2.
  if (existing && world.units[index].upgrades == unit->upgrades) {
    unit->vehicle = std::move(world.units[index].vehicle);
  } else {
    const std::optional<std::uint64_t> design = index < unit_designs.size() ? unit_designs[index] : std::nullopt;
    const auto found = design ? vehicles.find(*design) : vehicles.end();
    if (found == vehicles.end()) return std::unexpected(fmt::format("unit {} has no design", index));
    unit->vehicle = found->second;
    apply_tuning(unit->vehicle, unit->upgrades.tuning);
  }
  if (existing) world.units[index] = std::move(*unit);
  else world.units.push_back(std::move(*unit));
  return {};
}

sim::Result<void> Replica::set_unit_design(std::uint64_t index, std::uint64_t design) {
  const auto found = vehicles.find(design);
  if (found == vehicles.end())
    return std::unexpected(fmt::format("unit {} uses design {}, which never arrived", index, design));
  // The list grows to the index: a peer's number sizes it only within the
  // most units a match holds.
  if (index >= most_unit_index)
    return std::unexpected(fmt::format("unit {} is past the {} units a match can hold", index, most_unit_index));
  // Slots skipped by the growth hold no design, which `apply_unit` reports if their unit comes
  // first.
  if (unit_designs.size() <= index) unit_designs.resize(index + 1);
  unit_designs[index] = design;
  if (index < world.units.size()) {
    sim::Unit& u = world.units[index];
    u.vehicle = found->second;
    apply_tuning(u.vehicle, u.upgrades.tuning);
  }
  return {};
}

}  // namespace net::state
