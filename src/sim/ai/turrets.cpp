#include "sim/ai/turrets.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/ai/ai_state.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/material.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace turrets {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double laid_within = 0.12;  // rad: a mount this close to the bearing is laid at the unit
constexpr double lesser_within = 45.0;  // m: lesser guns join in
constexpr double keep_target = 0.8;     // an Easy gunner's present target counts this much of its distance

// The largest calibre on a mount; 0 without guns, NaN calibres ignored.
double largest_calibre(const Vehicle& v, std::size_t mount) {
  double m = 0.0;
  for (std::size_t g : v.mounts[mount].guns)
    if (g < v.guns.size()) m = geom::max_num(m, v.guns[g].gun.caliber);
  return m;
}

bool working(const Unit& u, std::size_t g) { return g < u.vehicle.guns.size() && g < u.guns.size() && !u.guns[g].broken; }

// The armour (m of steel) a round gets through at distance d: a shaped
// charge its jet's reach, any other its kinetic energy over the area it
// pushes through, falling off with distance.
double penetration(const Shell& s, double steel, double d) {
  if (const auto* jet = std::get_if<Warhead::ShapedCharge>(&s.warhead.value))
    return jet->penetration_calibers * s.diameter * 4.5e9 / steel;
  const double area = s.diameter * std::numbers::pi * s.diameter * 0.25;
  const double energy = s.mass * 0.5 * s.muzzle_velocity * s.muzzle_velocity * s.penetrator_quality;
  return energy / (steel * area) * maths::exp(area * -0.36 / geom::max_num(s.mass, 1e-9) * d);
}

// Whether some mount of `enemy` with a working gun is laid at the point.
bool laid_at(const Unit& enemy, Vec2 point) {
  for (std::size_t m = 0; m < enemy.vehicle.mounts.size(); ++m) {
    const auto& guns = enemy.vehicle.mounts[m].guns;
    if (std::none_of(guns.begin(), guns.end(), [&](std::size_t g) { return working(enemy, g); })) continue;
    const double angle = m < enemy.mounts.size() ? enemy.mounts[m].angle : enemy.vehicle.mounts[m].traverse.centre;
    if (std::fabs(mount::wrap(enemy.bearing_from_mount(m, point) - angle)) < laid_within) return true;
  }
  return false;
}

// The bearing lies within the traverse: all round, or relative to its
// centre within the rooms on either side (also once round the circle).
bool in_traverse(const Traverse& t, double bearing) {
  if (t.full_circle) return true;
  const double rel = mount::wrap(bearing - t.centre);
  for (const double r : {rel, rel + two_pi, rel - two_pi})
    if (r >= -t.room_neg && r <= t.room_pos) return true;
  return false;
}

// The reach of a mount's gunner: far for a gun of 25 mm or more.
double gunner_reach(const Vehicle& v, std::size_t mount) {
  return largest_calibre(v, mount) >= 0.024999999 ? 360.0 : 45.0;
}

// A gunner's noise: the driver's, keyed apart by the mount.
void redraw(const World& world, std::size_t i, TurretGunner& g, double error) {
  const std::uint64_t seed = world.seed ^ ((g.mount + 1) * 0xD6E8FEB86659FD93ULL) ^ 0x7A12E7C05EED0B05ULL;
  g.aim_offset = ai::noise(seed, i, g.draws) * error;
  ++g.draws;
}

// A crew member lays the mount: able, set to lay it, not walking, at his goal.
bool manned(const Unit& u, std::size_t mount) {
  for (const CrewMember& m : u.crew_members) {
    if (!(m.health > 0.0) || m.walking()) continue;
    const auto* lay = std::get_if<Task::Lay>(&m.task.value);
    if (!lay || lay->mount != mount) continue;
    if (!m.goal || u.goal_met_by(m, *m.goal, 1e-9)) return true;
  }
  return false;
}

// The target is still worth engaging by this unit.
bool engageable(const World& world, const Unit& me, std::size_t t) {
  if (t >= world.units.size()) return false;
  const Unit& o = world.units[t];
  if (o.team == me.team || o.is_knocked_out()) return false;
  if (o.vehicle.guns.empty() && o.vehicle.engines.empty()) return false;
  if (o.stuck_for_good()) return false;
  return world.sees(me.team, t);
}

}  // namespace

std::vector<std::size_t> manned_mounts(const Unit& u) {
  std::vector<std::size_t> out;
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    if (u.vehicle.mounts[m].guns.empty()) continue;
    if (u.auto_ && u.auto_->automatic(m)) continue;
    out.push_back(m);
  }
  return out;
}

std::vector<std::size_t> fighting_guns(const Unit& u) {
  const bool crewed = !manned_mounts(u).empty();
  std::vector<std::size_t> out;
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    const CompiledGun& gun = u.vehicle.guns[g];
    if (!gun.main) {
      const double c = gun.gun.caliber;
      if (!crewed || !(c >= 0.6 * largest_calibre(u.vehicle, gun.mount) - 1e-9) || !(c >= 0.0195)) continue;
    }
    out.push_back(g);
  }
  return out;
}

