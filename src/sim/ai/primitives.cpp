/*
 * Turns a chosen place or heading into waypoints, throttle and steering, and answers the checks of
 * power, room, sight and gun bearing behind such choices. Route keeping first asks whether the
 * unit can move at all, then works on the AiState it is given, where path, goal and next search
 * time carry over between calls. The shuffle keeps its leg and direction there too, so a unit
 * needs the same state at every step.
 */
#include "sim/ai/primitives.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "sim/ai/nav_graph.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/core/rng.hpp"
#include "sim/design/mount.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim::ai {

namespace {

constexpr double replan_after = 3.0;  // s

}  // namespace

double working_engine_power(const Unit& u) {
  double total = 0.0;
  for (std::size_t j = 0; j < u.vehicle.engines.size(); ++j) {
    const Component* state = j < u.engines.size() ? &u.engines[j] : nullptr;
    // Lost volume costs power four times over, down to a floor: 0.1 lost leaves 0.6, and 0.2 or
    // more leaves 0.2. Holes alone therefore never bring the sum to zero.
    const double lost = u.volume_lost(Part{Part::Engine{static_cast<std::uint32_t>(j)}});
    total += u.vehicle.engines[j].power * Unit::condition(state) * geom::max_num(1.0 - 4.0 * lost, 0.2);
  }
  return total;
}

namespace {

bool wheels_fit(const Unit& u) {
  if (u.wheels.empty()) return true;
  bool damaged_bin = false;
  for (const Component& bin : u.stores.scrap_bins) damaged_bin = damaged_bin || bin.broken || bin.health < 1.0;
  const bool can_mend = u.crew > 0 && (u.available_scrap() > 0.0 || damaged_bin);
  for (const WheelState& w : u.wheels) {
    const bool whole = !w.part.broken && w.holes <= 0.0;
    if (!can_mend && !whole) continue;
    if (!whole || !(w.pressure >= 0.5)) return false;
  }
  return true;
}

}  // namespace

ConvexPiece outline_rect(const Unit& u, double margin) {
  const Aabb box = Aabb::of(u.vehicle.outline);
  const Vec2 middle = (box.min + box.max) * 0.5;
  return ConvexPiece::rect(Pose{u.pose.to_world(middle), u.pose.angle}, (box.max.x - box.min.x) * 0.5 + margin,
                           (box.max.y - box.min.y) * 0.5 + margin);
}

Aabb outline_rect_box(const Unit& u, double margin) {
  // outline_rect's pose and corners, the heading's sine and cosine taken once.
  const Aabb box = Aabb::of(u.vehicle.outline);
  const Vec2 half{(box.max.x - box.min.x) * 0.5 + margin, (box.max.y - box.min.y) * 0.5 + margin};
  geom::ToWorld corner(u.pose);
  // Moves the transform's origin to the box's middle, so the corners below can be given as plain
  // half extents. The right side still uses the old origin, so this has to come before them.
  corner.pos = corner((box.min + box.max) * 0.5);
  const std::array<Vec2, 4> corners{corner({-half.x, -half.y}), corner({half.x, -half.y}), corner({half.x, half.y}),
                                    corner({-half.x, half.y})};
  return Aabb::of(corners);
}

double clamp(double v, double lo, double hi) { return geom::min_num(geom::max_num(v, lo), hi); }

double sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }

bool turns_on_spot(const Vehicle& v) { return !v.tracks.empty() || v.steering != SteeringKind::Steered; }

double clearance(const Vehicle& v) {
  double half = 0.0;
  for (const Vec2& corner : v.outline) half = geom::max_num(half, std::fabs(corner.y - v.empty_mass.centre.y));
  return half + 1.0 + (turns_on_spot(v) ? 0.0 : 0.5);
}

bool can_move(const Unit& u) {
  const Vehicle& v = u.vehicle;
  if (v.tracks.empty() && v.wheels.empty()) return false;
  if (!(v.rated_top_speed() > 0.1)) return false;
  if (u.stores.fuel_limited && !(u.fuel_held() > 0.0)) return false;
  if (!(working_engine_power(u) > 0.0)) return false;
  if (!tracks_ready(u)) return false;
  return wheels_fit(u);
}

namespace {

// `searched`, when given, is what graph.route(p, target) gave this step.
void plan_or_keep(World& world, std::size_t i, AiState& state, Vec2 target,
                  std::optional<std::vector<Vec2>>* searched) {
  if (i >= world.units.size()) panic("head_for: no unit " + std::to_string(i));
  const Unit& u = world.units[i];
  const Vec2 p = u.com();
  if (!can_move(u) || geom::length(p - target) < arrived_within) {
    state.moving = false;
    state.path.clear();
    return;
  }
  state.moving = true;
  const double c = clearance(u.vehicle);
  // A failed search leaves the path empty, so the next call searches again without waiting for
  // replan_at.
  if (state.path.empty() || world.time >= state.replan_at || geom::length(state.path_goal - target) > arrived_within) {
    const NavGraph& graph = world.nav.graph(world, c);
    // An empty result handed in counts as no route; it does not start a second search.
    if (auto way = searched ? std::move(*searched) : graph.route(p, target)) {
      state.path = std::move(*way);
    } else {
      state.path.clear();
      state.moving = false;
    }
    state.path_goal = target;
    state.replan_at = world.time + replan_after;
    return;
  }
  // Between searches, leading waypoints are dropped while the one after them can be reached
  // directly; the last always stays.
  const NavGraph& graph = world.nav.graph(world, c);
  while (state.path.size() > 1 && graph.clear(p, state.path[1])) state.path.erase(state.path.begin());
}

}  // namespace

