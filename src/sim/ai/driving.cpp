// The last stage of every call of the computer driver: the decisions of the
// think phase become the unit's controls. It drives the path (or turns the
// standing hull to bring its guns to bear), pivots a crippled vehicle on its
// remaining track, notices being stuck and frees itself, limits the throttle
// on damaged wheels, and pulls the triggers when a gun is laid on the target
// and its line of fire is clear, recording what blocks it otherwise.

#include "sim/ai/driving.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/ai/facing.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/world/world.hpp"
#include "sim/core/angles.hpp"

namespace sim::ai {

namespace {

constexpr double waypoint_reached = 3.0;  // m
constexpr double avoid_within = 14.0;     // m ahead
constexpr double too_close = 14.0;        // m: an engaged standing unit backs off from an aim point this near
constexpr double secondary_within = 45.0; // m: the secondary trigger's guns join in
constexpr double firing_range = 360.0;    // m

// ---- 1. A crippled vehicle pivots on its remaining track ------------------

void pivot_crippled(Drive& d) {
  // Only the throttle is set, because a single driven track turns the hull as it pulls. Once the
  // error is 0.03 rad or less the controls stay untouched, which keeps the hull from hunting
  // around the wanted heading.
  const AiState& s = d.state;
  const Unit& u = d.unit();
  if (!d.facing_mode() || !facing::can_slew(u) || !s.face) return;
  const double e = mount::wrap(*s.face - u.pose.angle);
  if (!(std::fabs(e) > 0.03)) return;
  // The throttle grows with the error but stays within 0.3 to 0.8: an error of 0.25 rad gives 0.5,
  // while 0.1 rad would give 0.2 and is raised to 0.3.
  const double g = geom::min_num(0.8, geom::max_num(0.3, 2.0 * std::fabs(e)));
  const std::size_t n = std::min(u.vehicle.tracks.size(), u.tracks.size());
  bool left_track = false;
  for (std::size_t k = 0; k < n; ++k) left_track = left_track || (track_offset(u.vehicle, k) > 0.0 && !u.tracks[k].broken);
  // A positive heading error needs a turn towards positive y. A track on that side does this by
  // pulling backwards and a track on the other side by pulling forwards, hence the opposite signs.
  if (left_track) {
    d.controls.throttle = e > 0.0 ? -g : g;
  } else {
    d.controls.throttle = e > 0.0 ? g : -g;
  }
}

// ---- 3. Driving the path --------------------------------------------------

// Steers away from units just ahead: nearer ones push harder.
double avoidance(const Drive& d) {
  const Unit& u = d.unit();
  const bool pivots = turns_on_spot(u.vehicle);
  const geom::ToLocal local(u.pose);
  double a = 0.0;
  for (std::size_t j = 0; j < d.world.units.size(); ++j) {
    if (j == d.index) continue;
    const Unit& o = d.world.units[j];
    // Only a unit just ahead counts, so that test (cheap, and pure like the
    // other) comes first.
    const Vec2 p = local(o.com());
    const double r = geom::length(p);
    if (!(p.x > 0.0 && r < avoid_within && std::fabs(p.y) < 6.0)) continue;
    // Vehicles that turn on the spot ignore knocked-out units. The others ignore a unit only once
    // it is marked cleared, so they still steer around a wreck that is not.
    if (pivots ? o.is_knocked_out() : o.cleared) continue;
    // A unit exactly ahead (y of +0) counts as being on the positive side, so there is always a
    // side to dodge to.
    const double s = std::signbit(p.y) ? -1.0 : 1.0;
    // A unit 7 m away on the positive side adds (1 - 0.5) * -0.8 = -0.4. Contributions from
    // several units add up without a limit here; the callers clamp the final steering.
    a += (1.0 - r / avoid_within) * (-0.8 * s);
  }
  return a;
}

// The deadline and the steering go into the AI state as well as the controls, so that drive_arc
// keeps backing out on the following ticks instead of deciding afresh each time.
void start_reversing(Drive& d, double side, double q) {
  d.state.reverse_until = d.now() + 5.0;
  d.state.reverse_steer = -side;
  d.controls.throttle = -q;
  d.controls.steer = -side;
}

// A vehicle that steers like a car drives arcs towards the way point and
// backs out when the point lies inside its tightest turn.
void drive_arc(Drive& d, Vec2 p, double dist, double slow, double avoid) {
  AiState& s = d.state;
  const Unit& u = d.unit();
  const Vehicle& v = u.vehicle;
  // The way point is measured from the vehicle's turning point rather than its centre of mass,
  // since the arc geometry below holds only from there.
  const Vec2 local = u.pose.to_local(p) - Vec2{v.turning.pivot_x, v.turning.centre_y};
  const double dx = local.x, dy = local.y;
  const double kappa = geom::max_num(v.turning.curvature, 0.001);
  const double radius = 1.0 / kappa;
  const double side = dy >= 0.0 ? 1.0 : -1.0;
  // Curvature of the circle that leaves the turning point straight ahead and passes through the
  // way point. For dx = 10 and dy = 5 it is 10 / 125 = 0.08; with a tightest curvature of 0.1 that
  // means steering 0.8.
  const double k = 2.0 * dy / geom::max_num(dx * dx + dy * dy, 1e-6);
  const double b = std::fabs(maths::atan2(dy, dx));
  // Distance from the way point to the centre of the tightest turning circle on its side. Below
  // the radius, no forward arc can reach the point.
  const double rho = geom::length(Vec2{dx, dy - side * radius});
  const bool inside = rho < 0.95 * radius;
  const double top = geom::max_num(v.rated_top_speed(), 0.1);
  const double q = clamp(3.0 / top, 0.05, 1.0);

  // A reversal under way ends early only when the point is clearly outside the circle (1.1 radii)
  // and less than 1.2 rad off the nose. Reversing starts at 0.95 radii, and the gap between the
  // two stops the vehicle from switching back and forth.
  if (s.reverse_until > d.now()) {
    if (rho > 1.1 * radius && b < 1.2) {
      s.reverse_until = 0.0;
    } else {
      d.controls.throttle = -q;
      d.controls.steer = s.reverse_steer;
      return;
    }
  }
  // A near point well behind is reached in reverse along the same arc, unless it lies inside the
  // turning circle; then the vehicle first backs away from it.
  if (b > 2.3 && dist < 25.0) {
    if (inside) {
      start_reversing(d, side, q);
    } else {
      d.controls.steer = clamp(k / kappa, -1.0, 1.0);
      d.controls.throttle = -0.7 * slow;
    }
    return;
  }
  if (inside || b > 2.0) {
    start_reversing(d, side, q);
    return;
  }
  d.controls.steer = clamp(k / kappa + avoid, -1.0, 1.0);
  // The speed at which v * v * |k| equals 2.6487, as a share of top speed. With k = 0.08 that is
  // about 5.75 m/s, or 0.38 of a 15 m/s top speed. The throttle never drops below q for the sake
  // of cornering.
  const double cornering = clamp(std::sqrt(2.6487 / geom::max_num(std::fabs(k), 1e-6)) / top, 0.05, 1.0);
  d.controls.throttle = slow * geom::max_num(q, cornering);
}

// True when the path was driven this tick (or just ended), false when there
// is none to drive.
bool drive_path(Drive& d) {
  AiState& s = d.state;
  if (!s.moving || s.path.empty()) return false;
  const Unit& u = d.unit();
  // Passed points are dropped but the last one always stays, so front() below is valid and arrival
  // is decided by its own test.
  const Vec2 c = u.com();
  while (s.path.size() >= 2 && geom::length(c - s.path.front()) < waypoint_reached) s.path.erase(s.path.begin());
  const Vec2 p = s.path.front();
  const double dist = geom::length(p - c);
  const bool last = s.path.size() == 1;
  const bool pivots = turns_on_spot(u.vehicle);
  if (last && dist < waypoint_reached) {
    s.path.clear();
    // A pending reversal must not outlive the path, or the next path would begin by backing up.
    if (!pivots) s.reverse_until = 0.0;
    return true;
  }
  // Slows down over the last 15 m only: 9 m from the end gives 0.6, and from 4.5 m inwards it
  // stays at 0.3 so that the unit still arrives.
  const double slow = last ? geom::min_num(1.0, geom::max_num(0.3, dist / 15.0)) : 1.0;
  const double avoid = avoidance(d);
  if (!pivots) {
    drive_arc(d, p, dist, slow, avoid);
    return true;
  }
  const double h = u.pose.angle;
  const double w = u.angular_velocity;
  const Vec2 to = p - c;
  const double e = mount::wrap(maths::atan2(to.y, to.x) - h);
  // For a near point behind, the tail is steered at it instead of the nose. With e = 3.0 the tail
  // is off by about -0.14 rad, so the steering is -0.35 when the hull is not rotating, and the
  // unit backs up at most of the 0.7 limit.
  if (std::fabs(e) > 2.3 && dist < 25.0) {
    const double back = mount::wrap(e + std::numbers::pi);
    d.controls.steer = clamp(2.5 * back - 0.4 * w, -1.0, 1.0);
    d.controls.throttle = -0.7 * geom::max_num(0.0, 1.0 - std::fabs(back) / 0.9) * slow;
  } else {
    d.controls.steer = clamp(2.5 * e - 0.4 * w + avoid, -1.0, 1.0);
    // The throttle fades with the heading error and is zero from 0.9 rad on, so the hull turns on
    // the spot first; at 0.45 rad it is half. The angular velocity term in the steering damps
    // overshoot.
    d.controls.throttle = geom::max_num(0.0, 1.0 - std::fabs(e) / 0.9) * slow;
  }
  return true;
}

// ---- 4. Standing ---------------------------------------------------------------

void turn_towards(Drive& d, double heading) {
  const Unit& u = d.unit();
  if (turns_on_spot(u.vehicle)) {
    d.controls.steer = steer_towards(u.pose.angle, u.angular_velocity, heading);
  } else {
    shuffle_towards(u, d.state, d.now(), heading, d.controls);
  }
}

// The mounts whose guns the hull keeps bearing: those with an intact main
// gun, else those with any intact gun; ascending.
std::vector<std::size_t> holding_mounts(const Unit& u) {
  std::vector<std::size_t> mounts;
  // The second pass, over all intact guns, runs only when the first found no intact main gun. The
  // result is empty when every gun is broken.
  for (const bool main_only : {true, false}) {
    for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g)
      if (g < u.guns.size() && !u.guns[g].broken && (!main_only || u.vehicle.guns[g].main))
        mounts.push_back(u.vehicle.guns[g].mount);
    if (!mounts.empty()) break;
  }
  // Several guns can share a mount, and unique removes only neighbouring duplicates, so the sort
  // has to come first.
  std::sort(mounts.begin(), mounts.end());
  mounts.erase(std::unique(mounts.begin(), mounts.end()), mounts.end());
  return mounts;
}

// The first of the mounts with the widest arc.
std::size_t widest_mount(const Unit& u, const std::vector<std::size_t>& mounts) {
  const auto arc = [&](std::size_t m) {
    const Traverse& t = u.vehicle.mounts[m].traverse;
    return t.full_circle ? two_pi : t.room_neg + t.room_pos;
  };
  // The list must not be empty; hold_heading returns before this call when it is.
  std::size_t best = mounts.front();
  for (std::size_t m : mounts)
    if (arc(m) > arc(best)) best = m;
  return best;
}

// Keeps the guns bearing on the aim point while the hull stands, turning
// the best armour to it when the guns still bear after the turn.
void hold_heading(Drive& d) {
  const AiState& s = d.state;
  const Unit& u = d.unit();
  const Vec2 to = d.aim_point - u.com();
  const double beta = maths::atan2(to.y, to.x);
  const double h = u.pose.angle;
  const std::vector<std::size_t> mounts = holding_mounts(u);
  const auto armour_turn = [&]() -> std::optional<double> {
    if (!s.armour_facing) return std::nullopt;
    // The heading that puts the hull-relative bearing armour_facing on the aim point: a bearing of
    // 1.0 and a facing of 0.2 give 0.8. Differences up to 0.25 rad are ignored, so the hull does
    // not keep shifting as the target moves a little.
    const double wanted = beta - *s.armour_facing;
    if (!(std::fabs(mount::wrap(wanted - h)) > 0.25)) return std::nullopt;
    return wanted;
  };
  // With no working gun left, the armour alone decides the heading.
  if (mounts.empty()) {
    if (const auto wanted = armour_turn()) {
      turn_towards(d, *wanted);
    } else {
      d.state.shuffle_until = 0.0;
    }
    return;
  }
  if (can_bear_after_turn(u, mounts, d.aim_point, h, 0.03)) {
    const auto wanted = armour_turn();
    if (wanted && can_bear_after_turn(u, mounts, d.aim_point, *wanted, 0.12)) {
      turn_towards(d, *wanted);
    } else {
      // No turn is wanted, so the shuffle timer is cleared.
      d.state.shuffle_until = 0.0;
    }
    return;
  }
  const std::size_t m = widest_mount(u, mounts);
  const Traverse& t = u.vehicle.mounts[m].traverse;
  // Turns the hull so that the aim point falls in the middle of the arc. With a centre of 0, 0.2
  // of room on the negative side and 0.4 on the positive, the middle is 0.1, so an aim point at
  // 0.9 asks for a turn of 0.8.
  turn_towards(d, h + mount::wrap(u.bearing_from_mount(m, d.aim_point) - (t.centre + (t.room_pos - t.room_neg) / 2.0)));
}

// This replaces the throttle but leaves the steering, so stand calls it after the turning code,
// which may have set a throttle of its own.
void back_off_if_close(Drive& d) {
  if (geom::length(d.aim_point - d.unit().com()) < too_close) d.controls.throttle = -0.5;
}

void stand(Drive& d) {
  AiState& s = d.state;
  const Unit& u = d.unit();
  // In facing mode the hull turns to its chosen heading even when nothing is engaged; outside it,
  // a unit that is not engaged leaves its controls alone.
  if (d.facing_mode()) {
    const double e = s.face ? mount::wrap(*s.face - u.pose.angle) : 0.0;
    if (s.face && std::fabs(e) > 0.03) {
      if (turns_on_spot(u.vehicle)) {
        d.controls.steer = clamp(2.5 * e - 0.6 * u.angular_velocity, -1.0, 1.0);
      } else {
        shuffle_towards(u, s, d.now(), *s.face, d.controls);
      }
    } else {
      s.shuffle_until = 0.0;
    }
    if (d.engaged && s.target_visible) back_off_if_close(d);
    return;
  }
  if (!d.engaged) return;
  if (s.all_round) {
    if (s.want_heading && std::fabs(mount::wrap(*s.want_heading - u.pose.angle)) > 0.08) {
      turn_towards(d, *s.want_heading);
    } else {
      s.shuffle_until = 0.0;
    }
  } else {
    hold_heading(d);
  }
  if (s.target_visible) back_off_if_close(d);
}

// ---- 5. Stall checks and unsticking -------------------------------------------

void unstick(Drive& d) {
  AiState& s = d.state;
  const double now = d.now();
  const double n = noise(d.world.seed, d.index, s.draws);
  // The counter moves on with each draw, otherwise the next one would repeat the same value.
  ++s.draws;
  s.unstick_steer = n > 0.0 ? 0.7 : -0.7;
  // Attempts alternate, the first in reverse at -0.8 and the next forwards at 0.8, until
  // check_progress sees real movement and resets the count.
  s.unstick_throttle = s.unsticks % 2 == 0 ? -0.8 : 0.8;
  s.unstick_until = now + 1.6;
  ++s.unsticks;
  s.stalls = 0;
  // The route that led here is thrown away, and a new think and plan are due at once. The
  // manoeuvre itself starts on the next call, as this tick's controls are already set.
  s.path.clear();
  s.replan_at = now;
  s.next_think = now;
  s.crowded_until = now + 12.0;
}

void check_progress(Drive& d) {
  AiState& s = d.state;
  const Unit& u = d.unit();
  const double now = d.now();
  const Vec2 c = u.com();
  // Both flags are latched over the ticks between two checks, so a brief push or wish to move
  // still counts when the check comes.
  s.pushing = s.pushing || std::fabs(d.controls.throttle) > 0.3;
  s.wanted_to_move = s.wanted_to_move || s.moving;
  if (now >= s.long_check_at) {
    // The slow check catches a unit that wriggles enough to pass the one-second check yet gets
    // less than 2 m away in six seconds. It does not interrupt an unstick manoeuvre still running.
    const bool stuck = s.wanted_to_move && geom::length(c - s.long_check_pos) < 2.0;
    s.long_check_at = now + 6.0;
    s.long_check_pos = c;
    s.wanted_to_move = false;
    if (stuck && now >= s.unstick_until) unstick(d);
  }
  if (now >= s.check_at) {
    const double moved = geom::length(c - s.check_pos);
    const double turned = std::fabs(mount::wrap(u.pose.angle - s.check_heading));
    if (s.pushing && moved < 0.5 && turned < 0.15) {
      ++s.stalls;
      // Two stalled seconds in a row are needed. If the slow check has just called unstick, stalls
      // was reset to 0 and reaches only 1 here, so one tick never starts two manoeuvres.
      if (s.stalls >= 2) unstick(d);
    } else {
      s.stalls = 0;
      if (moved > 3.0) s.unsticks = 0;
    }
    s.check_at = now + 1.0;
    s.check_pos = c;
    s.check_heading = u.pose.angle;
    s.pushing = false;
  }
}

// ---- 6. Damaged wheels ----------------------------------------------------------

void limit_on_damaged_wheels(Drive& d) {
  const Unit& u = d.unit();
  const bool damaged =
      std::any_of(u.wheels.begin(), u.wheels.end(), [](const WheelState& w) { return w.part.broken || w.pressure < 0.15; });
  if (!damaged) return;
  // The cap corresponds to 2.7 m/s: 0.18 for a top speed of 15 m/s. It applies in reverse too.
  const double cap = 2.7 / geom::max_num(u.vehicle.rated_top_speed(), 1.0);
  d.controls.throttle = clamp(d.controls.throttle, -cap, cap);
}

// ---- 7. Firing ---------------------------------------------------------------------

bool worked_elsewhere(const Unit& u, const AiState& s, std::size_t m) {
  for (const TurretGunner& g : s.turrets)
    if (g.mount == m) return true;
  return u.auto_ && u.auto_->automatic(m);
}

void fire(Drive& d) {
  AiState& s = d.state;
  // An engaged unit must have a target, because s.target is dereferenced below without a test.
  if (!d.engaged) {
    s.blocked_since.reset();
    return;
  }
  const Unit& u = d.unit();
  const double now = d.now();
  const Vec2 c = u.com();
  const double dist = geom::length(d.world.units[*s.target].com() - c);
  if (!s.target_visible || now - s.seen_since < reaction_time(d.skill) || dist > firing_range) return;

  // The permitted laying error shrinks with distance: 0.008 rad at 100 m, and at 20 m 0.04 cut to
  // 0.03. An aim made for this very target can only tighten it; a half width of 0.4 m at 100 m
  // gives 0.004.
  double tolerance = clamp(maths::atan(0.8 / geom::max_num(dist, 1.0)), 0.002, 0.03);
  if (s.aim && s.aim->target == *s.target)
    tolerance = geom::min_num(
        tolerance, geom::max_num(maths::atan(geom::max_num(s.aim->half_width, 0.3) / geom::max_num(dist, 1.0)), 0.002));

  std::vector<std::size_t> triggers[2];  // main, secondary
  const Vehicle& v = u.vehicle;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    if (g >= u.guns.size() || u.guns[g].broken) continue;
    // A gun without a reload or shell entry counts as not ready, like one still loading or without
    // a chosen shell.
    if (!(g < u.reload.size() && u.reload[g] <= 0.0) || !(g < u.shells.size() && u.shells[g])) continue;
    const std::size_t m = v.guns[g].mount;
    if (m >= v.mounts.size() || worked_elsewhere(u, s, m)) continue;
    if (!v.guns[g].main && dist > secondary_within) continue;
    triggers[v.guns[g].main ? 0 : 1].push_back(g);
  }
  const auto angle_of = [&](std::size_t m) { return m < u.mounts.size() ? u.mounts[m].angle : v.mounts[m].traverse.centre; };
  const auto laid = [&](std::size_t g) {
    const std::size_t m = v.guns[g].mount;
    const double b = u.bearing_from_mount(m, d.aim_point);
    return v.mounts[m].traverse.contains(b) && std::fabs(mount::wrap(b - angle_of(m))) < tolerance;
  };

