// Turrets, guns and mounts: swing circles, the rest test, gun slots, the
#include "sim/fittings/issue.hpp"
// main guns and the bare turret's mass.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

using test::bare_design;
using test::square_turret;

// Two 1 m square turrets whose swing circles (radius √0.5) overlap by `overlap`.
Blueprint two_mounts(double overlap) {
  Blueprint d = bare_design();
  d.turrets.push_back(square_turret(1.0));
  // Half the diagonal of a 1 m square: the corners lie at (±0.5, ±0.5), so the farthest point from
  // the pivot is √(0.25 + 0.25), about 0.707 m away.
  const double r = std::sqrt(0.5);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  // Circles of equal radius touch when their pivots are 2r apart, so moving the second pivot in by
  // `overlap` makes them overlap by just that much. Both mounts use turret 0, which keeps the
  // radii equal.
  d.mounts.push_back(Mount{"N", {2.0 * r - overlap, 0.0}, 0.0, 0, false, MountMode::Player});
  return d;
}

// An overlap of 12.6 mm is reported and one of 0.4 mm is not, so circles that all but touch are
// tolerated. The pair gives a single issue, not one for each of its two mounts.
TEST(CompilerMounts, SwingCirclesOverlapping) {
  struct Case {
    double overlap;
    std::size_t issues;
  } cases[] = {{0.0126, 1}, {0.0004, 0}};
  for (const Case& c : cases) {
    const Vehicle v = two_mounts(c.overlap).compile_vehicle();
    EXPECT_EQ(test::count_kind(v.issues, 4), c.issues) << c.overlap;
  }
  const Vehicle v = two_mounts(0.0126).compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 4);
  ASSERT_NE(i, nullptr);
  // The 12.6 mm overlap is rounded to whole millimetres. The text counts mounts from one, so 'N'
  // is mount 2, while the subject below holds the index from zero of the mount that comes first in
  // the design.
  EXPECT_EQ(i->text, "turning, this mount would hit 'N' (mount 2): their bodies overlap by 13 mm");
  EXPECT_EQ(i->subject, (Subject{Subject::Mount{0}}));
  ASSERT_TRUE(i->at);
  // The issue is placed midway between the two pivots: (1.4142 - 0.0126) / 2, about 0.7008 m along
  // x.
  EXPECT_NEAR(i->at->x, (2.0 * std::sqrt(0.5) - 0.0126) / 2.0, 1e-12);
}

TEST(CompilerMounts, ThreeMutuallyOverlappingMountsGiveThreeIssues) {
  Blueprint d = two_mounts(0.1);
  // The new pivot is about 1.19 m from 'A' and 1.20 m from 'N', and those two are about 1.31 m
  // apart. All three distances are below the 1.414 m at which the circles touch, so every pair
  // overlaps and gives its own issue.
  d.mounts.push_back(Mount{"C", {0.65, 1.0}, 0.0, 0, false, MountMode::Player});
  EXPECT_EQ(test::count_kind(d.compile_vehicle().issues, 4), 3u);
}

TEST(CompilerMounts, RestOverlapIsReportedAndBlocksTheMount) {
  Blueprint d = bare_design();
  d.turrets.push_back(square_turret(1.0));
  Gun g = test::gun_of(0.05);
  // The gun points backwards, along -x, so that its 2 m barrel stays away from the hull armour on
  // the right. Only the turret's own edge then makes the contact that is measured.
  d.turrets[0].guns.push_back(GunSlot{g, {0.0, 0.3}, std::numbers::pi});
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  // Hull armour reaching 3 mm into the turret's right edge.
  test::add_steel_square(d.lines, d.paints, {0.497 + 0.5, 0.0}, 1.0);
  // The hull square's left edge is at 0.997 - 0.5 = 0.497 m and the turret's right edge at 0.5 m,
  // which gives the 3.0 mm in the text.
  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(test::count_kind(v.issues, 0), 1u);
  const Issue* i = test::find_kind(v.issues, 0);
  EXPECT_EQ(i->text, "at its rest angle the mount overlaps hull armour, an engine or another mount by 3.0 mm");
  // A mount that already touches something at rest gets no traverse at all, to either side, though
  // the mount itself stays in the vehicle.
  EXPECT_TRUE(v.mounts[0].traverse.blocked);
  EXPECT_EQ(v.mounts[0].traverse.room_neg, 0.0);
  EXPECT_EQ(v.mounts[0].traverse.room_pos, 0.0);
  EXPECT_EQ(v.guns.size(), 1u);  // its guns are still compiled
}

TEST(CompilerMounts, NothingWithinReachTurnsAllTheWay) {
  Blueprint d = bare_design();
  d.turrets.push_back(square_turret(1.0));
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.3, 0, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  // The mount has no problem of its own: the design's one is the hull it lacks.
  for (const Issue& i : v.issues) EXPECT_EQ(i.kind, issue::no_armour) << i.text;
  // With no obstacle the arc is given as π to either side of its centre, and the centre is the
  // mount's rest angle of 0.3 rather than zero.
  EXPECT_TRUE(v.mounts[0].traverse.full_circle);
  EXPECT_DOUBLE_EQ(v.mounts[0].traverse.room_pos, std::numbers::pi);
  EXPECT_DOUBLE_EQ(v.mounts[0].traverse.centre, 0.3);
}

