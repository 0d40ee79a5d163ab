// Automatic turrets: a mount's reach, the choice of a target, laying and the
// firing decision with its settling time and tolerance, hold fire, the
// manning rule, and the aiming errors drawn from the seed.

#include <gtest/gtest.h>

#include <cmath>

#include "sim/ai/gunnery.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

// A player's light tank whose mount 0 is automatic, and a dummy light tank
// of the other team whose centre of mass lies `range` metres ahead of the
// mount along +x.
World facing(double range) {
  World w = test::square();
  w.half_size = 500.0;
  Unit u = test::manned("auto", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{{0, 0}, 0});
  std::vector<MountMode> modes(u.vehicle.mounts.size(), MountMode::Player);
  modes[0] = MountMode::Automatic;
  u.auto_ = AutoTurrets::with_modes(modes);
  w.add_unit(std::move(u));
  w.add_unit(Unit("target", 1, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{range, 0}, 0}));
  const Vec2 at = w.units[0].mount_world(0) + Vec2{range, 0};
  w.units[1].pose.pos = w.units[1].pose.pos + (at - w.units[1].com());
  return w;
}

AutoGunner& gunner(World& w) { return w.units[0].auto_->gunners[0]; }

// Takes the target, then turns the mount exactly onto the aim point.
void take_and_lay(World& w) {
  w.update_auto_turrets();
  ASSERT_EQ(gunner(w).target, std::optional<std::uint64_t>{1});
  ASSERT_TRUE(gunner(w).aim);
  Unit& u = w.units[0];
  u.mounts[0].angle = u.bearing_from_mount(0, *gunner(w).aim);
}

TEST(AutoTurret, ReachFollowsTheLargestGunOfTheMount) {
  Vehicle v = test::light_tank();
  ASSERT_FALSE(v.mounts[0].guns.empty());
  for (std::size_t g : v.mounts[0].guns) v.guns[g].gun.caliber = 0.02;
  EXPECT_EQ(auto_turret::reach(v, 0), 45.0);
  v.guns[v.mounts[0].guns[0]].gun.caliber = 0.025;
  EXPECT_EQ(auto_turret::reach(v, 0), 360.0);
  v.guns[v.mounts[0].guns[0]].gun.caliber = 0.024999999;
  EXPECT_EQ(auto_turret::reach(v, 0), 360.0);
  v.guns[v.mounts[0].guns[0]].gun.caliber = 0.0249999;
  EXPECT_EQ(auto_turret::reach(v, 0), 45.0);
}

TEST(AutoTurret, ATargetIsTakenWithinReachOnly) {
  for (const auto& [range, taken] : {std::pair{359.9999999, true}, std::pair{360.001, false}}) {
    World w = facing(range);
    ASSERT_EQ(auto_turret::reach(w.units[0].vehicle, 0), 360.0);
    w.update_auto_turrets();
    EXPECT_EQ(gunner(w).target.has_value(), taken) << range;
    EXPECT_EQ(gunner(w).aim.has_value(), taken) << range;
    EXPECT_NEAR(gunner(w).next_think, 0.25 - 1e-9, 1e-15);
  }
}

TEST(AutoTurret, FiringToleranceNarrowsWithRange) {
  EXPECT_EQ(auto_turret::firing_tolerance(0.0), 0.03);
  EXPECT_EQ(auto_turret::firing_tolerance(26.0), 0.03);
  EXPECT_LT(auto_turret::firing_tolerance(26.7), 0.03);
  EXPECT_NEAR(auto_turret::firing_tolerance(100.0), 0.008, 1e-6);
  EXPECT_EQ(auto_turret::firing_tolerance(401.0), 0.002);
}

TEST(AutoTurret, ANewTargetIsLaidOnForSevenTenthsOfASecondBeforeFiring) {
  World w = facing(60.0);
  w.time = 2.0;
  take_and_lay(w);
  EXPECT_FALSE(gunner(w).fire);  // just taken
  EXPECT_EQ(gunner(w).seen_since, 2.0);
  const std::uint64_t draws = gunner(w).draws;
  gunner(w).seen_since = 1.31;  // 0.69 s ago
  w.update_auto_turrets();
  EXPECT_FALSE(gunner(w).fire);
  gunner(w).seen_since = 1.3;  // 0.7 s ago
  w.update_auto_turrets();
  EXPECT_TRUE(gunner(w).fire);
  EXPECT_FALSE(gunner(w).lesser);  // 60 m: the main guns only
  EXPECT_EQ(gunner(w).draws, draws + 1);  // a fresh error for the next round
  // The next update clears the flag first.
  gunner(w).seen_since = 0.0;
  gunner(w).aim_offset = 0.0;
  w.units[0].mounts[0].angle += 0.5;
  w.update_auto_turrets();
  EXPECT_FALSE(gunner(w).fire);
}

