// A unit's advance: the gating of its controls, engine power, turret
// traverse and the running gear.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/running.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

using test::armoured_car;
using test::light_tank;

Unit driven(const Vehicle& v) { return test::manned("driven", 0, Brain{}, v, Pose{}); }

double run(Unit& u, int steps) {
  for (int i = 0; i < steps; ++i) u.advance();
  return geom::length(u.pose.pos);
}

TEST(Motion, TrackedUnitDrivesOnlyWithADriverAtHisPost) {
  Unit u = driven(light_tank());
  u.controls.throttle = 1.0;
  EXPECT_GT(run(u, 120), 1.0);
  EXPECT_GT(u.forward_speed(), 1.0);
  EXPECT_GT(u.drive_power_used, 0.0);

  Unit idle("idle", 0, Brain{}, light_tank(), Pose{});  // nobody aboard to drive
  idle.crew = 0;
  idle.crew_members.clear();
  idle.controls.throttle = 1.0;
  EXPECT_EQ(run(idle, 120), 0.0);
}

TEST(Motion, SlowTrackedUnitStopsInOneStepWithoutControls) {
  Unit u = driven(light_tank());
  u.velocity = {0.004, 0.0};
  u.angular_velocity = 0.004;
  u.advance();
  EXPECT_EQ(u.velocity, Vec2{});
  EXPECT_EQ(u.angular_velocity, 0.0);
}

TEST(Motion, TracksTurnOnTheSpot) {
  Unit u = driven(light_tank());
  u.controls.steer = 1.0;
  run(u, 60);
  EXPECT_GT(std::abs(u.pose.angle), 0.1);
  EXPECT_LT(geom::length(u.pose.pos), 0.5);
}

TEST(Motion, SteeredWheelsCannotTurnStanding) {
  const Vehicle& v = armoured_car();
  ASSERT_EQ(v.steering, SteeringKind::Steered);
  Unit u = driven(v);
  u.controls.steer = 1.0;
  run(u, 60);
  EXPECT_EQ(u.pose.angle, 0.0);
  EXPECT_EQ(u.angular_velocity, 0.0);
  // The wheels still turn toward the lock, at most 0.7 rad/s.
  bool steered = false;
  for (std::size_t i = 0; i < v.wheels.size(); ++i)
    if (v.wheels[i].steered) {
      steered = true;
      EXPECT_GT(std::abs(u.wheels[i].steer), 0.0);
      EXPECT_LE(std::abs(u.wheels[i].steer), std::min(v.wheels[i].lock, 0.7) + 1e-12);
    }
  EXPECT_TRUE(steered);
  // Rolling, it turns.
  u.controls.throttle = 1.0;
  run(u, 120);
  EXPECT_NE(u.pose.angle, 0.0);
}

TEST(Motion, DifferentialWheelsTurnOnTheSpot) {
  Vehicle v = armoured_car();
  v.steering = SteeringKind::Differential;
  Unit u = driven(v);
  u.controls.steer = 1.0;
  run(u, 120);
  EXPECT_GT(std::abs(u.pose.angle), 0.02);
}

TEST(Motion, HoledTyreLeaksFasterWhenFullAndIsPumpedBackOnceMended) {
  Unit u = driven(armoured_car());
  u.wheels[0].holes = 0.0005;
  u.advance();
  const double first = 1.0 - u.wheels[0].pressure;
  for (int i = 0; i < 200; ++i) u.advance();
  const double before = u.wheels[0].pressure;
  u.advance();
  const double later = before - u.wheels[0].pressure;
  EXPECT_GT(first, 0.0);
  EXPECT_LT(later, first);
  u.wheels[0].holes = 0.0;
  u.advance();
  EXPECT_GT(u.wheels[0].pressure, before - later);
  EXPECT_GT(u.drive_power_used, 0.0);  // the pump draws
}

