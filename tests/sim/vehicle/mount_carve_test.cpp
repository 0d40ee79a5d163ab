// Cutting openings out of drawn armour, and a turret's gun slots with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/design/blueprint.hpp"
#include "sim/design/material.hpp"
#include "sim/vehicle/mount.hpp"

namespace sim {
namespace {

// The lines run counter-clockwise and each starts where the one before ended, so they close into
// one outline.
std::vector<StructLine> rect(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, 0}, {{x1, y0}, {x1, y1}, 0}, {{x1, y1}, {x0, y1}, 0}, {{x0, y1}, {x0, y0}, 0}};
}

// The corners are those of rect() as a polygon, with the closing point not repeated.
std::vector<Vec2> square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Each side moves out by 0.0005 m, so a corner shifts by that much along both axes: (1, 1) becomes
// (1.0005, 1.0005).
TEST(Inflated, GrowsHalfAMillimetreOutwardInEitherWinding) {
  const std::vector<Vec2> ccw = blueprint::inflated(square(0, 0, 1, 1));
  const std::vector<Vec2> expected{{-0.0005, -0.0005}, {1.0005, -0.0005}, {1.0005, 1.0005}, {-0.0005, 1.0005}};
  ASSERT_EQ(ccw.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(ccw[i].x, expected[i].x, 1e-15);
    EXPECT_NEAR(ccw[i].y, expected[i].y, 1e-15);
  }
  // This is the same square wound clockwise. An offset that took the outward side for granted
  // would shrink it and put the first corner at +0.0005.
  const std::vector<Vec2> cw = blueprint::inflated(std::vector<Vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_NEAR(cw[0].x, -0.0005, 1e-15);
  EXPECT_NEAR(cw[0].y, -0.0005, 1e-15);
  EXPECT_TRUE(blueprint::inflated({}).empty());
}

TEST(Carve, NothingToCutChangesNothing) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{1, 1}, MaterialId{1}}};
  // carve() edits the lists in place, so a false result is checked against copies as well.
  const auto before_lines = lines;
  const auto before_paints = paints;
  const std::vector<std::vector<Vec2>> none;
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, none, table));
  // Two points enclose no area, so such a hole is skipped.
  const std::vector<std::vector<Vec2>> short_holes{{{1, 1}, {2, 1}}};
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, short_holes, table));
  const std::vector<std::vector<Vec2>> outside{square(10, 10, 11, 11)};
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, outside, table));
  EXPECT_EQ(lines, before_lines);
  EXPECT_EQ(paints, before_paints);
}

TEST(Carve, AnOpeningInsideOneFaceAddsFourLongerLines) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{0.5, 0.5}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> hole{square(1, 0.5, 2, 1.5)};
  // The outline keeps indices 0 to 3 and the sides of the opening are appended after it.
  ASSERT_TRUE(blueprint::carve(lines, {}, paints, hole, table));
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 4; i < 8; ++i) {
    EXPECT_EQ(lines[i].id, 0u);
    // A 1 m side grows to 1.001 m when the hole is inflated by half a millimetre each way, and the
    // line drawn is another 0.6 mm longer than that.
    EXPECT_NEAR(geom::length(lines[i].b - lines[i].a), 1.001 + 0.0006, 1e-9);
  }
  const Hull after = blueprint::compile_shape(lines, {}, paints, table.materials);
  EXPECT_EQ(after.material_at({0.5, 0.5}).value, 1);
  EXPECT_EQ(after.material_at({3.5, 1.5}).value, 1);
  EXPECT_EQ(after.material_at({1.5, 1.0}).value, 0);
  // A paint mark left inside the opening would fill it with material again when the shape is
  // compiled.
  for (const PaintMark& m : paints) EXPECT_FALSE(m.at.x > 1.0 && m.at.x < 2.0 && m.at.y > 0.5 && m.at.y < 1.5);
}

// A turret 2 m square with 0.2 m walls of steel; its gun's barrel runs out
// through the front wall and its recoil run back into the rear one.
Turret walled_turret() {
  Turret t;
  t.name = "T";
  t.lines = rect(-1, -1, 1, 1);
  // The inner outline makes the wall a face of its own, between 0.8 and 1 m from the centre. The
  // one paint mark at x = 0.9 lies in that ring, so the walls are steel and the inside stays
  // empty.
  const auto inner = rect(-0.8, -0.8, 0.8, 0.8);
  t.lines.insert(t.lines.end(), inner.begin(), inner.end());
  t.paints = {{{0.9, 0.0}, MaterialId{1}}};
  t.guns = {GunSlot{Gun{0.075, 3.0, 0.45, 0.4, {}}, {0.3, 0.0}, 0.0}};
  return t;
}

TEST(CarveGunSlots, CutsTheBarrelAndRecoilRunsOutOfTheArmour) {
  const MaterialTable table = MaterialTable::standard();
  Turret t = walled_turret();
  const auto arcs = t.arcs;
  ASSERT_TRUE(t.carve_gun_slots(table));
  EXPECT_EQ(t.arcs, arcs);
  // The only paint mark sat at (0.9, 0), just where the barrel's slot is cut. The rest of the wall
  // is still steel only if the carve paints what remains as well as clearing the opening.
  const Hull after = blueprint::compile_shape(t.lines, t.arcs, t.paints, table.materials);
  EXPECT_EQ(after.material_at({0.9, 0.0}).value, 0);   // where the barrel leaves
  EXPECT_EQ(after.material_at({0.9, 0.5}).value, 1);   // the rest of the front wall
  EXPECT_EQ(after.material_at({-0.9, 0.0}).value, 1);  // the recoil run stops short of the rear wall
  EXPECT_EQ(after.material_at({0.0, 0.9}).value, 1);
  // Carving again finds nothing left to cut.
  EXPECT_FALSE(t.carve_gun_slots(table));
}

TEST(CarveGunSlots, NoSoundGunsNoChange) {
  const MaterialTable table = MaterialTable::standard();
  Turret none = walled_turret();
  none.guns.clear();
  EXPECT_FALSE(none.carve_gun_slots(table));
  Turret broken = walled_turret();
  // A NaN calibre gives the slot no width, so this gun must cut nothing and must not put NaN into
  // the drawing.
  broken.guns[0].gun.caliber = std::nan("");
  const Turret before = broken;
  EXPECT_FALSE(broken.carve_gun_slots(table));
  EXPECT_EQ(broken.lines, before.lines);  // (a NaN calibre makes the whole design unequal to itself)
  EXPECT_EQ(broken.paints, before.paints);
}

}  // namespace
}  // namespace sim
