/*
 * Finds somewhere for a unit to hide from nearby enemies before its time runs out. hiding_place
 * tries fixed spots behind the unit, while hiding_corner searches the nodes of the route graph;
 * both gather their threats with threat_points and test points with hidden. Either returns none
 * when no enemy is near enough to matter or nothing suitable can be reached in time.
 */
#include "sim/ai/cover.hpp"

#include <algorithm>
#include <cmath>

#include "sim/ai/gunnery.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"

namespace sim::cover {

namespace {

constexpr double reach = 360.0 * 1.1;  // m: enemies farther off need not be hidden from
constexpr double farthest_corner = 35.0;

bool hidden_from_all(const World& w, std::span<const Vec2> threats, Vec2 point, double side) {
  // With no threats this would call any point hidden, which is why both searches return early on
  // an empty list.
  return std::all_of(threats.begin(), threats.end(), [&](Vec2 t) { return hidden(w, t, point, side); });
}

}  // namespace

std::optional<double> reload_left(std::span<const Unit> units, std::size_t i) {
  const Unit& u = units[i];
  std::optional<double> least;
  for (std::size_t g = 0; g < u.vehicle.guns.size(); ++g) {
    if (!u.vehicle.guns[g].main || g >= u.guns.size() || u.guns[g].broken) continue;
    if (!(g < u.shells.size() && u.shells[g])) continue;
    // A gun with no reload entry counts as ready now.
    const double left = g < u.reload.size() ? geom::max_num(u.reload[g], 0.0) : 0.0;
    least = least ? geom::min_num(*least, left) : left;
  }
  return least;
}

std::vector<Vec2> threat_points(const World& world, std::span<const std::size_t> enemies, Vec2 from) {
  std::vector<Vec2> points;
  for (std::size_t j : enemies) {
    const Vec2 c = world.units[j].com();
    if (geom::length(c - from) <= reach) points.push_back(c);
  }
  return points;
}

bool hidden(const World& w, Vec2 t, Vec2 c, double side) {
  const Vec2 d = c - t;
  const double l = geom::length(d);
  // The offset is square to the line of sight. When threat and point coincide there is no
  // direction to divide out, so it stays zero.
  const Vec2 o = l < 1e-12 ? Vec2{} : Vec2{-d.y / l, d.x / l} * side;
  return w.sight_blocked(t, c) && w.sight_blocked(t, c + o) && w.sight_blocked(t, c - o);
}

std::optional<Vec2> hiding_place(const World& world, std::size_t i, std::span<const std::size_t> enemies,
                                 double time_left, const NavGraph& graph) {
  const Unit& u = world.units[i];
  const Vec2 p = u.com();
  const std::vector<Vec2> threats = threat_points(world, enemies, p);
  if (threats.empty()) return std::nullopt;
  const double clearance = ai::clearance(u.vehicle);
  const double side = clearance - 1.0;
  // Half a second is held back from the time left.
  const double t = time_left - 0.5;
  const double speed = geom::max_num(0.4 * u.vehicle.rated_top_speed(), 0.5);
  const double limit = world.half_size - clearance;
  const double sin_t = maths::sin(u.pose.angle);
  const double cos_t = maths::cos(u.pose.angle);
  for (const double d : {6.0, 9.0, 13.0, 18.0}) {
    // The distances rise, so the first one out of reach ends the search. With a rated 10 m/s the
    // unit is reckoned at 4 m/s; 4 s left allow 13 m (3.25 s) but not 18 m (4.5 s).
    if (d / speed > t) return std::nullopt;
    for (const double a : {0.0, 0.35, -0.35, 0.65, -0.65}) {
      // Straight behind the unit, then fanned out to either side.
      const double sin_a = maths::sin(a);
      const double cos_a = maths::cos(a);
      // This is the heading turned by a and then reversed: at heading 0 and a = 0, the 6 m spot
      // lies at (-6, 0) from the unit.
      const Vec2 c = p + Vec2{sin_t * sin_a - cos_t * cos_a, -sin_t * cos_a - cos_t * sin_a} * d;
      if (std::fabs(c.x) > limit || std::fabs(c.y) > limit) continue;
      if (!hidden_from_all(world, threats, c, side)) continue;
      if (graph.clear(p, c)) return c;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<Vec2>> hiding_corner(const World& world, std::size_t i,
                                               std::span<const std::size_t> enemies, double time_left,
                                               const NavGraph& graph, Vec2 start) {
  const Unit& u = world.units[i];
  const Vec2 p = u.com();
  // The time becomes a distance to spend: 2 s are held back and half the rated speed is assumed,
  // so 6 s at a rated 10 m/s give 20 m.
  const double s = (time_left - 0.5 - 1.5) * geom::max_num(0.5 * u.vehicle.rated_top_speed(), 0.5);
  if (!(s > 3.0)) return std::nullopt;
  const std::vector<Vec2> threats = threat_points(world, enemies, p);
  if (threats.empty()) return std::nullopt;
  const double side = ai::clearance(u.vehicle) - 1.0;

  struct Near {
    double distance;
    Vec2 at;
  };
  std::vector<Near> near;
  const double within = geom::min_num(s, farthest_corner);
  for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
    if (n >= graph.alive.size() || graph.alive[n] == 0) continue;
    const double e = geom::length(graph.nodes[n] - p);
    if (e > 2.0 && e <= within) near.push_back({e, graph.nodes[n]});
  }
  // Equal distances are settled by x, then y, so the order does not hang on how the nodes are
  // numbered.
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    for (const auto& [x, y] : {std::pair{a.distance, b.distance}, std::pair{a.at.x, b.at.x}, std::pair{a.at.y, b.at.y}}) {
      if (ai::total_less(x, y)) return true;
      if (ai::total_less(y, x)) return false;
    }
    return false;
  });
  // Nodes are tried by straight distance and the first whose route fits is taken, so another could
  // have a shorter route.
  for (const Near& n : near) {
    if (!hidden_from_all(world, threats, n.at, side)) continue;
    std::optional<std::vector<Vec2>> route = graph.route(start, n.at);
    if (!route || route->empty()) continue;
    // The leg from the unit to the first way point is counted too, since it is driven as well.
    double length = geom::length(p - route->front());
    for (std::size_t k = 1; k < route->size(); ++k) length += geom::length((*route)[k] - (*route)[k - 1]);
    if (length <= s) return route;
  }
  return std::nullopt;
}

}  // namespace sim::cover