std::vector<Threat> threats(const World& world, std::size_t me, std::span<const ai::Candidate> enemies) {
  const Vec2 own = world.units[me].com();
  const MaterialTable steel_table = MaterialTable::standard();
  const double steel = steel_table.materials.size() > 1 ? steel_table.materials[1].specific_energy
                                                         : steel_table.materials[0].specific_energy;
  std::vector<Threat> out;
  for (const ai::Candidate& c : enemies) {
    const Unit& o = world.units[c.unit];
    if (o.is_knocked_out() || o.stuck_for_good()) continue;
    const double d = geom::length(o.com() - own);
    double p = 0.0;
    for (std::size_t g = 0; g < o.shells.size(); ++g)
      if (working(o, g) && o.shells[g]) p = geom::max_num(p, penetration(*o.shells[g], steel, d));
    const double aimed = laid_at(o, own) ? 1.5 : 1.0;
    out.push_back({c.unit, (40.0 / geom::max_num(d, 10.0) + 1.0) * ((p / 0.05 + 0.2) * aimed)});
  }
  return out;
}

std::vector<std::size_t> assign_order(const Unit& u, std::span<const TurretGunner> gunners) {
  std::vector<std::size_t> order(gunners.size());
  std::vector<double> key(gunners.size(), 0.0);
  for (std::size_t k = 0; k < gunners.size(); ++k) {
    order[k] = k;
    if (gunners[k].mount < u.vehicle.mounts.size()) key[k] = largest_calibre(u.vehicle, gunners[k].mount);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] > key[b]; });
  return order;
}

std::optional<double> heading(const World& world, std::size_t me, std::optional<double> face) {
  const Unit& u = world.units[me];
  const Vec2 own = u.com();
  const std::vector<Threat> list = threats(world, me, ai::visible_enemies(world, me, own));
  if (list.empty()) return std::nullopt;

  struct Weighted {
    std::size_t mount;
    double weight;
  };
  std::vector<Weighted> mounts;
  double total = 0.0;
  for (std::size_t m = 0; m < u.vehicle.mounts.size(); ++m) {
    const auto& guns = u.vehicle.mounts[m].guns;
    if (std::none_of(guns.begin(), guns.end(), [&](std::size_t g) { return working(u, g); })) continue;
    const double c = largest_calibre(u.vehicle, m);
    mounts.push_back({m, c * c});
    total += c * c;
  }
  total = geom::max_num(total, 1e-12);

  std::size_t top = 0;
  for (std::size_t k = 1; k < list.size(); ++k)
    if (list[k].weight > list[top].weight) top = k;

  const double h0 = u.pose.angle;
  std::vector<double> bearing(list.size());
  std::vector<Vec2> local(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Vec2 at = world.units[list[k].unit].com();
    const Vec2 d = at - own;
    bearing[k] = maths::atan2(d.y, d.x);
    local[k] = u.pose.to_local(at);
  }
  const auto middle = [&](std::size_t m) {
    const Traverse& t = u.vehicle.mounts[m].traverse;
    return t.centre + (t.room_pos - t.room_neg) / 2.0;
  };

  std::vector<double> candidates{h0};
  for (std::size_t k = 0; k < list.size(); ++k)
    for (const Weighted& w : mounts) candidates.push_back(mount::wrap(bearing[k] - middle(w.mount)));
  if (face) candidates.push_back(mount::wrap(bearing[top] - *face));

  const auto score = [&](double x) {
    double sum = 0.0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      double cover = 0.0;
      for (const Weighted& w : mounts) {
        const Vec2 pivot = u.vehicle.mounts[w.mount].pivot;
        const double b = mount::wrap(maths::atan2(local[k].y - pivot.y, local[k].x - pivot.x) + mount::wrap(h0 - x));
        if (in_traverse(u.vehicle.mounts[w.mount].traverse, b)) cover += w.weight;
      }
      sum += list[k].weight * cover;
    }
    double s = sum / total;
    if (face) s += list[top].weight * 0.5 * geom::max_num(maths::cos(mount::wrap(bearing[top] - x - *face)), 0.0);
    return s;
  };

  double choice = h0;
  double bar = 1.15 * score(h0) + 1e-9;
  for (std::size_t k = 1; k < candidates.size(); ++k) {
    const double s = score(candidates[k]);
    if (s > bar) {
      choice = candidates[k];
      bar = geom::max_num(bar, s);
    }
  }
  if (choice == h0) return std::nullopt;
  return choice;
}

// ---- The commander's gunners ---------------------------------------------------

