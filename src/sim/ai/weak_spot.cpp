/*
 * Picks the spot on an enemy that a gunner should aim at, in one of two ways. choose_or_keep_by
 * first returns the present choice while the situation it was made in still holds. Otherwise it
 * either takes the best lateral offset from a profile of rays, or has weak_spots list candidates
 * and ranks them by chance to hit, worth of the rays and weight. Spots are stored in the target's
 * own frame, so a choice moves and turns with the target.
 */
#include "sim/ai/weak_spot.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "sim/ai/gunnery.hpp"
#include "sim/ai/passage.hpp"
#include "sim/ai/spread.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/world.hpp"

namespace sim::aim {

namespace {

constexpr double kept_for = 3.0;       // s a choice is kept at most
constexpr double same_aspect = 0.35;   // rad the shooter may move round the target
constexpr double same_range = 0.25;    // share of the range the shooter may close or open
constexpr double stickiness = 1.2;     // the present choice's kind counts this much more
constexpr double no_box_width = 0.6;   // m of a mount shown without a box
constexpr double breach_width = 0.8;   // m
constexpr double driver_width = 0.6;   // m
constexpr double near_failed = 0.8;    // m round a spot where rounds failed twice

// A candidate whose rays have been cast. waiting points into the candidate list of
// choose_or_keep_by, which must therefore outlive the ranking.
struct Ranked {
  AimKind kind;
  Vec2 local;
  double half_width = 0.0;
  double chance = 0.0;
  double firm = 0.0;
  double soft = 0.0;
  double weight = 0.0;
  double score = 0.0;
  // A spot whose soft value waits for its third ray, with its first two.
  const AimCandidate* waiting = nullptr;
  std::pair<double, double> first_two[2];
};

// The median of a spot's rays, ordered by firm and then soft value.
std::pair<double, double> median(std::vector<std::pair<double, double>> results) {
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
    if (ai::total_less(a.first, b.first) || ai::total_less(b.first, a.first)) return ai::total_less(a.first, b.first);
    return ai::total_less(a.second, b.second);
  });
  // Needs at least one result: a single ray is its own median, and of three the middle one counts.
  return results[results.size() / 2];
}

std::uint32_t broken_count(const std::vector<Component>& list) {
  std::uint32_t n = 0;
  for (const Component& c : list) n += c.broken ? 1u : 0u;
  return n;
}

// Shown width across the line of sight of points in the world.
double shown_width(std::span<const Vec2> points, Vec2 h) {
  const Vec2 axis{-h.y, h.x};
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const Vec2& p : points) {
    lo = geom::min_num(lo, geom::dot(p, axis));
    hi = geom::max_num(hi, geom::dot(p, axis));
  }
  // Without points the result is minus infinity, so callers pass at least one.
  return hi - lo;
}

// A shape is a box when its faces fill the box of its corners: a rectangle,
// perhaps divided inside (a wheel's rim within its tyre).
std::optional<std::pair<Vec2, Vec2>> box_of(const Hull& hull) {
  const auto& bounds = hull.arrangement.bounds;
  if (!bounds) return std::nullopt;
  const Vec2 size = bounds->second - bounds->first;
  const double area = size.x * size.y;
  if (!(area > 1e-12)) return std::nullopt;
  double filled = 0.0;
  // Starts at 1: face 0 is left out of the filled area.
  for (std::size_t f = 1; f < hull.arrangement.faces.size(); ++f) filled += hull.arrangement.faces[f].net_area;
  // The tolerance is absolute up to 1 square metre and grows with the area beyond that.
  if (!(std::fabs(filled - area) <= 1e-9 * geom::max_num(area, 1.0))) return std::nullopt;
  return bounds;
}

std::uint64_t mix(std::uint64_t h, std::uint8_t byte) { return (h ^ byte) * 0x100000001b3ULL; }

}  // namespace

// FNV-1a over the bytes of the name, so a choice can remember its round as one number and compare
// it cheaply.
std::uint64_t round_hash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : name) h = mix(h, static_cast<std::uint8_t>(c));
  return h;
}

