// Defenders' places: the rings round the zone, the free test, the start
// and the return.

#include <gtest/gtest.h>

#include <numbers>

#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

constexpr double pi = std::numbers::pi;
namespace def = scenario::defenders;

Zone zone_of(double radius) {
  Zone z;
  z.radius = radius;
  return z;
}

TEST(Defenders, ReachOfAVehicle) {
  const Vehicle& v = test::stock_vehicle(StockDesign::LightTank);
  double r = 0;
  for (const Vec2& c : v.outline) r = std::max(r, geom::length(c));
  EXPECT_EQ(def::reach_of(v), r);
  EXPECT_EQ(def::reach_of(Vehicle{}), 0.0);
}

TEST(Defenders, StartPlacesShareTheCircle) {
  World w = World::make(200, 0).value();
  // Seed 0, one defender of reach 4 in a clear 40 m zone: ring 0.45 (18 m), angle 0, facing out.
  const std::optional<Pose> one = def::defender_start(w, zone_of(40), 0, 1, 4);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->pos.x, 18, 1e-12);
  EXPECT_NEAR(one->pos.y, 0, 1e-12);
  EXPECT_EQ(one->angle, 0.0);
  // The second of two stands opposite.
  const std::optional<Pose> two = def::defender_start(w, zone_of(40), 1, 2, 4);
  ASSERT_TRUE(two);
  EXPECT_NEAR(two->pos.x, -18, 1e-9);
  EXPECT_NEAR(std::abs(two->angle), pi, 1e-9);
  // The seed turns the whole layout by 24ths of a turn.
  w.seed = 6;
  const std::optional<Pose> turned = def::defender_start(w, zone_of(40), 0, 1, 4);
  EXPECT_NEAR(turned->pos.x, 0, 1e-9);
  EXPECT_NEAR(turned->pos.y, 18, 1e-9);
  // A vehicle as wide as the zone: the inner rings shrink to the centre,
  // so it stands there, facing its share of the circle.
  w.seed = 0;
  const std::optional<Pose> big = def::defender_start(w, zone_of(5), 0, 1, 5);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->pos, (Vec2{0, 0}));
  // A unit in the way pushes the next to another place.
  w.add_unit(Unit("there", 0, Brain{Brain::Player{}}, test::stock_vehicle(StockDesign::LightTank), Pose{{18, 0}, 0}));
  const std::optional<Pose> moved = def::defender_start(w, zone_of(40), 0, 1, 4);
  ASSERT_TRUE(moved);
  EXPECT_GE(geom::length(moved->pos - scenario::body_point(w.units[0])), def::reach_of(w.units[0].vehicle) + 4 + 1.5);
}

TEST(Defenders, FreeNeedsRoomFromObstaclesAndVehicles) {
  World w = World::make(200, 0).value();
  // An obstacle 3.3 m away: clear of circles of 1.5 m and 3 m, not of 3.5 m.
  w.obstacles.push_back(Obstacle::block({4.3, 0}, 2, 2, 0, MaterialId{3}));
  EXPECT_TRUE(orders::spot_is_clear(w, {0, 0}, 3));
  EXPECT_FALSE(def::free(w, {0, 0}, 3, std::nullopt));
  w.obstacles.clear();
  // Two vehicles of reach r and R need their body points r + R + 1.5 apart.
  w.add_unit(Unit("a", 0, Brain{Brain::Player{}}, test::stock_vehicle(StockDesign::LightTank), Pose{{0, 0}, 0}));
  const double reach = def::reach_of(w.units[0].vehicle);
  const Vec2 body = scenario::body_point(w.units[0]);
  EXPECT_FALSE(def::free(w, body + Vec2{reach + 3 + 1.5 - 0.01, 0}, 3, std::nullopt));
  EXPECT_TRUE(def::free(w, body + Vec2{reach + 3 + 1.5 + 0.01, 0}, 3, std::nullopt));
  EXPECT_TRUE(def::free(w, body, 3, std::size_t{0})) << "the ignored unit";
  w.units[0].cleared = true;
  EXPECT_TRUE(def::free(w, body, 3, std::nullopt)) << "a cleared wreck";
}

TEST(Defenders, ReturnFarFromTheEnemyFacingIt) {
  World w = World::make(200, 0).value();
  const Vehicle& v = test::stock_vehicle(StockDesign::LightTank);
  w.add_unit(Unit("me", 0, Brain{Brain::Player{}}, v, Pose{{0, 0}, 0}));
  // No enemy: the first free candidate, the centre itself, heading 0 (the unit itself is ignored).
  const std::optional<Pose> home = def::defender_return(w, zone_of(40), 0, def::reach_of(v));
  ASSERT_TRUE(home);
  EXPECT_EQ(*home, (Pose{{0, 0}, 0.0}));
  // An enemy to the east: the place farthest from it, facing it.
  w.add_unit(Unit("enemy", 1, Brain{Brain::Player{}}, v, Pose{{150, 0}, pi}));
  const std::optional<Pose> back = def::defender_return(w, zone_of(40), 0, def::reach_of(v));
  ASSERT_TRUE(back);
  EXPECT_LT(back->pos.x, -30);
  const Vec2 enemy = scenario::body_point(w.units[1]);
  EXPECT_NEAR(back->angle, std::atan2(enemy.y - back->pos.y, enemy.x - back->pos.x), 1e-12);
  // A zone walled in everywhere: nothing.
  w.obstacles.push_back(Obstacle::block({0, 0}, 200, 200, 0, MaterialId{3}));
  EXPECT_FALSE(def::defender_return(w, zone_of(40), 0, def::reach_of(v)));
  EXPECT_FALSE(def::defender_start(w, zone_of(40), 0, 1, def::reach_of(v)));
}

}  // namespace
}  // namespace sim
