// A shell's strike: the shot through the armour of every unit and obstacle,
// then what it means for the battle in a fixed order: the snapshot of every
// unit it may have touched, damage to parts, harm to the crew, the hit
// reports and the shot record.

#include <algorithm>
#include <cmath>

#include "sim/hit_report/build.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

const Owner::Unit* unit_part(std::span<const Owner> owners, std::size_t target) {
  return target < owners.size() ? std::get_if<Owner::Unit>(&owners[target].value) : nullptr;
}

// The radius round a body's origin that holds its whole hull.
double bounding_radius(const Hull& hull) {
  const auto& b = *hull.arrangement.bounds;
  const Vec2 far{geom::max_num(std::fabs(b.first.x), std::fabs(b.second.x)),
                 geom::max_num(std::fabs(b.first.y), std::fabs(b.second.y))};
  return geom::length(far) * 1.000000001 + 1e-5;
}

// The largest distance from a vehicle's origin to a corner of its outline.
double outline_reach(const Vehicle& v) {
  double r = 0.0;
  for (const Vec2& c : v.outline) r = geom::max_num(r, geom::length(c));
  return r;
}

// Which unit a point of the shot lies in: the first whose outline holds it,
// else the first unit part whose armour there is solid.
class UnitLocator {
 public:
  UnitLocator(const World& w, const HitTargets& t) : targets_(t) {
    outlines_.reserve(w.units.size());
    for (const Unit& u : w.units) outlines_.push_back(u.solid_outline());
    radii_.reserve(t.targets.size());
    for (std::size_t k = 0; k < t.targets.size(); ++k) {
      const Hull& hull = *t.targets[k].hull;
      radii_.push_back(unit_part(t.owners, k) && hull.arrangement.bounds ? bounding_radius(hull) : -1.0);
    }
  }

  std::optional<std::uint64_t> outline_holding(Vec2 p) const {
    for (std::size_t i = 0; i < outlines_.size(); ++i)
      if (geom::point_in_outline(p, outlines_[i])) return i;
    return std::nullopt;
  }

  std::optional<std::uint64_t> at(Vec2 p) const {
    if (auto i = outline_holding(p)) return i;
    for (std::size_t k = 0; k < targets_.targets.size(); ++k) {
      if (radii_[k] < 0.0) continue;
      const Target& t = targets_.targets[k];
      if (radii_[k] < geom::length(t.pose.pos - p)) continue;
      const Hull& hull = *t.hull;
      const FaceId face = hull.arrangement.locate(t.pose.to_local(p));
      if (face < hull.face_material.size() && hull.face_material[face].value != 0) return unit_part(targets_.owners, k)->unit;
    }
    return std::nullopt;
  }

 private:
  const HitTargets& targets_;
  std::vector<geom::Box> outlines_;
  std::vector<double> radii_;
};

}  // namespace

