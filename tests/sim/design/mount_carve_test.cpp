// Cutting openings out of drawn armour, and a turret's gun slots with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/design/mount.hpp"

namespace sim {
namespace {

std::vector<StructLine> rect(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, {x1, y0}, 0}, {{x1, y0}, {x1, y1}, 0}, {{x1, y1}, {x0, y1}, 0}, {{x0, y1}, {x0, y0}, 0}};
}

std::vector<Vec2> square_corners(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(Inflated, GrowsHalfAMillimetreOutwardInEitherWinding) {
  const std::vector<Vec2> ccw = blueprint::inflated(square_corners(0, 0, 1, 1));
  const std::vector<Vec2> expected{{-0.0005, -0.0005}, {1.0005, -0.0005}, {1.0005, 1.0005}, {-0.0005, 1.0005}};
  ASSERT_EQ(ccw.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(ccw[i].x, expected[i].x, 1e-15);
    EXPECT_NEAR(ccw[i].y, expected[i].y, 1e-15);
  }
  const std::vector<Vec2> cw = blueprint::inflated(std::vector<Vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_NEAR(cw[0].x, -0.0005, 1e-15);
  EXPECT_NEAR(cw[0].y, -0.0005, 1e-15);
  EXPECT_TRUE(blueprint::inflated({}).empty());
}

TEST(Carve, NothingToCutChangesNothing) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{1, 1}, MaterialId{1}}};
  const auto before_lines = lines;
  const auto before_paints = paints;
  const std::vector<std::vector<Vec2>> none;
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, none, table));
  const std::vector<std::vector<Vec2>> short_holes{{{1, 1}, {2, 1}}};
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, short_holes, table));
  const std::vector<std::vector<Vec2>> outside{square_corners(10, 10, 11, 11)};
  EXPECT_FALSE(blueprint::carve(lines, {}, paints, outside, table));
  EXPECT_EQ(lines, before_lines);
  EXPECT_EQ(paints, before_paints);
}

TEST(Carve, AnOpeningInsideOneFaceAddsFourLongerLines) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{0.5, 0.5}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> hole{square_corners(1, 0.5, 2, 1.5)};
  ASSERT_TRUE(blueprint::carve(lines, {}, paints, hole, table));
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 4; i < 8; ++i) {
    EXPECT_EQ(lines[i].id, 0u);
    EXPECT_NEAR(geom::length(lines[i].b - lines[i].a), 1.001 + 0.0006, 1e-9);
  }
  const Hull after = blueprint::compile_shape(lines, {}, paints, table.materials);
  EXPECT_EQ(after.material_at({0.5, 0.5}).value, 1);
  EXPECT_EQ(after.material_at({3.5, 1.5}).value, 1);
  EXPECT_EQ(after.material_at({1.5, 1.0}).value, 0);
  for (const PaintMark& m : paints) EXPECT_FALSE(m.at.x > 1.0 && m.at.x < 2.0 && m.at.y > 0.5 && m.at.y < 1.5);
}

TEST(OutlineLines, LeavesOutOnlyTheEdgesWhollyInsideTheOthers) {
  const auto count = [](std::vector<std::vector<Vec2>> polygons) { return blueprint::outline_lines(polygons).size(); };
  EXPECT_EQ(count({square_corners(0, 0, 1, 1), square_corners(2, 0, 3, 1)}), 8u);  // apart
  EXPECT_EQ(count({square_corners(0, 0, 4, 4), square_corners(1, 1, 2, 2)}), 4u);  // the small one inside
  EXPECT_EQ(count({square_corners(0, 0, 2, 2), square_corners(1, 1, 3, 3)}), 8u);  // each edge reaches the outline in part
  EXPECT_EQ(count({square_corners(0, 0, 1, 1), square_corners(0, 0, 1, 1)}), 8u);  // a repeat: on each other's edges, not inside
  EXPECT_EQ(count({square_corners(0, 0, 1, 1), {{0, 0}, {1, 0}}}), 4u);    // fewer than three corners
  // Edges inside two others together but neither alone: the third
  // square's bottom runs through the first and on into the second, and the
  // first's and second's facing sides lie inside each other.
  EXPECT_EQ(count({square_corners(0, -1, 2, 1), square_corners(1.5, -1, 4, 1), square_corners(1, 0, 3, 0.5)}), 6u);
}

// Openings fanned round a point, each overlapping its neighbours, with a
// smaller one inside each, as a turret's sweep cuts the parts it turns:
// along the outline the carve leaves the same armour with fewer lines.
TEST(Carve, AlongTheOutlineLeavesTheSameArmour) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> walls = rect(-2, -2, 2, 2);
  const auto inner = rect(-1.8, -1.8, 1.8, 1.8);
  walls.insert(walls.end(), inner.begin(), inner.end());
  const std::vector<PaintMark> marks{{{1.9, 0.0}, MaterialId{1}}};
  std::vector<std::vector<Vec2>> fan;
  for (int k = 0; k < 16; ++k)
    for (const std::vector<Vec2>& part : {square_corners(1.0, -0.3, 1.95, 0.3), square_corners(1.2, -0.15, 1.9, 0.15)}) {
      std::vector<Vec2>& turned = fan.emplace_back();
      for (const Vec2 p : part) turned.push_back(p.rotated(0.1 * k));
    }
  const Hull shape = blueprint::compile_shape(walls, {}, marks, table.materials);
  std::vector<StructLine> every_lines = walls, outline_lines = walls;
  std::vector<PaintMark> every_marks = marks, outline_marks = marks;
  ASSERT_TRUE(blueprint::carve(every_lines, {}, every_marks, fan, shape));
  ASSERT_TRUE(blueprint::carve(outline_lines, {}, outline_marks, fan, shape, blueprint::CutAlong::Outline));
  EXPECT_LT(outline_lines.size(), every_lines.size());
  const Hull every = blueprint::compile_shape(every_lines, {}, every_marks, table.materials);
  const Hull outline = blueprint::compile_shape(outline_lines, {}, outline_marks, table.materials);
  int cut = 0;
  for (double x = -1.995; x < 2.0; x += 0.02)
    for (double y = -1.995; y < 2.0; y += 0.02) {
      const Vec2 p{x, y};
      EXPECT_EQ(every.material_at(p).value, outline.material_at(p).value) << x << ", " << y;
      if (shape.material_at(p).value != 0 && every.material_at(p).value == 0) ++cut;
    }
  EXPECT_GT(cut, 50);  // the fan reaches the walls over a quarter of a turn
}

// A turret 2 m square with 0.2 m walls of steel; its gun's barrel runs out
// through the front wall and its recoil run back into the rear one.
Turret walled_turret() {
  Turret t;
  t.name = "T";
  t.lines = rect(-1, -1, 1, 1);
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
  broken.guns[0].gun.caliber = std::nan("");
  const Turret before = broken;
  EXPECT_FALSE(broken.carve_gun_slots(table));
  EXPECT_EQ(broken.lines, before.lines);  // (a NaN calibre makes the whole design unequal to itself)
  EXPECT_EQ(broken.paints, before.paints);
}

}  // namespace
}  // namespace sim
