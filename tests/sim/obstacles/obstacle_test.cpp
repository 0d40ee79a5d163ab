// Obstacle shapes: outline obstacles centred on their box and cut into
// convex pieces, water, blocks, world outlines and the point test.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "sim/core/result.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {
namespace {

using Points = std::vector<Vec2>;

// Both outlines run counter-clockwise. The L's reflex corner is (1, 1), and its box centre (2, 2)
// lies in the notch, outside the shape.
const Points rectangle{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
const Points ell{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};

TEST(ObstaclePolygon, Rectangle) {
  const Obstacle o = Obstacle::polygon(rectangle, 4);
  // The position is the centre of the outline's box, (0 + 4) / 2 and (0 + 2) / 2, and the corners
  // are stored relative to it, so (0, 0) becomes (-2, -1).
  EXPECT_EQ(o.pos, (Vec2{2, 1}));
  EXPECT_EQ(o.corners, (Points{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}));
  EXPECT_EQ(o.pieces, (std::vector<Points>{o.corners}));
  EXPECT_EQ(o.length, 4);
  EXPECT_EQ(o.width, 2);
  EXPECT_EQ(o.angle, 0);
  EXPECT_EQ(o.material, 4);
  EXPECT_FALSE(o.water);
  // The hull is the outline's faces, the inside painted, with the fittings table.
  EXPECT_EQ(o.hull.table, fittings::table());
  // Hull points are in the obstacle's own coordinates: the half length is 2, so x = 3 lies outside
  // and reads as 0, no material.
  EXPECT_EQ(o.hull.material_at({0, 0}), 4);
  EXPECT_EQ(o.hull.material_at({3, 0}), 0);
}

TEST(ObstaclePolygon, WindingAndARepeatedFirstCornerDoNotMatter) {
  const Obstacle o = Obstacle::polygon(rectangle, 4);
  // Building turns a clockwise outline round. Reversing the reversed list also brings back the
  // first corner, which matters because the corner lists are compared in order.
  Points reversed(rectangle.rbegin(), rectangle.rend());
  EXPECT_EQ(Obstacle::polygon(reversed, 4), o);
  Points closed = rectangle;
  closed.push_back(rectangle.front());
  EXPECT_EQ(Obstacle::polygon(closed, 4), o);

  const Obstacle l = Obstacle::polygon(ell, 3);
  EXPECT_EQ(Obstacle::polygon(Points(ell.rbegin(), ell.rend()), 3), l);
}

TEST(ObstaclePolygon, ConcaveOutlineIsMergedIntoConvexPieces) {
  const Obstacle o = Obstacle::polygon(ell, 3);
  EXPECT_EQ(o.pos, (Vec2{2, 2}));
  EXPECT_EQ(o.corners, (Points{{-2, -2}, {2, -2}, {2, -1}, {-1, -1}, {-1, 2}, {-2, 2}}));
  // Corner 0 cannot be clipped first because corner 3 lies inside triangle (5, 0, 1), so clipping
  // starts at corner 1. The order of this list decides how the pieces below are merged.
  EXPECT_EQ(obstacle::triangulate(o.corners),
            (std::vector<obstacle::Triangle>{{0, 1, 2}, {0, 2, 3}, {5, 0, 3}, {3, 4, 5}}));
  // Triangles (0, 1, 2) and (0, 2, 3) join across edge 2-0. Adding (5, 0, 3) would make corner 3
  // reflex, so that triangle joins (3, 4, 5) instead, and the second piece begins at corner 5.
  EXPECT_EQ(o.pieces, (std::vector<Points>{{{-2, -2}, {2, -2}, {2, -1}, {-1, -1}},
                                           {{-2, 2}, {-2, -2}, {-1, -1}, {-1, 2}}}));
  EXPECT_EQ(o.length, 4);
  EXPECT_EQ(o.width, 4);
  // The first and third triangles tie for the largest area; the later wins.
  EXPECT_EQ(obstacle::paint_point(o.corners), (Vec2{-1.6666666666666665, -0.3333333333333333}));
  EXPECT_EQ(o.hull.material_at({1.5, -1.5}), 3);
  EXPECT_EQ(o.hull.material_at({-1.5, 1.5}), 3);
  EXPECT_EQ(o.hull.material_at({1, 1}), 0);  // the notch
}

// Signed area by the shoelace sum: positive for counter-clockwise corners, so a piece wound the
// wrong way would lower the covered total.
double area(const Points& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) a += geom::cross(p[i], p[(i + 1) % p.size()]);
  return 0.5 * a;
}

struct ConcaveCase {
  const char* what;
  Points outline;
  std::size_t pieces;
};

TEST(ObstaclePolygon, PiecesAreConvexAndCoverTheOutline) {
  const std::vector<ConcaveCase> cases{
      {"U", {{0, 0}, {6, 0}, {6, 5}, {4, 5}, {4, 2}, {2, 2}, {2, 5}, {0, 5}}, 3},
      {"T", {{0, 4}, {0, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 3}, {5, 3}, {5, 4}}, 2},
      // Greedy merging in triangle order, not the fewest pieces: the centre
      // square is split between the right and the top arm.
      {"plus", {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}, 4},
      {"arrow head", {{0, 0}, {4, 2}, {0, 4}, {1, 2}}, 2},
  };
  for (const ConcaveCase& c : cases) {
    const Obstacle o = Obstacle::polygon(c.outline, 3);
    EXPECT_EQ(o.pieces.size(), c.pieces) << c.what;
    double covered = 0;
    for (const Points& piece : o.pieces) {
      for (std::size_t i = 0; i < piece.size(); ++i) {
        const Vec2 prev = piece[(i + piece.size() - 1) % piece.size()];
        const Vec2 next = piece[(i + 1) % piece.size()];
        // The bound is the tolerance used when merging, so a piece may hold a very slightly reflex
        // corner.
        EXPECT_GE(geom::cross(piece[i] - prev, next - piece[i]), -1e-9) << c.what;
      }
      covered += area(piece);
    }
    // Exact equality works because the centred corners are multiples of 0.5, which makes the
    // products and sums exact in doubles. An outline with other fractions may need a tolerance
    // here.
    EXPECT_EQ(covered, area(o.corners)) << c.what;
    // The centre of the box would not do as the paint point: for the U it is (3, 2.5), which falls
    // in the gap between the arms.
    EXPECT_EQ(o.hull.material_at(obstacle::paint_point(o.corners)), 3) << c.what;
  }
}

TEST(ObstaclePolygon, PaintPointWithoutTriangles) {
  // Collinear corners triangulate to nothing: the mean of what cleaning keeps.
  EXPECT_EQ(obstacle::paint_point(Points{{0, 0}, {3, 0}, {3, 0}}), (Vec2{1.5, 0}));
  // With no corners there is nothing to average, and the result is the origin rather than a NaN
  // from dividing by zero.
  EXPECT_EQ(obstacle::paint_point(Points{}), (Vec2{0, 0}));
}

struct DentCase {
  double depth;
  std::size_t pieces;
};

TEST(ObstaclePolygon, ReflexWithinTheToleranceCountsAsConvex) {
  // A unit square whose top edge dips by depth at its middle: the corner
  // there turns by -depth. Short edges keep it from being cleaned away as
  // a straight run.
  const std::vector<DentCase> cases{{5e-10, 1}, {1e-9 * 0.75, 1}, {4e-9, 2}, {0.1, 2}};
  for (const DentCase& c : cases) {
    const Points outline{{0, 0}, {1, 0}, {1, 1}, {0.5, 1 - c.depth}, {0, 1}};
    const Obstacle o = Obstacle::polygon(outline, 3);
    // The dip survives cleaning only if its turn exceeds about 0.5 * 0.5 * 1e-9 = 2.5e-10, and
    // counts as convex up to 1e-9. Depths for the one-piece cases must lie between the two;
    // without this check a dip that was cleaned away would also give one piece.
    ASSERT_EQ(o.corners.size(), 5u) << c.depth;
    EXPECT_EQ(o.pieces.size(), c.pieces) << c.depth;
    if (c.pieces == 1) {
      // An outline that is convex as a whole is kept uncut, so the piece has the same corners in
      // the same order.
      EXPECT_EQ(o.pieces[0], o.corners) << c.depth;
    }
  }
}

TEST(ObstaclePolygon, FewerThanThreeCornersIsAProgrammingError) {
  const std::vector<Points> outlines{
      {{0, 0}, {1, 0}, {1, 5e-7}},  // the third corner merges into the second
      {{0, 0}, {1, 0}},
      {},
      {{0, 0}, {1, 0}, {2, 0}},     // a straight run leaves two corners
  };
  for (const Points& p : outlines) {
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
    try {
      (void)Obstacle::polygon(p, 3);
      ADD_FAILURE() << "accepted " << p.size() << " corners";
    } catch (const Panic& e) {
      EXPECT_EQ(std::string(e.what()), "an obstacle needs at least three corners");
    }
    EXPECT_THROW((void)Obstacle::water_(p), Panic);
  }
}

TEST(ObstacleWater, IsConcreteMarkedAsWater) {
  const Obstacle w = Obstacle::water_(rectangle);
  EXPECT_EQ(w.material, 3);
  EXPECT_TRUE(w.water);
  Obstacle solid = Obstacle::polygon(rectangle, 3);
  solid.water = true;
  EXPECT_EQ(w, solid);
}

TEST(ObstacleBlock, PlateAndItsWorldOutline) {
  const Obstacle b = Obstacle::block({28, 16}, 0.5, 8, 0, 4);
  const Points corners{{-0.25, -4}, {0.25, -4}, {0.25, 4}, {-0.25, 4}};
  EXPECT_EQ(b.corners, corners);
  EXPECT_EQ(b.pieces, (std::vector<Points>{corners}));
  EXPECT_EQ(b.pos, (Vec2{28, 16}));
  EXPECT_EQ(b.length, 0.5);
  EXPECT_EQ(b.width, 8);
  EXPECT_EQ(b.material, 4);
  EXPECT_FALSE(b.water);
  // The centre plus and minus half of each size: 28 ± 0.25 and 16 ± 4.
  EXPECT_EQ(b.outline(), (Points{{27.75, 12}, {28.25, 12}, {28.25, 20}, {27.75, 20}}));
  EXPECT_EQ(b.world_pieces(), (std::vector<Points>{b.outline()}));
  EXPECT_EQ(b.hull.material_at({0, 3.9}), 4);
  EXPECT_EQ(b.hull.table, fittings::table());
}

TEST(ObstacleBlock, TurnedBlockGoesThroughItsPose) {
  const double a = std::numbers::pi / 2;
  const Obstacle b = Obstacle::block({1, 2}, 4, 1, a, 3);
  // The expected corners go through the same pose arithmetic instead of being written out, since
  // the cosine of pi / 2 is not exactly 0 in doubles and the comparison is exact.
  const Pose pose{{1, 2}, a};
  Points expected;
  for (const Vec2 c : b.corners) expected.push_back(pose.to_world(c));
  EXPECT_EQ(b.outline(), expected);
  EXPECT_EQ(b.world_pieces(), (std::vector<Points>{expected}));
  // Turned, the block spans y from 0 to 4 and x from 0.5 to 1.5. Unturned it would span x from -1
  // to 3, and both answers would swap.
  EXPECT_TRUE(b.contains({1, 3.9}));   // along the turned length
  EXPECT_FALSE(b.contains({2.9, 2}));  // across it
}

TEST(ObstacleOutline, ConcavePiecesInWorldCoordinates) {
  const Obstacle o = Obstacle::polygon(ell, 3);
  EXPECT_EQ(o.outline(), ell);
  EXPECT_EQ(o.world_pieces(), (std::vector<Points>{{{0, 0}, {4, 0}, {4, 1}, {1, 1}}, {{0, 4}, {0, 0}, {1, 1}, {1, 4}}}));
}

struct ContainsCase {
  const char* what;
  Vec2 p;
  bool inside;
};

// The border is half open for this upright plate: the left and bottom sides belong to it, the
// right and top sides do not.
TEST(ObstacleContains, PlateBorderAndMargin) {
  const Obstacle b = Obstacle::block({28, 16}, 0.5, 8, 0, 4);
  const std::vector<ContainsCase> cases{
      {"inside near the end", {28, 19.9}, true},
      {"beside the plate", {28.3, 16}, false},
      {"within the box margin but outside", {28.25 + 5e-7, 16}, false},
      {"on the left side", {27.75, 16}, true},
      {"on the right side", {28.25, 16}, false},
      {"on the bottom side", {28, 12}, true},
      {"on the top side", {28, 20}, false},
      {"NaN", {std::numeric_limits<double>::quiet_NaN(), 16}, false},
  };
  for (const ContainsCase& c : cases) EXPECT_EQ(b.contains(c.p), c.inside) << c.what;
}

TEST(ObstacleContains, ConcaveAndWater) {
  const Obstacle o = Obstacle::polygon(ell, 3);
  EXPECT_TRUE(o.contains({0.5, 3.5}));
  EXPECT_FALSE(o.contains({2, 2}));  // the notch, inside the box
  EXPECT_FALSE(o.contains({5, 0.5}));
  // The test does not look at the water flag.
  EXPECT_TRUE(Obstacle::water_(rectangle).contains({1, 1}));
  // Only the corners are removed. The pieces and the box still cover (0.5, 0.5), so the answer
  // must come from the corner list, and an empty one contains nothing.
  Obstacle none = o;
  none.corners.clear();
  EXPECT_FALSE(none.contains({0.5, 0.5}));
}

}  // namespace
}  // namespace sim
