// Shells in flight: every shell looks along the stretch it covers this step
// for what it would meet (a unit, an obstacle, a barrel in the way, or for a
// proximity fuse something near enough), and a timed fuse may run out on
// the way. A shell that meets something strikes and leaves the list; the
// rest fly on, slowed by the air, until they fly too far, too slowly or off
// the battlefield.

#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"
#include "sim/shell/shell.hpp"

namespace sim {

namespace {

// What a shell's contact search skips: the barrels it passes.
struct Passed {
  std::vector<std::size_t> targets;
};

bool skip_passed(const void* context, std::size_t target, Vec2) {
  const auto& p = *static_cast<const Passed*>(context);
  return std::find(p.targets.begin(), p.targets.end(), target) != p.targets.end();
}

}  // namespace

namespace world {

double drag_factor(const Shell& shell, double metres) {
  const double d = shell.diameter;
  return maths::exp(-0.18 * cross_section(d) / shell.mass * metres);
}

const ObstacleIndex& index_for(const World& w, std::optional<ObstacleIndex>& scratch) {
  if (const ObstacleIndex* index = w.current_index()) return *index;
  if (!scratch) scratch = ObstacleIndex::build(w.obstacles, w.half_size);
  return *scratch;
}

}  // namespace world

void World::fly_shells() {
  if (flying.empty()) return;
  std::vector<Flying> shells = std::move(flying);
  flying.clear();
  std::optional<ObstacleIndex> scratch;
  const ObstacleIndex& index = world::index_for(*this, scratch);
  std::optional<PosedUnits> posed;

  for (Flying& f : shells) {
    // A strike changes the units' wounds and parts but moves nothing, so
    // the posed targets hold for the whole phase.
    if (!posed) posed.emplace(*this);
    const double s = f.speed / 60.0;
    const auto* proximity = std::get_if<Fuse::Proximity>(&f.shell.fuse.value);
    const double ahead = proximity ? geom::max_num(proximity->distance_m, 0.0) + 21.0 : 0.0;
    const Vec2 reach_end = f.pos + f.dir * (s + ahead + 1.0);
    const double width = ahead + f.shell.diameter + 0.5;
    const std::vector<std::size_t> candidates =
        index.outline_grid ? index.outline_grid->query_segment(f.pos, reach_end, width) : std::vector<std::size_t>{};
    const std::optional<std::size_t> leave_out = f.travelled < 8.0 ? std::optional<std::size_t>(f.shooter) : std::nullopt;
    const HitTargets hit = posed->near(f.pos, reach_end, width, leave_out, candidates);

    // 4. The proximity fuse, live beyond its arming distance.
    std::optional<double> trigger;
    if (proximity) {
      const double left = geom::max_num(proximity->arming_m - f.travelled, 0.0);
      if (s > left) {
        const std::vector<std::uint32_t> group = groups(hit.owners);
        if (auto x = ballistics::proximity_trigger(hit.targets, group, {}, f.pos + f.dir * left, f.dir, s - left,
                                                   proximity->distance_m, proximity->on_entry))
          trigger = left + *x;
      }
    }

    // 5. Barrels the shell passes; the same draw decides it in every step.
    const double len = geom::length(f.dir);
    const Vec2 u = len < 1e-12 ? Vec2{} : Vec2{f.dir.x / len, f.dir.y / len};
    Passed passed;
    for (const Barrel& b : barrels(hit.owners)) {
      if (b.target >= hit.targets.size()) continue;
      const double chance = geom::min_num(
          geom::max_num(0.02, (geom::max_num(b.outer_diameter, 0.0) + geom::max_num(f.shell.diameter, 0.0)) / 1.5), 1.0);
      const Pose& pose = hit.targets[b.target].pose;
      const Vec2 p = pose.to_local(f.pos);
      const Vec2 d = u.rotated(-pose.angle);
      if (d.x < -1e-9 &&
          std::fabs(((b.exposed_from - p.x) * d.y) / d.x + p.y) < (b.outer_diameter + f.shell.diameter) * 0.5)
        continue;  // down the barrel towards its breech: it meets the muzzle
      SplitMix64 draw{(b.seed * 0xd6e8feb86659fd93ULL) ^ f.seed};
      draw.next();
      if (chance <= draw.unit()) passed.targets.push_back(b.target);
    }

    // 6-7. The first contact, and what the shell does this step.
    const std::optional<double> contact =
        ballistics::first_contact_distance(hit.targets, &passed, skip_passed, f.pos, u, f.shell.diameter, s);
    if (trigger && (!contact || *contact > *trigger)) {
      f.shell.fuse = Fuse{Fuse::Timed{f.airborne + *trigger / geom::max_num(f.speed, 1.0), false, 0.0}};
      strike(std::move(f), *trigger + 0.02, &*posed);
      continue;
    }
    const auto* timed = std::get_if<Fuse::Timed>(&f.shell.fuse.value);
    const double left = timed ? timed->time_s - f.airborne : 0.0;
    if (contact) {
      if (!timed || geom::max_num(left, 0.0) * f.speed >= *contact) {
        strike(std::move(f), *contact, &*posed);
        continue;
      }
      if (left <= world::dt) {
        strike(std::move(f), geom::max_num(left, 0.0) * f.speed + 0.02, &*posed);
        continue;
      }
    } else if (timed && left <= world::dt) {
      strike(std::move(f), geom::max_num(left, 0.0) * f.speed + 0.02, &*posed);
      continue;
    }

    // 8. It flies on.
    f.pos = f.pos + f.dir * s;
    f.travelled += s;
    f.airborne += world::dt;
    f.speed *= world::drag_factor(f.shell, s);
    const double edge = 1.5 * half_size;
    if (f.travelled < 600.0 && std::fabs(f.pos.x) < edge && std::fabs(f.pos.y) < edge && f.speed > 50.0)
      flying.push_back(std::move(f));
  }
}

}  // namespace sim
