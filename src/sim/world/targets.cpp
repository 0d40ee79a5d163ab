// What a shell can strike in a world, placed where it stands now, and what
// each struck body belongs to.

#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/world.hpp"

#include <cmath>
#include <limits>

namespace sim {

Vec2 Shot::carried(std::optional<std::uint64_t> unit, Vec2 p, const std::vector<Unit>& units) const {
  if (!unit || *unit >= unit_poses.size() || *unit >= units.size()) return p;
  return units[*unit].pose.to_world(unit_poses[*unit].to_local(p));
}

std::vector<std::uint32_t> World::groups(std::span<const Owner> owners) const {
  std::vector<std::uint32_t> out;
  out.reserve(owners.size());
  for (const Owner& o : owners) {
    if (const auto* u = std::get_if<Owner::Unit>(&o.value)) out.push_back(static_cast<std::uint32_t>(u->unit));
    else out.push_back(static_cast<std::uint32_t>(units.size() + std::get<Owner::Obstacle>(o.value).index));
  }
  return out;
}

std::vector<Barrel> World::barrels(std::span<const Owner> owners) const {
  std::vector<Barrel> out;
  for (std::size_t k = 0; k < owners.size(); ++k) {
    const auto* u = std::get_if<Owner::Unit>(&owners[k].value);
    if (!u || u->unit >= units.size()) continue;
    const auto* gun = std::get_if<Part::Gun>(&u->part.value);
    if (!gun || gun->index >= units[u->unit].vehicle.guns.size()) continue;
    const CompiledGun& g = units[u->unit].vehicle.guns[gun->index];
    out.push_back({k, g.exit, 1.6 * g.gun.caliber, (u->unit << 32) | gun->index});
  }
  return out;
}

namespace {

// Unit i's placed targets with their owners and the wounds cut into each.
void append_unit(HitTargets& out, const Unit& u, std::size_t i, std::span<const Target> placed) {
  for (std::size_t j = 0; j < placed.size(); ++j) {
    out.targets.push_back(placed[j]);
    const Part part = j < u.vehicle.parts.size() ? u.vehicle.parts[j] : Part{};
    out.owners.push_back(Owner{Owner::Unit{i, part}});
    out.wounds.push_back(j < u.wounds.size() ? std::span<const Wound>(u.wounds[j]) : std::span<const Wound>());
  }
}

std::vector<Target> placed_targets(const Unit& u) {
  const std::vector<double> angles = u.mount_angles();
  const std::vector<double> openings = u.door_openings();
  return u.vehicle.targets_with_doors(u.pose, angles, openings);
}

void add_obstacles(const World& w, HitTargets& out, std::optional<std::span<const std::size_t>> obstacle_list) {
  const auto add_obstacle = [&](std::size_t k) {
    if (k >= w.obstacles.size()) panic("a hit target names an obstacle the world does not have");
    const Obstacle& o = w.obstacles[k];
    if (o.water) return;
    out.targets.push_back({&o.hull, o.pose()});
    out.owners.push_back(Owner{Owner::Obstacle{k}});
    out.wounds.emplace_back();
  };
  if (obstacle_list) {
    for (std::size_t k : *obstacle_list) add_obstacle(k);
  } else {
    for (std::size_t k = 0; k < w.obstacles.size(); ++k) add_obstacle(k);
  }
}

}  // namespace

HitTargets World::targets_among(std::optional<std::size_t> leave_out,
                                std::optional<std::span<const std::size_t>> obstacle_list) const {
  HitTargets out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    if (u.cleared || (leave_out && *leave_out == i)) continue;
    append_unit(out, u, i, placed_targets(u));
  }
  add_obstacles(*this, out, obstacle_list);
  return out;
}

