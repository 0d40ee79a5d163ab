/*
 * Answers gunnery questions from the world as it stands and keeps nothing between calls.
 * visible_enemies gives a sorted candidate list, which pick_target scores for the one to engage
 * and enemy_indices reduces to unit indices. ready_guns, preferred_shell and better_round choose
 * guns and rounds, lead_point_at gives the point to aim at, and line_of_fire_from judges the shot
 * from a given muzzle. Target distances and scores are compared through total_key rather than with
 * <, so that ties and NaN still fall in one fixed order.
 */
#include "sim/ai/gunnery.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sim/ai/nav_graph.hpp"
#include "sim/ai/spread.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/result.hpp"
#include "sim/world/world.hpp"

namespace sim::ai {

namespace {

constexpr double slowest_round = 100.0;  // m/s assumed for leading without a faster main round

// The double's bits read as an integer that sorts like the number. For a set sign bit the shifts
// give a mask of all bits but the sign, so the XOR reverses the order of the negatives; positive
// values pass unchanged. -0 becomes -1 and +0 stays 0, which puts them next to each other in that
// order.
std::int64_t total_key(double x) {
  auto k = std::bit_cast<std::int64_t>(x);
  return k ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(k >> 63) >> 1);
}

// The fuse is tested before the warhead, so an explosive round with a timed fuse ranks 0 and not
// 2. Whatever warhead is left over ranks 1.
int rank_of(const Shell& s) {
  if (std::holds_alternative<Fuse::Timed>(s.fuse.value)) return 0;
  if (std::holds_alternative<Warhead::Solid>(s.warhead.value)) return 4;
  if (std::holds_alternative<Warhead::ShapedCharge>(s.warhead.value)) return 3;
  if (std::holds_alternative<Warhead::Explosive>(s.warhead.value)) return 2;
  return 1;
}

// Kinetic energy scaled by the penetrator's quality; preferred_shell compares it only between
// rounds of equal rank.
double energy_of(const Shell& s) { return 0.5 * s.mass * s.muzzle_velocity * s.muzzle_velocity * s.penetrator_quality; }

// The largest calibre among the guns of a mount; 0 without guns.
double largest_calibre(const Vehicle& v, std::size_t mount) {
  double m = 0.0;
  for (std::size_t g : v.mounts[mount].guns)
    if (g < v.guns.size()) m = geom::max_num(m, v.guns[g].gun.caliber);
  return m;
}

// A box that holds outline_rect_box(u, margin), found without the heading's
// sine and cosine: every corner lies within the L1 length of the
// rectangle's middle and half size of the unit's position whatever the
// heading, widened far beyond any rounding. NaN anywhere gives a box no
// test rules out.
Aabb rect_bound(const Unit& u, double margin) {
  const Aabb box = Aabb::of(u.vehicle.outline);
  const Vec2 middle = (box.min + box.max) * 0.5;
  const double r = std::fabs(middle.x) + std::fabs(middle.y) + std::fabs((box.max.x - box.min.x) * 0.5 + margin) +
                   std::fabs((box.max.y - box.min.y) * 0.5 + margin);
  const Vec2 at = u.pose.pos;
  // The slack grows with the coordinates because their rounding does: for r = 5 at (300, 400) the
  // reach is 5.000706.
  const double reach = r + 1e-6 * (1.0 + r + std::fabs(at.x) + std::fabs(at.y));
  return Aabb{{at.x - reach, at.y - reach}, {at.x + reach, at.y + reach}};
}

// Whether the muzzle may lie inside the box or the line from it to `beyond` cross it.
bool may_meet(const Aabb& box, Vec2 muzzle, Vec2 beyond) {
  const bool may_hold = muzzle.x > box.min.x && muzzle.x < box.max.x && muzzle.y > box.min.y && muzzle.y < box.max.y;
  // Written as a negated rejection: with NaN in the box all four comparisons are false, so the box
  // counts as met and the exact test decides.
  const bool may_cross = !(box.min.x >= geom::max_num(muzzle.x, beyond.x) || box.max.x <= geom::min_num(muzzle.x, beyond.x) ||
                           box.min.y >= geom::max_num(muzzle.y, beyond.y) || box.max.y <= geom::min_num(muzzle.y, beyond.y));
  return may_hold || may_cross;
}

}  // namespace

bool total_less(double a, double b) { return total_key(a) < total_key(b); }