// Packs the counts of broken parts into one number, four bits each with the wheels on top: one gun
// and two tracks give 1 + 2 * 256 = 513. Each count below the wheels must stay under 16 to keep to
// its own bits. A change in the key makes choose_or_keep_by choose anew.
std::uint32_t parts_key(const Unit& u) {
  std::uint32_t wheels = 0;
  for (const WheelState& w : u.wheels) wheels += w.part.broken ? 1u : 0u;
  return broken_count(u.guns) + 16u * broken_count(u.engines) + 256u * broken_count(u.tracks) +
         4096u * broken_count(u.stores.tanks) + 65536u * broken_count(u.stores.racks) + 1048576u * wheels;
}

std::optional<std::pair<Vec2, double>> part_box(std::span<const Part> parts, std::span<const Target> targets,
                                                const Part& part, Vec2 h) {
  // Entry i of both lists must describe the same part; the shorter list sets the limit.
  const std::size_t n = std::min(parts.size(), targets.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!(parts[i] == part)) continue;
    const auto box = box_of(*targets[i].hull);
    // The search ends at the first match, so a part whose shape is no box yields none.
    if (!box) return std::nullopt;
    const Pose& pose = targets[i].pose;
    const Vec2 lo = box->first;
    const Vec2 hi = box->second;
    // All four corners are needed because the box may stand at any angle to the line of sight.
    const std::array<Vec2, 4> corners = {pose.to_world(lo), pose.to_world({hi.x, lo.y}), pose.to_world(hi),
                                         pose.to_world({lo.x, hi.y})};
    return std::pair{pose.to_world((lo + hi) * 0.5), shown_width(corners, h)};
  }
  return std::nullopt;
}

std::optional<std::pair<std::size_t, Shell>> main_gun(const Unit& u) {
  const Vehicle& v = u.vehicle;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    // Goes by gun index and not by calibre, unlike turrets::mount_round.
    if (!v.guns[g].main || g >= u.guns.size() || u.guns[g].broken) continue;
    if (auto breech = u.round_in_breech(g)) return std::pair{g, std::move(*breech)};
    if (g < u.shells.size() && u.shells[g]) return std::pair{g, *u.shells[g]};
  }
  return std::nullopt;
}