TEST(Motion, WheelRunFlatWearsOutWithItsNameInTheLog) {
  Vehicle v = armoured_car();
  for (std::string& label : v.wheel_labels) label.clear();
  Unit u = driven(v);
  u.controls.throttle = 1.0;
  for (int i = 0; i < 240; ++i) u.advance();
  u.wheels[1].part.health = 1e-6;
  u.wheels[1].pressure = 0.0;
  std::vector<std::string> lines;
  for (int i = 0; i < 60 && lines.empty(); ++i) lines = u.advance();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "wheel 2 destroyed");
  EXPECT_TRUE(u.wheels[1].part.broken);
}

// A wounded track drives with what it has left, whatever other part is
// wounded too, and only that track; wounds on other parts alone leave the
// drive as it is, to the bit.
TEST(Motion, OnlyTheTracksOwnWoundsWeakenItsDrive) {
  const Vehicle v = light_tank();
  const auto place = [&](const Part& part) {
    std::size_t k = 0;
    while (k < v.parts.size() && !(v.parts[k] == part)) ++k;
    EXPECT_LT(k, v.parts.size());
    return k;
  };
  const std::size_t hull = place(Part{});
  const std::size_t left = place(Part{Part::Track{0}});
  const std::size_t right = place(Part{Part::Track{1}});
  struct Case {
    std::string name;
    std::vector<std::size_t> wounded;
    bool as_sound;
  };
  const Case cases[] = {
      {"sound", {}, true},
      {"hull", {hull}, true},
      {"left track", {left}, false},
      {"right track", {right}, false},
      {"hull and left track", {hull, left}, false},
      {"both tracks", {left, right}, false},
  };
  const auto drive = [&](const std::vector<std::size_t>& wounded) {
    Unit u = driven(v);
    u.wounds.assign(v.parts.size(), {});
    u.wound_litres.assign(v.parts.size(), {});
    for (const std::size_t k : wounded) {
      u.wounds[k].push_back(Wound{{-0.25, 0.0}, {0.25, 0.0}, 0.3});
      u.wound_litres[k].push_back(1e6);
    }
    u.controls.throttle = 1.0;
    run(u, 120);
    return u.pose;
  };
  const Pose sound = drive({});
  std::vector<Pose> ends;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends.push_back(drive(c.wounded));
    EXPECT_EQ(ends.back() == sound, c.as_sound);
  }
  // Each track weakened alone leaves the tank elsewhere.
  EXPECT_FALSE(ends[2] == ends[3]);
}

TEST(Motion, KnockedOutHullCoastsToAStop) {
  Unit u = driven(light_tank());
  u.stores.burnt_out = true;
  u.controls.throttle = 1.0;
  u.velocity = {2.0, 0.0};
  u.angular_velocity = 0.02;
  u.advance();
  EXPECT_NEAR(geom::length(u.velocity), 2.0 - 1.0 / 12.0, 1e-9);
  EXPECT_NEAR(u.angular_velocity, 0.01, 1e-12);
  for (int i = 0; i < 30; ++i) u.advance();
  EXPECT_EQ(u.velocity, Vec2{});
  EXPECT_EQ(u.angular_velocity, 0.0);
  EXPECT_EQ(u.drive_power_used, 0.0);
}

TEST(Motion, OutOfFuelNothingTurnsOrDrives) {
  Unit u = driven(light_tank());
  for (double& f : u.stores.fuel) f = 0.0;
  u.controls.throttle = 1.0;
  u.controls.aim = Vec2{0.0, 50.0};
  const double before = u.mounts[0].angle;
  run(u, 60);
  EXPECT_EQ(u.mounts[0].angle, before);
  EXPECT_EQ(u.mount_power_used, 0.0);
  EXPECT_EQ(geom::length(u.pose.pos), 0.0);
}

TEST(Motion, TurretTraversesOnlyWithItsGunner) {
  Unit u = driven(light_tank());
  u.controls.aim = Vec2{0.0, 50.0};
  const double before = u.mounts[0].angle;
  run(u, 30);
  EXPECT_NE(u.mounts[0].angle, before);
  EXPECT_GT(u.mount_power_used, 0.0);

  Unit unmanned("unmanned", 0, Brain{}, light_tank(), Pose{});
  unmanned.crew = 0;
  unmanned.crew_members.clear();
  unmanned.controls.aim = Vec2{0.0, 50.0};
  run(unmanned, 30);
  EXPECT_EQ(unmanned.mounts[0].angle, before);
  EXPECT_EQ(unmanned.mounts[0].velocity, 0.0);
}