TEST(CompilerMounts, SteelTurretArmourMass) {
  Blueprint d = bare_design();
  d.turrets.push_back(square_turret(1.0));
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  // 2 × 1 m² × 7850 kg/m³ of armour and the 2000 W drive's 40 kg.
  EXPECT_NEAR(v.mounts[0].body.mass, 15700.0 + 40.0, 1e-6);
  // With no hull, crew or scrap in the design, the vehicle weighs just what its one mount does.
  EXPECT_NEAR(v.empty_mass.mass, 15740.0, 1e-6);
}

TEST(CompilerMounts, MissingTurretIsAPlaceholder) {
  Blueprint d = bare_design();
  // Two turrets exist, so index 5 is out of range in a list that is not empty.
  d.turrets.resize(2);
  d.mounts.push_back(Mount{"A", {1.0, 2.0}, 0.0, 5, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 3);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text, "the mount refers to a turret design that does not exist");
  EXPECT_EQ(i->at, (Vec2{1.0, 2.0}));
  // The mount keeps its entry, so indices into the vehicle's mounts still match the design's. It
  // falls back to a 2000 W drive of 40 kg, a radius of 5 cm and free traverse.
  EXPECT_DOUBLE_EQ(v.mounts[0].power, 2000.0);
  EXPECT_DOUBLE_EQ(v.mounts[0].radius, 0.05);
  EXPECT_DOUBLE_EQ(v.mounts[0].body.mass, 40.0);
  EXPECT_TRUE(v.mounts[0].traverse.full_circle);
}

// The limit here is 0.6 x 75 mm = 45 mm: the 50 mm gun is above it and the 37 mm gun below. The
// slots are 1 m apart so that the guns do not occupy the same space.
TEST(CompilerGuns, MainGunsAreThoseOfAtLeastSixTenthsOfTheLargestCalibre) {
  Blueprint d = bare_design();
  Turret t;
  t.guns.push_back(GunSlot{test::gun_of(0.075), {0.0, 0.0}, 0.0});
  t.guns.push_back(GunSlot{test::gun_of(0.050), {0.0, 1.0}, 0.0});
  t.guns.push_back(GunSlot{test::gun_of(0.037), {0.0, -1.0}, 0.0});
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  ASSERT_EQ(v.guns.size(), 3u);
  EXPECT_TRUE(v.guns[0].main);
  EXPECT_TRUE(v.guns[1].main);
  EXPECT_FALSE(v.guns[2].main);
  // A mount refers to its guns by their indices in the vehicle's own gun list, here in the order
  // of the turret's slots.
  EXPECT_EQ(v.mounts[0].guns, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(v.guns[0].exit, 0.0);  // no armour beside the barrel
}

// A slot with unusable numbers is reported and its gun left out, while two guns in one place are
// reported but both kept. Hence the first mount ends with no gun, and the second with two of its
// three.
TEST(CompilerGuns, SlotChecks) {
  Blueprint d = bare_design();
  Turret one;
  Gun bad = test::gun_of(0.075);
  bad.barrel_length = 0.0;
  one.guns.push_back(GunSlot{bad, {}, 0.0});
  d.turrets.push_back(one);
  Turret three;
  three.guns.push_back(GunSlot{test::gun_of(0.02), {0.0, 0.0}, 0.0});
  // The angle is infinite though the position is finite; the check covers the whole pose and
  // reports it as a position.
  three.guns.push_back(GunSlot{test::gun_of(0.02), {0.0, 1.0}, INFINITY});
  three.guns.push_back(GunSlot{test::gun_of(0.02), {0.0, 0.0}, 0.0});
  d.turrets.push_back(three);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  // Placed 9 m off, far beyond the 0.8 m barrels, so that the two mounts do not add issues about
  // each other.
  d.mounts.push_back(Mount{"B", {9.0, 0.0}, 0.0, 1, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  std::vector<std::pair<Subject, std::string>> got;
  for (const Issue& i : v.issues)
    if (i.subject != Subject{}) got.emplace_back(i.subject, i.text);  // the design's own: it has no hull
  // A turret's only gun is called just "gun"; with several, they are numbered by slot from one.
  // The third keeps its number even though the second is left out.
  const std::vector<std::pair<Subject, std::string>> want = {
      {Subject{Subject::Mount{0}}, "gun: barrel length must be a positive number"},
      {Subject{Subject::Mount{1}}, "gun 2: its position is not a number"},
      {Subject{Subject::Mount{1}}, "gun 1 and gun 3 of this turret occupy the same space"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(v.mounts[0].guns.size(), 0u);
  EXPECT_EQ(v.mounts[1].guns.size(), 2u);
}

// The square is one solid plate, so the gun at its centre has steel round both barrel and breech.
// That still makes one issue for the gun, not one for each part in the way.
TEST(CompilerGuns, ArmourInTheWayOfABarrel) {
  Blueprint d = bare_design();
  Turret t = square_turret(1.0);
  t.guns.push_back(GunSlot{test::gun_of(0.05), {0.0, 0.0}, 0.0});
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {3.0, 0.0}, 0.0, 0, false, MountMode::Player});
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 1);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text,
            "the turret's armour is in the way of its own gun; leave a slot for the barrel and room for the breech to "
            "recoil");
  EXPECT_EQ(test::count_kind(v.issues, 1), 1u);
  // The barrel starts inside the plate: sheltered all the way to the edge.
  EXPECT_GT(v.guns[0].exit, 0.0);
}

}  // namespace
}  // namespace sim
