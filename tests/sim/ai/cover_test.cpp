// Taking cover while the guns reload: the time left, the hidden spot behind
// the unit, the hidden corner of the route graph, and the sight test that
// hides a whole vehicle.

#include <gtest/gtest.h>

#include "sim/ai/cover.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/ai/primitives.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

TEST(Cover, ReloadLeftIsTheQuickestWholeLoadedMainGun) {
  Vehicle v = test::light_tank();
  const std::size_t main = test::gun_of(v, 0.037);
  const std::size_t mg = test::gun_of(v, 0.00792);
  std::vector<Unit> units{Unit("u", 0, Brain{}, v, Pose{})};
  Unit& u = units[0];
  u.reload[main] = -0.5;
  u.reload[mg] = 0.0;
  EXPECT_EQ(cover::reload_left(units, 0), 0.0) << "a negative reload counts as ready";
  u.reload[main] = 4.0;
  EXPECT_EQ(cover::reload_left(units, 0), 4.0) << "the secondary gun never counts";
  u.guns[main].broken = true;
  EXPECT_FALSE(cover::reload_left(units, 0));
  u.guns[main].broken = false;
  u.shells[main].reset();
  EXPECT_FALSE(cover::reload_left(units, 0));
  // Two main guns reloading 3 s and 5 s.
  v.guns[mg].main = true;
  units = {Unit("u", 0, Brain{}, v, Pose{})};
  ASSERT_TRUE(units[0].shells[mg]);
  units[0].reload[main] = 5.0;
  units[0].reload[mg] = 3.0;
  EXPECT_EQ(cover::reload_left(units, 0), 3.0);
}

TEST(Cover, APointIsHiddenOnlyWhenBothFlanksOfAVehicleThereAreOutOfSight) {
  World w = test::square();
  // Threat at the origin, the point 50 m east, flank lines at ±2 m.
  const Vec2 threat{0, 0};
  const Vec2 point{50, 0};
  w.obstacles = {test::wall({25, -0.7}, 1, 2.6)};  // y from -2 to 0.6 at x = 25
  EXPECT_FALSE(cover::hidden(w, threat, point, 2.0)) << "the line to the northern flank is open";
  w.obstacles = {test::wall({25, 0}, 1, 4)};
  EXPECT_TRUE(cover::hidden(w, threat, point, 2.0));
  w.obstacles.clear();
  EXPECT_FALSE(cover::hidden(w, threat, point, 2.0));
}

// A light tank at the origin facing an enemy 100 m east, with a wall
// between them that hides the ground behind the tank.
World behind_wall(double top_speed_factor = 1.0) {
  World w = test::obstacle_square();
  w.obstacles = {test::wall({20, 0}, 2, 40)};
  Vehicle v = test::light_tank();
  for (Engine& e : v.engines) e.power *= top_speed_factor;
  w.add_unit(Unit("me", 0, Brain{}, v, Pose{}));
  w.add_unit(Unit("enemy", 1, Brain{}, test::light_tank(), Pose{{100, 0}, 3.14159}));
  return w;
}

TEST(Cover, TheHidingPlaceIsTheNearestHiddenSpotStraightBehind) {
  World w = behind_wall();
  const std::vector<std::size_t> enemies{1};
  const NavGraph& graph = w.nav.graph(w, ai::clearance(w.units[0].vehicle));
  const double speed = std::max(0.4 * w.units[0].vehicle.rated_top_speed(), 0.5);
  const Vec2 p = w.units[0].com();
  // The first ring is 6 m behind: reachable with 6 / speed + 0.5 s left.
  const auto spot = cover::hiding_place(w, 0, enemies, 6.0 / speed + 0.5, graph);
  ASSERT_TRUE(spot);
  EXPECT_NEAR(spot->x, p.x - 6.0, 1e-9);
  EXPECT_NEAR(spot->y, p.y, 1e-9);
  EXPECT_FALSE(cover::hiding_place(w, 0, enemies, 6.0 / speed + 0.49, graph)) << "no time to get there";
  // An enemy out of reach needs no hiding from; one at 396 m does.
  w.units[1].pose.pos.x += 400.0;
  w.half_size = 600.0;
  EXPECT_FALSE(cover::hiding_place(w, 0, enemies, 30.0, graph));
  EXPECT_TRUE(cover::threat_points(w, enemies, p).empty());
  w.units[1].pose.pos.x -= 400.0;
  const Vec2 off = w.units[1].com() - p;
  w.units[1].pose.pos = w.units[1].pose.pos - off * (1.0 - 396.0 / geom::length(off));
  EXPECT_EQ(cover::threat_points(w, enemies, p).size(), 1u);
}

TEST(Cover, ASlowVehiclePlansWithHalfAMetreASecond) {
  World w = behind_wall(0.01);
  ASSERT_LT(w.units[0].vehicle.rated_top_speed(), 1.25);
  const std::vector<std::size_t> enemies{1};
  const NavGraph& graph = w.nav.graph(w, ai::clearance(w.units[0].vehicle));
  EXPECT_TRUE(cover::hiding_place(w, 0, enemies, 12.5, graph));
  EXPECT_FALSE(cover::hiding_place(w, 0, enemies, 12.49, graph));
}

TEST(Cover, TheHidingCornerIsTheNearestHiddenNodeWithinReachAlongARoute) {
  World w = behind_wall();
  // Out in the open, past the end of the wall; a block stands in its lee, and
  // the corners of the route graph round the block are hidden by the wall.
  w.obstacles.push_back(test::wall({5, 0}, 2, 2));
  w.units[0].pose.pos = Vec2{0, 25};
  const std::vector<std::size_t> enemies{1};
  const NavGraph& graph = w.nav.graph(w, ai::clearance(w.units[0].vehicle));
  const Vec2 p = w.units[0].com();
  const auto route = cover::hiding_corner(w, 0, enemies, 10.0, graph, p);
  ASSERT_TRUE(route);
  ASSERT_FALSE(route->empty());
  const Vec2 corner = route->back();
  const double e = geom::length(corner - p);
  EXPECT_GT(e, 2.0);
  EXPECT_LE(e, 35.0);
  EXPECT_TRUE(cover::hidden(w, w.units[1].com(), corner, ai::clearance(w.units[0].vehicle) - 1.0));
  // With 2.5 s left a unit of 12 m/s or less covers 0.5 × max(half its top
  // speed, 0.5) m, not over 3 m: too little to plan with.
  World slow = behind_wall(0.5);
  slow.obstacles = w.obstacles;
  slow.units[0].pose.pos = Vec2{0, 25};
  ASSERT_LE(slow.units[0].vehicle.rated_top_speed(), 12.0);
  const NavGraph& slow_graph = slow.nav.graph(slow, ai::clearance(slow.units[0].vehicle));
  EXPECT_FALSE(cover::hiding_corner(slow, 0, enemies, 2.5, slow_graph, p));
  EXPECT_TRUE(cover::hiding_corner(slow, 0, enemies, 10.0, slow_graph, p));
  EXPECT_FALSE(cover::hiding_corner(w, 0, {}, 10.0, graph, p)) << "no threat to hide from";
}

}  // namespace
}  // namespace sim