TEST(Motion, CrewAboardATurretTurnWithIt) {
  Unit u = driven(light_tank());
  u.controls.aim = Vec2{-50.0, 50.0};
  run(u, 60);
  for (const CrewMember& m : u.crew_members) {
    if (!m.aboard) continue;
    const std::size_t k = m.aboard->mount;
    EXPECT_EQ(m.pos, u.vehicle.mounts[k].pivot + m.aboard->at.rotated(u.mounts[k].angle));
  }
}


// The running gear keeps its working lists per thread from one unit to the
// next: a unit's step gives the same bits whatever unit ran before it on
// the thread, the wheels' wear included (the wear reads the rolling
// directions the contacts took).
TEST(Motion, AUnitsStepIsTheSameWhateverUnitRanBefore) {
  const auto rolling_flat = [](const Vehicle& v, double steer) {
    Unit u = driven(v);
    u.controls.throttle = 1.0;
    u.controls.steer = steer;
    for (WheelState& w : u.wheels) {
      w.holes = 0.01;
      w.pressure = 0.1;
    }
    for (int i = 0; i < 360; ++i) u.advance();
    return u;
  };
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  struct Case {
    bool mine_out;   // mine a wreck rolling on (no contacts worked out)
    bool other_car;  // the other a car of as many wheels, else a tracked tank
    double other_steer;
    bool other_out;
    const char* why;
  };
  const Case cases[] = {
      {false, true, -0.8, false, "another car steering the other way"},
      {true, true, -0.8, false, "a wreck after a live car of as many wheels"},
      {false, true, 0.3, true, "after a wrecked car"},
      {false, false, 0.5, false, "after a tracked tank"},
      {true, false, 0.5, true, "a wreck after a wrecked tank"},
  };
  // A car of as many wheels, every one set at another angle.
  Vehicle skewed = armoured_car();
  for (Wheel& w : skewed.wheels) w.angle += 0.3;
  for (const Case& c : cases) {
    Unit alone = rolling_flat(armoured_car(), 0.6);
    Unit mine = rolling_flat(armoured_car(), 0.6);
    Unit other = rolling_flat(c.other_car ? skewed : light_tank(), c.other_steer);
    alone.stores.burnt_out = mine.stores.burnt_out = c.mine_out;
    if (c.mine_out)  // sliding sideways, so that the tyres scrub
      alone.velocity = mine.velocity = Vec2::from_angle(mine.pose.angle + 1.5) * 6.0;
    other.stores.burnt_out = c.other_out;
    for (int i = 0; i < 90; ++i) alone.advance();
    // On a thread of its own, so that the lists start empty and the first
    // step follows the other unit's.
    std::thread([&] {
      for (int i = 0; i < 90; ++i) {
        other.advance();
        mine.advance();
      }
    }).join();
    double worn = 0.0;
    for (std::size_t w = 0; w < mine.wheels.size(); ++w) {
      EXPECT_EQ(bits(mine.wheels[w].part.health), bits(alone.wheels[w].part.health)) << c.why << ", wheel " << w;
      EXPECT_EQ(bits(mine.wheels[w].pressure), bits(alone.wheels[w].pressure)) << c.why << ", wheel " << w;
      worn += 1.0 - mine.wheels[w].part.health;
    }
    EXPECT_GT(worn, 0.0) << c.why << ": the wheels wore";
    EXPECT_EQ(bits(mine.pose.pos.x), bits(alone.pose.pos.x)) << c.why;
    EXPECT_EQ(bits(mine.pose.pos.y), bits(alone.pose.pos.y)) << c.why;
    EXPECT_EQ(bits(mine.pose.angle), bits(alone.pose.angle)) << c.why;
  }
}

