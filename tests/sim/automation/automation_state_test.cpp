// The running state of a unit's loading machinery sized to its vehicle.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/automation/state.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/core/json.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::automation_state_test {
namespace {

// Just these three fields are set; the name, position and arc keep their defaults, so a test that
// needs the arm elsewhere moves it afterwards.
LoaderArm arm(ArmClass c, double reach, double facing) {
  LoaderArm a;
  a.class_ = c;
  a.reach = reach;
  a.facing = facing;
  return a;
}

TEST(AutomationState, FreshArmsFaceTheirSectorWithTheHandHalfOut) {
  const struct {
    ArmClass c;
    double reach, facing, angle, hand;
  } cases[] = {
      {ArmClass::medium, 1.5, 0.0, 0.0, 0.84},
      {ArmClass::crane, 3.0, 0.0, 0.0, 1.725},
      {ArmClass::light, 0.4, 0.0, 0.0, 0.26},
      {ArmClass::light, 0.4, std::numbers::pi, -std::numbers::pi, 0.26},
      {ArmClass::light, 0.4, -std::numbers::pi, -std::numbers::pi, 0.26},
      {ArmClass::light, 0.4, 1.5 * std::numbers::pi, -std::numbers::pi / 2, 0.26},
      {ArmClass::light, 0.4, 2.0 * std::numbers::pi, 0.0, 0.26},
  };
  for (const auto& c : cases) {
    const ArmState s = automation::fresh_arm(arm(c.c, c.reach, c.facing));
    EXPECT_NEAR(s.angle, c.angle, 1e-12) << c.facing;
    EXPECT_NEAR(s.hand, c.hand, 1e-12);
    EXPECT_EQ(s.phase, ArmPhase::idle);
    EXPECT_FALSE(s.holding || s.serving);
  }
  EXPECT_NEAR(automation::fresh_arm(arm(ArmClass::light, 0.4, 7.0)).angle, 7.0 - 2.0 * std::numbers::pi, 1e-12);
}

TEST(AutomationState, SyncSizesTheListsAndKeepsWhatItKeeps) {
  Vehicle v = compiler::empty_vehicle();
  v.arms = {arm(ArmClass::medium, 1.5, 0.0), arm(ArmClass::light, 0.4, 1.0)};
  v.rails.resize(1);
  v.guns.resize(3);
  AutomationState s;
  s.sync(v);
  EXPECT_EQ(s.arms.size(), 2u);
  EXPECT_EQ(s.carts.size(), 1u);
  EXPECT_EQ(s.chains, (std::vector<std::optional<Chain>>(3)));
  EXPECT_EQ(json::to_string(s.carts[0]), "{\"at\":0.0,\"speed\":0.0,\"load\":null,\"serving\":null,\"part\":{\"health\":1.0,\"broken\":false}}");
  // A kept entry is never reset, surplus ones are cut, power survives.
  s.arms[0].angle = 2.5;
  s.power_used = 40.0;
  // Two entries more than the vehicle has guns, so that the next sync has something to cut.
  s.chains.resize(5);
  // A rebuilt arm would now stand at 1.0, which tells it apart from the kept 2.5.
  v.arms[0].facing = 1.0;
  v.arms.pop_back();
  s.sync(v);
  ASSERT_EQ(s.arms.size(), 1u);
  EXPECT_EQ(s.arms[0].angle, 2.5);
  EXPECT_EQ(s.chains.size(), 3u);
  EXPECT_EQ(s.power_used, 40.0);
}

// Loads held by arms come before loads on carts. A held load stands at the arm's position plus the
// hand's distance along its angle: (1, 0) + 0.5 * (0, 1) = (1, 0.5).
TEST(AutomationState, LoadsInTransitStandAtHandsAndAlongRails) {
  Vehicle v = compiler::empty_vehicle();
  v.arms = {arm(ArmClass::medium, 1.5, 0.0)};
  v.arms[0].pos = {1.0, 0.0};
  Rail rail;
  rail.points = {{0, 0}, {2, 0}, {2, 2}};
  v.rails = {CompiledRail::of(rail)};
  AutomationState s;
  s.sync(v);
  s.arms[0].holding = Load{0, 1, 0, 2};
  s.arms[0].angle = std::numbers::pi / 2;
  s.arms[0].hand = 0.5;
  s.carts[0].load = Load{0, 1, 0, 3};
  // The first segment is 2 m long, so 3 m along lies 1 m up the second, at (2, 1).
  s.carts[0].at = 3.0;
  const std::vector<TransitRound> loads = s.loads(v);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NEAR(loads[0].pos.x, 1.0, 1e-12);
  EXPECT_NEAR(loads[0].pos.y, 0.5, 1e-12);
  EXPECT_EQ(loads[1].pos, (Vec2{2.0, 1.0}));
  // A cart's place is clamped to the rail: below 0 gives the first point and beyond the 4 m length
  // the last.
  s.carts[0].at = -0.5;
  EXPECT_EQ(s.loads(v)[1].pos, (Vec2{0.0, 0.0}));
  s.carts[0].at = 9.0;
  EXPECT_EQ(s.loads(v)[1].pos, (Vec2{2.0, 2.0}));
}

}  // namespace
}  // namespace sim::automation_state_test
