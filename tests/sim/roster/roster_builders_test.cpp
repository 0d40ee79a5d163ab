// The roster builders: walls and ports of a hull ring, a mantlet's arc, and
// mounts numbered in the order they are added.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/roster/builders.hpp"

namespace sim {
namespace {

// Builds small hulls, mantlets and mounts whose results can be worked out by hand, and compares
// them with the geometry left in the blueprint or turret. Each hull test hands a fresh Blueprint
// to walled_hull, which adds lines and paint points to it and returns the inner corners. Several
// checks index into those lists, so the order in which the builder adds things is tested along
// with the positions. This tolerance absorbs floating-point rounding in the coordinates.
constexpr double eps = 1e-12;

void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

const Vec2 square[] = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
// One wall per edge, in edge order. Edges 1 and 3 have materials of their own, so a paint point
// given the wrong edge's material shows up.
const roster::Wall tenth[] = {{0.1, roster::steel}, {0.1, roster::hardened}, {0.1, roster::steel}, {0.1, roster::composite}};

TEST(RosterBuilders, SquareWithoutPortsPaintsEachWallOnce) {
  Blueprint d("square");
  const auto inner = roster::walled_hull(d, square, tenth, {});
  ASSERT_EQ(inner.size(), 4u);
  expect_near(inner[0], {0.1, 0.1});
  expect_near(inner[1], {0.9, 0.1});
  expect_near(inner[2], {0.9, 0.9});
  expect_near(inner[3], {0.1, 0.9});
  // Four outer edges, four inner edges and four spokes make 12, so index 8 is the first spoke and
  // a port's lines start at 12.
  EXPECT_EQ(d.lines.size(), 12u);
  ASSERT_EQ(d.paints.size(), 4u);
  // At the middle of each edge, halfway through its wall.
  expect_near(d.paints[0].at, {0.5, 0.05});
  expect_near(d.paints[1].at, {0.95, 0.5});
  expect_near(d.paints[2].at, {0.5, 0.95});
  expect_near(d.paints[3].at, {0.05, 0.5});
  EXPECT_EQ(d.paints[1].material, roster::hardened);
  EXPECT_EQ(d.paints[3].material, roster::composite);
  // Outer edges, inner edges, then spokes.
  EXPECT_EQ(d.lines[0].a, square[0]);
  EXPECT_EQ(d.lines[3].b, square[0]);
  expect_near(d.lines[8].b, inner[0]);
}

TEST(RosterBuilders, PortAddsTwoCrossLinesAndSplitsItsWall) {
  Blueprint d("square");
  const roster::Port port{{0.5, -0.3}, 0, 0.2};  // projected onto edge 0 at u = 0.5
  roster::walled_hull(d, square, tenth, {&port, 1});
  ASSERT_EQ(d.lines.size(), 14u);
  // The port is 0.2 wide around x = 0.5, which puts its sides at 0.4 and 0.6. The first cross line
  // overruns both faces of the 0.1 wall by 0.0005.
  expect_near(d.lines[12].a, {0.4, -0.0005});
  expect_near(d.lines[12].b, {0.4, 0.1005});
  expect_near(d.lines[13].a, {0.6, -0.0005});
  ASSERT_EQ(d.paints.size(), 5u);
  // Edge 0 keeps the stretches 0 to 0.4 and 0.6 to 1, with middles at 0.2 and 0.8.
  expect_near(d.paints[0].at, {0.2, 0.05});
  expect_near(d.paints[1].at, {0.8, 0.05});
}

TEST(RosterBuilders, PortAtAnEndLeavesNoMarkThere) {
  Blueprint d("square");
  const roster::Port port{{0.9995, 0.0}, 0, 0.001};  // reaches exactly to the edge's end
  roster::walled_hull(d, square, tenth, {&port, 1});
  EXPECT_EQ(d.lines.size(), 14u);
  ASSERT_EQ(d.paints.size(), 4u);  // edge 0 keeps only the stretch before the port
  EXPECT_NEAR(d.paints[0].at.x, 0.999 / 2.0, 1e-9);
}

TEST(RosterBuilders, CollinearNeighboursTakeTheOffsetOfTheStartingEdge) {
  Blueprint d("long");
  const Vec2 outline[] = {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {0.0, 1.0}};
  const roster::Wall walls[] = {{0.1, roster::steel}, {0.2, roster::steel}, {0.1, roster::steel},
                                {0.1, roster::steel}, {0.1, roster::steel}};
  const auto inner = roster::walled_hull(d, outline, walls, {});
  // Edges 0 and 1 are parallel, so their inset lines at 0.1 and 0.2 never meet. Corner 1 takes 0.2
  // from edge 1, which starts there.
  expect_near(inner[1], {1.0, 0.2});
}

TEST(RosterBuilders, HalfArcOf180IsAFullRing) {
  const Turret t = roster::mantlet("ring", {}, 0.5, 0.6, 180.0, roster::steel, 2.0);
  ASSERT_EQ(t.arcs.size(), 2u);
  EXPECT_EQ(t.arcs[0].sweep, 2.0 * std::numbers::pi);
  EXPECT_EQ(t.arcs[0].start, -std::numbers::pi);
  ASSERT_EQ(t.lines.size(), 2u);
  // The arc's ends at -pi and pi coincide, so both end lines lie on the negative x axis.
  for (const StructLine& l : t.lines) {
    EXPECT_NEAR(l.a.x, -0.5, eps);
    EXPECT_NEAR(l.b.x, -0.6, eps);
    EXPECT_NEAR(l.a.y, 0.0, eps);
  }
  EXPECT_EQ(t.drive.power, 2000.0);
  EXPECT_EQ(t.name, "ring");
}

TEST(RosterBuilders, MantletPaintsBothSidesOfItsArc) {
  const Turret t = roster::mantlet("shield", {}, 0.5, 0.7, 60.0, roster::hardened, 4.0);
  ASSERT_EQ(t.paints.size(), 2u);
  EXPECT_GT(t.paints[0].at.y, 0.0);
  EXPECT_LT(t.paints[1].at.y, 0.0);
  EXPECT_NEAR(geom::length(t.paints[0].at), 0.6, eps);
  // The angle passed in is half the arc: 60 degrees gives a sweep of 120, or two thirds of pi.
  EXPECT_NEAR(t.arcs[1].sweep, 2.0 * std::numbers::pi / 3.0, eps);
  EXPECT_EQ(t.drive.power, 4000.0);
}

TEST(RosterBuilders, MountsAreNumberedInOrder) {
  Blueprint d("mounts");
  EXPECT_EQ(roster::mount(d, "first", 1.0, 0.0, 0.0, Turret{}), 0u);
  EXPECT_EQ(roster::mount(d, "second", -1.0, 0.5, 90.0, Turret{}), 1u);
  ASSERT_EQ(d.mounts.size(), 2u);
  EXPECT_EQ(d.mounts[1].turret, 1u);
  EXPECT_EQ(d.mounts[1].rest_angle, std::numbers::pi / 2.0);
  EXPECT_FALSE(d.mounts[1].mirrored);
  EXPECT_EQ(d.mounts[1].mode, MountMode::Player);
}

}  // namespace
}  // namespace sim