// ---- Moving off --------------------------------------------------------------------------

// The engines' power set to `watts` in all, shared as they share it now.
Vehicle with_power(Vehicle v, double watts) {
  double total = 0.0;
  for (const Engine& e : v.engines) total += e.power;
  for (Engine& e : v.engines) e.power *= watts / total;
  return v;
}

// Whether the drive rolls it off, found the world's way: from a standstill
// at full throttle, it goes faster after four seconds than after two by
// half again. (One that stands creeps at a steady few millimetres a
// second: the rolling resistance's impulses take most, not all, of the
// speed each step gave.)
bool rolls(const Vehicle& v) {
  Unit u = driven(v);
  u.controls.throttle = 1.0;
  run(u, 120);
  const double after_two = u.forward_speed();
  run(u, 120);
  return u.forward_speed() > 1.5 * after_two && u.forward_speed() > 0.0;
}

// A tracked vehicle stands, throttle open, while its rolling resistance at
// rest, worked out by hand from its weight on its tracks, is more than
// its power over 1 m/s: though its top speed is above 0 m/s, the drive
// pushes no harder than that from a standstill. A tenth either side of
// that power, the drive and the standing start agree.
TEST(MovingOff, ATrackedVehicleRollsOffOnlyWithMorePowerThanItsResistanceAtRest) {
  const Vehicle& tank = light_tank();
  double area = 0.0;
  for (const Track& t : tank.tracks) area += std::max(t.width, 0.0) * geom::length(t.b - t.a);
  const double weight = tank.full_mass.mass * 9.81;
  const double resistance = weight * 0.04 * (1.0 + weight / area / 80000.0);
  const StandingStart start = running::standing_start(tank);
  ASSERT_TRUE(start.power_needed());
  EXPECT_NEAR(*start.power_needed() / resistance, 1.0, 1e-12);
  for (const double share : {0.9, 1.1}) {
    const Vehicle v = with_power(tank, resistance * share);
    EXPECT_GT(v.rated_top_speed(), 0.5) << share;
    EXPECT_EQ(running::standing_start(v).moves(), share > 1.0) << share;
    EXPECT_EQ(rolls(v), share > 1.0) << share;
  }
}

// Wheels as the drive has them: one force for every driven wheel, held to
// what the least loaded of them grips. The armoured car with its power a
// tenth either side of what the standing start says it needs, and with
// ever narrower tyres (overloaded, they drag), its first wheel alone
// driven (the grip runs out before the power) or all of them (between the
// least loaded wheel's grip times four and the four wheels' grip summed
// it stands): at every step the standing start and the drive agree.
TEST(MovingOff, TheStandingStartOfWheelsSaysWhatTheDriveDoes) {
  const Vehicle& car = armoured_car();
  const std::optional<double> needed = running::standing_start(car).power_needed();
  ASSERT_TRUE(needed);
  for (const double share : {0.9, 1.1}) {
    const Vehicle v = with_power(car, *needed * share);
    EXPECT_EQ(running::standing_start(v).moves(), share > 1.0) << share;
    EXPECT_EQ(rolls(v), share > 1.0) << share;
  }
  bool grip_short = false;
  for (const bool all_driven : {false, true})
    for (const double narrow : {1.0, 0.3, 0.2, 0.19, 0.18, 0.17, 0.16, 0.15, 0.1, 0.05}) {
      Vehicle v = with_power(car, 2e6);
      for (std::size_t i = 0; i < v.wheels.size(); ++i) {
        v.wheels[i].width *= narrow;
        v.wheels[i].driven = all_driven || i == 0;
      }
      const StandingStart start = running::standing_start(v);
      grip_short = grip_short || (!start.moves() && !start.power_needed());
      EXPECT_EQ(start.moves(), rolls(v))
          << "tyres " << narrow << " as wide, " << (all_driven ? "all" : "one") << " driven";
    }
  EXPECT_TRUE(grip_short) << "no case ran out of grip";
}

}  // namespace
}  // namespace sim