  std::optional<FireLine> verdict;
  bool pulled[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    // One laid gun is enough to consider a trigger, but then every ready gun in its group needs a
    // clear line, including those not laid.
    if (std::none_of(triggers[k].begin(), triggers[k].end(), laid)) continue;
    bool clear = true;
    for (std::size_t g : triggers[k]) {
      const auto muzzle = v.muzzle(g, u.pose, angle_of(v.guns[g].mount));
      const FireLine line = muzzle ? line_of_fire_from(d.world, d.index, g, muzzle->first, muzzle->second, dist)
                                   : FireLine::Blocked;
      if (line == FireLine::Clear) continue;
      clear = false;
      // A friend in the way outranks any other obstruction, whichever group reported it first.
      if (!verdict || (line == FireLine::Friend && *verdict == FireLine::Blocked)) verdict = line;
      break;
    }
    pulled[k] = clear;
  }
  d.controls.fire = pulled[0];
  d.controls.fire_secondary = pulled[1];

  if (pulled[0]) {
    // A fresh aiming error is drawn after each pull of the main trigger, so successive shots do
    // not share the same offset.
    s.aim_offset = noise(d.world.seed, d.index, s.draws) * aim_error(d.skill);
    ++s.draws;
    s.blocked_since.reset();
  } else if (verdict) {
    // The start time is kept while the blockage lasts, so its duration can be measured from it.
    if (!s.blocked_since) s.blocked_since = now;
    s.blocked_by_friend = *verdict == FireLine::Friend;
  } else {
    // The driver's own guns gave no verdict, so the turret gunners' reports count: the first one
    // blocked on the same target supplies the record. If none is blocked and one is firing, the
    // record is cleared; otherwise it stays as it was.
    const TurretGunner* blocked = nullptr;
    for (const TurretGunner& g : s.turrets)
      if (g.target == s.target && g.blocked) {
        blocked = &g;
        break;
      }
    if (blocked) {
      if (!s.blocked_since) s.blocked_since = blocked->blocked->first;
      s.blocked_by_friend = blocked->blocked->second;
    } else if (std::any_of(s.turrets.begin(), s.turrets.end(), [](const TurretGunner& g) { return g.fire; })) {
      s.blocked_since.reset();
    }
  }
}

}  // namespace

// An immobile unit skips the progress check and so never starts an unstick manoeuvre. For the
// rest, a manoeuvre under way takes precedence over the path, and standing comes last.
void drive_and_fire(Drive& d) {
  if (!d.movable) {
    pivot_crippled(d);
    fire(d);
    return;
  }
  if (d.state.unstick_until > d.now()) {
    d.controls.throttle = d.state.unstick_throttle;
    d.controls.steer = d.state.unstick_steer;
  } else if (!drive_path(d)) {
    stand(d);
  }
  // This must see the throttle before the wheel limit: a cap of 0.18 would stay under the 0.3 that
  // counts as pushing, and a stuck unit on damaged wheels would not register stalls.
  check_progress(d);
  limit_on_damaged_wheels(d);
  fire(d);
}

}  // namespace sim::ai
