// The movement decisions of a think: orders, searching and patrolling,
// flanking, sidestepping and advancing, backing off, and holding ground.

#include <gtest/gtest.h>
#include <numbers>
#include <optional>

#include "sim/ai/driver.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/core/maths.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

World alone_at(Vec2 at, AiSkill skill = AiSkill::Normal) {
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, skill, light_tank(), Pose{at, 0.0}));
  return w;
}

TEST(Movement, InsideItsAreaAUnitThatHadToUnstickTwiceWaitsThere) {
  for (const std::uint32_t unsticks : {2u, 1u}) {
    World w = alone_at({0, 0});
    AiState& s = w.units[0].ai;
    s.goal = orders::Goal{w.units[0].com(), 40.0, {100, 0}, false, false, std::nullopt};
    s.unsticks = unsticks;
    ai::drive(w, 0, AiSkill::Normal);
    const AiState& after = w.units[0].ai;
    if (unsticks == 2) {
      EXPECT_FALSE(after.moving);
      EXPECT_TRUE(after.path.empty());
    } else {
      EXPECT_TRUE(after.moving);
      ASSERT_FALSE(after.path.empty());
      EXPECT_EQ(after.path.back(), (Vec2{100, 0}));
    }
  }
}

TEST(Movement, WithoutFogAndOrdersAUnitWithNoTargetStops) {
  World w = alone_at({0, 0});
  w.units[0].ai.moving = true;
  w.units[0].ai.path = {{50, 50}};
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_FALSE(w.units[0].ai.moving);
  EXPECT_TRUE(w.units[0].ai.path.empty());
}

TEST(Movement, WithFogAUnitSearchesItsTeamsNewestSightingThenPatrols) {
  World w = alone_at({0, 0});
  w.vision = Vision{};
  w.vision->teams.push_back(TeamVision{0, {}, {Sighting{5, Pose{{-50, 10}, 0.0}, 3.0}, Sighting{6, Pose{{60, 10}, 0.0}, 3.0},
                                             Sighting{7, Pose{{0, -90}, 0.0}, 2.0}}});
  w.time = 4.0;
  ai::drive(w, 0, AiSkill::Normal);
  // Of two equally new sightings the nearer.
  EXPECT_EQ(w.units[0].ai.path_goal, (Vec2{-50, 10}));
  EXPECT_EQ(w.units[0].ai.searched, 0.0);
  // A newer one wins however far it is.
  w.vision->teams[0].last_seen.push_back(Sighting{8, Pose{{100, 100}, 0.0}, 3.5});
  w.units[0].ai.next_think = w.time;
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(w.units[0].ai.path_goal, (Vec2{100, 100}));
  // A sighting within 15 m is marked as looked at; the older ones are passed over.
  World near = alone_at({0, 0});
  near.vision = Vision{};
  near.vision->teams.push_back(TeamVision{0, {}, {Sighting{5, Pose{near.units[0].com() + Vec2{10, 0}, 0.0}, 3.0},
                                                  Sighting{7, Pose{{0, -90}, 0.0}, 2.0}}});
  near.time = 4.0;
  ai::drive(near, 0, AiSkill::Normal);
  EXPECT_EQ(near.units[0].ai.searched, 3.0);
  EXPECT_NE(near.units[0].ai.path_goal, (Vec2{0, -90}));
}

TEST(Movement, PatrolHeadsForTheMiddleFromFarOutAndWandersOnARingInside) {
  const double half = test::square().half_size;
  World out = alone_at({0.37 * half, 0});
  out.vision = Vision{};
  ai::drive(out, 0, AiSkill::Normal);
  EXPECT_LE(geom::length(out.units[0].ai.path_goal), 20.0);
  World in = alone_at({0.33 * half, 0});
  in.vision = Vision{};
  ai::drive(in, 0, AiSkill::Normal);
  // Unit 0 at time 0 wanders to the ring point at angle 0.
  EXPECT_LE(geom::length(in.units[0].ai.path_goal - Vec2{0.45 * half, 0}), 25.0);
  World later = alone_at({0.33 * half, 0});
  later.vision = Vision{};
  later.time = 40.0;
  ai::drive(later, 0, AiSkill::Normal);
  EXPECT_LE(geom::length(later.units[0].ai.path_goal - Vec2{0.45 * half * maths::cos((std::numbers::pi / 4.0)),
                                                             0.45 * half * maths::sin((std::numbers::pi / 4.0))}),
            25.0);
}

World facing(double distance, AiSkill skill = AiSkill::Normal) {
  World w = alone_at({0, 0}, skill);
  w.add_unit(Unit("enemy", 1, Brain{}, light_tank(), Pose{{distance, 0}, 0.0}));
  return w;
}

