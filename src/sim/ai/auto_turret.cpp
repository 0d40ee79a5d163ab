/*
 * Works the gun mounts that are set to automatic on units with a Player or Hunter brain. Once a
 * step World::update_auto_turrets passes such a mount's AutoGunner to think, which chooses a
 * target, lays the aim and decides on fire, and returns the changed copy. The copies are stored
 * after the last unit, so no gunner sees another's new state. The state lives in the unit's auto_,
 * where mount_aim reads the aim back. candidates_within filters the possible targets, and
 * clear_line checks both those and the final shot.
 */
#include "sim/unit/auto_turret.hpp"

#include <algorithm>
#include <cmath>

#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/rng.hpp"
#include "sim/world/world.hpp"

namespace sim {

// Both lists get the same length, so a mount index valid in modes is valid in gunners too.
AutoTurrets AutoTurrets::with_modes(std::span<const MountMode> modes) {
  AutoTurrets a;
  a.modes.assign(modes.begin(), modes.end());
  a.gunners.resize(modes.size());
  return a;
}

// An automatic mount never takes the fallback: without a gunner, or with a gunner that has no aim,
// the answer is none.
std::optional<Vec2> Unit::mount_aim(std::size_t m, std::optional<Vec2> fallback) const {
  const bool commanded = brain.is<Brain::Player>() || brain.is<Brain::Hunter>();
  if (commanded && auto_ && auto_->automatic(m)) {
    if (is_knocked_out() || m >= auto_->gunners.size()) return std::nullopt;
    return auto_->gunners[m].aim;
  }
  if (brain.is<Brain::Hunter>()) {
    for (const TurretGunner& g : ai.turrets)
      if (g.mount == m) {
        // A gunner without an aim ends the search as well, and the caller's fallback is used.
        if (g.aim) return g.aim;
        break;
      }
  }
  return fallback;
}

void Unit::set_hold_fire(bool on) {
  // A unit without auto_ counts as not holding fire, so switching it off there creates nothing.
  if (on == (auto_ && auto_->hold_fire)) return;
  if (!auto_) auto_ = AutoTurrets{};
  const std::size_t n = vehicle.mounts.size();
  // The lists only grow here. Added mounts get Player mode, so a hold-fire order by itself turns
  // no mount automatic.
  if (auto_->modes.size() < n) auto_->modes.resize(n, MountMode::Player);
  if (auto_->gunners.size() < n) auto_->gunners.resize(n);
  auto_->hold_fire = on;
}

namespace auto_turret {

namespace {

constexpr std::size_t candidates_kept = 6;
constexpr double wreck_margin = 0.3;      // m round a wreck's outline box
constexpr double long_reach = 360.0;      // m, a mount with a gun of 25 mm or more
constexpr double short_reach = 45.0;      // m, any other mount; also where lesser guns join in
constexpr double think_every = 0.25;      // s between target choices
constexpr double settle = 0.7;            // s a mount lays on a new target before it fires
constexpr double lead_share = 0.9;        // of the flight time
constexpr double aim_error = 0.006;       // rad, the spread of the aiming error

// Whether a world point lies in mount m's arc.
bool in_arc(const Unit& u, std::size_t m, Vec2 p) {
  const Traverse& t = u.vehicle.mounts[m].traverse;
  const double b = u.bearing_from_mount(m, p);
  // Inside the arc the clamp leaves the bearing as it is, so the difference is zero but for
  // rounding; outside, it is the angle to the nearer end.
  const double c = world::arc_clamp(t, mount::wrap(b - t.centre));
  return std::abs(mount::wrap(c + t.centre - b)) < 1e-9;
}

// The manning rule of the firing: a mount with guns is worked only while a
// member lays it from his post.
bool manned(const Unit& u, std::size_t m) {
  if (u.vehicle.mounts[m].guns.empty()) return true;
  for (const CrewMember& c : u.crew_members) {
    const auto* lay = std::get_if<Task::Lay>(&c.task.value);
    if (lay && lay->mount == m && u.at_post(c)) return true;
  }
  return false;
}

struct Mount {
  std::size_t unit = 0;
  std::size_t mount = 0;
  Vec2 at;             // the pivot in the world
  double reach = 0.0;  // m
};

// Tests whether a target already held may be kept. Arc and line of fire are not looked at here;
// they count when candidates_within runs and again before firing. The index is checked before it
// is used on units.
bool engageable(const World& w, const Mount& me, std::optional<std::uint64_t> target) {
  if (!target || *target >= w.units.size() || *target == me.unit) return false;
  const Unit& u = w.units[me.unit];
  const Unit& j = w.units[*target];
  if (j.team == u.team || j.is_knocked_out()) return false;
  if (j.vehicle.guns.empty() && j.vehicle.engines.empty()) return false;
  if (j.stuck_for_good() || !w.sees(u.team, *target)) return false;
  return geom::length(j.com() - me.at) <= me.reach;
}

// The aim point on target t, chosen as a Normal computer gunner would
// without learning from earlier shots, with the round of the mount's first
// whole gun that has one; none without such a gun.
std::optional<AimChoice> weak_spot(const World& w, const Mount& me, std::size_t t,
                                   const std::optional<AimChoice>& previous) {
  const Unit& u = w.units[me.unit];
  for (std::size_t k : u.vehicle.mounts[me.mount].guns) {
    // The first gun to pass these tests settles the plan, and the round in its breech goes before
    // the selected shell.
    if (k >= u.guns.size() || u.guns[k].broken || k >= u.shells.size() || !u.shells[k]) continue;
    const std::optional<Shell> loaded = u.round_in_breech(k);
    const std::optional<Scatter> scatter = u.scatter(k);
    const aim::ShotPlan plan{loaded ? *loaded : *u.shells[k], me.unit, me.at, scatter ? scatter->total * 5.0 : 0.0,
                             0.006, AiSkill::Normal};
    return aim::choose_or_keep_by(w, plan, t, AimMemory{}, previous, false);
  }
  return std::nullopt;
}

// The automatic gunner of one mount for this step, from its last state.
AutoGunner think(const World& w, const Mount& me, AutoGunner g, bool hold_fire) {
  const Unit& u = w.units[me.unit];
  const std::size_t m = me.mount;
  const CompiledMount& mount = u.vehicle.mounts[m];
  const double now = w.time;
  // Cleared first, so that each early return below leaves the mount silent.
  g.fire = false;
  g.lesser = false;
  if (u.is_knocked_out()) {
    g.target.reset();
    g.aim.reset();
    return g;
  }
  // An unmanned mount keeps its target and last aim but neither thinks nor fires.
  if (!manned(u, m)) return g;

  bool valid = engageable(w, me, g.target);
  if (g.target && !valid) {
    g.target.reset();
    // Makes the choice below run in this same step instead of waiting out the rest of the quarter
    // second.
    g.next_think = now;
  }
  if (now >= g.next_think) {
    const std::vector<ai::Candidate> cands = candidates_within(w, me.unit, m, me.reach, 0.0);
    const auto current = valid ? std::optional<std::size_t>(*g.target) : std::nullopt;
    const std::optional<ai::TargetPick> pick = ai::pick_target(w, me.at, cands, current);
    if (!pick) {
      // The held target still passed engageable but is no longer picked, having perhaps left the
      // arc, so it is dropped.
      if (valid) {
        g.target.reset();
        g.seen_since = now;
        new_error(w.seed, me.unit, m, g);
      }
    } else if (!(current && *current == pick->unit)) {
      g.target = pick->unit;
      // Restarts the settling time, so a change of target costs 0.7 s before the next shot.
      g.seen_since = now;
      new_error(w.seed, me.unit, m, g);
    }
    if (g.target) g.choice = weak_spot(w, me, *g.target, g.choice);
    // The tiny allowance keeps rounding in the summed step times from putting the next choice off
    // by a whole step.
    g.next_think = now + think_every - 1e-9;
  }
  if (!g.target) {
    g.aim.reset();
    g.choice.reset();
    return g;
  }

  const Unit& t = w.units[*g.target];
  const Vec2 centre = t.com();
  // The choice can still name an earlier target, or be none; the centre of mass is then aimed at.
  const bool chosen = g.choice && g.choice->target == *g.target;
  const Vec2 a0 = chosen ? t.pose.to_world(g.choice->local) : centre;
  // The fastest round on the mount sets the lead, and the floor of 100 m/s keeps the divisions
  // below away from zero.
  double speed = 100.0;
  for (std::size_t k : mount.guns)
    if (k < u.shells.size() && u.shells[k]) speed = geom::max_num(speed, u.shells[k]->muzzle_velocity);
  const Vec2 p = me.at;
  // The lead is found in two passes, the second using the range to the point the first predicts.
  // For a target 300 m off, driving straight away at 20 m/s, and a 600 m/s round, the first gives
  // 0.45 s and 9 m, the second 309 m of range and about 9.3 m.
  const Vec2 a1 = a0 + t.velocity * (geom::length(p - a0) / speed * lead_share);
  const Vec2 lead = a0 + t.velocity * (geom::length(p - a1) / speed * lead_share);
  // Turning about the pivot makes the miss grow with range: 0.006 rad is 1.8 m at 300 m. The
  // offset stays the same until new_error, so the aim does not jitter from step to step.
  const Vec2 aim = p + (lead - p).rotated(g.aim_offset);
  g.aim = aim;

  // The aim is already set, so a mount under hold fire goes on following its target.
  if (hold_fire || now - g.seen_since < settle) return g;
  const double r = geom::length(centre - u.com());
  double tol = firing_tolerance(r);
  // A chosen spot can only tighten the tolerance. At 100 m a half width of 0.3 m or less gives
  // 0.003 rad in place of 0.008.
  if (chosen)
    tol = geom::min_num(
        tol, geom::max_num(maths::atan(geom::max_num(g.choice->half_width, 0.3) / geom::max_num(r, 1.0)), 0.002));
  // The lead and the error can carry the aim out of the arc even when the target's centre lies
  // inside it.
  if (!in_arc(u, m, aim)) return g;
  const bool lesser = r <= short_reach;
  const std::vector<std::size_t> ready = ai::ready_guns(u, m, lesser);
  const double angle = m < u.mounts.size() ? u.mounts[m].angle : mount.traverse.centre;
  if (!(std::abs(mount::wrap(u.bearing_from_mount(m, aim) - angle)) < tol) || ready.empty()) return g;
  // One ready gun with a blocked line holds back the whole mount. Each is tested at the present
  // angle of the mount it sits on.
  for (std::size_t k : ready) {
    const std::size_t km = u.vehicle.guns[k].mount;
    const double ka = km < u.mounts.size() ? u.mounts[km].angle : u.vehicle.mounts[km].traverse.centre;
    const auto muzzle = u.vehicle.muzzle(k, u.pose, ka);
    if (!muzzle || !clear_line(w, me.unit, k, *g.target, muzzle->first, muzzle->second)) return g;
  }
  g.fire = true;
  g.lesser = lesser;
  // Drawn after the decision to fire, so the next shot errs differently from this one.
  new_error(w.seed, me.unit, m, g);
  return g;
}

}  // namespace

double reach(const Vehicle& v, std::size_t m) {
  double largest = 0.0;
  for (std::size_t g : v.mounts[m].guns)
    if (g < v.guns.size()) largest = geom::max_num(largest, v.guns[g].gun.caliber);
  // The limit lies a hair under 0.025 m, so a 25 mm calibre that rounding left slightly low still
  // gets the long reach.
  return largest >= 0.024999999 ? long_reach : short_reach;
}

double firing_tolerance(double range) {
  // At 100 m this gives 0.008 rad. The upper limit holds nearer than about 27 m, the lower from
  // about 400 m on.
  return std::clamp(maths::atan(0.8 / geom::max_num(range, 1.0)), 0.002, 0.03);
}

void new_error(std::uint64_t seed, std::size_t u, std::size_t m, AutoGunner& gunner) {
  // The key depends on nothing but seed, unit, mount and draw count, so the same battle repeats
  // the same errors. Adding 1 keeps unit 0 and mount 0 from dropping out of the product.
  const std::uint64_t key = ((static_cast<std::uint64_t>(u) + 1) * 0xa24baed4963ee407ULL) ^ seed ^
                            ((static_cast<std::uint64_t>(m) + 1) * 0xd6e8feb86659fd93ULL) ^ 0x5eeda0707a110c47ULL ^
                            (gunner.draws * 0x9fb21c651e98df25ULL);
  SplitMix64 draws{key};
  const double u1 = draws.unit();
  const double u2 = draws.unit();
  const double u3 = draws.unit();
  // Three draws between 0 and 1 sum to 1.5 on average with a deviation of 0.5. Doubling and
  // scaling gives a deviation of 0.006 rad and a limit of 0.018.
  gunner.aim_offset = (u1 + u2 + u3 - 1.5) * 2.0 * aim_error;
  gunner.draws += 1;
}

std::vector<ai::Candidate> candidates_within(const World& world, std::size_t u, std::size_t m, double reach,
                                             double margin) {
  const Unit& me = world.units[u];
  const CompiledMount& mount = me.vehicle.mounts[m];
  const Vec2 at = me.mount_world(m);
  // bearing_from_mount, the pose's sine and cosine taken once.
  const geom::ToLocal into(me.pose);
  const auto bearing = [&](Vec2 p) {
    const Vec2 local = into(p);
    return maths::atan2(local.y - mount.pivot.y, local.x - mount.pivot.x);
  };
  std::vector<ai::Candidate> kept;
  for (const ai::Candidate& c : ai::visible_enemies(world, u, at)) {
    // The cap counts units that passed reach and arc, before the costlier sight and line tests
    // below. If all six fail those, a seventh is not tried.
    if (kept.size() == candidates_kept) break;
    const Unit& o = world.units[c.unit];
    // visible_enemies has passed over the knocked-out units already.
    if (!(c.distance <= reach) || o.stuck_for_good()) continue;
    const double b = bearing(o.com());
    const double clamped = world::arc_clamp(mount.traverse, mount::wrap(b - mount.traverse.centre));
    const double off = std::fabs(mount::wrap(clamped + mount.traverse.centre - b));
    // A positive margin, in radians, also lets in targets that far outside the arc.
    if (!(off < 1e-9 || (margin > 0.0 && off <= margin))) continue;
    kept.push_back(c);
  }
  if (mount.guns.empty()) return {};
  const std::size_t g0 = mount.guns.front();
  std::vector<ai::Candidate> out;
  for (const ai::Candidate& c : kept) {
    const Vec2 target = world.units[c.unit].com();
    if (world.sight_blocked(at, target)) continue;
    const double b = bearing(target);
    const double clamped = world::arc_clamp(mount.traverse, mount::wrap(b - mount.traverse.centre));
    // The muzzle is placed as if the mount were already laid on the target, or at the end of its
    // arc when the margin let the target in.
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
  // The range runs between centres, so the muzzle's forward distance comes off, and 2 m more to
  // stop short of the target. With 100 m of range and a muzzle 3 m ahead, 95 m are searched for
  // wrecks.
  const double reach = range - geom::max_num(geom::dot(muzzle - own, dir), 0.0) - 2.0;
  return !wreck_in_way(world.units, u, t, muzzle, dir, reach);
}

bool wreck_in_way(std::span<const Unit> units, std::size_t u, std::size_t t, Vec2 start, Vec2 dir, double length) {
  // At very short range the length can come out negative; it then shrinks to a point at the
  // muzzle.
  const Vec2 end = start + dir * geom::max_num(length, 0.0);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const Unit& w = units[k];
    if (k == u || k == t || w.cleared || !w.is_knocked_out()) continue;
    if (ai::outline_rect(w, wreck_margin).crosses(start, end)) return true;
  }
  return false;
}

}  // namespace auto_turret

void World::update_auto_turrets() {
  // Every new state is worked out from the world as the brains left it and
  // written back only after the last unit.
  struct Update {
    std::size_t unit, mount;
    AutoGunner gunner;
  };
  std::vector<Update> updates;
  const std::size_t n = units.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Unit& u = units[i];
    if (!u.auto_ || u.cleared || !(u.brain.is<Brain::Player>() || u.brain.is<Brain::Hunter>())) continue;
    const AutoTurrets& a = *u.auto_;
    for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
      // The gunner list may be shorter than the mount list, and a mount beyond its end is left
      // alone.
      if (!a.automatic(m) || m >= a.gunners.size()) continue;
      const auto_turret::Mount me{i, m, u.mount_world(m), auto_turret::reach(u.vehicle, m)};
      updates.push_back({i, m, auto_turret::think(*this, me, a.gunners[m], a.hold_fire)});
    }
  }
  for (Update& up : updates) units[up.unit].auto_->gunners[up.mount] = std::move(up.gunner);
}

TAVROSEL_JSON_DEFINE(AutoGunner);
TAVROSEL_JSON_DEFINE(AutoTurrets);

}  // namespace sim
