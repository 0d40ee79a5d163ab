// Shot records and hit reports that arrive from outside (a server's tick
// message, a stored state) name units, guns, parts, obstacles and crew
// members by index. Each index is checked against this world before the
// record is used; the first that names nothing refuses the record.

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

// Returns the place of the first equal part in the vehicle's list, or nothing when there is none.
// The shot check also uses that place as an index into the vehicle's bodies; the hit report check
// only asks whether it exists.
std::optional<std::size_t> part_position(const Vehicle& v, const Part& part) {
  for (std::size_t k = 0; k < v.parts.size(); ++k)
    if (v.parts[k] == part) return k;
  return std::nullopt;
}

std::string part_text(const Part& part) { return json::to_string(part); }

}  // namespace

// The order of the checks matters: an index is proved in range before the list behind it is read,
// so the shooter comes before its guns and each body's unit before its parts. The first failure is
// returned with its text.
Result<void> World::check(const Shot& shot) const {
  const auto unit_ok = [&](std::uint64_t u, std::string_view what) -> Result<void> {
    if (u < units.size()) return {};
    return std::unexpected(fmt::format("The shot record's {} names unit {}, but the world has only {} units.", what, u,
                                       units.size()));
  };
  if (auto ok = unit_ok(shot.shooter, "shooter"); !ok) return ok;
  const std::size_t guns = units[shot.shooter].vehicle.guns.size();
  // The largest 64-bit value passes without naming a gun. Any other value must be below the
  // shooter's gun count: with two guns, 0 and 1 pass and 2 is refused.
  if (shot.mount != std::numeric_limits<std::uint64_t>::max() && shot.mount >= guns)
    return std::unexpected(fmt::format("The shot record names gun {} of unit {}, which has only {} guns.", shot.mount,
                                       shot.shooter, guns));
  // Owners and poses are parallel lists, one pose for each body.
  if (shot.poses.size() != shot.owners.size())
    return std::unexpected(fmt::format("The shot record has {} bodies but {} poses for them.", shot.owners.size(),
                                       shot.poses.size()));

  // The largest material table among the bodies, for the record's materials.
  std::size_t materials = 0;
  for (std::size_t k = 0; k < shot.owners.size(); ++k) {
    if (const auto* o = std::get_if<Owner::Obstacle>(&shot.owners[k].value)) {
      if (o->index >= obstacles.size())
        return std::unexpected(fmt::format("Body {} of the shot record names obstacle {}, but the map has only {}.", k,
                                           o->index, obstacles.size()));
      materials = std::max(materials, obstacles[o->index].hull.table.materials.size());
      continue;
    }
    // Whatever is not an obstacle is taken to be a unit's part; std::get throws on any other
    // alternative, so a new kind of owner needs its own branch before this.
    const auto& o = std::get<Owner::Unit>(shot.owners[k].value);
    if (auto ok = unit_ok(o.unit, fmt::format("body {}", k)); !ok) return ok;
    const Vehicle& v = units[o.unit].vehicle;
    const auto at = part_position(v, o.part);
    if (!at)
      return std::unexpected(fmt::format("Body {} of the shot record names the part {} of unit {}, which has no such part.",
                                         k, part_text(o.part), o.unit));
    // The bodies are built in the default pose because only the size of their material tables is
    // read. A part whose place lies beyond this list adds nothing to the maximum.
    const std::vector<Target> bodies = v.targets_with_doors(Pose{}, {}, {});
    if (*at < bodies.size()) materials = std::max(materials, bodies[*at].hull->table.materials.size());
  }
  // This has to follow the loop, as its bound is the maximum over all bodies: tables of 3 and 5
  // materials give 5.
  if (auto ok = shot.result.check(shot.owners.size(), materials); !ok) return ok;

  // Checks a list that runs parallel to the segments or the events. A named unit must exist in the
  // world and also have a pose in the record: with four units but three poses, unit 3 is refused.
  const auto units_ok = [&](std::span<const std::optional<std::uint64_t>> list, std::size_t expected,
                            std::string_view what) -> Result<void> {
    if (list.size() != expected)
      return std::unexpected(fmt::format("The shot record has {} {}s but names the units of {}.", expected, what,
                                         list.size()));
    for (const auto& u : list) {
      // An empty entry names no unit and is accepted.
      if (!u) continue;
      if (auto ok = unit_ok(*u, what); !ok) return ok;
      if (*u >= shot.unit_poses.size())
        return std::unexpected(fmt::format("The shot record's {} names unit {}, but it holds the poses of only {} units.",
                                           what, *u, shot.unit_poses.size()));
    }
    return {};
  };
  if (auto ok = units_ok(shot.segment_units, shot.result.segments.size(), "segment"); !ok) return ok;
  return units_ok(shot.event_units, shot.result.events.size(), "event");
}

// Both units are checked first because the gun is looked up on the shooter, while the parts and
// crew members are looked up on the target.
Result<void> World::check(const HitReport& r) const {
  const auto unit_ok = [&](std::uint64_t u, std::string_view what) -> Result<void> {
    if (u < units.size()) return {};
    return std::unexpected(fmt::format("The hit report's {} is unit {}, but the world has only {} units.", what, u,
                                       units.size()));
  };
  if (auto ok = unit_ok(r.shooter, "shooter"); !ok) return ok;
  if (auto ok = unit_ok(r.target, "target"); !ok) return ok;
  const std::size_t guns = units[r.shooter].vehicle.guns.size();
  // Unlike the mount of a shot record, the gun has no exempt value here.
  if (r.gun >= guns)
    return std::unexpected(
        fmt::format("The hit report names gun {} of unit {}, which has only {} guns.", r.gun, r.shooter, guns));
  const Unit& target = units[r.target];
  const auto part_ok = [&](const Part& p) -> Result<void> {
    if (part_position(target.vehicle, p)) return {};
    return std::unexpected(
        fmt::format("The hit report names the part {} of unit {}, which has no such part.", part_text(p), r.target));
  };
  for (const hit_report::HitPath& path : r.paths)
    for (const hit_report::Stage& s : path.stages)
      if (auto ok = part_ok(s.part); !ok) return ok;
  for (const hit_report::PartDamage& d : r.parts)
    if (auto ok = part_ok(d.part); !ok) return ok;
  // An entry without a member passes; a named one is held against the list of members, not against
  // the unit's crew count.
  for (const hit_report::CrewHarm& c : r.crew)
    if (c.member && *c.member >= target.crew_members.size())
      return std::unexpected(fmt::format("The hit report names crew member {} of unit {}, which has only {}.",
                                         *c.member, r.target, target.crew_members.size()));
  return {};
}

// The list is taken whole or not at all: one report that fails refuses the others too. A reading
// error is passed on unchanged.
Result<std::vector<HitReport>> World::reports_from_outside(std::string_view text) const {
  auto read = hit_report::read_list(text);
  if (!read) return read;
  for (const HitReport& r : *read)
    if (auto ok = check(r); !ok) return std::unexpected(ok.error());
  return read;
}

// The record is checked against the world as it stands at the call, so its indices hold only while
// the units, parts and obstacles keep their places.
Result<Shot> World::shot_from_outside(const json::Value& value) const {
  auto read = json::from_value<Shot>(value);
  if (!read) return read;
  if (auto ok = check(*read); !ok) return std::unexpected(ok.error());
  return read;
}

}  // namespace sim
