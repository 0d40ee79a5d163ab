// The act phase's driving: following the path, reversing to a point behind,
// arriving, a crippled vehicle pivoting, unsticking, the wheel limit, the
// too-close rule and the driver's own triggers.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/ai/driver.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

using test::light_tank;

// A Hunter whose thinking and progress checks are far off, so that one call
// only acts on the state the test gives it.
World acting(const Vehicle& v = light_tank(), AiSkill skill = AiSkill::Normal) {
  // Setting prepared keeps the first call from overwriting the schedule below. It also leaves the
  // unit without turret gunners, so the driver works the guns itself unless a test adds one.
  World w = test::square();
  w.time = 10.0;
  w.add_unit(test::hunter("hunter", 0, skill, v, Pose{}));
  AiState& s = w.units[0].ai;
  s.prepared = true;
  s.next_think = 1e9;
  s.check_at = 1e9;
  s.long_check_at = 1e9;
  return w;
}

// Gives the unit a path of one way point and makes a single call. The world is not stepped, so the
// unit stays where it is and the tests read the controls chosen for that instant.
void drive_to(World& w, Vec2 point) {
  AiState& s = w.units[0].ai;
  s.moving = true;
  s.path = {point};
  ai::drive(w, 0, AiSkill::Normal);
}

// The point lies 170 degrees round to the left, 10 degrees off straight behind. At 20 m the unit
// reverses, easing off with the angle: 10 degrees is 0.1745 rad, so the throttle is -0.7 × (1 -
// 0.1745 / 0.9), about -0.564. At 30 m reversing is too far, and it turns on the spot at full left
// steer.
TEST(Driving, AWayPointCloseBehindIsReachedInReverse) {
  for (const double distance : {20.0, 30.0}) {
    World w = acting();
    const Vec2 c = w.units[0].com();
    drive_to(w, c + Vec2::from_angle(170.0 * deg) * distance);
    const Controls& k = w.units[0].controls;
    if (distance < 25.0) {
      const double back = 10.0 * deg;
      EXPECT_NEAR(k.throttle, -0.7 * (1.0 - back / 0.9), 1e-9);
      EXPECT_LT(k.steer, 0.0);
    } else {
      EXPECT_EQ(k.throttle, 0.0) << "it turns forward towards the point instead";
      EXPECT_EQ(k.steer, 1.0);
    }
  }
}

// The throttle is the distance over 15 m, but not less than 0.3 until arrival: 6 / 15 = 0.4, while
// 3.01 / 15 is about 0.2 and is raised to 0.3. At 2.9 m the point counts as reached, so the path
// is emptied and the throttle drops to 0.
TEST(Driving, ArrivingSlowsDownOverTheLastFifteenMetres) {
  const struct {
    double distance;
    double throttle;
    bool path_left;
  } cases[] = {{15.0, 1.0, true}, {6.0, 0.4, true}, {3.01, 0.3, true}, {2.9, 0.0, false}};
  for (const auto& c : cases) {
    World w = acting();
    drive_to(w, w.units[0].com() + Vec2{c.distance, 0});
    EXPECT_NEAR(w.units[0].controls.throttle, c.throttle, 1e-12) << c.distance;
    EXPECT_EQ(w.units[0].ai.path.empty(), !c.path_left) << c.distance;
  }
}

// A point inside the tightest circle cannot be reached by steering towards it, as the car would go
// round it for ever. It backs off for 5 s (10 + 5 = 15) with the wheels turned away from the
// point, which is on the left where steer is positive.
TEST(Driving, ASteeredDesignBacksOutOfAPointInsideItsTightestTurn) {
  World w = acting(test::armoured_car());
  const Unit& car = w.units[0];
  const double r = 1.0 / car.vehicle.turning.curvature;
  // Beside the car, on the tightest circle's centre.
  const Vec2 inside = car.pose.to_world({car.vehicle.turning.pivot_x, car.vehicle.turning.centre_y + r});
  drive_to(w, inside);
  const AiState& s = w.units[0].ai;
  EXPECT_EQ(s.reverse_until, 15.0);
  EXPECT_EQ(s.reverse_steer, -1.0);
  EXPECT_LT(w.units[0].controls.throttle, 0.0);
  EXPECT_EQ(w.units[0].controls.steer, -1.0);
}

