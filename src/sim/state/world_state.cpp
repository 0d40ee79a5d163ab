/*
 * Turns a world into JSON text or a value tree and back, and decides whether a state read from
 * outside fits together. Writing first scans the world for non-finite numbers and excess nesting.
 * Reading goes through the value tree and tests only the half size; list lengths and indices wait
 * for check_world, because they are measured against vehicles the document does not carry.
 * world_on_map runs the full order: read, attach vehicles and obstacles, check.
 */
#include "sim/state/world_state.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"
#include "sim/core/json_scan.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/maps/map.hpp"

namespace sim::state {

namespace {

// A state is written only when it reads back.
Result<void> writable(const World& world) {
  const json::Scan scan = json::scan(world);
  if (scan.non_finite)
    return std::unexpected(fmt::format("the world state cannot be written: {} is not a finite number", *scan.non_finite));
  // A world nested exactly 128 levels deep still passes; 129 is refused.
  if (scan.depth > max_depth)
    return std::unexpected(fmt::format("the world state cannot be written: it nests {} levels deep, and a reader takes {}",
                                       scan.depth, max_depth));
  return {};
}

Result<World> checked_document(Result<World> world) {
  if (!world) return world;
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // as well. Zero passes, and so does positive infinity, which check_world turns away later.
  if (!(world->half_size >= 0.0))
    return std::unexpected(fmt::format("the battlefield's half size is {} m; it must be 0 m or more", shortest(world->half_size)));
  return world;
}

// "3 entries under \"reload\" for the vehicle's 2 guns"
Result<void> parallel(std::size_t have, std::size_t want, std::string_view key, std::string_view of) {
  if (have == want) return {};
  return std::unexpected(fmt::format("{} entries under \"{}\" for the vehicle's {} {}", have, key, want, of));
}

// Lengths are measured against the vehicle held by the unit, so the real one must be attached
// before this runs. The first mismatch ends the check and is the only one reported.
Result<void> unit_lists(const Unit& u) {
  const Vehicle& v = u.vehicle;
  const std::size_t guns = v.guns.size();
  for (const auto& [have, key] : {std::pair{u.reload.size(), "reload"}, std::pair{u.shells.size(), "shells"},
                                  std::pair{u.clip.size(), "clip"}, std::pair{u.guns.size(), "guns"}})
    if (auto r = parallel(have, guns, key, "guns"); !r) return r;
  // An empty list is accepted whatever the number of guns; one with entries must have one per gun.
  if (!u.gun_service.empty())
    if (auto r = parallel(u.gun_service.size(), guns, "gun_service", "guns"); !r) return r;
  if (auto r = parallel(u.mounts.size(), v.mounts.size(), "mounts", "mounts"); !r) return r;
  if (auto r = parallel(u.engines.size(), v.engines.size(), "engines", "engines"); !r) return r;
  if (auto r = parallel(u.tracks.size(), v.tracks.size(), "tracks", "tracks"); !r) return r;
  if (auto r = parallel(u.wounds.size(), v.parts.size(), "wounds", "parts"); !r) return r;
  if (auto r = parallel(u.wound_litres.size(), v.parts.size(), "wound_litres", "parts"); !r) return r;
  if (auto r = parallel(u.doors.size(), v.doors.size(), "doors", "doors"); !r) return r;
  if (auto r = parallel(u.wheels.size(), v.wheels.size(), "wheels", "wheels"); !r) return r;
  if (auto r = parallel(u.medbays.size(), v.medbays.size(), "medbays", "med bays"); !r) return r;
  // Left out at rest, so read back empty; the crew sizes it again.
  if (!u.gun_idle.empty())
    if (auto r = parallel(u.gun_idle.size(), v.mounts.size(), "gun_idle", "mounts"); !r) return r;
  if (u.auto_) {
    if (auto r = parallel(u.auto_->modes.size(), v.mounts.size(), "auto.modes", "mounts"); !r) return r;
    if (auto r = parallel(u.auto_->gunners.size(), v.mounts.size(), "auto.gunners", "mounts"); !r) return r;
  }
  const UnitStores& s = u.stores;
  for (const auto& [have, key] : {std::pair{s.fuel.size(), "fuel"}, std::pair{s.tanks.size(), "tanks"},
                                  std::pair{s.holes.size(), "holes"}})
    if (auto r = parallel(have, v.tanks.size(), key, "fuel tanks"); !r) return r;
  for (const auto& [have, key] : {std::pair{s.racks.size(), "racks"}, std::pair{s.rounds.size(), "rounds"},
                                  std::pair{s.cooking.size(), "cooking"}})
    if (auto r = parallel(have, v.racks.size(), key, "racks"); !r) return r;
  // The loop above has already shown that `s.rounds` has one entry per rack, which is what keeps
  // `s.rounds[r]` in bounds, so this step must stay after it. The message counts racks from 1: r =
  // 0 is reported as rack 1.
  for (std::size_t r = 0; r < v.racks.size(); ++r)
    if (s.rounds[r].size() != v.racks[r].rounds.size())
      return std::unexpected(fmt::format("rack {} holds {} round counts for its {} load entries", r + 1,
                                         s.rounds[r].size(), v.racks[r].rounds.size()));
  for (const auto& [have, key] : {std::pair{s.scrap.size(), "scrap"}, std::pair{s.scrap_bins.size(), "scrap_bins"}})
    if (auto r = parallel(have, v.scrap_bins.size(), key, "scrap bins"); !r) return r;
  return {};
}

// The references of a unit to other units of its world.
Result<void> unit_references(const World& w, const Unit& u) {
  const std::size_t n = w.units.size();
  // No index at all is valid. A given one must lie below the unit count: with 3 units, 2 passes
  // and 3 is refused.
  const auto names_unit = [&](std::optional<std::uint64_t> i, std::string_view what) -> Result<void> {
    if (!i || *i < n) return {};
    return std::unexpected(fmt::format("{} names unit {}, which the world does not have", what, *i));
  };
  // `casualty` is a position in this unit's own crew list, not an id, so it is held against the
  // crew size. The message therefore gives the carrier by id and the carried member by position.
  for (const CrewMember& m : u.crew_members)
    if (m.casualty && *m.casualty >= u.crew_members.size())
      return std::unexpected(fmt::format("crew member {} carries member {}, who does not exist", m.id, *m.casualty));
  if (auto r = names_unit(u.ai.target, "its commander's target"); !r) return r;
  if (auto r = names_unit(u.ai.fight_target, "its commander's matchup"); !r) return r;
  for (const TurretGunner& g : u.ai.turrets)
    if (auto r = names_unit(g.target, "a turret gunner's target"); !r) return r;
  if (u.auto_)
    for (const AutoGunner& g : u.auto_->gunners)
      if (auto r = names_unit(g.target, "an automatic gunner's target"); !r) return r;
  return {};
}

Result<void> world_references(const World& w) {
  const std::size_t n = w.units.size();
  for (std::size_t i = 0; i < w.flying.size(); ++i) {
    const Flying& f = w.flying[i];
    // Must come before the gun test, which uses `f.shooter` to index the units.
    if (f.shooter >= n)
      return std::unexpected(fmt::format("shell in flight {} was fired by unit {}, which the world does not have", i, f.shooter));
    // Despite its name, `mount` is held against the shooter's gun list, so this too depends on the
    // vehicle being attached.
    if (f.mount >= w.units[f.shooter].vehicle.guns.size())
      return std::unexpected(fmt::format("shell in flight {} was fired by gun {} of unit {}, which has no such gun", i,
                                         f.mount, f.shooter));
  }
  // A shot record names units, guns, parts, obstacles and materials; the
  // world's own check of records from outside holds them to this world.
  for (std::size_t i = 0; i < w.shots.size(); ++i)
    if (auto r = w.check(w.shots[i]); !r) return std::unexpected(fmt::format("shot {}: {}", i, r.error()));
  // Only a surplus is an error: 2 entries for 3 units pass, 4 do not.
  if (w.scenario) {
    // One tracked entry per unit, added as units join.
    if (w.scenario->units.size() > n)
      return std::unexpected(fmt::format("the battle's rules track {} units, and the world has {}",
                                         w.scenario->units.size(), n));
    // `get_if` gives null when the battle runs under other rules, and the boss may be unset; both
    // cases pass.
    if (const auto* b = std::get_if<Rules::BossBattle>(&w.scenario->rules.value); b && b->rules.boss && *b->rules.boss >= n)
      return std::unexpected(fmt::format("the boss is unit {}, which the world does not have", *b->rules.boss));
  }
  if (w.vision)
    for (const TeamVision& t : w.vision->teams) {
      for (std::uint32_t j : t.seen)
        if (j >= n) return std::unexpected(fmt::format("team {} sees unit {}, which the world does not have", t.team, j));
      for (const Sighting& s : t.last_seen)
        if (s.unit >= n)
          return std::unexpected(fmt::format("team {} remembers unit {}, which the world does not have", t.team, s.unit));
    }
  return {};
}

}  // namespace

Result<std::string> to_text(const World& world) {
  if (auto ok = writable(world); !ok) return std::unexpected(ok.error());
  return json::to_string(world);
}

Result<json::Value> to_value(const World& world) {
  if (auto ok = writable(world); !ok) return std::unexpected(ok.error());
  return json::to_value(world);
}

Result<World> world_from_value(const json::Value& value) { return checked_document(json::from_value<World>(value)); }

Result<World> world_from_text(std::string_view text) {
  // The text becomes the value tree the world is read from; a key it gives
  // twice reaches the reader once, with the last of its values.
  auto tree = json::tree_keeping_last_values(text);
  // Text that does not parse ends here with the parser's own message.
  if (!tree) return std::unexpected(tree.error());
  return world_from_value(*tree);
}

Result<World> world_on_map(std::string_view text, const Map& map, std::span<const Vehicle> vehicles) {
  auto world = world_from_text(text);
  if (!world) return world;
  // The loop below indexes the units by vehicle number, so the two counts must agree before it
  // starts.
  if (world->units.size() != vehicles.size())
    return std::unexpected(fmt::format("the state has {} units for {} vehicles", world->units.size(), vehicles.size()));
  for (std::size_t i = 0; i < vehicles.size(); ++i) world->units[i].vehicle = vehicles[i];
  // Obstacles and vehicles both go in ahead of check_world, which compares shot records and list
  // lengths with them; checking earlier would measure the state against defaults.
  world->obstacles = map.obstacles;
  if (auto ok = check_world(*world); !ok) return std::unexpected(ok.error());
  return world;
}

// Does no checking against a vehicle or world. Once the unit is in its world with its vehicle
// attached, check_unit does that.
Result<Unit> unit_from_value(const json::Value& value) { return json::from_value<Unit>(value); }

// `i` must be below the unit count; it is not tested here. The stages run in order, each only if
// the one before passed: list lengths, references, then finite numbers.
Result<void> check_unit(const World& world, std::size_t i) {
  const Unit& u = world.units[i];
  Result<void> r = unit_lists(u);
  if (r) r = unit_references(world, u);
  if (r) {
    if (const json::Scan scan = json::scan(u); scan.non_finite)
      r = std::unexpected(fmt::format("{} is not a finite number", *scan.non_finite));
  }
  // One prefix covers all three stages. A unit 0 with 1 reload entry for 2 guns gives: unreadable
  // state of unit 0: 1 entries under "reload" for the vehicle's 2 guns.
  if (!r) return std::unexpected(fmt::format("unreadable state of unit {}: {}", i, r.error()));
  return {};
}

Result<void> check_world(const World& world) {
  // A unit's error is returned as it stands, since check_unit has already put its own prefix on
  // it. Only the world's errors below get the world prefix.
  for (std::size_t i = 0; i < world.units.size(); ++i)
    if (auto r = check_unit(world, i); !r) return r;
  Result<void> r = world_references(world);
  // Repeats the half size test because a world may reach this point without having been read from
  // a document, and adds `isfinite` because infinity satisfies the comparison alone.
  if (r && !(world.half_size >= 0.0 && std::isfinite(world.half_size)))
    r = std::unexpected(fmt::format("the battlefield's half size is {} m; it must be 0 m or more", shortest(world.half_size)));
  if (!r) return std::unexpected(fmt::format("unreadable world state: {}", r.error()));
  return {};
}

}  // namespace sim::state
