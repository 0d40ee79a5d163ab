// The movement decisions at the end of each think: searching and patrolling
// without a target; with one, following the scenario's order, flanking,
// sidestepping a blocked line of fire, backing off, holding ground or
// driving at the target along a route. The decision is left in the AI state
// (`moving`, `path`, `path_goal`, `replan_at` and the manoeuvre timers); the
// act phase drives it every tick.

#include "sim/ai/movement.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "sim/ai/cover.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/orders.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"

namespace sim::ai {

namespace {

constexpr double search_near = 15.0;    // m: a sighting this near is looked at from where the unit stands
constexpr double spot_clearance = 4.5;  // m of room a patrol spot needs
constexpr double close_range = 21.0;    // m
constexpr double sidestep = 10.0;       // m to one side
constexpr double blocked_for = 1.5;     // s a blocked line of fire is borne
constexpr double parked_speed = 1.0;    // m/s: slower units are obstacles while crowded
constexpr double parked_within = 40.0;  // m

void stop(AiState& s) {
  s.moving = false;
  s.path.clear();
}

// NaN counts as greater, so that a comparison with no number heads home.
bool above(double a, double b) { return !(a <= b); }

// Where a patrol heads, and what the search for a route there found when
// one was made (none made: `head_for` plans as it would).
struct PatrolSpot {
  Vec2 at;
  std::optional<std::optional<std::vector<Vec2>>> searched;
};

// The first spot of a spiral round the centre that the unit stands at or
// can reach, else the first clear one, else the centre itself. A spot clear
// of the obstacles may still lie where no route goes (inside the walls of a
// fort whose gaps are narrower than the unit), and heading for it would
// leave the unit standing where it is for good. A failed search covers the
// whole route graph, so none is made for the spot the unit drives to along
// a route, nor for the spot its last route was planned to once it stands
// there: that spot was taken because the ones before it were out of reach,
// and searching for them again at every think while the unit stands there
// would find the same.
PatrolSpot clear_spot_near(const Drive& d, Vec2 c, Vec2 centre, double radius) {
  const std::vector<Vec2> spots = orders::spots_room(d.world, centre, radius, d.index, spot_clearance);
  if (spots.empty()) return {centre, std::nullopt};
  const AiState& s = d.state;
  if (s.moving && !s.path.empty())
    for (const Vec2& p : spots)
      if (!above(geom::length(s.path_goal - p), arrived_within)) return {p, std::nullopt};
  for (const Vec2& p : spots)
    if (p == s.path_goal && geom::length(p - c) < arrived_within) return {p, std::nullopt};
  const NavGraph& graph = d.world.nav.graph(d.world, ai::clearance(d.unit().vehicle));
  for (const Vec2& p : spots) {
    if (geom::length(p - c) < arrived_within) return {p, std::nullopt};
    if (std::optional<std::vector<Vec2>> way = graph.route(c, p)) return {p, std::move(way)};
  }
  return {spots.front(), std::optional<std::vector<Vec2>>{}};
}

// The newest sighting of the unit's team not yet looked at; of equally new
// ones the strictly nearer.
const Sighting* newest_sighting(const Drive& d, Vec2 c) {
  const TeamVision* team = d.world.vision->team(d.unit().team);
  if (!team) return nullptr;
  const Sighting* best = nullptr;
  for (const Sighting& s : team->last_seen) {
    if (!(s.time > d.state.searched)) continue;
    if (!best || s.time > best->time ||
        (s.time == best->time && geom::length(s.pose.pos - c) < geom::length(best->pose.pos - c)))
      best = &s;
  }
  return best;
}

// The search for a route to a sighting, when `head_for` would plan one: the
// route, or none found, which leaves the sighting where no route for the
// unit's width goes (inside a fort whose gaps are narrower than the unit).
// Heading for it would fail at every think, and the unit would stand until
// a newer sighting came, so such a sighting is looked at as far as the unit
// can, as a patrol passes a spot it cannot reach. No search (none given) for
// a unit that cannot move, which stands whatever the route, nor while it
// keeps a route to the sighting that is not due to be planned again.
std::optional<std::optional<std::vector<Vec2>>> route_to_sighting(const Drive& d, Vec2 c, Vec2 at) {
  const AiState& s = d.state;
  if (!can_move(d.unit())) return std::nullopt;
  if (!s.path.empty() && d.now() < s.replan_at && !above(geom::length(s.path_goal - at), arrived_within))
    return std::nullopt;
  const NavGraph& graph = d.world.nav.graph(d.world, ai::clearance(d.unit().vehicle));
  return graph.route(c, at);
}

// Where a unit without orders goes to find the enemy: back towards the
// middle when far out, else to one of eight points on a ring, changing every
// 40 s and spread over the units.
PatrolSpot patrol_point(const Drive& d, Vec2 c) {
  const double half = d.world.half_size;
  if (geom::length(c) > 0.35 * half) return clear_spot_near(d, c, Vec2{0.0, 0.0}, 20.0);
  const double periods = std::floor(d.now() / 40.0);
  std::uint64_t period = 0;
  if (periods >= 18446744073709551615.0) period = std::numeric_limits<std::uint64_t>::max();
  else if (periods > 0.0) period = static_cast<std::uint64_t>(periods);
  const std::uint64_t k = (3 * static_cast<std::uint64_t>(d.index) + period) % 8;
  const double theta = static_cast<double>(k) * (2.0 * std::numbers::pi) / 8.0;
  const Vec2 wander{0.45 * half * maths::cos(theta), 0.45 * half * maths::sin(theta)};
  return clear_spot_near(d, c, wander, 25.0);
}

// The units the route avoids while crowded: every other standing unit near
// by, but the target and the wrecks, as its outline grown by the clearance.
std::vector<ConvexPiece> parked_units(const Drive& d, Vec2 c, double clearance) {
  std::vector<ConvexPiece> pieces;
  const auto& units = d.world.units;
  for (std::size_t j = 0; j < units.size(); ++j) {
    const Unit& o = units[j];
    if (j == d.index || d.state.target == j || o.is_knocked_out()) continue;
    if (!(geom::length(o.velocity) < parked_speed)) continue;
    if (!(geom::length(o.com() - c) < parked_within)) continue;
    pieces.push_back(outline_rect(o, clearance));
  }
  return pieces;
}

// Drives at the target along a route round the obstacles, keeping the route
// while it still leads there and planning anew every 3 s.
void route_to(Drive& d, Vec2 c, Vec2 t) {
  AiState& s = d.state;
  const double now = d.now();
  const double clearance = ai::clearance(d.unit().vehicle);
  const bool crowded = s.crowded_until > now;
  s.moving = true;
  if (!s.path.empty() && now < s.replan_at && !above(geom::length(s.path_goal - t), 6.0)) {
    if (!crowded) {
      const NavGraph& graph = d.world.nav.graph(d.world, clearance);
      while (s.path.size() >= 2 && graph.clear(c, s.path[1])) s.path.erase(s.path.begin());
    }
    return;
  }
  std::optional<std::vector<Vec2>> way;
  if (crowded) {
    const NavGraph crowd = d.world.nav.graph(d.world, clearance).with_extra(parked_units(d, c, clearance));
    way = crowd.route(c, t);
  } else {
    way = d.world.nav.graph(d.world, clearance).route(c, t);
  }
  if (way) {
    s.path = std::move(*way);
  } else {
    stop(s);
  }
  s.path_goal = t;
  s.replan_at = now + 3.0;
}

// Stays where it is when the target is near enough to fight from here (a
// standing unit a little farther than a moving one), else drives at it.
void hold(Drive& d, Vec2 c, Vec2 t, double dist, double preferred, bool close) {
  if (close) {
    stop(d.state);
    return;
  }
  const double limit = d.state.moving ? preferred : 1.2 * preferred;
  if (limit >= dist) {
    stop(d.state);
    return;
  }
  route_to(d, c, t);
}

}  // namespace

void move_without_target(Drive& d) {
  AiState& s = d.state;
  const Vec2 c = d.unit().com();
  const auto& goal = s.goal;
  if (goal && geom::length(c - goal->pos) <= goal->radius && !goal->hunt && s.unsticks > 1) {
    stop(s);
    return;
  }
  if (d.world.vision) {
    if (const Sighting* seen = newest_sighting(d, c)) {
      if (geom::length(seen->pose.pos - c) > search_near) {
        std::optional<std::optional<std::vector<Vec2>>> way = route_to_sighting(d, c, seen->pose.pos);
        if (!way) {
          head_for(d.world, d.index, s, seen->pose.pos);
          return;
        }
        if (*way) {
          head_for(d.world, d.index, s, seen->pose.pos, std::move(*way));
          return;
        }
      }
      s.searched = seen->time;
    }
  }
  if (goal) {
    head_for(d.world, d.index, s, goal->spot);
    return;
  }
  // A unit that cannot move stays where it stands, as head_for would leave
  // it, without a search for a patrol spot.
  if (!d.world.vision || !can_move(d.unit())) {
    stop(s);
    return;
  }
  PatrolSpot spot = patrol_point(d, c);
  if (spot.searched) head_for(d.world, d.index, s, spot.at, std::move(*spot.searched));
  else head_for(d.world, d.index, s, spot.at);
}

void move_with_target(Drive& d, const std::vector<Candidate>& enemies) {
  AiState& s = d.state;
  World& w = d.world;
  const Unit& me = d.unit();
  const double now = d.now();
  const Vec2 c = me.com();
  const Unit& target = w.units[*s.target];
  const Vec2 t = target.com();
  const double dist = geom::length(t - c);
  const double clearance = ai::clearance(me.vehicle);

  // 1. Flank: a clear spot beside or behind the named enemy, in sight of it.
  if (s.goal && s.goal->flank && s.goal->flank->target == *s.target) {
    const orders::Flank& flank = *s.goal->flank;
    const Vec2 q = target.vehicle.full_mass.centre;
    for (const double a : {flank.angle, flank.angle + (std::numbers::pi / 9.0), flank.angle - (std::numbers::pi / 9.0),
                           flank.angle + 0.6981317007977318, flank.angle - 0.6981317007977318}) {
      const Vec2 spot = target.pose.to_world({q.x + flank.distance * maths::cos(a), q.y + flank.distance * maths::sin(a)});
      if (!orders::spot_is_clear(w, spot, clearance) || w.sight_blocked(spot, t)) continue;
      if (geom::length(c - spot) < 10.0) {
        stop(s);
      } else {
        head_for(w, d.index, s, spot);
      }
      return;
    }
  }

  // 2. The order's area holds the unit back.
  if (s.goal && !s.goal->hunt) {
    const orders::Goal& goal = *s.goal;
    const double from_target = geom::length(t - goal.pos);
    const double from_me = geom::length(c - goal.pos);
    if (!above(from_target, goal.radius + 10.0)) {
      if (above(from_me, 0.9 * goal.radius)) {
        head_for(w, d.index, s, goal.spot);
        return;
      }
    } else {
      if ((above(from_me, 0.9 * goal.radius) && goal.press) || !s.target_visible) {
        head_for(w, d.index, s, goal.spot);
        return;
      }
      if (above(from_target, goal.radius + 60.0) && above(dist, 90.0)) {
        head_for(w, d.index, s, goal.spot);
        return;
      }
    }
  }

  // 3. A line of fire blocked for a while: step aside, or close in.
  const bool close = dist < close_range;
  const bool long_blocked = s.blocked_since && now - *s.blocked_since > blocked_for;
  if (long_blocked && (close || s.blocked_by_friend) && now >= s.sidestep_until) {
    const Vec2 off = t - c;
    const double l = geom::length(off);
    const Vec2 dir = l < 1e-12 ? Vec2{} : Vec2{off.x / l, off.y / l};
    const Vec2 across{-dir.y, dir.x};
    double side;
    if (s.blocked_by_friend) {
      const auto offset = nearest_friend_ahead(w.units, d.index, me, c, dir, c, across);
      side = offset && *offset > 0.0 ? -1.0 : 1.0;
    } else {
      ++s.draws;
      side = noise(w.seed, d.index, s.draws) > 0.0 ? 1.0 : -1.0;
    }
    const NavGraph& graph = w.nav.graph(w, clearance);
    for (const Vec2 p : {c + across * sidestep * side, c - across * sidestep * side}) {
      if (!graph.clear(c, p)) continue;
      s.path = {p};
      s.moving = true;
      s.sidestep_until = now + 4.0;
      s.blocked_since.reset();
      return;
    }
  }
  // 4. A sidestep under way is driven out.
  if (s.sidestep_until > now && !s.path.empty()) return;
  // 5. Blocked by the ground rather than a friend: advance for 2 s.
  if (long_blocked && !s.blocked_by_friend) {
    s.advance_until = now + 2.0;
    s.blocked_since.reset();
  }

  // 6. Can the target be fought from here?
  const bool view = s.moving && s.target_visible ? clear_view(w, me, t) : s.target_visible && !s.moving;

  // 7. The distance the unit likes to fight at.
  const bool plain = s.all_round || d.skill == AiSkill::Easy || s.mind.generation == 0 || (s.mind.off & Mind::off_distance);
  double preferred = d.default_distance();
  if (!plain && s.fight_target == s.target && s.fight_at > 0.0) preferred = s.fight_at;
  // A unit whose guns all carry only 45 m (a scout's 20 mm in a manned
  // turret) would stand and watch from 80 m: it closes until they reach.
  // Standing, it holds up to 1.2 times the distance, which then stays within.
  if (const std::optional<double> reach = turrets::fighting_reach(me, s.turrets); reach && *reach < 360.0)
    preferred = geom::min_num(preferred, *reach / 1.2);

  // 8. Back straight off from a target that came too near.
  if (s.target_visible && !close && !plain) {
    const bool was = s.backing_off;
    s.backing_off = false;
    if ((was && dist < 0.85 * preferred) || (preferred - dist > 15.0 && dist < 0.6 * preferred)) {
      const Vec2 forward = Vec2::from_angle(me.pose.angle);
      const Vec2 dir = (t - c) * (1.0 / dist);
      if (geom::dot(forward, dir) > 0.7) {
        const Vec2 back = c - forward * geom::min_num(preferred - dist, 22.0);
        if (w.nav.graph(w, clearance).clear(c, back)) {
          s.path = {back};
          s.moving = true;
          s.backing_off = true;
          return;
        }
      }
    }
  }

  // 9. Cover, hold or route: a unit under the cover rules that stands in
  // sight of its target while its gun reloads hides until the gun is ready.
  const bool fight_on = view && now >= s.advance_until;
  const bool cover_rules = d.skill != AiSkill::Easy && s.mind.generation != 0 && !(s.mind.off & Mind::off_cover) &&
                           !s.all_round;
  if (cover_rules) {
    if (s.cover_until > now) {
      if (s.path.empty()) s.moving = false;
      return;
    }
    if (s.target_visible && close) {
      if (fight_on) {
        stop(s);
      } else {
        route_to(d, c, t);
      }
      return;
    }
    if (s.target_visible && !s.moving) {
      const std::optional<double> left = cover::reload_left(w.units, d.index);
      if (left && *left >= 2.5) {
        const std::vector<std::size_t> ids = enemy_indices(enemies);
        const NavGraph& graph = w.nav.graph(w, clearance);
        std::optional<std::vector<Vec2>> path;
        if (const auto spot = cover::hiding_place(w, d.index, ids, *left, graph)) {
          path = std::vector<Vec2>{*spot};
        } else {
          path = cover::hiding_corner(w, d.index, ids, *left, graph, c);
        }
        if (path && !path->empty()) {
          s.path = std::move(*path);
          s.moving = true;
          s.cover_until = now + *left;
          s.replan_at = now + *left;
          s.path_goal = s.path.back();
          return;
        }
      }
    }
  }
  if (fight_on) {
    hold(d, c, t, dist, preferred, close);
  } else {
    route_to(d, c, t);
  }
}

}  // namespace sim::ai
