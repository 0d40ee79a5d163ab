// The compile pipeline: the placed copy, the two entries, the order of the
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/part.hpp"
// issue lists and the vehicle a design with nothing in it gives.

#include <gtest/gtest.h>

#include <numbers>

#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

using test::bare_design;

// The hull is a part even when nothing is drawn, and it equals a default `Part`, so the part list
// is never empty here. A design without running gear also counts as able to pivot.
TEST(CompilerPipeline, EmptyDesignHasOnlyTheHullAndNoIssues) {
  const Vehicle v = bare_design().compile_vehicle();
  ASSERT_EQ(v.parts.size(), 1u);
  EXPECT_EQ(v.parts[0], Part{});
  EXPECT_TRUE(v.issues.empty());
  EXPECT_TRUE(v.warnings.empty());
  EXPECT_EQ(v.empty_mass.mass, 0.0);
  EXPECT_EQ(v.full_mass.mass, 0.0);
  EXPECT_TRUE(v.turning.pivots);
}

TEST(CompilerPipeline, TurretHeldRackIsPlacedAtItsMountsRest) {
  Blueprint d = bare_design();
  d.turrets.push_back(Turret{});
  // The mount rests at a quarter turn. The rack's stored (1, 0) turns to (0, 1) and then shifts by
  // the pivot's (2, 0), which puts it at (2, 1) in the hull; its angle becomes 0.25 + π/2.
  d.mounts.push_back(Mount{"m", {2.0, 0.0}, std::numbers::pi / 2.0, 0, false, MountMode::Player});
  AmmoRack r;
  r.name = "r";
  r.pos = {1.0, 0.0};
  r.angle = 0.25;
  r.mount = 0;
  r.length = 0.5;
  r.width = 0.3;
  d.racks.push_back(r);
  AmmoRack lost = r;
  lost.mount = 7;  // no such mount: keeps its stored position
  d.racks.push_back(lost);
  const Blueprint placed = compiler::placed_copy(d);
  EXPECT_NEAR(placed.racks[0].pos.x, 2.0, 1e-12);
  EXPECT_NEAR(placed.racks[0].pos.y, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(placed.racks[0].angle, 0.25 + std::numbers::pi / 2.0);
  // The placed copy still names the mount, so a later stage can tell that the rack turns with the
  // turret although its position is now in the hull's frame.
  EXPECT_EQ(placed.racks[0].mount, std::optional<std::size_t>(0));
  EXPECT_EQ(placed.racks[1].pos, (Vec2{1.0, 0.0}));

  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(v.racks.size(), 2u);
  EXPECT_NEAR(v.racks[0].rack.pos.y, 1.0, 1e-12);
  // The compiled rack carries both poses: the placed one in `rack`, and the mount's index with the
  // pose as stored, relative to the turret, in `mount_pose`. The rack whose mount does not exist
  // has no such pose.
  ASSERT_TRUE(v.racks[0].mount_pose);
  EXPECT_EQ(v.racks[0].mount_pose->first, 0u);
  EXPECT_EQ(v.racks[0].mount_pose->second.pos, (Vec2{1.0, 0.0}));
  EXPECT_FALSE(v.racks[1].mount_pose);
  const Issue* missing = test::find_kind(v.issues, 14);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->text, "rack 'r' belongs to a turret that does not exist");
  EXPECT_EQ(missing->subject, Subject{Subject::Rack{1}});
  // Without its mount the rack's stored position has no frame to be read in, and the issue gives
  // no place.
  EXPECT_FALSE(missing->at);
}

// Nothing in this design is held by a turret, so placing it changes nothing, and the design can be
// handed as it is to the entry that expects placed parts.
TEST(CompilerPipeline, BothEntriesAgreeWithoutTurretContents) {
  Blueprint d = bare_design();
  d.add_rect(-2, -1, 2, 1);
  d.add_rect(-1.9, -0.9, 1.9, 0.9);
  d.paints.push_back({{1.95, 0.0}, test::steel});
  d.engines.push_back(Engine{"e", {0.0, 0.0}, 0.0, 200000.0});
  const Vehicle a = d.compile_vehicle();
  const Vehicle b = d.compile_placed(d);
  EXPECT_EQ(a.issues, b.issues);
  EXPECT_EQ(a.warnings, b.warnings);
  EXPECT_EQ(a.full_mass, b.full_mass);
  EXPECT_EQ(a.parts, b.parts);
}

