// Contacts between units and with obstacles, and the map boundary.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

// Two light tanks side by side along x, `gap` metres between their hulls.
World pair(double gap) {
  World w = test::square();
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  w.add_unit(Unit("a", 0, Brain{}, v, Pose{{0, 0}, 0}));
  w.add_unit(Unit("b", 1, Brain{}, v, Pose{{length + gap, 0}, 0}));
  return w;
}

TEST(Collisions, SlowApproachGetsNoBounceAFastOneSeparates) {
  const struct {
    double speed;
    double separation;
  } cases[] = {{0.5, 0.0}, {1.0, 0.0}, {2.0, 0.2}};
  for (const auto& c : cases) {
    World w = pair(-0.005);
    w.units[0].velocity = {c.speed / 2.0, 0.0};
    w.units[1].velocity = {-c.speed / 2.0, 0.0};
    w.resolve_collisions();
    const double parting = w.units[1].velocity.x - w.units[0].velocity.x;
    EXPECT_NEAR(parting, c.separation, 1e-3) << c.speed;
    EXPECT_TRUE(w.units[0].shoved && w.units[1].shoved);
  }
}

TEST(Collisions, AWreckTakesTwentyTimesTheVelocityChange) {
  World w = pair(-0.005);
  w.units[1].stores.burnt_out = true;
  w.units[0].velocity = {1.0, 0.0};
  w.resolve_collisions();
  const double live = 1.0 - w.units[0].velocity.x;
  const double wreck = w.units[1].velocity.x;
  ASSERT_GT(live, 0.0);
  EXPECT_NEAR(wreck / live, 20.0, 1e-6);
  // Pushing a wreck does not count as a shove.
  EXPECT_FALSE(w.units[0].shoved);
  EXPECT_FALSE(w.units[1].shoved);
}

TEST(Collisions, TwoWrecksNeverCollide) {
  World w = pair(-0.3);
  w.units[0].stores.burnt_out = true;
  w.units[1].stores.burnt_out = true;
  w.units[0].velocity = {1.0, 0.0};
  const Pose a = w.units[0].pose, b = w.units[1].pose;
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{1.0, 0.0}));
  EXPECT_EQ(w.units[0].pose, a);
  EXPECT_EQ(w.units[1].pose, b);
}

TEST(Collisions, DeepOverlapsAreMovedApartShallowOnesLeft) {
  World shallow = pair(-0.008);
  const Pose a = shallow.units[0].pose;
  shallow.resolve_collisions();
  EXPECT_EQ(shallow.units[0].pose, a);

  World deep = pair(-0.3);
  deep.resolve_collisions();
  const Vehicle& v = light_tank();
  const double length = v.outline[1].x - v.outline[0].x;
  const double gap = deep.units[1].pose.pos.x - deep.units[0].pose.pos.x - length;
  EXPECT_GT(gap, -0.3);
  EXPECT_LE(gap, -0.0099);
}

TEST(Collisions, ClearedUnitsTakeNoPart) {
  World w = pair(-0.3);
  w.units[1].cleared = true;
  w.units[0].velocity = {1.0, 0.0};
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{1.0, 0.0}));
}

TEST(Collisions, ObstaclesPushUnitsOut) {
  World w = test::square();
  w.add_unit(Unit("a", 0, Brain{}, light_tank(), Pose{{0, 0}, 0}));
  const double front = light_tank().outline[1].x;
  w.obstacles.push_back(Obstacle::block({front + 1.0 - 0.2, 0.0}, 2.0, 6.0, 0.0, MaterialId{3}));
  w.units[0].velocity = {2.0, 0.0};
  w.rebuild_obstacle_index();
  w.resolve_collisions();
  EXPECT_LT(w.units[0].velocity.x, 0.01);
  EXPECT_LT(w.units[0].pose.pos.x, 0.0);
}

TEST(Collisions, TheMapEdgeKeepsTheVelocityAlongIt) {
  World w = test::square();
  w.half_size = 10.0;
  w.add_unit(Unit("a", 0, Brain{}, light_tank(), Pose{{30, 2}, 0}));
  w.units[0].velocity = {3.0, 1.5};
  w.resolve_collisions();
  const Vec2 c = w.units[0].com();
  EXPECT_NEAR(c.x, 10.0, 1e-9);
  EXPECT_EQ(w.units[0].velocity, (Vec2{0.0, 1.5}));
  // Moving back inside, the velocity stays whole.
  w.units[0].pose.pos.x -= 5.0;
  w.units[0].velocity = {-3.0, 1.5};
  w.resolve_collisions();
  EXPECT_EQ(w.units[0].velocity, (Vec2{-3.0, 1.5}));
}

}  // namespace
}  // namespace sim
