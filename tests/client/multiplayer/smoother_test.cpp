// Units sliding between two server states.

#include <gtest/gtest.h>

#include <numbers>

#include "client/multiplayer/smoother.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace smoother_test {

using std::numbers::pi;

sim::World world(double time, std::vector<sim::Pose> poses, std::size_t mounts = 1) {
  sim::World w;
  w.time = time;
  for (const sim::Pose& p : poses) {
    sim::Unit u;
    u.pose = p;
    u.mounts.resize(mounts);
    w.units.push_back(std::move(u));
  }
  return w;
}

TEST(Smoother, Intervals) {
  Smoother s;
  ASSERT_TRUE(s.take(world(1.0, {{}}), 0.0));
  EXPECT_DOUBLE_EQ(s.interval, 1.0 / 30.0);
  EXPECT_FALSE(s.take(world(1.0, {{}}), 0.0));  // the same state is not taken again
  ASSERT_TRUE(s.take(world(1.1, {{}}), 0.0));
  EXPECT_NEAR(s.interval, 0.1, 1e-12);
  ASSERT_TRUE(s.take(world(2.1, {{}}), 0.0));
  EXPECT_DOUBLE_EQ(s.interval, 0.25);
  ASSERT_TRUE(s.take(world(2.1001, {{}}), 0.0));
  EXPECT_DOUBLE_EQ(s.interval, 1.0 / 120.0);
  ASSERT_TRUE(s.take(world(2.1001, {{}, {}}), 0.0));  // a unit more counts as a new state
}

TEST(Smoother, ShortestTurnJumpsAndNewUnits) {
  Smoother s;
  const double deg = pi / 180.0;
  ASSERT_TRUE(s.take(world(1.0, {{{0, 0}, 350 * deg}, {{0, 0}, 0}, {{0, 0}, 0}}), 0.0));
  ASSERT_TRUE(s.take(world(1.1, {{{0, 0}, 10 * deg}, {{7.9, 0}, 0}, {{8.0, 0}, 0}, {{3, 4}, 1.0}}), 1.0));
  const UnitPose half = s.sample(0, 1.05);
  EXPECT_NEAR(std::remainder(half.angle, 2 * pi), 0.0, 1e-9);
  EXPECT_NEAR(s.sample(1, 1.05).pos.x, 3.95, 1e-9);  // 7.9 m slides
  EXPECT_DOUBLE_EQ(s.sample(2, 1.0).pos.x, 8.0);     // 8 m is drawn there at once
  EXPECT_EQ(s.sample(3, 1.0).pos, (sim::Vec2{3, 4}));  // a new unit stands where it is
  EXPECT_DOUBLE_EQ(s.sample(0, 5.0).angle, 350 * deg + 20 * deg);
  EXPECT_EQ(s.sample(9, 1.0), UnitPose{});
  s.from.resize(1);  // a unit only `to` has keeps its latest pose
  EXPECT_EQ(s.sample(3, 1.0), s.to[3]);
}

TEST(Smoother, ChangedMountsDoNotSlide) {
  Smoother s;
  ASSERT_TRUE(s.take(world(1.0, {{{0, 0}, 0}}, 1), 0.0));
  sim::World next = world(1.1, {{{1, 0}, 0}}, 2);
  next.units[0].mounts[1].angle = 1.0;
  ASSERT_TRUE(s.take(next, 0.5));
  EXPECT_EQ(s.sample(0, 0.5).pos, (sim::Vec2{1, 0}));
  EXPECT_EQ(s.sample(0, 0.5).mounts, (std::vector<double>{0.0, 1.0}));
}

}  // namespace smoother_test
}  // namespace client