void assign(World& world, std::size_t i, AiSkill skill, AiState& state) {
  const Unit& u = world.units[i];
  const double now = world.time;
  for (std::size_t k : assign_order(u, state.turrets)) {
    TurretGunner& g = state.turrets[k];
    if (g.mount >= u.vehicle.mounts.size()) continue;
    const auto candidates = auto_turret::candidates_within(world, i, g.mount, gunner_reach(u.vehicle, g.mount), 0.25);
    const std::optional<std::uint64_t> present = g.target;
    std::optional<std::size_t> best;
    double best_key = 0.0;
    for (const ai::Candidate& c : candidates) {
      const double key = present == c.unit ? c.distance * keep_target : c.distance;
      if (!best || ai::total_less(key, best_key) || (!ai::total_less(best_key, key) && c.unit < *best)) {
        best = c.unit;
        best_key = key;
      }
    }
    if (!best) {
      if (present) {
        g.target.reset();
        g.seen_since = now;
        g.choice.reset();
        g.blocked.reset();
        redraw(world, i, g, ai::aim_error(skill));
      }
    } else if (present != *best) {
      g.target = *best;
      g.seen_since = state.target == *best && state.target_visible ? state.seen_since : now;
      g.choice.reset();
      g.blocked.reset();
      redraw(world, i, g, ai::aim_error(skill));
    }
    // Aim points on the target come with the weak-spot aiming; until then a
    // gunner aims at the centre of mass.
    g.choice.reset();
  }
}

void lay_and_fire(World& world, std::size_t i, AiSkill skill, AiState& state) {
  const Unit& u = world.units[i];
  const double now = world.time;
  const Vec2 own = u.com();
  for (TurretGunner& g : state.turrets) {
    g.fire = false;
    g.lesser = false;
    if (!g.target) {
      g.aim.reset();
      continue;
    }
    if (!engageable(world, u, *g.target) || g.mount >= u.vehicle.mounts.size()) {
      g.target.reset();
      g.choice.reset();
      g.aim.reset();
      continue;
    }
    const Unit& t = world.units[*g.target];
    const std::size_t m = g.mount;
    const CompiledMount& mount = u.vehicle.mounts[m];
    const Vec2 target_com = t.com();
    const double d = geom::length(target_com - own);

    // Lay point: the target's centre of mass (or the chosen spot on it), led
    // by the mount's fastest round, turned by the gunner's aiming error.
    Vec2 offset;
    if (g.choice && g.choice->target == *g.target) offset = t.pose.to_world(g.choice->local) - target_com;
    double v = 100.0;
    for (std::size_t gun : mount.guns)
      if (gun < u.shells.size() && u.shells[gun]) v = geom::max_num(v, u.shells[gun]->muzzle_velocity);
    const Vec2 at = u.mount_world(m);
    const Vec2 q = target_com + offset;
    const double lead = ai::lead_fraction(skill);
    const double t1 = geom::length(at - q) / v * lead;
    const Vec2 q1 = q + t.velocity * t1;
    const double t2 = geom::length(at - q1) / v * lead;
    const Vec2 q2 = q + t.velocity * t2;
    g.aim = at + (q2 - at).rotated(g.aim_offset);

    // Ready to fire?
    if (!(now - g.seen_since >= ai::reaction_time(skill))) continue;
    if (!manned(u, m)) continue;
    if (!(d <= gunner_reach(u.vehicle, m))) continue;
    const double b = u.bearing_from_mount(m, *g.aim);
    if (!in_traverse(mount.traverse, b)) continue;
    double tolerance = ai::clamp(maths::atan(0.8 / geom::max_num(d, 1.0)), 0.002, 0.03);
    if (g.choice && g.choice->target == *g.target)
      tolerance = geom::min_num(
          tolerance, geom::max_num(maths::atan(geom::max_num(g.choice->half_width, 0.3) / geom::max_num(d, 1.0)), 0.002));
    const std::vector<std::size_t> guns = ai::ready_guns(u, m, d <= lesser_within);
    const double angle = m < u.mounts.size() ? u.mounts[m].angle : mount.traverse.centre;
    if (guns.empty() || !(std::fabs(mount::wrap(b - angle)) < tolerance)) continue;

    // Every ready gun's line must be clear.
    bool clear = true;
    for (std::size_t gun : guns) {
      const auto muzzle = u.vehicle.muzzle(gun, u.pose, angle);
      if (!muzzle) {
        clear = false;
        break;
      }
      const ai::FireLine line = ai::line_of_fire_from(world, i, gun, muzzle->first, muzzle->second, d);
      if (line != ai::FireLine::Clear) {
        if (!g.blocked) g.blocked = std::pair{now, line == ai::FireLine::Friend};
        clear = false;
        break;
      }
      const double reach = d - geom::max_num(geom::dot(muzzle->first - own, muzzle->second), 0.0) - 2.0;
      if (auto_turret::wreck_in_way(world.units, i, *g.target, muzzle->first, muzzle->second, reach)) {
        if (!g.blocked) g.blocked = std::pair{now, false};
        clear = false;
        break;
      }
    }
    if (!clear) continue;
    g.fire = true;
    g.lesser = d <= lesser_within;
    g.blocked.reset();
    redraw(world, i, g, ai::aim_error(skill));
  }
}

}  // namespace turrets

TAVROSEL_JSON_DEFINE(TurretGunner);

}  // namespace sim