void World::strike(Flying f, double reach, const PosedUnits* posed) {
  const Unit* shooter = f.shooter < units.size() ? &units[f.shooter] : nullptr;

  // 1-2. Where the simulation starts, and the fuse brought up to date.
  const double back = geom::max_num(reach - 0.02, 0.0);
  const Vec2 start = f.pos + f.dir * back;
  Shell round = f.shell;
  if (auto* t = std::get_if<Fuse::Timed>(&round.fuse.value))
    t->time_s = geom::max_num(t->time_s - (back / geom::max_num(f.speed, 1.0) + f.airborne), 1e-6);
  else if (auto* p = std::get_if<Fuse::Proximity>(&round.fuse.value))
    p->arming_m = geom::max_num(p->arming_m - f.travelled - back, 0.0);

  // 3-4. The bodies and the settings.
  const HitTargets hit = posed ? posed->all() : targets_among(std::nullopt);
  SimConfig config;
  config.seed = f.seed;
  config.groups = groups(hit.owners);
  config.barrels = barrels(hit.owners);
  const double firepower = shooter && shooter->upgrades.tnt > 0 ? 1.0 + 0.1 * std::min<int>(shooter->upgrades.tnt, 3) : 1.0;
  config.firepower = firepower;
  if (std::any_of(units.begin(), units.end(), [](const Unit& u) { return u.upgrades.armour > 0; })) {
    config.armour_factors.reserve(hit.owners.size());
    for (const Owner& o : hit.owners) {
      double factor = 1.0;
      if (const auto* up = std::get_if<Owner::Unit>(&o.value)) {
        const bool armour = std::holds_alternative<Part::Hull>(up->part.value) ||
                            std::holds_alternative<Part::MountArmour>(up->part.value);
        const std::uint8_t level = units[up->unit].upgrades.armour;
        if (armour && level > 0) factor = 1.0 + 0.1 * std::min<int>(level, 3);
      }
      config.armour_factors.push_back(factor);
    }
  }
  std::vector<std::size_t> ignore;
  if (f.travelled < 8.0)
    for (std::size_t k = 0; k < hit.owners.size(); ++k)
      if (const auto* up = unit_part(hit.owners, k); up && up->unit == f.shooter) ignore.push_back(k);

  // 5. The shot.
  ShotResult result = ballistics::fire_from(hit.targets, hit.wounds, ignore, round, start, f.dir, config);

  // 6. The unit each segment lies in.
  const UnitLocator locate(*this, hit);
  std::vector<std::optional<std::uint64_t>> segment_units;
  segment_units.reserve(result.segments.size());
  for (const TraceSegment& s : result.segments) {
    const Vec2 m = (s.a + s.b) * 0.5;
    std::optional<std::uint64_t> in = locate.at(m);
    if (!in && s.medium.value != 0) {
      const Vec2 d = s.b - s.a;
      const double l = geom::length(d);
      const Vec2 n = l < 1e-12 ? Vec2{} : Vec2{-d.y / l, d.x / l} * (round.diameter / 2.0);
      in = locate.at(m + n);
      if (!in) in = locate.at(m - n);
    }
    segment_units.push_back(in);
  }

  // 7. The units the shot may have touched.
  std::vector<std::size_t> touched;
  for (const Event& e : result.events)
    if (e.target)
      if (const auto* up = unit_part(hit.owners, *e.target)) touched.push_back(up->unit);
  for (const Hole& h : result.holes)
    if (const auto* up = unit_part(hit.owners, h.target)) touched.push_back(up->unit);
  for (const Crater& c : result.craters)
    if (const auto* up = unit_part(hit.owners, c.target)) touched.push_back(up->unit);
  for (const auto& u : segment_units)
    if (u) touched.push_back(*u);
  for (const Event& e : result.events) {
    if (!std::holds_alternative<EventKind::Detonation>(e.event.value)) continue;
    for (std::size_t i = 0; i < units.size(); ++i)
      if (!units[i].cleared && geom::length(units[i].pose.pos - e.pos) < outline_reach(units[i].vehicle) + 3.0)
        touched.push_back(i);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  std::erase_if(touched, [&](std::size_t i) { return i >= units.size() || units[i].cleared; });

  // 8. The draft, before any damage.
  hit_report::Draft draft = hit_report::draft_of(units, result, hit.targets, hit.owners, touched);

  // 9. The unit each event happened to or in.
  std::vector<std::optional<std::uint64_t>> event_units;
  event_units.reserve(result.events.size());
  for (const Event& e : result.events) {
    const Owner::Unit* up = e.target ? unit_part(hit.owners, *e.target) : nullptr;
    event_units.push_back(up ? std::optional<std::uint64_t>(up->unit) : locate.outline_holding(e.pos));
  }

  std::vector<Pose> poses;
  poses.reserve(hit.targets.size());
  for (const Target& t : hit.targets) poses.push_back(t.pose);
  std::vector<Owner> owners = hit.owners;
  // The hit targets borrow the units' wound lists, which the damage changes.

  // 10-12. Damage, then harm to the crew.
  apply_damage(result, owners);
  std::vector<crew::Burst> bursts = crew::shot_bursts(result.events, round);
  if (firepower != 1.0)
    for (crew::Burst& b : bursts) b.charge *= firepower;
  harm_crew(result.segments, bursts, f.seed);

  // 13. The hit reports.
  std::vector<HitReport> made =
      std::move(draft).finish({units, reports, tick, time}, result, owners, segment_units, round, f.shooter, f.mount);
  reports.insert(reports.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));

  // 14. The shot record.
  world::record_shot(*this, f.shooter, f.mount, f.shell.name, f.origin, std::move(result), std::move(owners),
                     std::move(poses), std::move(segment_units), std::move(event_units));
}

namespace world {

void record_shot(World& w, std::uint64_t shooter, std::uint64_t mount, std::string shell_name, Vec2 origin,
                 ShotResult result, std::vector<Owner> owners, std::vector<Pose> poses,
                 std::vector<std::optional<std::uint64_t>> segment_units,
                 std::vector<std::optional<std::uint64_t>> event_units) {
  Shot shot;
  shot.time = w.time;
  shot.shooter = shooter;
  shot.mount = mount;
  shot.shell_name = std::move(shell_name);
  shot.origin = origin;
  shot.result = std::move(result);
  shot.owners = std::move(owners);
  shot.poses = std::move(poses);
  shot.unit_poses.reserve(w.units.size());
  for (const Unit& u : w.units) shot.unit_poses.push_back(u.pose);
  shot.segment_units = std::move(segment_units);
  shot.event_units = std::move(event_units);
  w.shots.push_back(std::move(shot));
}

}  // namespace world

}  // namespace sim
