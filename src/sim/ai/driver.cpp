// The frame of one call of the computer driver: the one-time preparation,
// the think phase (target, gunners, facing request, then the movement
// decisions of movement.cpp) and the act phase (laying on the target, the
// gunners, then driving.cpp), and the round change asked for.

#include "sim/ai/driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "sim/ai/driving.hpp"
#include "sim/ai/facing.hpp"
#include "sim/ai/matchup.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/movement.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/result.hpp"
#include "sim/world/world.hpp"

namespace sim::ai {

namespace {

constexpr std::size_t enemies_considered = 6;
constexpr double large_gun = 0.0195;  // m: a mount with a gun this big counts for all-round fire

bool has(const Mind& m, std::uint32_t bit) { return (m.off & bit) != 0; }

// ---- Preparation ---------------------------------------------------------------

// The hull-relative bearing, one of sixteen, from which the ray towards the
// vehicle's centre meets clearly the most armour (smoothed over its
// neighbours); none when no side stands out.
std::optional<double> best_armour_facing(const Vehicle& v) {
  const Vec2 centre = v.full_mass.centre;
  double r = 0.0;
  for (const Vec2& corner : v.outline) r = geom::max_num(r, geom::length(corner - centre));
  r += 1.0;
  const Hull& hull = v.hull;
  std::array<double, 16> armour{};
  for (int k = 0; k < 16; ++k) {
    const double a = 2.0 * std::numbers::pi * k / 16.0;
    const Vec2 out{maths::cos(a), maths::sin(a)};
    Vec2 at = centre + out * r;
    const Vec2 dir = -out;
    std::size_t face = 0;
    double walked = 0.0;
    for (int crossing = 0; crossing < 64 && walked < r; ++crossing) {
      const auto hit = hull.arrangement.raycast(at, dir, 1e-6);
      if (!hit) break;
      const double stretch = hit->t;
      const MaterialId id = face < hull.face_material.size() ? hull.face_material[face] : MaterialId{};
      if (id.value != 0 && !hull.table.materials.empty()) {
        const Material& m = id.value < hull.table.materials.size() ? hull.table.materials[id.value] : hull.table.materials[0];
        armour[k] += geom::min_num(stretch, r - walked) * m.density / 7850.0;
      }
      walked += stretch;
      at = hit->point;
      face = hit->face;
    }
  }
  std::array<double, 16> smooth{};
  double sum = 0.0;
  for (int k = 0; k < 16; ++k) {
    smooth[k] = (2.0 * armour[k] + armour[(k + 15) % 16] + armour[(k + 1) % 16]) / 4.0;
    sum += smooth[k];
  }
  const double mean = sum / 16.0;
  int best = 0;
  for (int k = 1; k < 16; ++k)
    if (smooth[k] > smooth[best]) best = k;
  if (!(mean > 0.0 && smooth[best] > 1.3 * mean)) return std::nullopt;
  return mount::wrap(best * std::numbers::pi / 8.0);
}

// The unit's mounts with a large gun can together point at 66 of the 72
// bearings in steps of 5 degrees.
bool bears_all_round(const Vehicle& v) {
  std::vector<const Traverse*> large;
  for (const CompiledMount& m : v.mounts) {
    const bool big = std::any_of(m.guns.begin(), m.guns.end(),
                                 [&](std::size_t g) { return g < v.guns.size() && v.guns[g].gun.caliber >= large_gun; });
    if (big) large.push_back(&m.traverse);
  }
  // The bearing is taken from the arc's centre as it is, and once round the
  // circle either way, rather than wrapped first: wrapping rounds an end of
  // the arc (165 degrees, say) just past itself, and the bearing on the end
  // would not count.
  int count = 0;
  for (int k = 0; k < 72; ++k) {
    const double bearing = static_cast<double>(5 * k) * (std::numbers::pi / 180.0);
    const bool covered = std::any_of(large.begin(), large.end(), [&](const Traverse* t) {
      if (t->full_circle) return true;
      const double rel = bearing - t->centre;
      for (const double x : {rel, rel + 2.0 * std::numbers::pi, rel - 2.0 * std::numbers::pi})
        if (x >= -t->room_neg && x <= t->room_pos) return true;
      return false;
    });
    if (covered) ++count;
  }
  return count * 5 >= 330;
}

void prepare(Drive& d) {
  Unit& u = d.world.units[d.index];
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    const std::vector<Shell> rounds = world::ammunition_for(u.vehicle, u.vehicle.guns[g].gun);
    if (const auto preferred = preferred_shell(rounds)) (void)u.select_shell(g, *preferred);
  }
  centre_pin::renew(u);
  AiState& s = d.state;
  s.armour_facing = best_armour_facing(u.vehicle);
  for (std::size_t m : turrets::manned_mounts(u)) {
    TurretGunner g;
    g.mount = m;
    s.turrets.push_back(std::move(g));
  }
  s.all_round = !s.turrets.empty() && bears_all_round(u.vehicle);
  const double now = d.now();
  const Vec2 c = u.com();
  s.next_think = now + static_cast<double>(d.index % 5) / 60.0;
  s.check_at = now + 1.0;
  s.check_pos = c;
  s.check_heading = u.pose.angle;
  s.long_check_at = now + 6.0;
  s.long_check_pos = c;
  s.prepared = true;
}

// ---- Think ---------------------------------------------------------------------

// The target of an all-round unit: the nearest for its threat, half as far
// again when out of sight, four fifths when already the target.
std::optional<TargetPick> pick_all_round(const Drive& d, Vec2 c, const std::vector<Candidate>& enemies) {
  const World& w = d.world;
  const std::vector<turrets::Threat> weights = turrets::threats(w, d.index, visible_enemies(w, d.index, c));
  std::optional<TargetPick> best;
  for (const Candidate& e : enemies) {
    std::optional<double> threat;
    for (const turrets::Threat& t : weights)
      if (t.unit == e.unit) threat = t.weight;
    double score = threat ? e.distance / geom::max_num(*threat, 0.05) : e.distance / 0.1;
    const bool blocked = w.sight_blocked(c, w.units[e.unit].com());
    if (blocked) score *= 1.6;
    if (d.state.target == e.unit) score *= 0.8;
    if (!best || total_less(score, best->score) || (!total_less(best->score, score) && e.unit < best->unit))
      best = TargetPick{score, e.unit, !blocked};
  }
  return best;
}

void think(Drive& d) {
  AiState& s = d.state;
  const World& w = d.world;
  const double now = d.now();
  const Vec2 c = d.unit().com();

  std::vector<Candidate> enemies = visible_enemies(w, d.index, c);
  if (enemies.size() > enemies_considered) enemies.resize(enemies_considered);

  const std::optional<TargetPick> pick = s.all_round ? pick_all_round(d, c, enemies)
                                                     : pick_target(w, c, enemies, s.target);
  if (!pick) {
    s.target.reset();
    s.target_visible = false;
    s.aim.reset();
    move_without_target(d);
    return;
  }

  const bool was_in_sight = s.target == pick->unit && s.target_visible;
  if (s.target != pick->unit) {
    s.target = pick->unit;
    s.path.clear();
    s.blocked_since.reset();
    s.aim_offset = noise(w.seed, d.index, s.draws) * aim_error(d.skill);
    ++s.draws;
  }
  s.target_visible = pick->visible;
  if (pick->visible && !was_in_sight) s.seen_since = now;

  // 5. The aim point on the target: with learning, across the target where
  // the gun's spread does most good; without, at its weak spots.
  std::optional<aim::ShotPlan> shot;
  std::optional<std::size_t> main;
  bool aiming = false;
  bool learning = false;
  if (d.skill != AiSkill::Easy) {
    if (s.mind.generation != 0) {
      aiming = !has(s.mind, Mind::off_spread_aim) || !has(s.mind, Mind::off_plain_aim);
      learning = !has(s.mind, Mind::off_spread_aim);
    } else {
      aiming = !has(s.mind, Mind::off_plain_aim);
    }
  }
  if (!aiming) {
    s.aim.reset();
  } else {
    s.aim_memory.observe(w, d.index, std::nullopt, s.aim);
    if (pick->visible) {
      if (const auto gun = aim::main_gun(d.unit())) {
        const std::optional<Scatter> scatter = d.unit().scatter(gun->first);
        shot = aim::ShotPlan{gun->second, d.index, c, scatter ? scatter->total : 0.0,
                             d.skill == AiSkill::Hard ? 0.0015 : 0.006, d.skill};
        main = gun->first;
        s.aim = aim::choose_or_keep_by(w, *shot, pick->unit, s.aim_memory, s.aim, learning);
      } else {
        s.aim.reset();
      }
    }
  }

  // 6. A clearly better round for the main gun against this target.
  if (shot && d.skill == AiSkill::Hard && s.mind.generation != 0 && !has(s.mind, Mind::off_better_round) && now >= s.shell_at) {
    s.shell_at = now + 2.0;
    if (auto name = better_round(w, d.index, *main, pick->unit, *shot)) {
      s.want_shell = std::pair{static_cast<std::uint64_t>(*main), std::move(*name)};
      s.shell_at = now + 8.0;
    }
  }

  // 7. The distance to fight this target at, measured at most every 2 s.
  const bool distance_on = d.skill != AiSkill::Easy && s.mind.generation != 0 && !has(s.mind, Mind::off_distance);
  if (pick->visible && distance_on && !(s.fight_target == pick->unit && now < s.matchup_at)) {
    if (const auto fight = matchup::fighting_distance(w.units, d.index, pick->unit, d.skill)) s.fight_at = fight->first;
    s.fight_target = pick->unit;
    s.matchup_at = now + 2.0;
  }

  if (!s.turrets.empty()) {
    turrets::assign(d.world, d.index, d.skill, s);
    if (s.all_round && !d.facing_mode()) s.want_heading = turrets::heading(w, d.index, s.armour_facing);
  }

  // 10. The heading to stand at: best armour to the threat, guns to bear.
  if (d.facing_mode()) {
    if (s.moving) {
      s.face.reset();
      s.face_at = 0.0;
    } else if (now >= s.face_at) {
      s.face_at = now + 0.5;
      const auto choice = facing::decide(w, d.index, d.skill, pick->unit, s.face);
      if (choice && std::fabs(mount::wrap(choice->heading - d.unit().pose.angle)) > 0.06) {
        s.face = choice->heading;
      } else {
        s.face.reset();
      }
    }
  }

  if (!d.movable) {
    s.moving = false;
    s.path.clear();
    return;
  }
  move_with_target(d, enemies);
}

// ---- Act -----------------------------------------------------------------------

// The target still names a unit worth engaging. A state read from outside
// may name any index, and with fog off every index counts as seen, so the
// index is checked before the unit is looked at.
bool engaged(const Drive& d) {
  const auto& t = d.state.target;
  const World& w = d.world;
  if (!t || *t >= w.units.size()) return false;
  const Unit& me = d.unit();
  const Unit& o = w.units[*t];
  if (!w.sees(me.team, *t) || o.team == me.team || o.is_knocked_out()) return false;
  return !o.vehicle.guns.empty() || !o.vehicle.engines.empty();
}

void act(Drive& d) {
  const AiState& s = d.state;
  const Unit& me = d.unit();
  const Vec2 c = me.com();
  d.controls = Controls{};
  d.engaged = engaged(d);
  if (d.engaged) {
    const Unit& t = d.world.units[*s.target];
    Vec2 offset;
    if (s.aim && s.aim->target == *s.target) offset = t.pose.to_world(s.aim->local) - t.com();
    const Vec2 led = lead_point_at(me, t, lead_fraction(d.skill), offset);
    d.aim_point = c + (led - c).rotated(s.aim_offset);
    if (s.target_visible || d.movable) d.controls.aim = d.aim_point;
  }
  turrets::lay_and_fire(d.world, d.index, d.skill, d.state);
  if (!d.controls.aim) {
    for (const TurretGunner& g : d.state.turrets)
      if (g.aim) {
        d.controls.aim = g.aim;
        break;
      }
  }
  drive_and_fire(d);
}

// A round change asked for is made now, when the gun still offers the round.
void change_round(Drive& d) {
  if (!d.state.want_shell) return;
  const auto [g, name] = std::move(*d.state.want_shell);
  d.state.want_shell.reset();
  Unit& u = d.world.units[d.index];
  if (g >= u.vehicle.guns.size()) return;  // a state from outside may name any gun
  for (const Shell& s : u.shell_choices(g))
    if (s.name == name) {
      (void)u.select_shell(g, s);
      centre_pin::renew(u);
      return;
    }
}

// Controls with every number finite: a steer from a heading that is not a
// number must not reach the unit.
void keep_finite(Controls& c) {
  if (!std::isfinite(c.throttle)) c.throttle = 0.0;
  if (!std::isfinite(c.steer)) c.steer = 0.0;
  if (c.aim && !(std::isfinite(c.aim->x) && std::isfinite(c.aim->y))) c.aim.reset();
}

}  // namespace

const Unit& Drive::unit() const { return world.units[index]; }

double Drive::now() const { return world.time; }

bool Drive::facing_mode() const {
  return skill != AiSkill::Easy && state.mind.generation != 0 && !has(state.mind, Mind::off_facing);
}

void drive(World& world, std::size_t index, AiSkill skill) {
  if (index >= world.units.size()) panic("ai::drive: no unit " + std::to_string(index));
  Drive d{world, index, skill, std::move(world.units[index].ai), Controls{}, false, Vec2{}};
  world.units[index].ai = AiState{};

  if (!d.state.prepared) prepare(d);
  if (d.unit().is_knocked_out()) {
    d.controls = Controls{};
  } else {
    d.movable = can_move(d.unit());
    if (world.time >= d.state.next_think) {
      think(d);
      d.state.next_think = think_interval(skill) + world.time - 1e-9;
    }
    act(d);
  }
  change_round(d);

  keep_finite(d.controls);
  Unit& u = world.units[index];
  u.ai = std::move(d.state);
  u.controls = d.controls;
}

}  // namespace sim::ai