void head_for(World& world, std::size_t i, AiState& state, Vec2 target) {
  plan_or_keep(world, i, state, target, nullptr);
}

// The route handed in is used only if this call replans; otherwise the kept path stands.
void head_for(World& world, std::size_t i, AiState& state, Vec2 target, std::optional<std::vector<Vec2>> searched) {
  plan_or_keep(world, i, state, target, &searched);
}

double steer_towards(double heading, double turn_rate, double wanted) {
  const double e = mount::wrap(wanted - heading);
  if (std::fabs(e) < 0.02 && std::fabs(turn_rate) < 0.05) return 0.0;
  // Turn rate damps the swing: an error of 0.2 rad at a rate of 0.1 gives 0.5 - 0.06 = 0.44. From
  // rest, steering is full from 0.4 rad.
  return clamp(2.5 * e - 0.6 * turn_rate, -1.0, 1.0);
}

void shuffle_towards(const Unit& u, AiState& state, double time, double wanted, Controls& controls) {
  const double e = mount::wrap(wanted - u.pose.angle);
  if (std::fabs(e) < 0.08) {
    state.shuffle_until = 0.0;
    return;
  }
  const double s = state.shuffle_until;
  // s - 2.5 is when the leg began. A leg ends after 2.5 s, or after 0.8 s if the unit is hardly
  // moving, as when it is pushing against something.
  if (time >= s || (time - (s - 2.5) > 0.8 && std::fabs(u.forward_speed()) < 0.2)) {
    state.shuffle_forward = !state.shuffle_forward;
    state.shuffle_until = time + 2.5;
  }
  const double k = sign(e);
  // Throttle for a speed of about 3: a rated top speed of 15 gives 0.2.
  const double q = clamp(3.0 / geom::max_num(u.vehicle.rated_top_speed(), 0.1), 0.05, 1.0);
  controls.throttle = state.shuffle_forward ? q : -q;
  // Steering flips with the direction of travel so that both legs turn the heading the same way.
  controls.steer = state.shuffle_forward ? k : -k;
}

bool clear_view(const World& world, const Unit& u, Vec2 t) {
  const Vec2 c = u.com();
  const Vec2 d = t - c;
  const double length = geom::length(d);
  // Takes back the 1 m that clearance adds, leaving the half width, plus 0.5 for a vehicle that
  // cannot turn on the spot.
  const double widen = clearance(u.vehicle) - 1.0;
  const Vec2 across = length < 1e-12 ? Vec2{-0.0, 0.0} : Vec2{-d.y / length, d.x / length};
  const Vec2 offset = across * widen;
  if (world.sight_blocked(c + offset, t)) return false;
  return !world.sight_blocked(c - offset, t);
}

double noise(std::uint64_t seed, std::uint64_t index, std::uint64_t draw) {
  SplitMix64 rng{seed ^ ((index + 1) * 0xA24BAED4963EE407ULL) ^ (draw * 0x9FB21C651E98DF25ULL)};
  const double u1 = rng.unit();
  const double u2 = rng.unit();
  const double u3 = rng.unit();
  // Three even draws from 0 to 1, centred and doubled, give a bell-like value within ±3 with mean
  // 0 and deviation 1. The same three arguments always give the same value.
  return 2.0 * (((u1 + u2) + u3) - 1.5);
}

std::optional<double> nearest_friend_ahead(std::span<const Unit> units, std::size_t own_index, const Unit& own,
                                           Vec2 origin, Vec2 forward, Vec2 lateral_origin, Vec2 side) {
  std::optional<double> best;
  for (std::size_t j = 0; j < units.size(); ++j) {
    const Unit& o = units[j];
    if (j == own_index || o.team != own.team || o.is_knocked_out()) continue;
    const Vec2 m = o.com();
    if (!(geom::dot(forward, m - origin) > 0.0)) continue;
    const double offset = geom::dot(side, m - lateral_origin);
    if (!(std::fabs(offset) < 6.0)) continue;
    // Nearest means sideways, not along the ray; the sign tells which side.
    if (!best || std::fabs(offset) < std::fabs(*best)) best = offset;
  }
  return best;
}

bool can_bear_after_turn(const Unit& u, std::span<const std::size_t> mounts, Vec2 point, double planned, double margin) {
  for (std::size_t m : mounts) {
    if (m >= u.vehicle.mounts.size()) panic("can_bear_after_turn: no mount " + std::to_string(m));
    const Traverse& t = u.vehicle.mounts[m].traverse;
    if (t.full_circle) return true;
    const double b = u.bearing_from_mount(m, point);
    // The margin takes at most a quarter of the travel from each end, so half remains: with 0.2
    // rad of room each way, a margin of 0.3 becomes 0.1.
    const double keep = geom::min_num(margin, (t.room_neg + t.room_pos) / 4.0);
    const double rel = mount::wrap(b + mount::wrap(u.pose.angle - planned) - t.centre);
    const double lo = keep - t.room_neg;
    const double hi = t.room_pos - keep;
    // Room on one side may exceed half a turn, where the wrapped angle misses: with room_pos 4, a
    // rel of -2.5 fits only as 3.78.
    for (const double r : {rel, rel + two_pi, rel - two_pi})
      if (r >= lo && r <= hi) return true;
  }
  return false;
}

}  // namespace sim::ai