// The issue is raised when a design has something in it but no painted region closed by lines. A
// page with nothing on it is let off, or each new design would start with a problem.
TEST(CompilerPipeline, AHullThatHoldsNoArmourIsAProblem) {
  struct Case {
    const char* what;
    void (*make)(Blueprint&);
    bool problem;
  };
  const Case cases[] = {
      {"an empty page", [](Blueprint&) {}, false},
      {"a painted square", [](Blueprint& d) { test::add_steel_square(d.lines, d.paints, {0.0, 0.0}, 2.0); }, false},
      {"a square not painted yet", [](Blueprint& d) { d.add_rect(-1.0, -1.0, 1.0, 1.0); }, true},
      // Every corner put on the axis: four lines along y = 0, the paint mark
      // between them in no face.
      {"a square collapsed onto the axis",
       [](Blueprint& d) {
         d.add_rect(-1.0, 0.0, 1.0, 0.0);
         d.paints.push_back({{0.0, 0.0}, test::steel});
         d.tracks.push_back(Track{{-1.0, 1.0}, {1.0, 1.0}, 0.3});
       },
       true},
      {"running gear and an engine, nothing drawn",
       [](Blueprint& d) {
         d.tracks.push_back(Track{{-1.0, 1.0}, {1.0, 1.0}, 0.3});
         d.engines.push_back(Engine{"e", {0.0, 0.0}, 0.0, 100000.0});
       },
       true},
  };
  for (const Case& c : cases) {
    Blueprint d = bare_design();
    c.make(d);
    const Vehicle v = d.compile_vehicle();
    const Issue* bare = test::find_kind(v.issues, issue::no_armour);
    EXPECT_EQ(bare != nullptr, c.problem) << c.what;
    // It must be listed among the issues and not also among the warnings.
    EXPECT_EQ(test::count_kind(v.warnings, issue::no_armour), 0u) << c.what;
    if (!bare) continue;
    EXPECT_EQ(bare->text, "the hull has no armour: its lines close no painted region; draw a closed outline and paint it");
    EXPECT_EQ(bare->subject, Subject{}) << c.what;
  }
}

// Sorting puts the mount first and the design's own issues, which have the default subject, last.
// The two of the design show that the sort is stable: the missing armour was raised before the
// missing steered wheels and stays ahead of it.
TEST(CompilerPipeline, IssuesEndSortedBySubjectKeepingTheirOrderWithin) {
  // The stages raise these in the order door, design (it has no armour),
  // engine, wheel, mount, design (no steered wheels).
  Blueprint d = bare_design();
  d.doors.push_back(Door{"d", {0.0, 0.0}, 0.0, 5.0});
  d.engines.push_back(Engine{"e", {5.0, 5.0}, 0.0, -1.0});
  Wheel w;
  // Just over the 3 m limit, so that the wheel raises an issue of its own.
  w.diameter = 3.2;
  w.width = 0.3;
  d.wheels.push_back(w);
  // No turret exists, so index 3 raises the missing turret, kind 3. It is raised late but heads
  // the sorted list.
  d.mounts.push_back(Mount{"m", {0.0, 0.0}, 0.0, 3, false, MountMode::Player});
  d.tracks.push_back(Track{{-1.0, 1.0}, {1.0, 1.0}, 0.3});
  d.steering = SteeringKind::Steered;
  const Vehicle v = d.compile_vehicle();
  std::vector<std::uint8_t> kinds;
  for (const Issue& i : v.issues) kinds.push_back(i.kind);
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{3, 8, 36, 45, issue::no_armour, 39}));
  EXPECT_EQ(v.issues.back().subject, Subject{});
  EXPECT_EQ(v.issues[2].text, "a wheel must be 0.2 m to 3 m across");
  EXPECT_EQ(v.issues[2].subject, (Subject{Subject::Wheel{0}}));
}

// Uses a plain `Blueprint` and not `bare_design`, which would set crew and scrap to zero: the
// default vehicle has to match a fresh design with whatever those fields start at.
TEST(CompilerPipeline, DefaultVehicleIsTheEmptyDesignCompiled) {
  const Vehicle d = compiler::empty_vehicle();
  const Vehicle c = Blueprint("").compile_vehicle();
  EXPECT_EQ(d.parts, c.parts);
  EXPECT_EQ(d.issues, c.issues);
  EXPECT_EQ(d.warnings, c.warnings);
  EXPECT_EQ(d.full_mass, c.full_mass);
  EXPECT_EQ(d.hull, c.hull);
}

}  // namespace
}  // namespace sim
