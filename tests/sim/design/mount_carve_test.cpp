// Cutting openings out of drawn armour, and a turret's gun slots with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/design/mount.hpp"
#include "tests/sim/design/carve_reference.hpp"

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
  std::vector<StructArc> no_arcs;
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{1, 1}, MaterialId{1}}};
  const auto before_lines = lines;
  const auto before_paints = paints;
  const std::vector<std::vector<Vec2>> none;
  EXPECT_FALSE(blueprint::carve(lines, no_arcs, paints, none, table));
  const std::vector<std::vector<Vec2>> short_holes{{{1, 1}, {2, 1}}};
  EXPECT_FALSE(blueprint::carve(lines, no_arcs, paints, short_holes, table));
  const std::vector<std::vector<Vec2>> outside{square_corners(10, 10, 11, 11)};
  EXPECT_FALSE(blueprint::carve(lines, no_arcs, paints, outside, table));
  EXPECT_EQ(lines, before_lines);
  EXPECT_EQ(paints, before_paints);
  EXPECT_TRUE(no_arcs.empty());
}

TEST(Carve, AnOpeningInsideOneFaceAddsFourLongerLines) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructArc> no_arcs;
  std::vector<StructLine> lines = rect(0, 0, 4, 2);
  std::vector<PaintMark> paints{{{0.5, 0.5}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> hole{square_corners(1, 0.5, 2, 1.5)};
  ASSERT_TRUE(blueprint::carve(lines, no_arcs, paints, hole, table));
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

// Whether p lies inside the polygon, by the even-odd rule.
bool holds(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// Openings fanned round a point, each overlapping its neighbours, with a
// smaller one inside each, as a turret's sweep cuts the parts it turns:
// along the rim the carve leaves armour exactly where no grown opening
// reaches, with fewer lines than along every edge and none inside the cut.
TEST(Carve, AlongTheRimLeavesArmourWhereNoOpeningReachesAndNoLineInTheCut) {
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
  std::vector<StructLine> every_lines = walls, rim_lines = walls;
  std::vector<StructArc> every_arcs, rim_arcs;
  std::vector<PaintMark> every_marks = marks, rim_marks = marks;
  ASSERT_TRUE(blueprint::carve(every_lines, every_arcs, every_marks, fan, shape));
  ASSERT_TRUE(blueprint::carve(rim_lines, rim_arcs, rim_marks, fan, shape, blueprint::CutAlong::Rim));
  EXPECT_LT(rim_lines.size(), every_lines.size());
  EXPECT_TRUE(every_arcs.empty());
  const Hull rim = blueprint::compile_shape(rim_lines, rim_arcs, rim_marks, table.materials);
  // Away from the lines (the rim is drawn within 0.2 mm of the openings'
  // outline, on a 0.1 mm grid): armour where it was and no opening grown by
  // half a millimetre holds the point, none elsewhere.
  std::vector<std::vector<Vec2>> grown;
  for (const std::vector<Vec2>& f : fan) grown.push_back(blueprint::inflated(f));
  std::vector<StructLine> drawn = rim_lines;
  for (const StructArc& a : rim_arcs)
    for (const auto& [from, to] : a.segments()) drawn.push_back({from, to, 0});
  const auto clear_of_lines = [&](Vec2 p) {
    for (const StructLine& l : drawn)
      if (geom::point_segment_distance(p, l.a, l.b) < 0.0005) return false;
    return true;
  };
  int cut = 0;
  for (double x = -1.995; x < 2.0; x += 0.02)
    for (double y = -1.995; y < 2.0; y += 0.02) {
      const Vec2 p{x, y};
      if (!clear_of_lines(p)) continue;
      const bool opened = std::ranges::any_of(grown, [&](const std::vector<Vec2>& g) { return holds(g, p); });
      const std::uint16_t expected = opened ? 0 : shape.material_at(p).value;
      EXPECT_EQ(rim.material_at(p).value, expected) << x << ", " << y;
      if (shape.material_at(p).value != 0 && opened) ++cut;
    }
  EXPECT_GT(cut, 50);  // the fan reaches the walls over a quarter of a turn
  // Every line the rim adds has armour on one side and the cut on the other.
  for (std::size_t k = walls.size(); k < drawn.size(); ++k) {
    const StructLine& l = drawn[k];
    const Vec2 along = l.b - l.a;
    if (geom::length(along) < 0.002) continue;
    const Vec2 n = Vec2{-along.y, along.x} * (0.0005 / geom::length(along));
    const Vec2 mid = (l.a + l.b) * 0.5;
    EXPECT_NE(rim.material_at(mid + n).value == 0, rim.material_at(mid - n).value == 0)
        << "line " << k << " at " << mid.x << ", " << mid.y;
  }
}

// An opening whose side runs a tenth of a millimetre from a line already
// drawn: that stretch is the line's, and the sides that stop short of it
// are joined to it, so the opening closes and its armour goes; the plain
// carving and the one along every edge agree on what is left.
TEST(Carve, AlongTheRimASideOnALineOfTheDrawingIsJoinedToIt) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(-1, -1, 1, 1);
  lines.push_back({{-0.5, 0.0006}, {0.5, 0.0006}, 0});  // the grown top side runs 0.1 mm below it
  const std::vector<PaintMark> marks{{{0.9, 0.9}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> holes{square_corners(-0.3, -0.3, 0.3, 0.0)};
  std::vector<StructLine> rim = lines, plain = lines, every = lines;
  std::vector<StructArc> rim_arcs, plain_arcs, every_arcs;
  std::vector<PaintMark> rim_marks = marks, plain_marks = marks, every_marks = marks;
  ASSERT_TRUE(blueprint::carve(rim, rim_arcs, rim_marks, holes, table, blueprint::CutAlong::Rim));
  ASSERT_TRUE(carve_reference::carve(plain, plain_arcs, plain_marks, holes, table, blueprint::CutAlong::Rim));
  ASSERT_TRUE(blueprint::carve(every, every_arcs, every_marks, holes, table));
  EXPECT_EQ(rim, plain);
  EXPECT_EQ(rim_arcs, plain_arcs);
  EXPECT_EQ(rim_marks, plain_marks);
  const Hull cut = blueprint::compile_shape(rim, {}, rim_marks, table.materials);
  const Hull every_cut = blueprint::compile_shape(every, {}, every_marks, table.materials);
  for (double x = -0.995; x < 1.0; x += 0.01)
    for (double y = -0.995; y < 1.0; y += 0.01) {
      const Vec2 p{x, y};
      const bool opened = std::fabs(x) < 0.3 && y > -0.3 && y < 0.0;
      EXPECT_EQ(cut.material_at(p).value, opened ? 0 : 1) << x << ", " << y;
      EXPECT_EQ(cut.material_at(p).value, every_cut.material_at(p).value) << x << ", " << y;
    }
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

namespace sim {
namespace {

// A grown polygon holds every point within the distance of the one it was
// grown from, and a sharp corner reaches little farther than the mitre
// limit: a circle's trapezoids come as slivers a degree or two sharp, whose
// mitres reached centimetres.
TEST(GrownBy, HoldsTheDistanceRoundEveryCornerAndCutsSharpCornersSquare) {
  const double d = 0.0005;
  const std::vector<std::vector<Vec2>> shapes{
      square_corners(0, 0, 1, 1),
      {{0, 0}, {1, 0}, {0.98, 0.02}},                                   // a sliver, its sharp corners about 1 degree
      {{-0.0156, -0.8998}, {0.0201, -0.8998}, {0.0308, -0.8994}, {-0.0335, -0.8994}},  // a ring's tip trapezoid
      {{0, 0}, {0, 1}, {1, 1}, {1, 0}},                                   // clockwise
  };
  for (const std::vector<Vec2>& shape : shapes) {
    const std::vector<Vec2> grown = blueprint::grown_by(shape, d);
    const auto inside = [&](Vec2 p) {
      bool in = false;
      for (std::size_t i = 0, j = grown.size() - 1; i < grown.size(); j = i++)
        if ((grown[i].y > p.y) != (grown[j].y > p.y) &&
            p.x < (grown[j].x - grown[i].x) * (p.y - grown[i].y) / (grown[j].y - grown[i].y) + grown[i].x)
          in = !in;
      return in;
    };
    for (const Vec2 c : shape) {
      for (int k = 0; k < 72; ++k) {
        const double a = k * 2.0 * 3.141592653589793 / 72.0;
        EXPECT_TRUE(inside(c + Vec2{std::cos(a), std::sin(a)} * (d * 0.999))) << c.x << ", " << c.y << " at " << k;
      }
    }
    for (const Vec2 g : grown) {
      double nearest = 1e9;
      for (std::size_t i = 0; i < shape.size(); ++i)
        nearest = std::min(nearest, geom::point_segment_distance(g, shape[i], shape[(i + 1) % shape.size()]));
      // A cut corner stands on the pushed edges, the limit along the corner's
      // bisector: at most the limit and the distance at right angles off it.
      EXPECT_LE(nearest, std::hypot(blueprint::mitre_limit, 1.0) * d * 1.0001) << g.x << ", " << g.y;
    }
  }
  // A square's corners are mitred as before, four corners in four out.
  EXPECT_EQ(blueprint::grown_by(square_corners(0, 0, 1, 1), d).size(), 4u);
}

// The hull of a gun's recoil run at two steps of a quarter turn, as the
// clear path sweeps it: two of its edges lie in line to a millionth of a
// radian, with a short one between. Grown by the sweep's margin and then by
// the carve's half millimetre, it stays the hull grown by the two: each
// corner moved less than the mitre limit allows, and still convex. The
// crossing of the two edges' moved lines, rounded, once stepped a corner
// back 0.12 mm; the next grow made that a spike 2.6e8 m long, and the cut
// drew two lines 3 m long across armour nothing swept.
TEST(GrownBy, EdgesNearlyInLineKeepTheirCorners) {
  const std::vector<Vec2> hull{{1.4569677081207659, 4.7574803081959116}, {1.4628611314823738, 4.6487825102110927},
                               {1.5191999999999999, 4.6229856459330145}, {1.5191999999999999, 4.7334500000000004},
                               {1.5076000000000001, 4.7385000000000002}, {1.4975999999999998, 4.742457446808511},
                               {1.4790236831993042, 4.7496554720095716}, {1.4786148421962342, 4.7498076989888949},
                               {1.4671672941102747, 4.7540700544099295}};
  const double first = 0.0015 + 0.00029843304384507597, total = first + 0.0005;
  const std::vector<Vec2> grown = blueprint::inflated(blueprint::grown_by(hull, first));
  ASSERT_EQ(grown.size(), hull.size());
  for (std::size_t i = 0; i < grown.size(); ++i) {
    double nearest = 1e9;
    for (std::size_t k = 0; k < hull.size(); ++k)
      nearest = std::min(nearest, geom::point_segment_distance(grown[i], hull[k], hull[(k + 1) % hull.size()]));
    EXPECT_LE(nearest, blueprint::mitre_limit * total) << i;
    const Vec2 a = grown[i], b = grown[(i + 1) % grown.size()], c = grown[(i + 2) % grown.size()];
    EXPECT_GE(geom::cross(b - a, c - b), -1e-12) << i;  // counter-clockwise, as the hull
  }
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// A turret ring drawn as two circles, its armour's trapezoids carved out of
// a solid plate, as the rest fix of a mount on a hull without a floor does:
// hundreds of slivers, one per corner height, each grown half a millimetre.
// The plain carving (every opening against every other, each edge against
// every line) makes the same drawing to the bit; the ring comes out as one
// opening with nothing left in it and no line inside it, the plate round
// it and the disc within it keep their armour.
TEST(Carve, ARingsTrapezoidsComeOutOfAPlateAsOneClearOpening) {
  const MaterialTable table = MaterialTable::standard();
  const std::vector<StructLine> plate = rect(-3, -2, 3, 2);
  const std::vector<PaintMark> marks{{{-2.9, 0.0}, MaterialId{1}}};
  std::vector<StructArc> ring;
  for (const double r : {0.8, 0.9}) ring.push_back({{0.0, 0.0}, r, 0.0, 2.0 * 3.141592653589793, 0});
  const Hull turret = blueprint::compile_shape({}, ring, std::vector<PaintMark>{{{0.85, 0.0}, MaterialId{1}}},
                                               table.materials);
  std::vector<std::vector<Vec2>> holes;
  for (const auto& [quad, material] : solid_quads(turret)) holes.emplace_back(quad.begin(), quad.end());
  ASSERT_GT(holes.size(), 500u);

  std::vector<StructLine> lines = plate, plain_lines = plate;
  std::vector<StructArc> arcs, plain_arcs;
  std::vector<PaintMark> paints = marks, plain_paints = marks;
  ASSERT_TRUE(blueprint::carve(lines, arcs, paints, holes, table, blueprint::CutAlong::Rim));
  ASSERT_TRUE(carve_reference::carve(plain_lines, plain_arcs, plain_paints, holes, table, blueprint::CutAlong::Rim));
  EXPECT_EQ(lines, plain_lines);
  EXPECT_EQ(arcs, plain_arcs);
  EXPECT_EQ(paints, plain_paints);

  const Hull after = blueprint::compile_shape(lines, arcs, paints, table.materials);
  for (int k = 0; k < 720; ++k) {
    const Vec2 u{std::cos(k * 3.141592653589793 / 360.0), std::sin(k * 3.141592653589793 / 360.0)};
    for (const double r : {0.7998, 0.81, 0.85, 0.89, 0.9002}) EXPECT_EQ(after.material_at(u * r).value, 0) << k << " " << r;
    for (const double r : {0.0, 0.5, 0.798, 0.902, 1.2}) EXPECT_EQ(after.material_at(u * r).value, 1) << k << " " << r;
  }
  // The plate, the disc and the ring between them are the only regions
  // bigger than crumbs of the grid along the rim.
  std::size_t regions = 0;
  for (std::size_t f = 1; f < after.arrangement.faces.size(); ++f) {
    const Face& face = after.arrangement.faces[f];
    if (face.net_area > 1e-7) ++regions;
    else EXPECT_LE(std::max(face.max.x - face.min.x, face.max.y - face.min.y), 0.0015) << f;
  }
  EXPECT_EQ(regions, 3u);
  // Each circle of the ring comes out as one arc round the pivot, a line
  // for each of hundreds of corners as it was drawn before.
  EXPECT_EQ(lines.size(), plate.size());
  ASSERT_EQ(arcs.size(), 2u);
  for (const StructArc& a : arcs) {
    EXPECT_TRUE(a.is_full_circle());
    EXPECT_LT(geom::length(a.center), 0.0001);
    EXPECT_TRUE(std::fabs(a.radius - 0.7995) < 0.0002 || std::fabs(a.radius - 0.9005) < 0.0002) << a.radius;
  }
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The ring's trapezoids, as the rest fix of a mount gives them.
std::vector<std::vector<Vec2>> ring_quads(const MaterialTable& table) {
  std::vector<StructArc> ring;
  for (const double r : {0.8, 0.9}) ring.push_back({{0.0, 0.0}, r, 0.0, 2.0 * 3.141592653589793, 0});
  const Hull turret = blueprint::compile_shape({}, ring, std::vector<PaintMark>{{{0.85, 0.0}, MaterialId{1}}},
                                               table.materials);
  std::vector<std::vector<Vec2>> out;
  for (const auto& [quad, material] : solid_quads(turret)) out.emplace_back(quad.begin(), quad.end());
  return out;
}

// The ring cut out of a plate, then cut again from holes standing 1.5 mm
// farther out, as a clear path's shapes stand beyond the parts they sweep:
// the first cut's circles bound the armour between, outside the parts, so
// the second cuts nothing and draws no circle beside the first. Told to
// leave nothing to the drawing, it draws the ring again 1.5 mm out.
TEST(Carve, ASecondCutOfARingWithMoreRoomDrawsNothingBesideTheFirst) {
  const MaterialTable table = MaterialTable::standard();
  const std::vector<std::vector<Vec2>> quads = ring_quads(table);
  std::vector<StructLine> lines = rect(-3, -2, 3, 2);
  std::vector<StructArc> arcs;
  std::vector<PaintMark> paints{{{-2.9, 0.0}, MaterialId{1}}};
  ASSERT_TRUE(blueprint::carve(lines, arcs, paints, quads, table, blueprint::CutAlong::Rim));
  std::vector<std::vector<Vec2>> wider;
  for (const std::vector<Vec2>& q : quads) wider.push_back(blueprint::grown_by(q, 0.0015));
  const auto lines_before = lines;
  const auto arcs_before = arcs;
  const auto paints_before = paints;
  EXPECT_FALSE(blueprint::carve(lines, arcs, paints, wider, table, blueprint::CutAlong::Rim, 0.0015));
  EXPECT_EQ(lines, lines_before);
  EXPECT_EQ(arcs, arcs_before);
  EXPECT_EQ(paints, paints_before);
  // The sliver between the circles and the wider holes stays armour, the ring itself stays empty.
  const Hull after = blueprint::compile_shape(lines, arcs, paints, table.materials);
  for (int k = 0; k < 360; ++k) {
    const Vec2 u{std::cos(k * 3.141592653589793 / 180.0), std::sin(k * 3.141592653589793 / 180.0)};
    EXPECT_EQ(after.material_at(u * 0.9012).value, 1) << k;
    EXPECT_EQ(after.material_at(u * 0.7988).value, 1) << k;
    EXPECT_EQ(after.material_at(u * 0.85).value, 0) << k;
  }
  std::vector<StructLine> anew = lines;
  std::vector<StructArc> anew_arcs = arcs;
  std::vector<PaintMark> anew_paints = paints;
  ASSERT_TRUE(blueprint::carve(anew, anew_arcs, anew_paints, wider, table, blueprint::CutAlong::Rim, std::nullopt));
  EXPECT_GT(anew_arcs.size(), arcs.size());
}

// A hole already cut in a plate, and a strip of the plate a millimetre
// wide that runs from the hole's wall 70 cm into it; an opening covers the
// strip and stands 0.8 mm beyond the wall, with 1.2 mm of room. Along the rim the armour ends at the wall
// within the room, the strip's root too: left to the drawing, the strip
// would stay, so it is cut with the rest of the rim, as the plain carving
// cuts it.
TEST(Carve, ArmourBoundedAtTheRimThatRunsOnIntoTheOpeningIsCut) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(-1, -1, 1, 1);
  const std::vector<Vec2> hole{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5},
                               {-0.5, 0.0005}, {0.2, 0.0005}, {0.2, -0.0005}, {-0.5, -0.0005}};
  for (std::size_t k = 0; k < hole.size(); ++k) lines.push_back({hole[k], hole[(k + 1) % hole.size()], 0});
  const std::vector<PaintMark> marks{{{-0.9, 0.0}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> opening{square_corners(-0.5008, -0.3, 0.3, 0.3)};
  std::vector<StructLine> cut = lines, plain = lines;
  std::vector<StructArc> cut_arcs, plain_arcs;
  std::vector<PaintMark> cut_marks = marks, plain_marks = marks;
  ASSERT_TRUE(blueprint::carve(cut, cut_arcs, cut_marks, opening, table, blueprint::CutAlong::Rim, 0.0012));
  ASSERT_TRUE(carve_reference::carve(plain, plain_arcs, plain_marks, opening, table, blueprint::CutAlong::Rim, 0.0012));
  EXPECT_EQ(cut, plain);
  EXPECT_EQ(cut_arcs, plain_arcs);
  EXPECT_EQ(cut_marks, plain_marks);
  const Hull after = blueprint::compile_shape(cut, cut_arcs, cut_marks, table.materials);
  for (const double x : {-0.49, -0.3, 0.0, 0.19}) EXPECT_EQ(after.material_at({x, 0.0}).value, 0) << x;
  EXPECT_EQ(after.material_at({-0.9, 0.0}).value, 1);
  EXPECT_EQ(after.material_at({-0.6, 0.2}).value, 1);
  EXPECT_EQ(after.material_at({0.4, 0.0}).value, 0);
  EXPECT_EQ(after.material_at({0.1, 0.0}).value, 0);
}

// A wall strip 10 cm thick (two rectangles, armour between them) and an
// opening that crosses its right side at a slant and stands 1 mm past the
// outer wall, with 2 mm of room. Near the outer wall every point of the
// opening's sides lies within the room of that wall; the cut still runs
// along each side from wall to wall, each line ending on the walls it
// meets (0.3 mm past them), with no stub joining a side that stopped short.
TEST(Carve, AlongTheRimASideCrossingAWallAtASlantEndsOnIt) {
  const MaterialTable table = MaterialTable::standard();
  std::vector<StructLine> lines = rect(-1, -1, 1, 1);
  for (const StructLine& l : rect(-0.9, -0.9, 0.9, 0.9)) lines.push_back(l);
  const std::vector<PaintMark> marks{{{-0.95, 0.0}, MaterialId{1}}};
  const std::vector<std::vector<Vec2>> opening{{{0.8, -0.02}, {1.001, -0.17}, {1.001, 0.17}, {0.8, 0.02}}};
  std::vector<StructLine> cut = lines, plain = lines;
  std::vector<StructArc> cut_arcs, plain_arcs;
  std::vector<PaintMark> cut_marks = marks, plain_marks = marks;
  ASSERT_TRUE(blueprint::carve(cut, cut_arcs, cut_marks, opening, table, blueprint::CutAlong::Rim, 0.002));
  ASSERT_TRUE(carve_reference::carve(plain, plain_arcs, plain_marks, opening, table, blueprint::CutAlong::Rim, 0.002));
  EXPECT_EQ(cut, plain);
  EXPECT_EQ(cut_arcs, plain_arcs);
  EXPECT_EQ(cut_marks, plain_marks);
  EXPECT_TRUE(cut_arcs.empty());
  ASSERT_EQ(cut.size(), lines.size() + 2);
  for (std::size_t i = lines.size(); i < cut.size(); ++i) {
    const double lo = std::min(cut[i].a.x, cut[i].b.x), hi = std::max(cut[i].a.x, cut[i].b.x);
    EXPECT_NEAR(lo, 0.9, 0.0003) << i;
    EXPECT_NEAR(hi, 1.0, 0.0003) << i;
    EXPECT_GT(hi, 1.0) << i;
  }
  const Hull after = blueprint::compile_shape(cut, cut_arcs, cut_marks, table.materials);
  for (const double x : {0.901, 0.95, 0.999}) EXPECT_EQ(after.material_at({x, 0.0}).value, 0) << x;
  for (const double y : {-0.3, 0.3}) EXPECT_EQ(after.material_at({0.95, y}).value, 1) << y;
}

}  // namespace
}  // namespace sim