// With the right track broken only the left one pulls, and driving it forward swings the hull to
// the right. A heading to the left, a positive error, therefore needs reverse; with the left track
// broken the sign is the opposite. The push shrinks with the error and stops at 0.02 rad, so the
// hull does not swing to and fro. Steer stays 0, since the throttle alone does the turning.
TEST(Driving, ACrippledUnitPivotsOnTheTrackItHasLeft) {
  const struct {
    std::size_t broken;  // 0 left, 1 right
    double error;
    double throttle;
  } cases[] = {{1, 0.5, -0.8}, {1, 0.1, -0.3}, {1, 0.02, 0.0}, {0, 0.5, 0.8}, {0, 0.1, 0.3}};
  for (const auto& c : cases) {
    World w = acting();
    Unit& u = w.units[0];
    // The signs above hold only if track 0 is on the left of the centre of mass.
    ASSERT_GT(u.vehicle.tracks[0].a.y, u.vehicle.full_mass.centre.y);
    u.tracks[c.broken].broken = true;
    u.threat_flags = {1};
    u.ai.mind.generation = 1;
    u.ai.face = u.pose.angle + c.error;
    ai::drive(w, 0, AiSkill::Normal);
    EXPECT_NEAR(w.units[0].controls.throttle, c.throttle, 1e-12) << c.broken << " " << c.error;
    EXPECT_EQ(w.units[0].controls.steer, 0.0);
  }
}

// One failed check is already on record, so this second one starts the manoeuvre. The count of
// earlier manoeuvres picks the direction: even backs out, odd goes forward, so a unit that is
// stuck again tries the other way. It lasts 1.6 s (10 to 11.6), and the path is dropped with a new
// think and plan due at once.
TEST(Driving, PushingWithoutGettingAnywhereTwiceStartsAnUnstickingManoeuvre) {
  for (const std::uint32_t before : {0u, 1u}) {
    World w = acting();
    AiState& s = w.units[0].ai;
    s.check_at = 10.0;
    s.check_pos = w.units[0].com();
    s.stalls = 1;
    s.unsticks = before;
    drive_to(w, w.units[0].com() + Vec2{50, 0});
    const AiState& after = w.units[0].ai;
    EXPECT_EQ(after.unsticks, before + 1);
    EXPECT_EQ(after.stalls, 0u);
    EXPECT_EQ(after.unstick_throttle, before % 2 == 0 ? -0.8 : 0.8);
    // The side is left open here; only the strength of the steer is fixed.
    EXPECT_EQ(std::fabs(after.unstick_steer), 0.7);
    EXPECT_EQ(after.unstick_until, 11.6);
    EXPECT_EQ(after.next_think, 10.0);
    EXPECT_EQ(after.replan_at, 10.0);
    EXPECT_EQ(after.crowded_until, 22.0);
    EXPECT_TRUE(after.path.empty());
    EXPECT_EQ(after.draws, 1u);
    // The manoeuvre is driven from the next call.
    w.time = 10.5;
    // The manoeuvre had pulled the think forward to 10.0, so it is put off again to let the call
    // only act. At 10.5 the manoeuvre still has 1.1 s to run.
    w.units[0].ai.next_think = 1e9;
    ai::drive(w, 0, AiSkill::Normal);
    EXPECT_EQ(w.units[0].controls.throttle, after.unstick_throttle);
  }
}

// The long check catches a unit that shuffles about without getting away: 1.9 m since the last one
// still counts as staying. It needs no earlier stall, and the next is due 6 s later, at 16.
TEST(Driving, ALongCheckFindsAUnitThatWantedToMoveButStayed) {
  World w = acting();
  AiState& s = w.units[0].ai;
  s.long_check_at = 10.0;
  s.long_check_pos = w.units[0].com() + Vec2{1.9, 0};
  s.wanted_to_move = true;
  drive_to(w, w.units[0].com() + Vec2{50, 0});
  EXPECT_EQ(w.units[0].ai.unsticks, 1u);
  EXPECT_EQ(w.units[0].ai.long_check_at, 16.0);
  // Not while a manoeuvre still runs.
  World busy = acting();
  AiState& b = busy.units[0].ai;
  b.long_check_at = 10.0;
  b.long_check_pos = busy.units[0].com();
  b.wanted_to_move = true;
  b.unstick_until = 10.5;
  drive_to(busy, busy.units[0].com() + Vec2{50, 0});
  EXPECT_EQ(busy.units[0].ai.unsticks, 0u);
}

