// Convex pieces: construction, rectangles, growing and segment crossing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sim/geom/obstacle.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

const ConvexPiece unit_square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});

TEST(ConvexPiece, ClockwiseCornersAreReversed) {
  const ConvexPiece piece({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_EQ(piece.points, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(piece.normals, (std::vector<Vec2>{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
  EXPECT_EQ(piece.min, (Vec2{0, 0}));
  EXPECT_EQ(piece.max, (Vec2{1, 1}));
}

TEST(ConvexPiece, DegenerateCorners) {
  const ConvexPiece empty;
  EXPECT_TRUE(empty.normals.empty());
  EXPECT_EQ(empty.min, (Vec2{inf, inf}));
  EXPECT_EQ(empty.max, (Vec2{-inf, -inf}));
  EXPECT_EQ(empty, ConvexPiece(std::vector<Vec2>{}));

  const ConvexPiece repeated({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(repeated.normals[1], (Vec2{0, 0}));
  EXPECT_EQ(repeated.normals.size(), repeated.points.size());

  // A NaN area leaves the order alone; the box skips the NaN coordinate.
  const std::vector<Vec2> with_nan{{0, 0}, {nan, 1}, {1, 1}, {1, -1}};
  const ConvexPiece piece(with_nan);
  EXPECT_EQ(piece.points[0], with_nan[0]);
  EXPECT_EQ(piece.points[2], with_nan[2]);
  EXPECT_EQ(piece.min, (Vec2{0, -1}));
  EXPECT_EQ(piece.max, (Vec2{1, 1}));

  const ConvexPiece one({{2, 3}});
  EXPECT_EQ(one.normals, (std::vector<Vec2>{{0, 0}}));
  EXPECT_EQ(one.min, (Vec2{2, 3}));
}

TEST(ConvexPiece, RectFromPose) {
  const ConvexPiece r = ConvexPiece::rect(Pose{{10, 5}, 0.0}, 2, 1);
  EXPECT_EQ(r.points, (std::vector<Vec2>{{8, 4}, {12, 4}, {12, 6}, {8, 6}}));
  EXPECT_EQ(r.min, (Vec2{8, 4}));
  EXPECT_EQ(r.max, (Vec2{12, 6}));
}

TEST(ConvexPiece, GrownByZeroIsAnExactCopy) {
  // Not convex, so that nothing could rebuild the same lists by chance.
  const ConvexPiece arrow({{0, 0}, {2, 1}, {0, 2}, {0.5, 1}});
  EXPECT_EQ(arrow.grown(0.0), arrow);
  EXPECT_EQ(arrow.grown(-0.0), arrow);
}

TEST(ConvexPiece, GrownSquareIsMitred) {
  EXPECT_EQ(unit_square.grown(1.0).points, (std::vector<Vec2>{{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}));
  EXPECT_EQ(unit_square.grown(-0.25).points, (std::vector<Vec2>{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}));
}

// (0, 0), (2, 0), (1, h), (0, h): the corner at (2, 0) turns from the x axis
// to the direction (-1, h). With h one step above fl(sqrt 3) the edge length
// rounds to exactly 2 and the normals' dot product is exactly -0.5; with
// fl(sqrt 3) itself it is one step below -0.5.
ConvexPiece sixty_degree_corner(double h) { return ConvexPiece({{0, 0}, {2, 0}, {1, h}, {0, h}}); }

TEST(ConvexPiece, GrownCornersSharperThanSixtyDegreesAreBevelled) {
  const double exact = std::nextafter(std::sqrt(3.0), 4.0);
  const ConvexPiece at_limit = sixty_degree_corner(exact);
  ASSERT_EQ(geom::dot(at_limit.normals[0], at_limit.normals[1]), -0.5);
  EXPECT_EQ(at_limit.grown(0.5).points.size(), 4u);

  const ConvexPiece sharper = sixty_degree_corner(std::sqrt(3.0));
  ASSERT_LT(geom::dot(sharper.normals[0], sharper.normals[1]), -0.5);
  const ConvexPiece grown = sharper.grown(0.5);
  ASSERT_EQ(grown.points.size(), 5u);

  // The bevel's two points lie on their edges' lines moved out by the margin,
  // and at the margin from the corner along the bisector.
  const Vec2 corner{2, 0};
  const Vec2 a = sharper.normals[0];
  const Vec2 b = sharper.normals[1];
  const Vec2 j = (a + b) * (1.0 / geom::length(a + b));
  const Vec2 first = grown.points[1];
  const Vec2 second = grown.points[2];
  EXPECT_NEAR(geom::dot(first - corner, a), 0.5, 1e-12);
  EXPECT_NEAR(geom::dot(second - corner, b), 0.5, 1e-12);
  EXPECT_NEAR(geom::dot(first - corner, j), 0.5, 1e-12);
  EXPECT_NEAR(geom::dot(second - corner, j), 0.5, 1e-12);
}

TEST(ConvexPiece, GrowingSkipsCornersOfZeroLengthEdges) {
  const ConvexPiece repeated({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
  // Both corners at (1, 0) touch the zero-length edge and contribute nothing.
  EXPECT_EQ(repeated.grown(1.0).points, (std::vector<Vec2>{{-1, -1}, {2, 2}, {-1, 2}}));
}

TEST(ConvexPiece, Crosses) {
  const ConvexPiece repeated({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
  struct Case {
    const char* why;
    const ConvexPiece& piece;
    Vec2 a, b;
    bool crosses;
  };
  const Case cases[] = {
      {"straight through", unit_square, {-1, 0.5}, {2, 0.5}, true},
      {"straight through, backwards", unit_square, {2, 0.5}, {-1, 0.5}, true},
      {"wholly inside", unit_square, {0.2, 0.2}, {0.8, 0.7}, true},
      {"diagonal corner to corner", unit_square, {0, 0}, {1, 1}, true},
      {"ends on the box", unit_square, {-1, 0.5}, {0, 0.5}, false},
      {"along an edge", unit_square, {0, 0}, {1, 0}, false},
      {"inside part of 5e-7 m", unit_square, {-1, 0.5}, {5e-7, 0.5}, false},
      {"inside part of 2e-6 m", unit_square, {-1, 0.5}, {2e-6, 0.5}, true},
      {"passes the box, misses the square", ConvexPiece({{0, 0}, {1, 0}, {0, 1}}), {0.6, 1.0}, {1.0, 0.6}, false},
      {"zero-length edge makes every segment miss", repeated, {-1, 0.5}, {2, 0.5}, false},
      {"empty piece", ConvexPiece(), {-1e9, -1e9}, {1e9, 1e9}, false},
      {"NaN end", unit_square, {nan, 0.5}, {2, 0.5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.piece.crosses(c.a, c.b), c.crosses) << c.why;
  }
}

}  // namespace
}  // namespace sim
