// Outline repair, the self-crossing check, ear clipping, the nearest outline
// point and the push that moves a rectangle out of an outline.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "sim/geom/obstacle.hpp"
#include "tests/sim/numbers.hpp"

namespace sim::obstacle {
namespace {

using Outline = std::vector<Vec2>;

// The triangles expected below are indices into this list, so reordering its corners would change
// them.
const Outline unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Centred L: the reflex corner is (-1, -1).
const Outline l_shape{{-2, -2}, {2, -2}, {2, -1}, {-1, -1}, {-1, 2}, {-2, 2}};

TEST(Triangulate, EarClipping) {
  struct Case {
    const char* why;
    Outline points;
    std::vector<Triangle> expected;
  };
  // A cut corner is listed between its two neighbours, and the order of the cuts is compared too.
  // In the L, corner 0 cannot go first because the triangle 5, 0, 1 contains the reflex corner 3;
  // corner 1 is cut instead, giving {0, 1, 2}. An outline of n corners yields n - 2 triangles,
  // four for the L, unless it is degenerate.
  const Case cases[] = {
      {"unit square", unit_square, {{3, 0, 1}, {1, 2, 3}}},
      {"L: the corner next to the reflex one is blocked", l_shape, {{0, 1, 2}, {0, 2, 3}, {5, 0, 3}, {3, 4, 5}}},
      {"clockwise square: every corner concave, the most convex (last on ties) is cut",
       {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
       {{2, 3, 0}, {0, 1, 2}}},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, {}},
      {"two points", {{0, 0}, {1, 0}}, {}},
      {"no points", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(triangulate(c.points), c.expected) << c.why;
  }
  // NaN corners count as convex and must not stop the clipping.
  EXPECT_EQ(triangulate(Outline{{0, 0}, {nan, 0}, {1, 1}, {0, 1}}).size(), 2u);
}

TEST(CleanPolygon, Repairs) {
  struct Case {
    const char* why;
    Outline points;
    Outline expected;
  };
  // The corner at (1, 1e-10) bends the outline by about 2e-10 and is dropped, while the one at (1,
  // 1e-3) bends it by about 2e-3 and stays. The point (1 + 4e-7, 3e-7) is 5e-7 m from (1, 0), so
  // closeness removes it before its bend counts. Turning back also has a zero cross product, so a
  // corner is straight only if the direction carries on. Reversal flips the whole list, which
  // makes the last corner the first.
  const Case cases[] = {
      {"straight-run corner and repeated first corner dropped", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}},
       {{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
      {"clockwise triangle reversed", {{0, 0}, {0, 1}, {1, 0}}, {{1, 0}, {0, 1}, {0, 0}}},
      {"two points 1e-7 apart: one", {{0, 0}, {1e-7, 0}}, {{0, 0}}},
      {"turning back on itself is kept", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 0}, {2, 0}, {1, 0}, {1, 1}}},
      {"a corner within 1e-6 m of the last kept one goes, although it bends",
       {{0, 0}, {1, 0}, {1 + 4e-7, 3e-7}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"nearly straight within the relative 1e-9", {{0, 0}, {1, 1e-10}, {2, 0}, {2, 1}, {0, 1}},
       {{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
      {"a real bend is kept", {{0, 0}, {1, 1e-3}, {2, 0}, {2, 1}, {0, 1}}, {{0, 0}, {1, 1e-3}, {2, 0}, {2, 1}, {0, 1}}},
      {"a run of straight corners all go", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}},
       {{0, 0}, {3, 0}, {3, 1}, {0, 1}}},
      {"single point", {{3, 4}}, {{3, 4}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clean_polygon(c.points), c.expected) << c.why;
  }
}

// (0, 0), (2, 1), (2, 3), tip, (0, 3), all scaled; the tip sits `lift`
// above the middle of the first edge.
Outline spike(double scale, double lift) {
  // The first edge has a slope of one half, so the tip's distance from it is lift times 2 / sqrt
  // 5, about 0.89. The slope also gives that edge a box with some height, which the tip can reach
  // into; a level edge's box is flat.
  return {{0, 0}, {2 * scale, 1 * scale}, {2 * scale, 3 * scale}, {1 * scale, 0.5 * scale + lift}, {0, 3 * scale}};
}

TEST(IsSimple, CrossingsAndTouches) {
  struct Case {
    const char* why;
    Outline points;
    bool simple;
  };
  // At scale 1 the outline's box is 2 by 3 with a diagonal of 3.6 m, so the tolerance is 3.6e-9 m:
  // 9e-11 counts as a touch and 9e-9 does not. At scale 1000 it grows to 3.6e-6 m, and the same
  // 9e-7 m that passed before is now a touch.
  const Case cases[] = {
      {"square", unit_square, true},
      {"L", l_shape, true},
      {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
      {"corner on a non-adjacent edge", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {1, 1}}, false},
      // A spike reaching down towards the sloping first edge, its tip
      // 0.89 x (lift) away from it; the tolerance is 1e-9 x the box diagonal.
      {"tip 9e-11 m from the edge of a 3.6 m outline", spike(1, 1e-10), false},
      {"tip 9e-9 m from it", spike(1, 1e-8), true},
      {"tip 9e-7 m from it: simple at 3.6 m", spike(1, 1e-6), true},
      {"tip 9e-7 m from it: not at 3.6 km", spike(1000, 1e-6), false},
      {"tip 1e-10 m above a level edge: the edges' boxes do not overlap, so no test",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1e-10}, {0, 1}}, true},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, true},
      {"three points", {{0, 0}, {1, 0}, {0, 1}}, true},
      {"one point", {{0, 0}}, true},
      {"empty", {}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_simple(c.points), c.simple) << c.why;
  }
}

TEST(ClosestOnOutline, NearestEdgePointEarlierEdgeOnTies) {
  struct Case {
    const char* why;
    Vec2 p;
    Outline outline;
    Vec2 expected;
  };
  // The closing edge from the last corner back to the first is searched as well: (0.1, 0.6) lies
  // 0.1 from it. An empty outline returns the point itself, so a caller measuring the distance
  // gets 0.
  const Case cases[] = {
      {"centre of the square: all four edges tie, the first wins", {0.5, 0.5}, unit_square, {0.5, 0}},
      {"outside beside the right edge", {2, 0.5}, unit_square, {1, 0.5}},
      {"near the closing edge", {0.1, 0.6}, unit_square, {0, 0.6}},
      {"off a corner", {3, 3}, unit_square, {1, 1}},
      {"one point", {5, 5}, {{1, 2}}, {1, 2}},
      {"empty outline: the point itself", {5, 5}, {}, {5, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(closest_on_outline(c.p, c.outline), c.expected) << c.why;
  }
}

TEST(PushOut, LongestPushOutOfTheOutline) {
  const Outline yard{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A thin upright bar that forms a plus sign with the flat quad: the edges cross although neither
  // shape has a corner inside the other.
  const Outline post{{-0.1, -2}, {0.1, -2}, {0.1, 2}, {-0.1, 2}};
  const Outline spike{{0, 0}, {4, 0}, {2, 3}};
  struct Case {
    const char* why;
    geom::Box quad;
    Outline outline;
    std::optional<Vec2> expected;
  };
  // Each corner inside asks for a push to its nearest edge, and the longest one is taken, since a
  // shorter one would leave the deepest corner inside. In the tie, (0.25, 5) needs 0.25 to the
  // left and (5, 9.75) needs 0.25 upwards. The spike's tip at (2, 3) is 0.5 above the quad's lower
  // side, so the quad moves up by 0.5.
  const Case cases[] = {
      {"two corners equally deep: the first", {{{4, 9.7}, {5, 9.7}, {5, 11}, {4, 11}}}, yard, Vec2{0, 10 - 9.7}},
      {"the deeper corner wins", {{{4, 9.8}, {5, 9.6}, {5, 11}, {4, 11}}}, yard, Vec2{0, 10 - 9.6}},
      {"equally long pushes: the first corner's", {{{0.25, 5}, {5, 9.75}, {4, 10.75}, {-0.75, 6}}}, yard,
       Vec2{-0.25, 0}},
      {"an outline corner inside the quad", {{{1.5, 2.5}, {2.5, 2.5}, {2.5, 3.5}, {1.5, 3.5}}}, spike,
       Vec2{0, 0.5}},
      {"corners in the arm of a concave outline: out to the nearest edge",
       {{{-1.2, 0}, {0, 0}, {0, 1}, {-1.2, 1}}}, l_shape, Vec2{-1.0 - -1.2, 0}},
      {"edges cross but nothing is inside anything", {{{-2, -0.1}, {2, -0.1}, {2, 0.1}, {-2, 0.1}}}, post,
       std::nullopt},
      {"5e-10 m deep is no overlap", {{{4, 10 - 5e-10}, {5, 10 - 5e-10}, {5, 11}, {4, 11}}}, yard, std::nullopt},
      {"empty outline", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {}, std::nullopt},
      {"NaN corner", {{{nan, 9.7}, {nan, 9.7}, {nan, 11}, {nan, 11}}}, yard, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(push_out(c.quad, c.outline), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace sim::obstacle
