// What a shell can strike in a world, placed where it stands now, and what
// each struck body belongs to.

#include "sim/world/world.hpp"

#include <cmath>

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

PosedUnits::PosedUnits(const World& world) : world_(world) {
  placed_.resize(world.units.size());
  reach_.assign(world.units.size(), 0.0);
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    const Unit& u = world.units[i];
    if (u.cleared) continue;
    placed_[i] = placed_targets(u);
    for (const Target& t : placed_[i]) {
      if (!t.hull->arrangement.bounds) continue;
      const auto& [lo, hi] = *t.hull->arrangement.bounds;
      const Vec2 far{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
      reach_[i] = geom::max_num(reach_[i], geom::length(t.pose.pos - u.pose.pos) + geom::length(far));
    }
  }
}

HitTargets PosedUnits::all() const {
  HitTargets out;
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    const Unit& u = world_.units[i];
    if (u.cleared) continue;
#ifndef NDEBUG
    // Nothing a phase that holds posed units does moves, turns or opens them.
    const std::vector<Target> fresh = placed_targets(u);
    bool same = fresh.size() == placed_[i].size();
    for (std::size_t k = 0; same && k < fresh.size(); ++k)
      same = fresh[k].hull == placed_[i][k].hull && fresh[k].pose == placed_[i][k].pose;
    if (!same) panic("PosedUnits: a unit moved while its targets were held");
#endif
    append_unit(out, u, i, placed_[i]);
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
    // Slack for the rounding of the reach: it only ever lets a unit in.
    if (!(geom::point_segment_distance(u.pose.pos, a, b) <= reach_[i] + margin + 1e-6)) continue;
    append_unit(out, u, i, placed_[i]);
  }
  add_obstacles(world_, out, obstacles);
  return out;
}

}  // namespace sim
