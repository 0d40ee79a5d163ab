// Facing the threat: which enemies a standing unit weighs, the gun summary
// it credits them with, and the heading it proposes.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/ai/facing.hpp"
#include "sim/ai/rose.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

constexpr double pi = std::numbers::pi;

// Unit 0, a light tank at the origin heading east, and enemies at those
// points, casemates facing it.
World among(std::initializer_list<Vec2> enemies) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, test::light_tank(), Pose{}));
  for (const Vec2& at : enemies) {
    const Vec2 back = w.units[0].com() - at;
    w.add_unit(Unit("enemy", 1, Brain{}, test::casemate(), Pose{at, std::atan2(back.y, back.x)}));
  }
  return w;
}

// Its engines wrecked and too little scrap to mend them: not knocked out,
// but it will not drive again within a minute.
void strand(Unit& u) {
  for (Component& e : u.engines) e = Component{0.0, true};
  if (u.stores.scrap.empty()) {
    u.scrap = 10.0;
  } else {
    for (double& kg : u.stores.scrap) kg = 10.0 / static_cast<double>(u.stores.scrap.size());
  }
  if (u.is_knocked_out() || !u.stuck_for_good()) panic("the fixture failed to strand the unit");
}

TEST(Facing, TheirGunIsTheMainGunsPreferredRoundAtItsRateOfFire) {
  Unit e("e", 1, Brain{}, test::casemate(), Pose{});
  const auto gun = facing::their_gun(e, AiSkill::Normal);
  ASSERT_TRUE(gun);
  const CompiledGun& main = e.vehicle.guns[test::gun_of(e.vehicle, 0.075)];
  const double sigma = facing::gun_scatter(main.gun.caliber, main.gun.barrel_length, gun->round.muzzle_velocity);
  EXPECT_DOUBLE_EQ(gun->spread, std::sqrt(sigma * sigma + 3.6e-5));
  const double t = gun->round.round.stowed.mass > 0.0 ? gun->round.round.stowed.hand_loading_time
                                                       : mount::loading_time(gun->round.diameter, gun->round.mass);
  ASSERT_TRUE(std::holds_alternative<Feed::Manual>(main.gun.feed.value));
  EXPECT_DOUBLE_EQ(gun->rate, 1.0 / t);
  // A finer aim for a Hard commander.
  EXPECT_LT(facing::their_gun(e, AiSkill::Hard)->spread, gun->spread);
  // The rate of a clip of four and of an autoloader.
  Vehicle clip = test::casemate();
  clip.guns[test::gun_of(clip, 0.075)].gun.feed = Feed{Feed::Clip{4}};
  EXPECT_DOUBLE_EQ(facing::their_gun(Unit("c", 1, Brain{}, clip, Pose{}), AiSkill::Normal)->rate,
                   4.0 / (3.0 * std::max(0.25 * t, 0.1) + (1.0 + 0.35 * 3.0) * t));
  clip.guns[test::gun_of(clip, 0.075)].gun.feed = Feed{Feed::Autoloader{}};
  Unit loaded("a", 1, Brain{}, clip, Pose{});
  loaded.stores.ammo_limited = false;
  loaded.shells[test::gun_of(clip, 0.075)] = gun->round;
  EXPECT_DOUBLE_EQ(facing::their_gun(loaded, AiSkill::Normal)->rate, 1.0 / std::max(0.6 * t, 0.1));
  for (Component& g : e.guns) g.broken = true;
  EXPECT_FALSE(facing::their_gun(e, AiSkill::Normal));
}