// The point is 60 m straight ahead, beyond the last fifteen metres and needing no turn, so only
// the flat tyre can hold the throttle below 1. The limit is 0.2, which is 2.7 m/s of the 13.5 m/s
// top speed set here.
TEST(Driving, AFlatTyreLimitsTheThrottle) {
  Vehicle fast = test::armoured_car();
  fast.top_speed = 13.5;
  World w = acting(fast);
  Unit& car = w.units[0];
  for (double& kg : car.stores.scrap) kg = 0.0;
  car.wheels[0].pressure = 0.1;
  car.wheels[0].holes = 0.01;
  drive_to(w, car.pose.to_world({60, 0}));
  EXPECT_NEAR(w.units[0].controls.throttle, 0.2, 1e-12);
}

// An engaged Hunter whose driver works its own guns (no turret gunners),
// its turret laid on a target in the open at that distance.
World laid_on(double distance) {
  // The turret points straight at the target and the sighting is 10 s old, so neither laying nor
  // reaction time holds the triggers back; each test then changes one thing. The target has index
  // 1, which is what ai.target stores.
  World w = acting();
  w.add_unit(Unit("target", 1, Brain{}, light_tank(), Pose{{distance, 0}, 0.0}));
  Unit& u = w.units[0];
  u.ai.target = 1;
  u.ai.target_visible = true;
  u.ai.seen_since = 0.0;
  u.mounts[0].angle = u.bearing_from_mount(0, w.units[1].com());
  for (auto& shell : u.shells)
    if (!shell) ADD_FAILURE() << "a gun without a round";
  return w;
}

TEST(Driving, TheSecondaryTriggerFiresOnlyWithinFortyFiveMetres) {
  for (const double distance : {40.0, 50.0}) {
    World w = laid_on(distance);
    ai::drive(w, 0, AiSkill::Normal);
    const Controls& k = w.units[0].controls;
    EXPECT_TRUE(k.fire) << distance;
    EXPECT_EQ(k.fire_secondary, distance < 45.0) << distance;
    EXPECT_EQ(w.units[0].ai.draws, 1u) << "a new aim error after the main trigger";
  }
}

// First a sighting only 0.5 s old, which is short of a Normal unit's reaction time; then an old
// enough one with a gunner on the turret, whose guns the driver must leave alone.
TEST(Driving, TheDriverHoldsFireBeforeItsReactionTimeAndOnGunnersMounts) {
  World early = laid_on(40.0);
  early.units[0].ai.seen_since = 9.5;
  ai::drive(early, 0, AiSkill::Normal);
  EXPECT_FALSE(early.units[0].controls.fire);
  World gunned = laid_on(40.0);
  gunned.units[0].ai.turrets.push_back(TurretGunner{});
  ai::drive(gunned, 0, AiSkill::Normal);
  EXPECT_FALSE(gunned.units[0].controls.fire);
  EXPECT_FALSE(gunned.units[0].controls.fire_secondary);
}

// The friend stands at 30 m, halfway to the target. The block keeps its first time, so at 11.0 it
// can be seen to have lasted 1 s; renewing the time on each call would hide that.
TEST(Driving, AFriendAcrossTheLineIsRecordedAsTheBlock) {
  World w = laid_on(60.0);
  w.add_unit(Unit("friend", 0, Brain{}, light_tank(), Pose{{30, 0}, 0.0}));
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_FALSE(w.units[0].controls.fire);
  EXPECT_EQ(w.units[0].ai.blocked_since, std::optional<double>{10.0});
  EXPECT_TRUE(w.units[0].ai.blocked_by_friend);
  // An older record keeps its time.
  w.time = 11.0;
  ai::drive(w, 0, AiSkill::Normal);
  EXPECT_EQ(w.units[0].ai.blocked_since, std::optional<double>{10.0});
}

// The unit has no path, so this throttle comes from the distance alone: at 12 m it backs off at
// half throttle, at 14.5 m it stands.
TEST(Driving, AnEngagedStandingUnitBacksAwayFromAnAimPointWithinFourteenMetres) {
  for (const double distance : {12.0, 14.5}) {
    World w = laid_on(distance);
    w.units[0].ai.armour_facing.reset();
    ai::drive(w, 0, AiSkill::Normal);
    EXPECT_EQ(w.units[0].controls.throttle, distance < 14.0 ? -0.5 : 0.0) << distance;
  }
}

}  // namespace
}  // namespace sim