std::vector<AimCandidate> weak_spots(const World& world, const ShotPlan& plan, std::size_t t, const AimMemory& memory) {
  const Unit& u = world.units[t];
  const Vec2 com = u.com();
  const double range = geom::length(com - plan.from);
  const std::uint32_t threat = threat_mask(u, plan.from);
  const bool gear = plan.skill == AiSkill::Hard;
  const Vec2 off = com - plan.from;
  // From the centre itself there is no line of sight. The zero vector then gives each face a shown
  // width of 0, and they drop out below.
  const Vec2 h = range < 1e-12 ? Vec2{} : Vec2{off.x / range, off.y / range};
  const Vehicle& v = u.vehicle;
  const geom::Box corners = u.quad();
  const std::vector<Target> targets = v.targets_with_doors(u.pose, u.mount_angles(), {});
  const double g = gear_factor(u, h, plan.round);

  std::vector<AimCandidate> list;
  // Comes first on purpose: the ranking lets the earlier spot win a tie, so equal worth means the
  // centre.
  list.push_back({PassGoal{PassGoal::Any{}}, AimKind{aim_kind::Centre{}}, com, shown_width(corners, h), 1.0});
  for (std::uint8_t i = 0; i < 4; ++i) {
    const Vec2 a = corners[i];
    const Vec2 b = corners[(i + 1) % 4];
    const Vec2 m = (a + b) * 0.5;
    // The side's length as seen across the line of sight. A 6 m side seen at 30 degrees shows 3 m.
    const double shown = std::fabs(geom::cross(b - a, h));
    // Only sides turned to the shooter that show at least half a metre are kept.
    if (!(geom::dot(m - com, plan.from - m) > 0.0) || !(shown >= 0.5)) continue;
    // The point lies 30 % of the way from the middle of the side to the centre of mass, not on the
    // surface.
    list.push_back({PassGoal{PassGoal::Any{}}, AimKind{aim_kind::Face{i}}, m + (com - m) * 0.3, shown, 1.0});
  }
  // One broken track takes all the track spots off the list, whereas the wheels below are judged
  // one by one.
  const bool tracks_whole = std::none_of(u.tracks.begin(), u.tracks.end(), [](const Component& c) { return c.broken; });
  if (tracks_whole)
    for (std::uint32_t n = 0; n < v.tracks.size(); ++n) {
      const Part part{Part::Track{n}};
      if (const auto box = part_box(v.parts, targets, part, h))
        list.push_back({PassGoal{PassGoal::Reach{part}}, AimKind{aim_kind::Track{n}}, box->first, box->second, 1.4 * g});
    }
  for (std::uint32_t n = 0; n < v.wheels.size(); ++n) {
    if (n >= u.wheels.size() || u.wheels[n].part.broken) continue;
    const Part part{Part::Wheel{n}};
    if (const auto box = part_box(v.parts, targets, part, h))
      list.push_back({PassGoal{PassGoal::Reach{part}}, AimKind{aim_kind::Wheel{n}}, box->first, box->second, 1.1 * g});
  }
  for (std::uint32_t n = 0; n < v.mounts.size(); ++n) {
    const auto& guns = v.mounts[n].guns;
    if (std::none_of(guns.begin(), guns.end(), [&](std::size_t gun) { return whole_at(u.guns, gun); })) continue;
    const Part part{Part::MountArmour{n}};
    const auto box = part_box(v.parts, targets, part, h);
    // A mount without a box is still worth a shot, so it falls back to the open goal and a fixed
    // width. The point aimed at is the pivot in both cases.
    const PassGoal goal = box ? PassGoal{PassGoal::Mount{part}} : PassGoal{PassGoal::Any{}};
    // A mount whose bit is set in the threat mask counts nearly double. Mounts from number 31 on
    // share the last bit, as a shift by 32 or more would be undefined.
    const double weight = (threat >> std::min<std::uint32_t>(n, 31)) & 1u ? 2.0 : 1.1;
    list.push_back({goal, AimKind{aim_kind::Mount{n}}, u.pose.to_world(v.mounts[n].pivot), box ? box->second : no_box_width,
                    weight});
  }
  // A place that was pierced stays attractive until rounds have failed there twice.
  for (const ai::Spot& s : memory.spots)
    if (s.target == t && s.pierced && s.failed <= 1)
      list.push_back({PassGoal{PassGoal::Any{}}, AimKind{aim_kind::Breach{}}, u.pose.to_world(s.at), breach_width, 1.5});
  if (gear) {
    // An inner part without a box is left out, as there is neither a centre to aim at nor a width
    // to judge by.
    const auto inner = [&](const Part& part, AimKind kind, double weight) {
      if (const auto box = part_box(v.parts, targets, part, h))
        list.push_back({PassGoal{PassGoal::Reach{part}}, std::move(kind), box->first, box->second, weight});
    };
    for (std::uint32_t n = 0; n < v.engines.size(); ++n)
      if (whole_at(u.engines, n)) inner(Part{Part::Engine{n}}, AimKind{aim_kind::Engine{n}}, 1.8);
    for (std::uint32_t n = 0; n < v.tanks.size(); ++n)
      if (whole_at(u.stores.tanks, n)) inner(Part{Part::Tank{n}}, AimKind{aim_kind::Tank{n}}, 1.6);
    for (std::uint32_t n = 0; n < v.racks.size(); ++n)
      if (whole_at(u.stores.racks, n)) inner(Part{Part::Rack{n}}, AimKind{aim_kind::Rack{n}}, 2.0);
    if (const auto& spot = crew::layout(v).driver_spot)
      list.push_back({PassGoal{PassGoal::Any{}}, AimKind{aim_kind::Driver{}}, u.pose.to_world(*spot), driver_width, 1.2});
  }

  return list;
}

