#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/reach.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

using Walls = std::vector<WallSegment>;

LoaderArm arm_at(Vec2 pos, double reach, ArmClass c = ArmClass::light, double arc = sim::two_pi,
                 double facing = 0.0) {
  LoaderArm a;
  // A string, not a literal: gcc 12 at -O3 warns of an overflow, wrongly, when a literal is assigned here.
  a.name = std::string("A");
  a.pos = pos;
  a.reach = reach;
  a.class_ = c;
  a.arc = arc;
  a.facing = facing;
  return a;
}

CompiledRack rack_at(Vec2 pos, double length, double width, double angle = 0.0) {
  CompiledRack r;
  r.rack.pos = pos;
  r.rack.length = length;
  r.rack.width = width;
  r.rack.angle = angle;
  return r;
}

std::optional<ArmTouch> at_point(const LoaderArm& a, Vec2 p, const Walls* walls = nullptr) {
  return automation::touch_point(a, p, walls ? std::optional<std::span<const WallSegment>>(*walls) : std::nullopt);
}

TEST(ArmReach, PointTestBounds) {
  const LoaderArm a = arm_at({0, 0}, 1.0);
  // Reach and pedestal are both closed to within 1e-9.
  EXPECT_TRUE(at_point(a, {1.0 + 1e-9, 0}));
  EXPECT_FALSE(at_point(a, {1.0 + 3e-9, 0}));
  EXPECT_TRUE(at_point(a, {0.12 - 1e-9, 0}));
  EXPECT_FALSE(at_point(a, {0.11, 0}));
  const auto t = at_point(a, {0, 0.5});
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->bearing, pi / 2);
  EXPECT_DOUBLE_EQ(t->distance, 0.5);

  // A quarter sector facing +x: the back is closed; the edges are open to 1e-9.
  const LoaderArm sector = arm_at({0, 0}, 1.0, ArmClass::light, pi / 2, 0.0);
  EXPECT_FALSE(at_point(sector, {-0.5, 0}));
  EXPECT_FALSE(at_point(sector, {0, 0.5}));
  EXPECT_TRUE(at_point(sector, {0.5, 0.49}));
  // Exactly the full circle less 1e-9 swings everywhere.
  EXPECT_TRUE(at_point(arm_at({0, 0}, 1.0, ArmClass::light, sim::whole_circle_from, 0.0), {-0.5, 0}));
}

TEST(ArmReach, WallsStopTwoMillimetresShort) {
  const LoaderArm a = arm_at({0, 0}, 1.0);
  const Walls through_target{{{0.5, -1}, {0.5, 1}}};
  const Walls across_boom{{{0.3, -1}, {0.3, 1}}};
  const Walls parallel{{{0.1, 0}, {0.9, 0}}};  // lies on the boom: passed over
  EXPECT_TRUE(at_point(a, {0.5, 0}, &through_target));
  EXPECT_FALSE(at_point(a, {0.5, 0}, &across_boom));
  EXPECT_TRUE(at_point(a, {0.5, 0}, &parallel));
  // Walls not given are not tested.
  EXPECT_TRUE(at_point(a, {0.5, 0}));
}

Vehicle two_arm_vehicle(double apart) {
  Vehicle v;
  v.arms = {arm_at({0, 0}, 1.0), arm_at({apart, 0}, 1.0)};
  return v;
}

TEST(ArmReach, HandOver) {
  const Vehicle near = two_arm_vehicle(1.5);
  const auto t = near.arm_touch_with(0, Spot::arm(1), {}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->distance, 0.75);  // lo 0.5, hi 1.0
  EXPECT_DOUBLE_EQ(t->bearing, 0.0);
  EXPECT_FALSE(near.arm_touch_with(0, Spot::arm(0), {}, std::nullopt));  // itself
  EXPECT_FALSE(near.arm_touch_with(0, Spot::arm(2), {}, std::nullopt));  // no such arm
  EXPECT_FALSE(near.arm_touch_with(2, Spot::arm(0), {}, std::nullopt));
  EXPECT_FALSE(two_arm_vehicle(2.1).arm_touch_with(0, Spot::arm(1), {}, std::nullopt));  // lo 1.1 > hi 1.0
  EXPECT_FALSE(two_arm_vehicle(1e-10).arm_touch_with(0, Spot::arm(1), {}, std::nullopt));

  // The other arm must face back along the line.
  Vehicle away = near;
  away.arms[1].arc = pi / 2;
  away.arms[1].facing = 0.0;
  EXPECT_FALSE(away.arm_touch_with(0, Spot::arm(1), {}, std::nullopt));
  away.arms[1].facing = pi;
  EXPECT_TRUE(away.arm_touch_with(0, Spot::arm(1), {}, std::nullopt));
}