namespace {

// The radius round a unit's position that holds all of its posed armour:
// the same sums, in the same order, over the same targets as ever.
double posed_reach(const Unit& u, std::span<const Target> placed) {
  double reach = 0.0;
  for (const Target& t : placed) {
    if (!t.hull->arrangement.bounds) continue;
    const auto& [lo, hi] = *t.hull->arrangement.bounds;
    const Vec2 far{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
    reach = geom::max_num(reach, geom::length(t.pose.pos - u.pose.pos) + geom::length(far));
  }
  return reach;
}

#ifndef NDEBUG
bool same_targets(std::span<const Target> a, std::span<const Target> b) {
  bool same = a.size() == b.size();
  for (std::size_t k = 0; same && k < a.size(); ++k) same = a[k].hull == b[k].hull && a[k].pose == b[k].pose;
  return same;
}
#endif

}  // namespace

double PosedUnits::reach_bound(const Unit& u) {
  const Vehicle& v = u.vehicle;
  // A posed target stands at the unit's position moved by at most one
  // mount's pivot and one offset in the frame it is placed in (a gun's, a
  // fitting's, a rack's or bin's in its mount, a door's slide), each turned
  // by some angle, which keeps its length.
  double shape = 0.0;
  const auto hull = [&](const Hull& h) {
    if (!h.arrangement.bounds) return;
    const auto& [lo, hi] = *h.arrangement.bounds;
    const Vec2 far{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
    shape = geom::max_num(shape, geom::length(far));
  };
  const auto hulls = [&](const std::vector<Hull>& list) {
    for (const Hull& h : list) hull(h);
  };
  double pivot = 0.0;
  double offset = 0.0;
  // A number that is not one must reach the sum rather than be passed over.
  bool number = true;
  const auto take = [&](double& to, double x) {
    if (!(x == x)) number = false;
    to = geom::max_num(to, x);
  };

  hull(v.hull);
  for (const CompiledMount& m : v.mounts) {
    hull(m.hull);
    take(pivot, geom::length(m.pivot));
  }
  for (const CompiledGun& g : v.guns) {
    hull(g.hull);
    take(offset, geom::length(g.offset));
  }
  for (const Engine& e : v.engines) take(offset, geom::length(e.pos));
  for (const Track& t : v.tracks) take(offset, geom::length((t.a + t.b) * 0.5));
  for (const FuelTank& t : v.tanks) take(offset, geom::length(t.pos));
  for (const CompiledRack& r : v.racks) {
    take(offset, geom::length(r.rack.pos));
    if (r.mount_pose) take(offset, geom::length(r.mount_pose->second.pos));
  }
  for (const LoaderArm& a : v.arms) take(offset, geom::length(a.pos));
  for (const CompiledDoor& d : v.doors) {
    hull(d.hull);
    take(offset, geom::length(d.dir) * std::fabs(d.width));
  }
  hull(door::empty_hull());
  for (const Wheel& w : v.wheels) take(offset, geom::length(w.pos));
  for (const MedBay& b : v.medbays) take(offset, geom::length(b.pos));
  for (const ScrapBin& b : v.scrap_bins) take(offset, geom::length(b.pos));
  for (const auto& m : v.scrap_bin_mounts)
    if (m) take(offset, geom::length(m->second.pos));
  hulls(v.engine_shapes);
  hulls(v.track_shapes);
  hulls(v.tank_shapes);
  hulls(v.rack_shapes);
  hulls(v.arm_shapes);
  hulls(v.rail_shapes);
  hulls(v.wheel_shapes);
  hulls(v.medbay_shapes);
  hulls(v.scrap_bin_shapes);
  if (!number) return std::numeric_limits<double>::quiet_NaN();
  // The posing rounds each turn and sum to a few parts in 1e16 of the
  // lengths and of the unit's coordinates; the slack is far beyond that.
  const double sum = shape + pivot + offset;
  return sum * (1.0 + 1e-9) + (std::fabs(u.pose.pos.x) + std::fabs(u.pose.pos.y)) * 1e-12 + 1e-9;
}

PosedUnits::PosedUnits(const World& world) : world_(world) {
  const std::size_t n = world.units.size();
  bound_.assign(n, 0.0);
  posed_.assign(n, 0);
  placed_.resize(n);
  reach_.assign(n, 0.0);
#ifndef NDEBUG
  eager_.resize(n);
#endif
  for (std::size_t i = 0; i < n; ++i) {
    const Unit& u = world.units[i];
    if (u.cleared) continue;
    bound_[i] = reach_bound(u);
#ifndef NDEBUG
    eager_[i] = placed_targets(u);
#endif
  }
}

const std::vector<Target>& PosedUnits::placed(std::size_t i) const {
  if (posed_[i]) return placed_[i];
  const Unit& u = world_.units[i];
  placed_[i] = placed_targets(u);
  reach_[i] = posed_reach(u, placed_[i]);
  posed_[i] = 1;
#ifndef NDEBUG
  if (!same_targets(placed_[i], eager_[i])) panic("PosedUnits: a unit moved before its targets were first asked for");
  if (!(reach_[i] <= bound_[i]) && bound_[i] == bound_[i] && !std::isinf(bound_[i]))
    panic("PosedUnits: a unit's reach passes its bound");
#endif
  return placed_[i];
}

HitTargets PosedUnits::all() const {
  HitTargets out;
  // Room for every unit's targets and every obstacle, so the lists grow once.
  std::size_t room = world_.obstacles.size();
  for (std::size_t i = 0; i < placed_.size(); ++i)
    if (!world_.units[i].cleared) room += placed(i).size();
  out.targets.reserve(room);
  out.owners.reserve(room);
  out.wounds.reserve(room);
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    const Unit& u = world_.units[i];
    if (u.cleared) continue;
    const std::vector<Target>& held = placed(i);
#ifndef NDEBUG
    // Nothing a phase that holds posed units does moves, turns or opens them.
    if (!same_targets(placed_targets(u), held)) panic("PosedUnits: a unit moved while its targets were held");
#endif
    append_unit(out, u, i, held);
  }
  add_obstacles(world_, out, std::nullopt);
  return out;
}

HitTargets PosedUnits::near(Vec2 a, Vec2 b, double margin, std::optional<std::size_t> leave_out,
                            std::span<const std::size_t> obstacles) const {
  HitTargets out;
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    const Unit& u = world_.units[i];
    if (u.cleared || (leave_out && *leave_out == i)) continue;
    const double distance = geom::point_segment_distance(u.pose.pos, a, b);
    // Beyond the bound the unit is beyond its reach too, whose sum below
    // can only be the smaller: such a unit is left unposed.
    if (distance > bound_[i] + margin + 1e-6) continue;
    const std::vector<Target>& held = placed(i);
    // Slack for the rounding of the reach: it only ever lets a unit in.
    if (!(distance <= reach_[i] + margin + 1e-6)) continue;
    append_unit(out, u, i, held);
  }
  add_obstacles(world_, out, obstacles);
  return out;
}

}  // namespace sim