std::optional<AimChoice> choose_or_keep_by(const World& world, const ShotPlan& plan, std::size_t t,
                                           const AimMemory& memory, const std::optional<AimChoice>& current,
                                           bool spread) {
  if (plan.skill == AiSkill::Easy || t >= world.units.size()) return std::nullopt;
  const Unit& u = world.units[t];
  // The present choice has a say only if it is for this target and was made in the same way, since
  // the two ways score on different scales.
  const bool counts =
      current && current->target == t && std::holds_alternative<aim_kind::Spread>(current->kind.value) == spread;

  const double now = world.time;
  const Vec2 com = u.com();
  const double range = geom::length(com - plan.from);
  // The shooter's place in the target's frame, so the aspect changes when either of them moves
  // round or the target turns.
  const Vec2 seen = (plan.from - com).rotated(-u.pose.angle);
  const double aspect = maths::atan2(seen.y, seen.x);
  const std::uint64_t round = round_hash(plan.round.name);
  const std::uint32_t parts = parts_key(u);
  const std::uint32_t threat = threat_mask(u, plan.from);
  // Any one change is enough to choose again: age, aspect, range, round, broken parts, threatening
  // mounts or lessons learnt. A choice made at 200 m holds between 150 and 250 m.
  if (counts && now - current->at < kept_for && std::fabs(mount::wrap(aspect - current->aspect)) < same_aspect &&
      std::fabs(range - current->range) < same_range * current->range && current->round == round &&
      current->parts == parts && current->threat == threat && current->lessons == memory.lessons)
    return current;

  const double d = geom::max_num(range, 1.0);
  const double sigma = spread_against(plan, u);
  const bool gear = plan.skill == AiSkill::Hard;
  const auto choice = [&](AimKind kind, Vec2 world_point, double half_width, double score, double at_range) {
    return AimChoice{t,     std::move(kind), u.pose.to_local(world_point), half_width, score, now, aspect, at_range,
                     round, parts,           threat,                       memory.lessons};
  };

  if (spread) {
    const Profile p = profile_rays_gear(u, t, plan.from, plan.round, d, sigma, gear, &memory, 48);
    Profile::Best b = p.best(sigma);
    if (counts) {
      const Vec2 old = u.pose.to_world(current->local);
      // The old spot's distance from the centre, measured along the same lateral axis the
      // profile's offsets use.
      const double offset = p.dir.x * (old.y - p.centre.y) - p.dir.y * (old.x - p.centre.x);
      const double firm = p.expected(offset, sigma).first;
      // The old spot stays unless the new one is worth over a fifth more: with 1.0 in hand, a new
      // 1.15 changes nothing. This keeps the aim from jumping between near equals.
      if (firm > 0.0 && b.value <= 1.2 * firm) b = Profile::Best{offset, firm, current->half_width, b.soft};
    }
    Vec2 a = p.centre + Vec2{-p.dir.y, p.dir.x} * b.offset;
    if (world.sight_blocked(plan.from, a)) a = com;
    return choice(AimKind{aim_kind::Spread{}}, a, b.half_width, b.value, d);
  }

  const Vec2 off = com - plan.from;
  const Vec2 h = range < 1e-12 ? Vec2{} : Vec2{off.x / range, off.y / range};
  const Vec2 perp{-h.y, h.x};
  const geom::Box corners = u.quad();
  const std::vector<Target> targets = u.vehicle.targets_with_doors(u.pose, u.mount_angles(), {});
  const std::vector<AimCandidate> list = weak_spots(world, plan, t, memory);

  // The farthest corner plus 2 m, so a ray that starts this far ahead of its spot begins outside
  // the target.
  double reach = 0.0;
  for (const Vec2& c : corners) reach = geom::max_num(reach, geom::length(c - com));
  reach += 2.0;
  // One ray across spot c, e metres to the side of its point: (firm, soft),
  // walked only as far as the passage reads.
  const auto cast = [&](const AimCandidate& c, double e) {
    const bool any = std::holds_alternative<PassGoal::Any>(c.goal.value);
    // A ray starts one reach before its spot, so with the open goal it ends there. For a part it
    // goes on by half the width and 1 m, to cross the part wholly.
    const double length = any ? reach : reach + c.width / 2.0 + 1.0;
    const Vec2 origin = c.point + perp * e - h * reach;
    return passage_along(u, targets, origin, h, length, plan.round, d, sigma, c.goal, gear);
  };
  double best = 0.0;
  std::vector<Ranked> ranked;
  for (const AimCandidate& c : list) {
    const Vec2 local = u.pose.to_local(c.point);
    const bool running_gear = std::holds_alternative<aim_kind::Track>(c.kind.value) ||
                              std::holds_alternative<aim_kind::Wheel>(c.kind.value);
    // Running gear beyond the target's centre is passed over. It is exempt from the test for
    // failed rounds, which rules out other spots within 0.8 m of repeated failures.
    if (running_gear) {
      if (geom::dot(c.point - com, h) > 0.0) continue;
    } else if (std::any_of(memory.spots.begin(), memory.spots.end(), [&](const ai::Spot& s) {
                 return s.target == t && s.failed > 1 && geom::length(s.at - local) <= near_failed;
               })) {
      continue;
    }
    double chance = 1.0;
    // With next to no spread the chance stays 1, which also avoids dividing by zero.
    if (!(sigma <= 1e-9)) {
      const double half = (plan.round.diameter + c.width) / 2.0;
      // A closed form close to the normal distribution's share within half a width: with half and
      // sigma both 0.5 m it gives 0.69.
      chance = std::sqrt(geom::max_num(1.0 - maths::exp(-2.0 * half * half / (std::numbers::pi * sigma * sigma)), 0.0));
    }
    // Weight, chance and this factor together are taken as the most a spot can score, which relies
    // on firm values of at most 1.
    const double k = counts && current->kind == c.kind ? stickiness : 1.0;
    // Both tests only pass the spot over; the cheaper goes first.
    if (c.weight * chance * k <= best) continue;
    if (world.sight_blocked(plan.from, c.point)) continue;

    std::vector<std::pair<double, double>> results;
    // Wide spots are sampled at a quarter width to either side and in the middle, so that one
    // lucky ray through a gap doesn't speak for the whole. Narrow ones get a single ray.
    if (c.width > 0.4) {
      results.push_back(cast(c, -0.25 * c.width));
      results.push_back(cast(c, 0.0 * c.width));
      // The median's firm value is at most the larger of the first two. With
      // a positive score in hand that this spot cannot beat even so, it can
      // never be picked (the earlier spot wins a tie, and the fallback below
      // runs only without a positive score), so the third ray is not cast.
      const double a = results[0].first;
      const double b = results[1].first;
      if (best > 0.0 && a >= 0.0 && b >= 0.0 && k * chance * geom::max_num(a, b) * c.weight <= best) continue;
      // Two firm values alike (to the bit) are the median's whatever the
      // third ray gives; its soft value counts only in the fallback, so the
      // third ray waits until the fallback needs it.
      if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b)) {
        const double score = k * chance * a * c.weight;
        // The soft value is entered as 0 for now; the address of the candidate marks the entry as
        // unfinished.
        ranked.push_back({c.kind, local, c.width / 2.0, chance, a, 0.0, c.weight, score, &c, {results[0], results[1]}});
        best = geom::max_num(best, score);
        continue;
      }
      results.push_back(cast(c, 0.25 * c.width));
    } else {
      results.push_back(cast(c, 0.0));
    }
    const auto [firm, soft] = median(std::move(results));
    const double score = k * chance * firm * c.weight;
    ranked.push_back({c.kind, local, c.width / 2.0, chance, firm, soft, c.weight, score, nullptr, {}});
    best = geom::max_num(best, score);
  }

  const Ranked* pick = nullptr;
  for (const Ranked& r : ranked)
    if (r.score > 0.0 && (!pick || r.score > pick->score)) pick = &r;
  // No spot has a firm worth, so the soft values decide. Only now are the postponed third rays
  // cast.
  if (!pick) {
    for (Ranked& r : ranked)
      if (r.waiting) {
        r.soft = median({r.first_two[0], r.first_two[1], cast(*r.waiting, 0.25 * r.waiting->width)}).second;
        r.waiting = nullptr;
      }
    double top = 0.0;
    for (const Ranked& r : ranked) {
      // Also drops a NaN score, which fails every comparison.
      if (!(r.score >= 0.0)) continue;
      // The spot's weight is left out here: only the chance to hit, the soft value and the bonus
      // for the present kind count.
      const double value = r.chance * r.soft * (counts && current->kind == r.kind ? stickiness : 1.0);
      if (!pick || value > top) {
        pick = &r;
        top = value;
      }
    }
  }
  // With every spot ruled out or hidden the gunner still gets the centre of mass, with a score of
  // 0.
  if (!pick) return choice(AimKind{aim_kind::Centre{}}, com, 1.0, 0.0, range);
  const double hw = pick->half_width > 0.0 ? pick->half_width : 1.0;
  AimChoice out = choice(pick->kind, com, hw, pick->score, range);
  // The pick already holds its point in the target's frame, so it replaces the centre passed in
  // above.
  out.local = pick->local;
  return out;
}

}  // namespace sim::aim