std::vector<Candidate> visible_enemies(const World& world, std::size_t me, Vec2 from) {
  if (me >= world.units.size()) panic("visible_enemies: no unit " + std::to_string(me));
  const std::uint8_t team = world.units[me].team;
  std::vector<Candidate> out;
  out.reserve(world.units.size());
  for (std::size_t j = 0; j < world.units.size(); ++j) {
    const Unit& o = world.units[j];
    if (j == me || o.team == team || o.is_knocked_out()) continue;
    // A unit left with neither gun nor engine is no candidate, even when it is not knocked out.
    if (o.vehicle.guns.empty() && o.vehicle.engines.empty()) continue;
    if (!world.sees(team, j)) continue;
    out.push_back({geom::length(o.com() - from), j});
  }
  // No two entries are equivalent (the unit breaks every tie), so any sort
  // gives this order; an insertion sort of a dozen needs no buffer.
  const auto before = [](const Candidate& a, const Candidate& b) {
    if (total_key(a.distance) != total_key(b.distance)) return total_less(a.distance, b.distance);
    return a.unit < b.unit;
  };
  for (std::size_t k = 1; k < out.size(); ++k)
    for (std::size_t i = k; i > 0 && before(out[i], out[i - 1]); --i) std::swap(out[i], out[i - 1]);
  return out;
}

std::vector<std::size_t> enemy_indices(std::span<const Candidate> candidates) {
  std::vector<std::size_t> out;
  out.reserve(candidates.size());
  for (const Candidate& c : candidates) out.push_back(c.unit);
  return out;
}

std::optional<TargetPick> pick_target(const World& world, Vec2 from, std::span<const Candidate> candidates,
                                      std::optional<std::size_t> current) {
  std::optional<TargetPick> best;
  for (const Candidate& c : candidates) {
    const bool blocked = world.sight_blocked(from, world.units[c.unit].com());
    double score = c.distance;
    // The penalties multiply, so a blocked current target can still win: at 100 m it scores 100 *
    // 1.6 * 0.8 = 128 and beats a visible newcomer at 130 m, while without being current it would
    // score 160 and lose. The discount keeps the choice from flickering between enemies at similar
    // distances.
    if (blocked) score *= 1.6;
    if (current == c.unit) score *= 0.8;
    const bool better = !best || total_less(score, best->score) ||
                        (total_key(score) == total_key(best->score) && c.unit < best->unit);
    if (better) best = TargetPick{score, c.unit, !blocked};
  }
  return best;
}

std::vector<std::size_t> ready_guns(const Unit& u, std::size_t mount, bool all) {
  const Vehicle& v = u.vehicle;
  if (mount >= v.mounts.size()) panic("ready_guns: no mount " + std::to_string(mount));
  std::vector<std::size_t> out;
  for (std::size_t g : v.mounts[mount].guns) {
    if (g >= u.guns.size() || u.guns[g].broken) continue;
    // A gun without a reload entry, or with NaN there, counts as not ready.
    if (!(g < u.reload.size() && u.reload[g] <= 0.0)) continue;
    if (!(g < u.shells.size() && u.shells[g])) continue;
    if (!all) {
      if (g >= v.guns.size()) continue;
      const double largest = largest_calibre(v, v.guns[g].mount);
      // The largest calibre is taken over broken and reloading guns too, so a small gun does not
      // pass merely because the big one beside it is empty. Beside a 100 mm gun a 60 mm one
      // passes, the 1e-9 absorbing the rounding, and a 50 mm one does not.
      if (!(v.guns[g].gun.caliber >= 0.6 * largest - 1e-9)) continue;
    }
    out.push_back(g);
  }
  return out;
}

Vec2 lead_point_at(const Unit& shooter, const Unit& target, double lead, Vec2 offset) {
  double v = slowest_round;
  const std::size_t n = std::min(shooter.vehicle.guns.size(), shooter.shells.size());
  for (std::size_t i = 0; i < n; ++i)
    if (shooter.vehicle.guns[i].main && shooter.shells[i]) v = geom::max_num(v, shooter.shells[i]->muzzle_velocity);
  const Vec2 s = shooter.com();
  const Vec2 p = target.com() + offset;
  const Vec2 velocity = target.velocity;
  // The first pass times the flight to where the target is now, the second to where it will be by
  // then; both start again from p. With a round of 1000 m/s, lead 1 and a target 1000 m off
  // driving straight away at 20 m/s, t1 is 1 s, t2 is 1.02 s and the aim point lies 20.4 m beyond
  // it.
  const double t1 = geom::length(s - p) / v * lead;
  const Vec2 p1 = p + velocity * t1;
  const double t2 = geom::length(s - p1) / v * lead;
  return p + velocity * t2;
}

