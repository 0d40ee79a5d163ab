/*
 * Builds a ranked list of poses from the map's spawn points. Each candidate point is turned
 * towards the goal, shifted until it stands clear of obstacles and the map edge, and dropped if no
 * shift works. A last pass moves poses with an open view ahead to the front without disturbing the
 * order by distance, so callers can try the list from the start.
 */
#include "net/game/boss_entry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/rules/scenario.hpp"

namespace net::boss {

namespace {

sim::Vec2 goal_of(const sim::Map& m) { return m.objectives.empty() ? sim::Vec2{0.0, 0.0} : m.objectives[0].centre; }

}  // namespace

std::vector<sim::Pose> entry_options(const sim::Map& m) {
  // With no team 0 spawns the distance stays infinite for every point; all points then tie, and
  // the stable sort leaves them in map order.
  auto nearest_home = [&](sim::Vec2 p) {
    double d = std::numeric_limits<double>::infinity();
    for (const auto& s : m.team_spawns[0]) d = sim::geom::min_num(d, sim::geom::length(sim::Vec2{p.x - s.pos.x, p.y - s.pos.y}));
    return d;
  };
  auto farthest_first = [&](std::vector<sim::Vec2> list) {
    std::stable_sort(list.begin(), list.end(), [&](sim::Vec2 a, sim::Vec2 b) { return nearest_home(a) > nearest_home(b); });
    return list;
  };
  std::vector<sim::Vec2> team1;
  for (const auto& s : m.team_spawns[1]) team1.push_back(s.pos);
  std::vector<sim::Vec2> candidates = farthest_first(team1);
  for (sim::Vec2 p : farthest_first(sim::scenario::all_spawn_points(m))) candidates.push_back(p);

  const sim::Vec2 goal = goal_of(m);
  // Samples the centre and two rings of 16 points, at 5.5 and 11 from it. For k = 4 the angle is a
  // quarter turn, so the outer point is (q.x, q.y + 11).
  auto blocked_at = [&](sim::Vec2 q) {
    for (int k = 0; k < 16; ++k) {
      const double a = k * 2.0 * std::numbers::pi / 16.0;
      for (double r : {0.0, 5.5, 11.0}) {
        const sim::Vec2 p{q.x + r * sim::maths::cos(a), q.y + r * sim::maths::sin(a)};
        for (const sim::Obstacle& o : m.obstacles)
          if (o.contains(p)) return true;
      }
    }
    return false;
  };
  static constexpr std::array<sim::Vec2, 8> offsets = {{{0, 0}, {10, 0}, {-10, 0}, {0, 10}, {0, -10}, {20, 0}, {10, 10}, {10, -10}}};
  std::vector<sim::Pose> options;
  for (sim::Vec2 p : candidates) {
    const double facing = sim::maths::atan2(goal.y - p.y, goal.x - p.x);
    const double c = sim::maths::cos(facing), s = sim::maths::sin(facing);
    // Offsets are relative to the facing: x is ahead, y is to the side. With the goal straight up
    // the y axis, {10, 0} moves the point by (0, 10). The facing is the one worked out at the
    // unshifted point.
    for (sim::Vec2 o : offsets) {
      // The offset is turned first and then added, so every machine places the boss alike.
      const sim::Vec2 q{p.x + (o.x * c - o.y * s), p.y + (o.x * s + o.y * c)};
      // The margin of 12 keeps the 11 ring inside the map: with a half size of 200 the centre may
      // reach 188 and the ring 199.
      if (std::fabs(q.x) > m.half_size - 12.0 || std::fabs(q.y) > m.half_size - 12.0 || blocked_at(q)) continue;
      options.push_back(sim::Pose{q, facing});
      break;
    }
  }
  // When no candidate passes, the first one is used untested, so the list is empty only for a map
  // without spawn points.
  if (options.empty() && !candidates.empty())
    options.push_back(sim::Pose{candidates[0], sim::maths::atan2(goal.y - candidates[0].y, goal.x - candidates[0].x)});

  auto lane_clear = [&](const sim::Pose& o) {
    const double c = sim::maths::cos(o.angle), s = sim::maths::sin(o.angle);
    for (double side : {0.0, 3.5, -3.5}) {
      const sim::Vec2 from{o.pos.x - side * s, o.pos.y + side * c};
      const sim::Vec2 to{from.x + 35.0 * c, from.y + 35.0 * s};
      if (sim::Map::sight_blocked(m.obstacles, from, to)) return false;
    }
    return true;
  };
  std::stable_partition(options.begin(), options.end(), lane_clear);
  return options;
}

}  // namespace net::boss