TEST(Facing, OnlyTheFourNearestVisibleEnemiesCountEvenWhenSomeAreSkipped) {
  World w = among({{40, 0}, {0, 50}, {-60, 0}, {0, -70}, {90, 30}});
  strand(w.units[2]);  // the second nearest will not drive again within a minute
  const auto fire = rose::firepower_rose(w.units[0].vehicle);
  const auto four = facing::threats(w, 0, AiSkill::Normal, std::nullopt, *fire);
  EXPECT_EQ(four.size(), 3u) << "the stranded one counts among the four and is skipped";
  for (const facing::Threat& t : four) EXPECT_LT(t.range, 80.0) << "the fifth is never weighed";

  World fewer = among({{40, 0}, {-60, 0}, {0, -70}, {90, 30}});
  EXPECT_EQ(facing::threats(fewer, 0, AiSkill::Normal, std::nullopt, *fire).size(), 4u);
  // Knocked-out, stranded and unarmed enemies leave nothing to decide.
  World none = among({{40, 0}, {0, 50}});
  strand(none.units[1]);
  for (Component& g : none.units[2].guns) g.broken = true;
  EXPECT_FALSE(facing::decide(none, 0, AiSkill::Normal, std::nullopt, std::nullopt));
  EXPECT_FALSE(facing::decide(among({}), 0, AiSkill::Normal, std::nullopt, std::nullopt));
}

TEST(Facing, AnEnemyThatCannotTurnAGunOntoTheUnitWeighsHalf) {
  World w = among({{60, 0}});
  const auto fire = rose::firepower_rose(w.units[0].vehicle);
  const double facing_us = facing::threats(w, 0, AiSkill::Normal, 1, *fire).at(0).weight;
  w.units[1].pose.angle += pi;  // the casemate's gun now points away
  const auto away = facing::threats(w, 0, AiSkill::Normal, 1, *fire);
  EXPECT_DOUBLE_EQ(away.at(0).weight, 0.5 * facing_us);
  EXPECT_DOUBLE_EQ(facing_us, facing::their_gun(w.units[1], AiSkill::Normal)->rate);
  EXPECT_TRUE(away.at(0).target);
  // Beyond 360 m its own guns do the unit no good there.
  World far = among({{380, 0}});
  far.half_size = 500.0;
  const auto distant = facing::threats(far, 0, AiSkill::Normal, 1, *fire);
  ASSERT_EQ(distant.size(), 1u);
  for (double v : distant[0].values) EXPECT_EQ(v, 0.0);
  EXPECT_GT(facing::threats(w, 0, AiSkill::Normal, 1, *fire).at(0).values.at(0), 0.0);
}

TEST(Facing, AUnitThatTurnsNoFasterThanAMilliradianASecondGetsNoDecision) {
  World w = among({{60, 20}});
  Vehicle slow = test::armoured_car();
  slow.name = "car that barely steers";  // a design of its own, so a rose of its own
  slow.turning.min_radius = 2000.0;      // 1.5 / 2000 = 0.00075 rad/s
  w.units[0] = Unit("me", 0, Brain{}, slow, Pose{});
  EXPECT_FALSE(facing::decide(w, 0, AiSkill::Normal, 1, std::nullopt));
  slow.name = "car that steers";
  slow.turning.min_radius = 10.0;
  w.units[0] = Unit("me", 0, Brain{}, slow, Pose{});
  EXPECT_TRUE(facing::decide(w, 0, AiSkill::Normal, 1, std::nullopt));
}

TEST(Facing, ADecisionKeepsThePresentHeadingUnlessAnotherIsClearlyBetter) {
  World w = among({{60, 40}, {-40, 60}});
  const auto first = facing::decide(w, 0, AiSkill::Hard, 1, std::nullopt);
  ASSERT_TRUE(first);
  EXPECT_GE(first->value, first->current);
  // Turned to the proposal (still), the unit is told to stay.
  w.units[0].pose.angle = first->heading;
  const auto there = facing::decide(w, 0, AiSkill::Hard, 1, first->heading);
  ASSERT_TRUE(there);
  EXPECT_NEAR(mount::wrap(there->heading - first->heading), 0.0, 0.06);
  if (there->heading == w.units[0].pose.angle) {
    EXPECT_EQ(there->value, there->current);
  }
  // The facing values are those of the 48 headings from 0 round to 2π.
  double lo = there->values[0];
  double hi = there->values[0];
  for (double v : there->values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, hi);
}

}  // namespace
}  // namespace sim