TEST(ArmReach, RailStops) {
  Rail r{"R", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, {0.5, 1.5}};
  EXPECT_EQ(automation::rail_point(r, -1.0), (Vec2{0, 0}));
  EXPECT_EQ(automation::rail_point(r, 1.0), (Vec2{1, 0}));  // the zero-length segment gives its start
  EXPECT_EQ(automation::rail_point(r, 1.5), (Vec2{1, 0.5}));
  EXPECT_EQ(automation::rail_point(r, 9.0), (Vec2{1, 1}));
  EXPECT_EQ(automation::rail_point(Rail{"one", {{2, 3}}, {}}, 0.7), (Vec2{2, 3}));
  EXPECT_EQ(automation::rail_point(Rail{"none", {}, {}}, 0.7), (Vec2{0, 0}));

  Vehicle v;
  v.arms = {arm_at({0.5, 0.5}, 0.6)};
  v.rails = {CompiledRail::of(r)};
  ASSERT_EQ(v.rails[0].stop_distances.size(), 4u);  // 0, 0.5, 1.5, 2
  auto t = v.arm_touch_with(0, Spot::stop(0, 2), {}, std::nullopt);  // (1, 0.5)
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->distance, 0.5);
  EXPECT_DOUBLE_EQ(t->bearing, 0.0);
  t = v.arm_touch_with(0, Spot::stop(0, 1), {}, std::nullopt);  // (0.5, 0)
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->bearing, -pi / 2);
  EXPECT_FALSE(v.arm_touch_with(0, Spot::stop(0, 3), {}, std::nullopt));  // (1, 1) is 0.71 m off
  EXPECT_FALSE(v.arm_touch_with(0, Spot::stop(0, 4), {}, std::nullopt));
  EXPECT_FALSE(v.arm_touch_with(0, Spot::stop(1, 0), {}, std::nullopt));
}

TEST(ArmReach, BreechTurnsWithItsMount) {
  Vehicle v;
  CompiledMount m;
  m.pivot = {2, 0};
  m.traverse.centre = 0.0;
  v.mounts = {m};
  CompiledGun g;
  g.mount = 0;
  g.offset = {0.5, 0};
  g.gun.breech_length = 0.3;
  v.guns = {g};
  v.arms = {arm_at({2, 0}, 1.0)};
  // At rest the breech face is at (2.2, 0); turned by pi/2 it is at (2, 0.2).
  auto t = v.arm_touch_with(0, Spot::breech(0), {}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->distance, 0.2, 1e-12);
  EXPECT_NEAR(t->bearing, 0.0, 1e-12);
  const std::vector<double> turned{pi / 2};
  t = v.arm_touch_with(0, Spot::breech(0), turned, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->bearing, pi / 2, 1e-12);
  EXPECT_FALSE(v.arm_touch_with(0, Spot::breech(1), {}, std::nullopt));
  v.guns[0].mount = 3;
  EXPECT_FALSE(v.arm_touch_with(0, Spot::breech(0), {}, std::nullopt));
}

TEST(ArmReach, RackNearestPointArcRaysAndSampling) {
  Vehicle v;
  v.arms = {arm_at({0, 0}, 1.0)};
  v.racks = {rack_at({0.7, 0}, 0.2, 0.4)};  // near edge at x = 0.6
  auto t = v.arm_touch_with(0, Spot::rack(0), {}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->distance, 0.6);
  EXPECT_FALSE(v.arm_touch_with(0, Spot::rack(1), {}, std::nullopt));

  // A sector covering [0, pi/2] and a slanted rack whose nearest point lies
  // below the x axis: the ray along facing - arc/2 (bearing 0) meets the rack
  // where the line y = x - 0.5, moved out by the half-width, crosses it.
  Vehicle sector = v;
  sector.arms[0] = arm_at({0, 0}, 1.0, ArmClass::light, pi / 2, pi / 4);
  sector.racks = {rack_at({0.45, -0.05}, 0.3 * std::sqrt(2.0), 0.05, pi / 4)};
  t = sector.arm_touch_with(0, Spot::rack(0), {}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->bearing, 0.0, 1e-12);
  EXPECT_NEAR(t->distance, 0.5 - 0.025 * std::sqrt(2.0), 1e-9);
  // Without the sector the nearest point wins.
  sector.arms[0].arc = 2 * pi;
  t = sector.arm_touch_with(0, Spot::rack(0), {}, std::nullopt);
  ASSERT_TRUE(t);
  EXPECT_LT(t->bearing, 0.0);
  EXPECT_LT(t->distance, 0.5 - 0.025 * std::sqrt(2.0));

  // A rack round the pivot: its nearest point is inside the pedestal and a
  // full-circle arm casts no rays, so only sampling (walls given) finds it.
  Vehicle inside = v;
  inside.racks = {rack_at({0.0, 0}, 0.4, 0.2)};  // nearest edge y = -0.1 lies within the 0.12 m pedestal
  EXPECT_FALSE(inside.arm_touch_with(0, Spot::rack(0), {}, std::nullopt));
  const Walls none;
  t = inside.arm_touch_with(0, Spot::rack(0), {}, std::span<const WallSegment>(none));
  ASSERT_TRUE(t);
  EXPECT_GE(t->distance, 0.12);
  EXPECT_LE(t->distance, 0.12 + 0.05);
}

TEST(ArmReach, LinkDoors) {
  ArmReach r;
  r.boom_doors = {{Spot::rack(0), {4, 1}}, {Spot::breech(0), {1, 2}}, {Spot::stop(0, 1), {9}}};
  r.swing_doors = {{Spot::breech(0), Spot::rack(0), {3, 4}}, {Spot::rack(0), Spot::rack(0), {7}}};
  EXPECT_EQ(r.link_doors(Spot::rack(0), Spot::breech(0)), (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.link_doors(Spot::breech(0), Spot::rack(0)), (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.link_doors(Spot::rack(0), Spot::rack(0)), (std::vector<std::size_t>{1, 4, 7}));
  EXPECT_EQ(r.link_doors(Spot::stop(0, 0), Spot::arm(3)), (std::vector<std::size_t>{}));
}

}  // namespace
}  // namespace sim