TEST(AutoTurret, HoldFireKeepsTrackingWithoutFiring) {
  World w = facing(40.0);
  w.units[0].set_hold_fire(true);
  EXPECT_TRUE(w.units[0].auto_->hold_fire);
  EXPECT_EQ(w.units[0].auto_->modes[0], MountMode::Automatic);
  w.time = 5.0;
  take_and_lay(w);
  gunner(w).seen_since = 0.0;
  const Vec2 before = *gunner(w).aim;
  w.units[1].pose.pos.y += 1.0;
  w.update_auto_turrets();
  EXPECT_FALSE(gunner(w).fire);
  EXPECT_NE(*gunner(w).aim, before);
  w.units[0].set_hold_fire(false);
  w.update_auto_turrets();
  EXPECT_FALSE(w.units[0].auto_->hold_fire);
}

TEST(AutoTurret, HoldFireOnAUnitWithoutAutomaticMountsMakesTheState) {
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  u.auto_.reset();
  u.set_hold_fire(false);
  EXPECT_FALSE(u.auto_);
  u.set_hold_fire(true);
  ASSERT_TRUE(u.auto_);
  EXPECT_EQ(u.auto_->modes, std::vector<MountMode>(u.vehicle.mounts.size(), MountMode::Player));
  EXPECT_EQ(u.auto_->gunners.size(), u.vehicle.mounts.size());
  // Never shortened.
  u.auto_->modes.push_back(MountMode::Automatic);
  u.set_hold_fire(false);
  EXPECT_EQ(u.auto_->modes.size(), u.vehicle.mounts.size() + 1);
}

TEST(AutoTurret, AnUnmannedMountKeepsItsTargetAndNeverFires) {
  World w = facing(40.0);
  take_and_lay(w);
  const AutoGunner before = gunner(w);
  for (CrewMember& m : w.units[0].crew_members) m.task = Task{};
  w.time = 30.0;
  w.units[1].pose.pos.x += 200.0;  // gone out of reach: not looked at while unmanned
  w.update_auto_turrets();
  EXPECT_EQ(gunner(w).target, before.target);
  EXPECT_EQ(gunner(w).aim, before.aim);
  EXPECT_FALSE(gunner(w).fire);
}

TEST(AutoTurret, ALostTargetIsDroppedAtOnce) {
  World w = facing(40.0);
  take_and_lay(w);
  w.time = 0.1;  // long before the next think
  w.units[1].stores.burnt_out = true;
  w.update_auto_turrets();
  EXPECT_FALSE(gunner(w).target);
  EXPECT_FALSE(gunner(w).aim);
  // Chosen again in the same step: nothing else to take.
  EXPECT_NEAR(gunner(w).next_think, 0.1 + 0.25 - 1e-9, 1e-15);
}

TEST(AutoTurret, OnlyCommandedUnitsAreUpdated) {
  for (const Brain& brain : {Brain{Brain::Gunner{}}, Brain{Brain::Dummy{}}}) {
    World w = facing(40.0);
    w.units[0].brain = brain;
    w.update_auto_turrets();
    EXPECT_FALSE(gunner(w).target);
    EXPECT_EQ(w.units[0].mount_aim(0, Vec2{1, 2}), (std::optional<Vec2>{Vec2{1, 2}}));
  }
  World w = facing(40.0);
  w.units[0].stores.burnt_out = true;
  w.update_auto_turrets();
  EXPECT_FALSE(gunner(w).aim);
  EXPECT_FALSE(w.units[0].mount_aim(0, Vec2{1, 2}));
}

TEST(AutoTurret, AimingErrorsDifferDrawByDrawAndRepeat) {
  AutoGunner a, b;
  auto_turret::new_error(7, 1, 2, a);
  const double first = a.aim_offset;
  auto_turret::new_error(7, 1, 2, a);
  EXPECT_NE(a.aim_offset, first);
  EXPECT_EQ(a.draws, 2u);
  auto_turret::new_error(7, 1, 2, b);
  EXPECT_EQ(b.aim_offset, first);
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    AutoGunner g;
    auto_turret::new_error(seed, 0, 0, g);
    EXPECT_LE(std::abs(g.aim_offset), 0.018);
  }
}

TEST(AutoTurret, TheStepFiresTheAutomaticMountWithFiveTimesTheScatter) {
  World w = facing(60.0);
  const std::uint64_t before = w.shots_fired;
  for (int i = 0; i < 180 && w.shots_fired == before; ++i) w.step();
  EXPECT_GT(w.shots_fired, before);
}

}  // namespace
}  // namespace sim
