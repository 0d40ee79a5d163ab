// Shells in flight and their strikes: limits of flight, fuses going off at
#include "sim/fittings/rack.hpp"
// their points, the shooter's own unit, and what a strike leaves behind.

#include <gtest/gtest.h>
#include <numbers>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

// A round of the casemate's racks by warhead.
Shell round_with(std::size_t warhead_index) {
  // The match is on which alternative the warhead variant holds, so reordering those alternatives
  // changes what ap() and he() return. The first match is returned as a copy, which lets a test
  // alter its fuse or diameter without touching the shared casemate.
  for (const RackRound& e : test::casemate().racks[0].rounds)
    if (e.first.warhead.value.index() == warhead_index) return e.first;
  // A function that returns a value cannot use the ASSERT macros, so a missing round marks the
  // test as failed and the test runs on with an empty shell.
  ADD_FAILURE() << "no such round";
  return {};
}
Shell ap() { return round_with(0); }
Shell he() { return round_with(1); }

// Flight is along +x, so in a step of 1/60 s a shell at 600 m/s covers 10 m in x alone. The
// shooter is a unit index and 0 is the world's first unit; a test that puts its target there has
// to pass another.
Flying shell(Shell s, Vec2 pos, double speed, std::uint64_t shooter = 0) {
  Flying f;
  f.shell = std::move(s);
  f.pos = f.origin = pos;
  f.dir = {1.0, 0.0};
  f.speed = speed;
  f.shooter = shooter;
  f.seed = 99;
  return f;
}

// Five shells, one step. Reaching 600 m ends a flight (590 + 10) while 599 m does not, and a speed
// of exactly 50 m/s ends it while a hair more does not. The one starting at x = 224 goes for where
// it is, having flown just 10 m in the step.
TEST(Flight, ShellsVanishAtTheLimitsOfFlight) {
  World w = test::square();
  Shell no_drag = ap();
  // Drag goes by the shell's section, so a zero diameter leaves the speed untouched and the limits
  // can be compared exactly.
  no_drag.diameter = 0.0;
  Flying far = shell(no_drag, {0, 0}, 600.0);
  far.travelled = 590.0;  // 600 m after this step
  Flying near = far;
  near.travelled = 589.0;
  Flying slow = shell(no_drag, {0, 10}, 50.0);
  Flying quick = shell(no_drag, {0, 20}, 50.000001);
  Flying edge = shell(no_drag, {224.0, 30}, 600.0);
  w.flying = {far, near, slow, quick, edge};
  w.fly_shells();
  ASSERT_EQ(w.flying.size(), 2u);
  // The survivors keep their order: near comes first, then quick, known by its y of 20.
  EXPECT_EQ(w.flying[0].travelled, 599.0);
  EXPECT_EQ(w.flying[0].airborne, 1.0 / 60.0);
  EXPECT_EQ(w.flying[1].pos.y, 20.0);
  EXPECT_TRUE(w.shots.empty());
}

TEST(Flight, AirSlowsAShellByItsSectionAndMass) {
  World w = test::square();
  const Flying f = shell(ap(), {0, 0}, 600.0);
  w.flying = {f};
  w.fly_shells();
  ASSERT_EQ(w.flying.size(), 1u);
  const double d = f.shell.diameter;
  EXPECT_NEAR(w.flying[0].speed, 600.0 * std::exp(-0.18 * (std::numbers::pi * d * d / 4.0) / f.shell.mass * 10.0),
              1e-9);
  // The full 10 m shows that the step moves the shell at the speed it began with; the slowing is
  // felt from the next step.
  EXPECT_EQ(w.flying[0].pos, (Vec2{10.0, 0.0}));
}

TEST(Flight, ATimedFuseGoesOffAtItsPoint) {
  World w = test::square();
  Shell timed = he();
  // The delay is shorter than a step, so the burst has to be placed part of the way along the 10 m
  // path and not at its end.
  timed.fuse = Fuse{Fuse::Timed{0.01, false, 0.0}};
  w.flying = {shell(timed, {0, 0}, 600.0)};
  w.fly_shells();
  EXPECT_TRUE(w.flying.empty());
  ASSERT_EQ(w.shots.size(), 1u);
  const Shot& s = w.shots[0];
  // Without this flag a result holding no detonation would pass, as the loop would check nothing.
  bool burst = false;
  for (const Event& e : s.result.events)
    if (std::holds_alternative<EventKind::Detonation>(e.event.value)) {
      burst = true;
      EXPECT_NEAR(e.pos.x, 6.0, 0.05);  // 0.01 s at 600 m/s
    }
  EXPECT_TRUE(burst);
  EXPECT_EQ(s.shell_name, timed.name);
}