TEST(Movement, AFlankSpotInsideAnObstacleGivesWayToTheNextAngle) {
  World w = facing(60.0);
  const Unit& enemy = w.units[1];
  const Vec2 q = enemy.vehicle.full_mass.centre;
  const auto spot = [&](double a) { return enemy.pose.to_world({q.x + 30.0 * maths::cos(a), q.y + 30.0 * maths::sin(a)}); };
  w.obstacles.push_back(test::wall(spot(0.0), 6, 6));
  w.step();
  w.units[0].ai = AiState{};
  w.units[0].ai.goal = orders::Goal{{0, 0}, 10.0, {0, 0}, true, false, orders::Flank{1, 0.0, 30.0}};
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(w.units[0].ai.path_goal, spot((std::numbers::pi / 9.0)));
  EXPECT_TRUE(w.units[0].ai.moving);
}

TEST(Movement, ATargetNearTheAreaSendsAUnitOutsideNinetyPerCentBackToItsSpot) {
  World w = facing(60.0);
  const Vec2 c = w.units[0].com();
  const Vec2 pos = c + Vec2{0, 0.95 * 50.0};
  w.units[0].ai.goal = orders::Goal{pos, 50.0, pos + Vec2{0, 5}, false, false, std::nullopt};
  w.units[1].pose.pos = pos + Vec2{30, 0};
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(w.units[0].ai.target, std::optional<std::uint64_t>{1});
  EXPECT_EQ(w.units[0].ai.path_goal, (pos + Vec2{0, 5}));
}

TEST(Movement, ABlockedUnitSidestepsWhenCloseAndAdvancesWhenNot) {
  for (const double distance : {20.0, 22.0}) {
    World w = facing(distance);
    AiState& s = w.units[0].ai;
    s.target = 1;
    s.target_visible = true;
    w.time = 10.0;
    s.blocked_since = 8.0;
    ai::drive(w, 0, AiSkill::Normal);
    const AiState& after = w.units[0].ai;
    EXPECT_FALSE(after.blocked_since);
    if (distance < 21.0) {
      ASSERT_EQ(after.path.size(), 1u);
      EXPECT_NEAR(geom::length(after.path[0] - w.units[0].com()), 10.0, 1e-9);
      EXPECT_EQ(after.sidestep_until, 14.0);
      EXPECT_TRUE(after.moving);
    } else {
      EXPECT_EQ(after.advance_until, 12.0);
      EXPECT_EQ(after.sidestep_until, 0.0);
    }
  }
}

TEST(Movement, AUnitFacingItsTargetTooNearBacksStraightOff) {
  World w = facing(30.0);
  w.units[0].ai.mind.generation = 1;
  ai::drive(w, 0, AiSkill::Normal);
  const AiState& s = w.units[0].ai;
  EXPECT_TRUE(s.backing_off);
  ASSERT_EQ(s.path.size(), 1u);
  EXPECT_NEAR(s.path[0].x - w.units[0].com().x, -22.0, 1e-9);
  // The first generation keeps to its default distance without backing off.
  World first = facing(30.0);
  ai::drive(first, 0, AiSkill::Normal);
  EXPECT_FALSE(first.units[0].ai.backing_off);
}

TEST(Movement, AStandingUnitFightsAtUpToOneAndAFifthItsDistanceAMovingOneStopsOnlyWithin) {
  for (const bool moving : {false, true}) {
    World w = facing(72.0);
    w.units[0].ai.moving = moving;
    ai::drive(w, 0, AiSkill::Normal);
    EXPECT_EQ(w.units[0].ai.moving, moving) << (moving ? "moving" : "standing");
  }
}

// The stock scout car: a 20 mm gun and a machine gun in a manned turret,
// whose gunner engages within 45 m only.
const Vehicle& scout_car() {
  static const Vehicle v = roster::blueprint(StockDesign::ScoutCar).compile_vehicle();
  return v;
}

TEST(Movement, AUnitWhoseGunsCarryOnly45mClosesUntilTheyReach) {
  World w = test::square();
  w.add_unit(test::hunter("scout", 0, AiSkill::Easy, scout_car(), Pose{{0, 0}, 0.0}));
  w.add_unit(Unit("enemy", 1, Brain{}, light_tank(), Pose{{100, 0}, 0.0}));
  w.step();  // prepared, with a gunner for its turret
  ASSERT_EQ(w.units[0].ai.turrets.size(), 1u);
  EXPECT_EQ(turrets::fighting_reach(w.units[0], w.units[0].ai.turrets), std::optional<double>(45.0));
  EXPECT_EQ(turrets::fighting_reach(w.units[0], {}), std::optional<double>(360.0));  // the driver's own trigger
  EXPECT_EQ(turrets::fighting_reach(w.units[1], {}), std::optional<double>(360.0));

  // Left to it, the scout drives in until its gunner has the enemy in reach,
  // holds there and fires, instead of standing 80 m off and watching.
  for (int i = 0; i < 60 * 40 && w.shots_fired == 0; ++i) w.step();
  EXPECT_GT(w.shots_fired, 0u);
  EXPECT_LE(geom::length(w.units[1].com() - w.units[0].com()), 45.0);

  // A unit whose guns carry across the field keeps to its distance.
  World far = facing(72.0);
  ai::drive(far, 0, AiSkill::Normal);
  EXPECT_FALSE(far.units[0].ai.moving);
}

}  // namespace
}  // namespace sim
