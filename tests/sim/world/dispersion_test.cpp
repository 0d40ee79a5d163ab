// Shot dispersion: the gun factor, the designer's grouping and a gun's
// spread in battle with its condition, motion and haste.

#include <gtest/gtest.h>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

TEST(Dispersion, GunFactorFromCalibreBarrelAndRound) {
  // 75 mm, 3 m of barrel (40 calibres), 600 m/s.
  EXPECT_NEAR(world::gun_factor(0.075, 3.0, 600.0), 0.003732, 5e-7);
  EXPECT_NEAR(world::gun_factor(0.075, 3.0, std::nullopt), 0.003338, 5e-7);
  const double none = world::gun_factor(0.075, 3.6, std::nullopt);  // 48 calibres
  const struct {
    double velocity, factor;
  } cases[] = {{750.0, 1.0}, {187.5, 2.0}, {100.0, 2.0}, {1171.875, 0.8}, {3000.0, 0.8}, {0.0, 2.0}};
  for (const auto& c : cases) EXPECT_NEAR(world::gun_factor(0.075, 3.6, c.velocity) / none, c.factor, 1e-12) << c.velocity;
  // Calibres are at least 1 and millimetres at least 1.
  EXPECT_EQ(world::gun_factor(0.0, 0.0, std::nullopt), world::gun_factor(1e-7, 0.0, std::nullopt));
}

TEST(Dispersion, GroupingOfADesignsGun) {
  Vehicle v = test::casemate();
  Gun& design = v.guns.at(0).gun;
  design.caliber = 0.075;
  design.barrel_length = 3.0;
  Shell round = v.guns[0].rounds.at(0);
  round.muzzle_velocity = 600.0;
  v.guns[0].rounds = {round};
  const auto g = world::grouping(v, 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->round, round.name);
  EXPECT_NEAR(g->at_100, 1.463, 5e-4);
  EXPECT_NEAR(g->at_500, 7.316, 5e-4);
  EXPECT_GE(g->rapid, g->sigma);
  EXPECT_FALSE(world::grouping(v, 9));
  const Unit u("u", 0, Brain{Brain::Player{}}, test::casemate(), Pose{});
  EXPECT_FALSE(u.scatter(9));
}

TEST(Dispersion, ConditionMotionAndHaste) {
  Unit u("u", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{});
  u.stores.ammo_limited = false;
  const auto base = u.scatter(0);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->condition, 1.0);
  EXPECT_EQ(base->motion, 1.0);
  EXPECT_DOUBLE_EQ(base->total, base->gun * base->condition * base->motion * base->haste);

  u.guns[0].health = 0.5;  // working order (2 - h) h = 0.75
  EXPECT_DOUBLE_EQ(u.scatter(0)->condition, 1.25);
  u.guns[0].broken = true;
  EXPECT_EQ(u.scatter(0)->condition, 2.0);
  u.guns[0] = Component{};

  u.velocity = {8.0, 0.0};
  EXPECT_EQ(u.scatter(0)->motion, 3.0);
  u.velocity = {9.0, 0.0};
  u.angular_velocity = 0.5;
  EXPECT_EQ(u.scatter(0)->motion, 4.0);
  u.velocity = {};
  u.angular_velocity = 0.0;

  // A hand-loaded gun that cycles in 0.5 s scatters 1.3 times; in 1 s or more, not at all.
  Shell& chosen = *u.shells[0];
  chosen.round.stowed.mass = 1.0;
  chosen.round.stowed.hand_loading_time = 0.5;
  u.vehicle.guns[0].gun.feed = Feed{Feed::Manual{}};
  EXPECT_DOUBLE_EQ(u.scatter(0)->haste, 1.3);
  chosen.round.stowed.hand_loading_time = 1.5;
  EXPECT_EQ(u.scatter(0)->haste, 1.0);
  // A clip gun between two rounds of its clip waits the clip interval.
  u.vehicle.guns[0].gun.feed = Feed{Feed::Clip{5}};
  u.clip[0] = 5;
  EXPECT_EQ(u.scatter(0)->haste, 1.0);  // a full clip: the whole reload
  u.clip[0] = 3;
  EXPECT_DOUBLE_EQ(u.scatter(0)->haste, 1.0 + 0.6 * (1.0 - 0.375));  // interval 0.25 × 1.5 s
}

}  // namespace
}  // namespace sim