TEST(Flight, AContactBeforeTheFuseIsStruck) {
  test::Range r;
  Shell timed = he();
  // One second is 600 m of flight, far beyond this step's 10 m, so the contact 5.5 m ahead comes
  // first.
  timed.fuse = Fuse{Fuse::Timed{1.0, false, 0.0}};
  r.world.flying = {shell(timed, {-8.0, 0.0}, 600.0)};  // the target's hull begins at -2.5
  r.world.fly_shells();
  EXPECT_TRUE(r.world.flying.empty());
  ASSERT_EQ(r.world.shots.size(), 1u);
  const ShotResult& res = r.world.shots[0].result;
  ASSERT_FALSE(res.segments.empty());
  EXPECT_NEAR(res.segments[0].a.x, -8.0 + 5.5 - 0.02, 0.05);  // started 0.02 m before the contact
  EXPECT_FALSE(r.world.reports.empty());
}

TEST(Flight, AProximityFuseArmsBeforeItTriggers) {
  World w = test::square();
  w.add_unit(Unit("target", 1, Brain{Brain::Dummy{}}, test::light_tank(), Pose{{20, 6}, 0.0}));
  Shell prox = he();
  prox.fuse = Fuse{Fuse::Proximity{5.0, 100.0, false}};
  // The target is unit 0. With the default shooter the tank would count as the firing vehicle,
  // which a shell passes through early in its flight.
  Flying f = shell(prox, {0, 0}, 600.0, 7);  // fired by a unit the world has not
  w.flying = {f};
  w.fly_shells();  // not armed: it flies past
  EXPECT_EQ(w.flying.size(), 1u);
  prox.fuse = Fuse{Fuse::Proximity{5.0, 0.0, false}};
  w.flying = {shell(prox, {12, 0}, 600.0, 7)};  // its closest approach falls within this step
  w.fly_shells();
  ASSERT_TRUE(w.flying.empty());
  ASSERT_EQ(w.shots.size(), 1u);
}

// The distance flown at the start of the step decides, and 8 m itself already counts. Both shells
// start at the same place inside the hull, so nothing but that distance differs.
TEST(Flight, TheShootersOwnUnitCountsFromEightMetres) {
  World w = test::square();
  w.add_unit(Unit("shooter", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{{0, 0}, 0.0}));
  Flying inside = shell(ap(), {-1.0, 0.0}, 600.0);
  inside.travelled = 7.9;  // this step carries it beyond 8 m, but it began short of them
  w.flying = {inside};
  w.fly_shells();
  EXPECT_EQ(w.flying.size(), 1u);
  EXPECT_TRUE(w.shots.empty());
  inside.travelled = 8.0;
  w.flying = {inside};
  w.fly_shells();
  EXPECT_TRUE(w.flying.empty());
  EXPECT_EQ(w.shots.size(), 1u);
}

TEST(Strike, PointBlankPassesThroughTheFiringVehicle) {
  World w = test::square();
  w.add_unit(Unit("shooter", 0, Brain{Brain::Player{}}, test::light_tank(), Pose{{0, 0}, 0.0}));
  Flying f = shell(ap(), {-2.0, 0.0}, 600.0);
  f.travelled = 2.0;
  // Calling strike directly shows that it applies the 8 m rule itself and does not lean on
  // fly_shells for it. A shot is recorded even when nothing was hit.
  w.strike(f, 0.01);
  ASSERT_EQ(w.shots.size(), 1u);
  const Shot& s = w.shots[0];
  // It started at its position (the reach was under 0.02 m) and met nothing of its own.
  ASSERT_FALSE(s.result.segments.empty());
  EXPECT_EQ(s.result.segments[0].a, f.pos);
  EXPECT_TRUE(s.result.holes.empty());
  EXPECT_TRUE(w.reports.empty());
  EXPECT_EQ(s.unit_poses.size(), 1u);
  EXPECT_EQ(s.poses.size(), s.owners.size());

  f.travelled = 8.0;
  w.strike(f, 0.01);
  ASSERT_EQ(w.shots.size(), 2u);
  EXPECT_FALSE(w.shots[1].result.holes.empty());
  EXPECT_FALSE(w.reports.empty());
}

TEST(Strike, ASpentTimedFuseGoesOffAtOnce) {
  World w = test::square();
  Shell timed = he();
  timed.fuse = Fuse{Fuse::Timed{0.1, false, 0.0}};
  Flying f = shell(timed, {0, 0}, 600.0);
  f.airborne = 0.5;
  // The fuse ran out 0.4 s ago, so no time is left and the burst falls where the strike starts:
  // 3.0 - 0.02 = 2.98 m.
  w.strike(f, 3.0);
  ASSERT_EQ(w.shots.size(), 1u);
  bool burst = false;
  for (const Event& e : w.shots[0].result.events)
    if (std::holds_alternative<EventKind::Detonation>(e.event.value)) {
      burst = true;
      EXPECT_NEAR(e.pos.x, 2.98, 0.01);
    }
  EXPECT_TRUE(burst);
}

