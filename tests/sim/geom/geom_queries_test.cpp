// Segment crossings, point distances, polygon separation and the box's
// shortest way out of a polygon.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/core/rng.hpp"
#include "sim/geom/geom.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/numbers.hpp"

namespace sim::geom {
namespace {

// Corners run counter-clockwise and sit on whole numbers, so many of the distances and depths
// expected below have no rounding in them and can be compared exactly.
const std::vector<Vec2> unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Builds a fresh list with the corner order kept, so the edge directions stay the same.
// shifted(unit_square, {1.5, 0}) spans x from 1.5 to 2.5, which leaves 0.5 between it and the
// square's right side; an empty polygon stays empty.
std::vector<Vec2> shifted(const std::vector<Vec2>& polygon, Vec2 by) {
  std::vector<Vec2> out;
  for (const Vec2 p : polygon) out.push_back(p + by);
  return out;
}

// The expected pair holds the fraction along p1 to p2 first, then the fraction along q1 to q2. In
// the quarter case the segments meet at (1, 0), which is 1 of 4 m along the first and 1 of 4 m
// along the second.
TEST(SegmentSegment, CrossingParameters) {
  struct Case {
    const char* why;
    Vec2 p1, p2, q1, q2;
    std::optional<std::pair<double, double>> expected;
  };
  // Both ends belong to a segment, so fractions of exactly 0 and 1 are still hits. The nearly
  // parallel pair does cross, at (0.55, 0), but its directions (1, 0) and (0.1, 2e-15) have a
  // cross product of only 2e-15, and that is treated as parallel.
  const Case cases[] = {
      {"diagonals cross in the middle", {0, 0}, {2, 2}, {0, 2}, {2, 0}, std::pair{0.5, 0.5}},
      {"ends meet: exactly 1 and 0", {0, 0}, {1, 0}, {1, 0}, {1, 1}, std::pair{1.0, 0.0}},
      {"first segment's start on the second", {0, 0}, {1, 0}, {0, -1}, {0, 1}, std::pair{0.0, 0.5}},
      {"crossing a quarter along", {0, 0}, {4, 0}, {1, -1}, {1, 3}, std::pair{0.25, 0.25}},
      {"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, std::nullopt},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, std::nullopt},
      {"nearly parallel: cross product below 1e-14", {0, 0}, {1, 0}, {0.5, -1e-15}, {0.6, 1e-15}, std::nullopt},
      {"lines cross beyond the first's end", {0, 0}, {1, 0}, {2, -1}, {2, 1}, std::nullopt},
      {"lines cross before the second's start", {0, 0}, {1, 0}, {0.5, 1}, {0.5, 2}, std::nullopt},
      {"zero-length segment", {0, 0}, {0, 0}, {-1, -1}, {1, 1}, std::nullopt},
      {"NaN end", {nan, 0}, {1, 0}, {0.5, -1}, {0.5, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segment_segment(c.p1, c.p2, c.q1, c.q2), c.expected) << c.why;
  }
}

TEST(PointSegmentDistance, NearestPointOfTheSegment) {
  struct Case {
    const char* why;
    Vec2 p, a, b;
    double expected;
  };
  // The distances of 5 come from 3-4-5 triangles: (4, 4) lies (3, 4) away from the end (1, 0). For
  // the segment of 1e-10 m the exact 5 matters, since measuring to its other end would give a
  // slightly smaller number.
  const Case cases[] = {
      {"above the middle", {0.5, 1}, {0, 0}, {1, 0}, 1.0},
      {"on the segment", {0.25, 0}, {0, 0}, {1, 0}, 0.0},
      {"beyond the end: distance to b", {4, 4}, {0, 0}, {1, 0}, 5.0},
      {"before the start: distance to a", {-3, -4}, {0, 0}, {1, 0}, 5.0},
      {"both ends equal", {4, 5}, {1, 1}, {1, 1}, 5.0},
      {"shorter than 1e-9 m: its first end", {3, 4}, {0, 0}, {1e-10, 0}, 5.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_segment_distance(c.p, c.a, c.b), c.expected) << c.why;
  }
  // This stands outside the table because NaN never equals itself, so EXPECT_EQ would fail even on
  // the right answer.
  EXPECT_TRUE(std::isnan(point_segment_distance({nan, 0}, {0, 0}, {1, 0})));
}

TEST(PointInOutline, BorderDecidedByStrictComparisons) {
  struct Case {
    Vec2 p;
    bool inside;
  };
  // For this square the left and bottom borders are inside while the right and top ones are
  // outside. Two such squares side by side therefore never both claim a point on their common
  // side: (1, 0.5) is out of this one and in its right-hand neighbour.
  const Case cases[] = {
      {{0.5, 0.5}, true},  {{0, 0.5}, true},    {{1, 0.5}, false}, {{0.5, 0}, true},
      {{0.5, 1}, false},   {{1.5, 0.5}, false}, {{nan, 0.5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_in_outline(c.p, unit_square), c.inside) << c.p.x << ", " << c.p.y;
  }
  EXPECT_FALSE(point_in_outline({0, 0}, {}));
}

TEST(PointConvexDistance, ZeroInsideDistanceToNearestEdgeOutside) {
  const std::vector<Vec2> clockwise{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const std::vector<Vec2> l_shape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  struct Case {
    const char* why;
    Vec2 p;
    std::vector<Vec2> polygon;
    double expected;
  };
  // The notch point (1.5, 1.5) is 0.5 from both edges that meet at the reflex corner (1, 1), so a
  // concave outline must not be filled out to its hull, where the distance would be 0. With no
  // corners there is nothing to measure to and the answer stays infinite.
  const Case cases[] = {
      {"inside", {0.5, 0.5}, unit_square, 0.0},
      {"inside a clockwise square", {0.5, 0.5}, clockwise, 0.0},
      {"beside an edge", {2, 0.5}, unit_square, 1.0},
      {"off a corner", {4, 5}, unit_square, 5.0},
      {"in the notch of a concave outline", {1.5, 1.5}, l_shape, 0.5},
      {"one corner: distance to it", {3, 4}, {{0, 0}}, 5.0},
      {"no corners", {0, 0}, {}, inf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_convex_distance(c.p, c.polygon), c.expected) << c.why;
  }
}

TEST(ConvexSeparation, SignedGapOverEdgeAxes) {
  struct Case {
    const char* why;
    std::vector<Vec2> a, b;
    double expected;
  };
  // The result is the largest signed gap over the axes. For the overlap of 0.25 m the x axis gives
  // -0.25 and the y axis -1, so -0.25 is returned. The diagonal neighbours are 1 apart in x and in
  // y, hence 1 and not the square root of 2. An empty polygon gives 0, the same number as touching
  // shapes.
  const Case cases[] = {
      {"side by side 0.5 m apart", unit_square, shifted(unit_square, {1.5, 0}), 0.5},
      {"sharing an edge", unit_square, shifted(unit_square, {1, 0}), 0.0},
      {"a square and itself: minus its width", unit_square, unit_square, -1.0},
      {"overlapping by 0.25 m", unit_square, shifted(unit_square, {0.75, 0}), -0.25},
      {"diagonal neighbours: the gap along an edge axis, not the corner distance", unit_square,
       shifted(unit_square, {2, 2}), 1.0},
      {"a lone corner has no axis, the square's axes still separate", {{0, 0}}, shifted(unit_square, {2, 0}), 2.0},
      {"empty polygon", unit_square, {}, 0.0},
      {"no axes at all", {{0, 0}}, {{1, 1}}, 0.0},
      {"repeated corner gives no axis but changes nothing", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},
       shifted(unit_square, {1.5, 0}), 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convex_separation(c.a, c.b), c.expected) << c.why;
  }
}

TEST(ConvexMtv, ShortestWayOut) {
  const Box overlapping{{{0.7, 0}, {1.7, 0}, {1.7, 1}, {0.7, 1}}};
  const std::optional<Vec2> m = convex_mtv(overlapping, unit_square);
  // ASSERT ends the test here on an empty result, because the lines below dereference m.
  ASSERT_TRUE(m.has_value());
  // Two axes tie at 1 - 0.7; the earlier (the box's own edge) wins and is
  // turned to point away from the square.
  EXPECT_EQ(*m, (Vec2{1.0 - 0.7, 0.0}));
  // In doubles 1.0 - 0.7 is not the same number as the literal 0.3, so the exact check above
  // repeats the subtraction and this one ties the result to the plain length.
  EXPECT_NEAR(m->x, 0.3, 1e-15);

  // A corner sunk equally deep in x and y: every axis ties, and the first
  // (the box's first edge, vertical) must win over the later horizontal ones.
  const Box corner{{{0.8, 0.8}, {1.8, 0.8}, {1.8, 1.8}, {0.8, 1.8}}};
  EXPECT_EQ(convex_mtv(corner, unit_square), (Vec2{0.0, 1.0 - 0.8}));

  // The direction follows the centres: the same box on the other side moves -x.
  const Box left{{{-0.7, 0}, {0.3, 0}, {0.3, 1}, {-0.7, 1}}};
  // The box's centre is at x = -0.2 and the square's at 0.5, so the push points to -x. Its length
  // is the box's right side at 0.3 minus the square's left side at 0.
  EXPECT_EQ(convex_mtv(left, unit_square), (Vec2{-0.3, 0.0}));

  struct Case {
    const char* why;
    Box box;
    std::vector<Vec2> polygon;
    bool overlaps;
  };
  // Only the presence of a push is checked here. A box collapsed to a point has no axes of its
  // own, yet the square's edges still supply some and find it inside; when the polygon is a single
  // point too, no axis is left and the answer is empty.
  const Case cases[] = {
      {"touching along an edge", {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}, unit_square, false},
      {"overlap of 5e-10 m counts as touching", {{{1 - 5e-10, 0}, {2, 0}, {2, 1}, {1 - 5e-10, 1}}}, unit_square, false},
      {"overlap of 1e-6 m", {{{1 - 1e-6, 0}, {2, 0}, {2, 1}, {1 - 1e-6, 1}}}, unit_square, true},
      {"far apart", {{{5, 5}, {6, 5}, {6, 6}, {5, 6}}}, unit_square, false},
      {"empty polygon", overlapping, {}, false},
      {"box collapsed to a point inside", {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}}, unit_square, true},
      {"nothing forms an axis", {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}}, {{0.5, 0.5}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convex_mtv(c.box, c.polygon).has_value(), c.overlaps) << c.why;
  }
}

TEST(ConvexMtv, SmallestDepthAxisWinsEvenWhenNotFirst) {
  // A box sunk 0.1 m into a wide slab, its corners starting on a vertical
  // edge: the first axis is 5 m deep, the second (0.1 m) must replace it.
  const std::vector<Vec2> slab{{-5, -2}, {5, -2}, {5, 0}, {-5, 0}};
  // Along x the box covers 0 to 1 and the slab -5 to 5, so the shorter way out is 5 m to the
  // right. Along y the box reaches 0.1 m below the slab's top at 0, which makes straight up the
  // shortest push.
  const Box box{{{1, -0.1}, {1, 0.9}, {0, 0.9}, {0, -0.1}}};
  const std::optional<Vec2> m = convex_mtv(box, slab);
  ASSERT_TRUE(m.has_value());
  // This comparison also accepts -0.0; telling the two zeros apart is left to the bit comparison
  // in the next test.
  EXPECT_EQ(m->x, 0.0);
  EXPECT_NEAR(m->y, 0.1, 1e-15);
}

// convex_mtv from axes worked out beforehand against convex_mtv itself, to
// the bit (the sign of a zero included): the table's touching, sunk, apart,
// degenerate and NaN shapes, then boxes of many headings and places against
// a hexagon and against each other, around the depth that counts as apart.
TEST(ConvexMtv, PreparedAxesGiveTheSameBits) {
  // Comparing doubles with == would take 0.0 and -0.0 as equal and two identical NaNs as
  // different. Raw bits avoid both, and an empty result stays distinct from every pair.
  const auto bits = [](const std::optional<Vec2>& m) {
    return m ? std::optional<std::pair<std::uint64_t, std::uint64_t>>(
                   std::pair{std::bit_cast<std::uint64_t>(m->x), std::bit_cast<std::uint64_t>(m->y)})
             : std::nullopt;
  };
  // edge_axes writes into storage that is sized beforehand, with one entry per corner: four for
  // the box and polygon.size() for the polygon. The axes and centres must come from the same
  // corners that are passed beside them, since convex_mtv receives them as separate arguments.
  const auto prepared = [](const Box& box, std::span<const Vec2> polygon) {
    std::array<EdgeAxis, 4> box_axes;
    edge_axes(box, box_axes);
    std::vector<EdgeAxis> polygon_axes(polygon.size());
    edge_axes(polygon, polygon_axes);
    return convex_mtv(box, box_axes, box_centre(box), polygon, polygon_axes, polygon_centre(polygon));
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    Box box;
    std::vector<Vec2> polygon;
  };
  // No results are listed because the direct call supplies them. That lets the table hold NaN and
  // infinite corners, whose answer would be hard to state by hand.
  const std::vector<Case> table{
      {"sunk across an edge", {{{0.7, 0}, {1.7, 0}, {1.7, 1}, {0.7, 1}}}, unit_square},
      {"a corner sunk equally in x and y", {{{0.8, 0.8}, {1.8, 0.8}, {1.8, 1.8}, {0.8, 1.8}}}, unit_square},
      {"on the other side", {{{-0.7, 0}, {0.3, 0}, {0.3, 1}, {-0.7, 1}}}, unit_square},
      {"touching along an edge", {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}, unit_square},
      {"5e-10 m in", {{{1 - 5e-10, 0}, {2, 0}, {2, 1}, {1 - 5e-10, 1}}}, unit_square},
      {"1e-6 m in", {{{1 - 1e-6, 0}, {2, 0}, {2, 1}, {1 - 1e-6, 1}}}, unit_square},
      {"far apart", {{{5, 5}, {6, 5}, {6, 6}, {5, 6}}}, unit_square},
      {"empty polygon", {{{0.7, 0}, {1.7, 0}, {1.7, 1}, {0.7, 1}}}, {}},
      {"box collapsed to a point inside", {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}}, unit_square},
      {"nothing forms an axis", {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}}, {{0.5, 0.5}}},
      {"a repeated corner", {{{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.9}, {0.5, 0.9}}}, {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"clockwise polygon", {{{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.9}, {0.5, 0.9}}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
      {"a NaN corner in the box", {{{0.5, 0.2}, {nan, 0.2}, {1.5, 0.9}, {0.5, 0.9}}}, unit_square},
      {"a NaN corner in the polygon", {{{0.5, 0.2}, {1.5, 0.2}, {1.5, 0.9}, {0.5, 0.9}}}, {{0, 0}, {1, nan}, {1, 1}, {0, 1}}},
      {"an infinite corner", {{{0.5, 0.2}, {inf, 0.2}, {1.5, 0.9}, {0.5, 0.9}}}, unit_square},
      {"negative zeros", {{{-0.0, -0.0}, {1, -0.0}, {1, 1}, {-0.0, 1}}}, unit_square},
  };
  for (const Case& c : table) EXPECT_EQ(bits(prepared(c.box, c.polygon)), bits(convex_mtv(c.box, c.polygon))) << c.why;

  const std::vector<Vec2> hexagon{{3, 0}, {1.5, 2.6}, {-1.5, 2.6}, {-3, 0}, {-1.5, -2.6}, {1.5, -2.6}};
  // length and width are measured from the centre, so a length of 3 makes a box 6 m long. The
  // corners go counter-clockwise in the pose's own frame.
  const auto box_at = [](Vec2 at, double angle, double length, double width) {
    const Pose pose{at, angle};
    return Box{pose.to_world({-length, -width}), pose.to_world({length, -width}), pose.to_world({length, width}),
               pose.to_world({-length, width})};
  };
  // The fixed seed repeats the same stream of draws on each run. Adding or removing a draw inside
  // the loop changes the shapes of all later rounds.
  sim::SplitMix64 draw{20261219};
  int overlapping = 0, apart = 0;
  for (int i = 0; i < 4000; ++i) {
    const double angle = draw.unit() * sim::two_pi;
    // Every fourth round draws from a narrow band starting at 6.2. The hexagon's level sides lie
    // 2.6 from its centre and the boxes reach at least 3 from theirs, so this band is near the
    // distance where the two come apart.
    const double reach = (i % 4 == 0) ? 6.2 + draw.unit() * 0.4 : draw.unit() * 8.0;
    // Box and hexagon get the same offset, which keeps their relative place but makes the
    // coordinates large, so rounding acts differently than it would near the origin.
    const Vec2 at = Vec2::from_angle(draw.unit() * sim::two_pi) * reach + Vec2{400.0, -250.0};
    const Box box = box_at(at, angle, 3.0 + draw.unit(), 1.5 + draw.unit());
    const std::vector<Vec2> placed = shifted(hexagon, {400.0, -250.0});
    const Box other = box_at(Vec2{400.0, -250.0} + Vec2{draw.unit() - 0.5, draw.unit() - 0.5} * 9.0,
                             draw.unit() * sim::two_pi, 3.0, 1.6);
    const std::optional<Vec2> with_hexagon = convex_mtv(box, placed);
    // ASSERT stops at the first mismatch instead of reporting thousands, and the printed round
    // number is enough to find the shapes again.
    ASSERT_EQ(bits(prepared(box, placed)), bits(with_hexagon)) << i;
    ASSERT_EQ(bits(prepared(box, other)), bits(convex_mtv(box, other))) << i;
    (with_hexagon ? overlapping : apart) += 1;
  }
  // Both answers were met many times.
  EXPECT_GT(overlapping, 500);
  // Only the hexagon's answers are counted, 4000 in total. If nearly all were empty, the loop
  // would mostly have compared one empty result with another.
  EXPECT_GT(apart, 500);
}

}  // namespace
}  // namespace sim::geom