std::optional<Shell> preferred_shell(std::span<const Shell> shells) {
  const Shell* best = nullptr;
  for (const Shell& s : shells) {
    if (!best) {
      best = &s;
      continue;
    }
    const int r = rank_of(s);
    const int rb = rank_of(*best);
    if (r > rb || (r == rb && energy_of(s) > energy_of(*best))) best = &s;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::optional<std::string> better_round(const World& world, std::size_t me, std::size_t gun, std::size_t target,
                                        const aim::ShotPlan& plan) {
  if (!(world.time >= 0.0)) return std::nullopt;
  const Unit& u = world.units[me];
  const double w0 = aim::worth_of(world.units, plan, target);
  const Gun& g = u.vehicle.guns.at(gun).gun;
  const double c = g.caliber;
  const double base =
      std::clamp(std::sqrt(48.0 / geom::max_num(g.barrel_length / geom::max_num(c, 1e-6), 1.0)), 0.7, 2.0) *
      (0.016 / std::sqrt(geom::max_num(1000.0 * c, 1.0)) + 0.0012);
  // Only the ratio of two such errors is used, so base cancels and the muzzle velocity alone
  // rescales the plan's scatter: going from 750 to 1000 m/s multiplies it by about 0.87, going to
  // 300 m/s by about 1.58.
  const auto error = [&](double v) { return std::clamp(std::sqrt(750.0 / geom::max_num(v, 1.0)), 0.8, 2.0) * base; };
  const double ec = geom::max_num(error(plan.round.muzzle_velocity), 1e-9);
  std::optional<std::string> best;
  double best_worth = 0.0;
  for (const Shell& choice : u.shell_choices(gun)) {
    if (choice.name == plan.round.name || std::holds_alternative<Fuse::Timed>(choice.fuse.value)) continue;
    aim::ShotPlan other = plan;
    other.round = choice;
    other.scatter = plan.scatter * geom::max_num(error(choice.muzzle_velocity), 1e-9) / ec;
    const double worth = aim::worth_of(world.units, other, target);
    if (!best || worth > best_worth + 1e-9) {
      best = choice.name;
      best_worth = worth;
    }
  }
  // The factor and the constant work together against needless changes of round: a plan worth 1 is
  // replaced only above 1.35, and a worthless one only above 0.05.
  if (best && best_worth > 1.3 * w0 + 0.05) return best;
  return std::nullopt;
}

// The checks run from ground to friends to own vehicle and the first hit decides, so an obstacle
// hides a friend on the same line and gives Blocked, not Friend.
FireLine line_of_fire_from(const World& world, std::size_t me, std::size_t gun, Vec2 muzzle, Vec2 dir, double range) {
  if (me >= world.units.size()) panic("line_of_fire_from: no unit " + std::to_string(me));
  const Unit& u = world.units[me];
  if (gun >= u.vehicle.guns.size()) panic("line_of_fire_from: no gun " + std::to_string(gun));

  const Vec2 c = u.com();
  const double ahead = geom::max_num(geom::dot(muzzle - c, dir), 0.0);
  // The range counts from the unit's centre of mass, so the muzzle's lead over it comes off, and 2
  // m more so that the check ends short of the target. For 100 m with the muzzle 4 m ahead, 94 m
  // must be open.
  const double open_for = geom::max_num(range - ahead - 2.0, 0.0);
  if (world.sight_blocked(muzzle, muzzle + dir * open_for)) return FireLine::Blocked;

  // Friends are given more room the farther the shot goes: 0.6 m at the muzzle's end of the scale,
  // 1.6 m at 250 m. The line runs 30 m past the target, so a friend just behind it also holds
  // fire.
  const double margin = 0.6 + 0.004 * range;
  const Vec2 beyond = muzzle + dir * (range + 30.0);
  for (std::size_t j = 0; j < world.units.size(); ++j) {
    const Unit& o = world.units[j];
    if (j == me || o.team != u.team || o.is_knocked_out()) continue;
    // Both tests of the friend's rectangle begin with its corners' box: a
    // muzzle outside it is not inside, and a line whose own box misses it
    // does not cross. A box holding that one rules out most friends first;
    // the rectangle is built only for a friend near the line.
    if (!may_meet(rect_bound(o, margin), muzzle, beyond) || !may_meet(outline_rect_box(o, margin), muzzle, beyond)) continue;
    const ConvexPiece rect = outline_rect(o, margin);
    if (nav_graph::inside(rect, muzzle) || rect.crosses(muzzle, beyond)) return FireLine::Friend;
  }

  // The unit's own parts are posed with the mounts as they now point, and any contact within 2.5
  // times the farthest outline corner's distance blocks the shot. The loaded round's diameter sets
  // the width, or the calibre when none is loaded.
  const std::vector<Target> own = u.vehicle.targets_with_doors(u.pose, u.mount_angles(), {});
  const double width = gun < u.shells.size() && u.shells[gun] ? u.shells[gun]->diameter : u.vehicle.guns[gun].gun.caliber;
  double far = 0.0;
  for (const Vec2& corner : u.vehicle.outline)
    far = geom::max_num(far, geom::length(corner - u.vehicle.full_mass.centre));
  if (ballistics::first_contact_where(own, nullptr, ballistics::first_contact, muzzle, dir, width, 2.5 * far))
    return FireLine::Blocked;
  return FireLine::Clear;
}

}  // namespace sim::ai