TEST(Strike, AnAPHitOnATankLeavesAReportAndARecord) {
  test::Range r;
  r.world.strike(shell(ap(), {-4.0, 0.3}, 700.0, 0), 1.5);
  ASSERT_EQ(r.world.shots.size(), 1u);
  const Shot& s = r.world.shots[0];
  // These lists run parallel to the result's segments and events, one unit entry for each; check
  // refuses a record whose lengths differ.
  EXPECT_EQ(s.segment_units.size(), s.result.segments.size());
  EXPECT_EQ(s.event_units.size(), s.result.events.size());
  EXPECT_TRUE(r.world.check(s));
  ASSERT_FALSE(r.world.reports.empty());
  const HitReport& rep = r.world.reports[0];
  EXPECT_EQ(rep.target, 1u);
  EXPECT_TRUE(r.world.check(rep));
  ASSERT_FALSE(rep.paths.empty());
  EXPECT_FALSE(rep.paths[0].stages.empty());
  // Reports are kept for a second: gone in the first step whose new time passes it.
  double kept_until = 0.0;
  while (!r.world.reports.empty()) {
    // Taken before the clock moves, this ends as the last time at which the report was still held,
    // while world.time ends as the first without it.
    kept_until = r.world.time;
    r.world.advance_clock();
  }
  EXPECT_LE(kept_until, 1.0);
  EXPECT_GT(r.world.time, 1.0);
}

TEST(Outside, RecordsNamingNothingAreRefused) {
  test::Range r;
  r.world.strike(shell(ap(), {-4.0, 0.3}, 700.0, 0), 1.5);
  // Each case below starts from a copy of this genuine record and spoils one thing, so a refusal
  // can be laid to that change.
  Shot s = r.world.shots.at(0);
  HitReport rep = r.world.reports.at(0);
  Shot bad = s;
  bad.shooter = 9;
  EXPECT_EQ(r.world.check(bad).error(), "The shot record's shooter names unit 9, but the world has only 2 units.");
  bad = s;
  bad.mount = 5;
  EXPECT_FALSE(r.world.check(bad));
  bad.mount = std::numeric_limits<std::uint64_t>::max();  // no gun: a cook-off
  EXPECT_TRUE(r.world.check(bad));
  bad = s;
  bad.owners[0] = Owner{Owner::Unit{1, Part{Part::Wheel{40}}}};
  EXPECT_NE(r.world.check(bad).error().find("which has no such part"), std::string::npos);
  bad = s;
  bad.owners[0] = Owner{Owner::Obstacle{3}};
  EXPECT_FALSE(r.world.check(bad));
  bad = s;
  // The length still matches here, so the refusal comes from unit 7 not existing; the next case
  // keeps good units and breaks the length.
  bad.segment_units.assign(bad.result.segments.size(), 7);
  EXPECT_FALSE(r.world.check(bad));
  bad = s;
  bad.segment_units.pop_back();
  EXPECT_FALSE(r.world.check(bad));

  HitReport worse = rep;
  // Units count from 0, so 2 is the first index past the end in a world of two.
  worse.target = 2;
  EXPECT_EQ(r.world.check(worse).error(), "The hit report's target is unit 2, but the world has only 2 units.");
  worse = rep;
  worse.parts.push_back({Part{Part::MedBay{0}}, "med bay", 0.1, false, std::nullopt});
  EXPECT_FALSE(r.world.check(worse));
  worse = rep;
  worse.crew.push_back({{0, 0}, false, 4, std::nullopt});
  EXPECT_NE(r.world.check(worse).error().find("crew member 4"), std::string::npos);

  // The writer appends a single report, and the reader takes an array, hence the brackets. The
  // spoiled report still names crew member 4, and one bad entry is enough to have the text
  // refused.
  std::string text = "[";
  hit_report::write(worse, text);
  text += "]";
  EXPECT_FALSE(r.world.reports_from_outside(text));
  text = "[";
  hit_report::write(rep, text);
  text += "]";
  EXPECT_TRUE(r.world.reports_from_outside(text));
  // The untouched shot has to survive the trip through JSON, or the refusal below would prove
  // nothing about the shooter.
  EXPECT_TRUE(r.world.shot_from_outside(json::to_value(s)));
  bad = s;
  bad.shooter = 9;
  EXPECT_FALSE(r.world.shot_from_outside(json::to_value(bad)));
}

}  // namespace
}  // namespace sim
