/*
 * Decides where a mount aims and which enemies it could fire at from where its unit stands.
 * Candidates pass the cheap tests of range and traverse first, then sight, and last the line of
 * fire from the muzzle, which a wreck can also block. The searches only read the world.
 */
#include "sim/world/auto_turret.hpp"

#include <cmath>

#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/json.hpp"
#include "sim/world/world.hpp"

namespace sim {

AutoTurrets AutoTurrets::with_modes(std::span<const MountMode> modes) {
  AutoTurrets a;
  a.modes.assign(modes.begin(), modes.end());
  // One gunner per mode, so a mount's index serves both lists.
  a.gunners.resize(modes.size());
  return a;
}

std::optional<Vec2> Unit::mount_aim(std::size_t m, std::optional<Vec2> fallback) const {
  const bool commanded = brain.is<Brain::Player>() || brain.is<Brain::Hunter>();
  // Under a player or hunter, an automatic mount never takes the fallback: without a gunner's aim
  // it gets none, and the traverse then targets its present angle.
  if (commanded && auto_ && auto_->automatic(m)) {
    if (is_knocked_out() || m >= auto_->gunners.size()) return std::nullopt;
    return auto_->gunners[m].aim;
  }
  if (brain.is<Brain::Hunter>()) {
    for (const TurretGunner& g : ai.turrets)
      if (g.mount == m) {
        if (g.aim) return g.aim;
        break;
      }
  }
  return fallback;
}

namespace auto_turret {

namespace {

constexpr std::size_t candidates_kept = 6;
constexpr double wreck_margin = 0.3;  // m round a wreck's outline box

}  // namespace

std::vector<ai::Candidate> candidates_within(const World& world, std::size_t u, std::size_t m, double reach,
                                             double margin) {
  const Unit& me = world.units[u];
  const CompiledMount& mount = me.vehicle.mounts[m];
  const Vec2 at = me.mount_world(m);
  std::vector<ai::Candidate> kept;
  for (const ai::Candidate& c : ai::visible_enemies(world, u, at)) {
    // The cap counts enemies before the sight and fire tests, so when all six are blocked a
    // seventh is not tried.
    if (kept.size() == candidates_kept) break;
    const Unit& o = world.units[c.unit];
    if (!(c.distance <= reach) || o.is_knocked_out() || o.stuck_for_good()) continue;
    const double b = me.bearing_from_mount(m, o.com());
    const double clamped = world::arc_clamp(mount.traverse, mount::wrap(b - mount.traverse.centre));
    // How far the bearing lies outside the arc, in radians: with the limit 0.5 from the centre and
    // the target at 0.6, `off` is 0.1, which a margin of 0.2 keeps and a margin of 0 drops.
    const double off = std::fabs(mount::wrap(clamped + mount.traverse.centre - b));
    if (!(off < 1e-9 || (margin > 0.0 && off <= margin))) continue;
    kept.push_back(c);
  }
  if (mount.guns.empty()) return {};
  const std::size_t g0 = mount.guns.front();
  std::vector<ai::Candidate> out;
  for (const ai::Candidate& c : kept) {
    const Vec2 target = world.units[c.unit].com();
    if (world.sight_blocked(at, target)) continue;
    const double b = me.bearing_from_mount(m, target);
    const double clamped = world::arc_clamp(mount.traverse, mount::wrap(b - mount.traverse.centre));
    // For a target past the arc the muzzle is posed at the arc's limit, not at the target's
    // bearing.
    const auto muzzle = me.vehicle.muzzle(g0, me.pose, mount.traverse.centre + clamped);
    if (!muzzle || !clear_line(world, u, g0, c.unit, muzzle->first, muzzle->second)) continue;
    out.push_back(c);
  }
  return out;
}

bool clear_line(const World& world, std::size_t u, std::size_t g, std::size_t t, Vec2 muzzle, Vec2 dir) {
  const Vec2 own = world.units[u].com();
  const double range = geom::length(world.units[t].com() - own);
  if (ai::line_of_fire_from(world, u, g, muzzle, dir, range) != ai::FireLine::Clear) return false;
  // Measured from the muzzle and ending 2 m short of the target's centre: at range 100 with the
  // muzzle 3 m ahead, 95.
  const double reach = range - geom::max_num(geom::dot(muzzle - own, dir), 0.0) - 2.0;
  return !wreck_in_way(world.units, u, t, muzzle, dir, reach);
}

bool wreck_in_way(std::span<const Unit> units, std::size_t u, std::size_t t, Vec2 start, Vec2 dir, double length) {
  const Vec2 end = start + dir * geom::max_num(length, 0.0);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const Unit& w = units[k];
    if (k == u || k == t || w.cleared || !w.is_knocked_out()) continue;
    if (ai::outline_rect(w, wreck_margin).crosses(start, end)) return true;
  }
  return false;
}

}  // namespace auto_turret

TAVROSEL_JSON_DEFINE(AutoGunner);
TAVROSEL_JSON_DEFINE(AutoTurrets);

}  // namespace sim
