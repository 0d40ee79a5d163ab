#include "sim/core/rng.hpp"
#include "sim/geom/arrangement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace sim {
namespace {

using Segments = std::vector<std::pair<Vec2, Vec2>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::pair<Vec2, Vec2> seg(double ax, double ay, double bx, double by) { return {{ax, ay}, {bx, by}}; }

void add_square(Segments& s, double x0, double y0, double x1, double y1) {
  s.push_back(seg(x0, y0, x1, y0));
  s.push_back(seg(x1, y0, x1, y1));
  s.push_back(seg(x1, y1, x0, y1));
  s.push_back(seg(x0, y1, x0, y0));
}

Segments square(double x0, double y0, double x1, double y1) {
  Segments s;
  add_square(s, x0, y0, x1, y1);
  return s;
}

Segments polygon(std::vector<Vec2> corners) {
  Segments s;
  for (std::size_t i = 0; i < corners.size(); ++i) s.push_back({corners[i], corners[(i + 1) % corners.size()]});
  return s;
}

// The face of an arrangement with the given area, or none.
std::optional<FaceId> face_with_area(const Arrangement& arr, double area) {
  for (FaceId f = 1; f < arr.faces.size(); ++f) {
    if (std::fabs(arr.faces[f].area - area) < 1e-9) return f;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Building

TEST(ArrangementBuild, EmptyInputIsOnlyTheOutside) {
  const Arrangement arr = Arrangement::build({});
  EXPECT_TRUE(arr.vertices.empty());
  EXPECT_TRUE(arr.edges.empty());
  EXPECT_FALSE(arr.bounds.has_value());
  ASSERT_EQ(arr.faces.size(), 1u);
  EXPECT_EQ(arr.faces[0], Face{});
  EXPECT_EQ(arr, Arrangement{});
  EXPECT_EQ(arr.locate({0.0, 0.0}), 0u);
  EXPECT_FALSE(arr.raycast({0.0, 0.0}, {1.0, 0.0}, 1e-6).has_value());
  EXPECT_TRUE(arr.fill_quads(0).empty());
  EXPECT_EQ(arr.face_centroid(0), Vec2{});
}

// A coordinate becomes round(c / 1e-4), half away from zero, saturating.
TEST(ArrangementBuild, CoordinatesSnapToTheGrid) {
  const double limit = 4611686018427387903.0 * 1e-4;  // (2^62 − 1) grid units
  struct Case {
    double c;
    double expected;
    const char* why;
  };
  const Case cases[] = {
      {0.00105, 10 * 1e-4, "true division: 0.00105 / 1e-4 is just below 10.5, 0.00105 * 10000 is 10.5"},
      {0.00025, 3 * 1e-4, "2.5 rounds up"},
      {-0.00025, -3 * 1e-4, "-2.5 rounds away from zero, not to even"},
      {0.00014999, 1 * 1e-4, "below half"},
      {1e-300, 0.0, "tiny is zero"},
      {kNaN, 0.0, "NaN is zero"},
      {1e300, limit, "huge clamps to the supported range"},
      {kInf, limit, "infinity clamps"},
      {-kInf, -limit, "minus infinity clamps"},
      {4.7e14, limit, "just beyond the range clamps"},
      {-4.7e14, -limit, "just beyond the range clamps, negative"},
  };
  for (const Case& c : cases) {
    // A segment along y = 1 m from the coordinate to x = 2 m: the
    // coordinate's vertex comes first, or last when it clamps upwards.
    const Arrangement arr = Arrangement::build(Segments{seg(c.c, 1.0, 2.0, 1.0)});
    ASSERT_EQ(arr.vertices.size(), 2u) << c.why;
    const Vec2 v = c.expected > 2.0 ? arr.vertices[1] : arr.vertices[0];
    EXPECT_EQ(v.x, c.expected) << c.why;
    EXPECT_EQ(v.y, 1.0) << c.why;
  }
}

TEST(ArrangementBuild, DegenerateAndRepeatedSegmentsVanish) {
  struct Case {
    Segments input;
    std::size_t edges;
    const char* why;
  };
  const Case cases[] = {
      {{seg(0.0, 0.0, 0.00004, 0.00004)}, 0, "both ends round to the same grid point"},
      {{seg(0.0, 0.0, 0.0, 0.0)}, 0, "zero length"},
      {{seg(kNaN, kNaN, 0.0, 0.0)}, 0, "NaN ends read as the origin"},
      {{seg(kInf, kInf, 1e300, 1e300)}, 0, "both ends clamp to the same corner"},
      {{seg(0, 0, 1, 0), seg(0, 0, 1, 0)}, 1, "the same segment twice"},
      {{seg(0, 0, 1, 0), seg(1, 0, 0, 0)}, 1, "once reversed"},
      {{seg(0, 0, 1, 0), seg(0.00002, 0, 1.00003, 0)}, 1, "equal after snapping"},
  };
  for (const Case& c : cases) {
    const Arrangement arr = Arrangement::build(c.input);
    EXPECT_EQ(arr.edges.size(), c.edges) << c.why;
    EXPECT_EQ(arr.faces.size(), 1u) << c.why;
  }
}

TEST(ArrangementBuild, LoneSegmentIsAHoleOfTheOutside) {
  const Arrangement arr = Arrangement::build(Segments{seg(1.0, 2.0, 0.0, 0.5)});
  EXPECT_EQ(arr.vertices, (std::vector<Vec2>{{0.0, 0.5}, {1.0, 2.0}}));
  ASSERT_EQ(arr.edges.size(), 1u);
  EXPECT_EQ(arr.edges[0], (Edge{{0.0, 0.5}, {1.0, 2.0}, 0, 0}));
  ASSERT_EQ(arr.faces.size(), 1u);
  EXPECT_EQ(arr.faces[0].holes, (std::vector<std::vector<Vec2>>{{{0.0, 0.5}, {1.0, 2.0}}}));
  ASSERT_TRUE(arr.bounds.has_value());
  EXPECT_EQ(*arr.bounds, (std::pair<Vec2, Vec2>{{0.0, 0.5}, {1.0, 2.0}}));
}

TEST(ArrangementBuild, SquareIsOneCounterClockwiseFace) {
  const Arrangement arr = Arrangement::build(square(0.0, 0.0, 1.0, 1.0));
  EXPECT_EQ(arr.vertices, (std::vector<Vec2>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  // Edges in grid order; face 1 is inside, on the left of the bottom and
  // right sides walked from their first ends and on the right of the others.
  const std::vector<Edge> edges{
      {{0, 0}, {0, 1}, 0, 1},
      {{0, 0}, {1, 0}, 1, 0},
      {{0, 1}, {1, 1}, 0, 1},
      {{1, 0}, {1, 1}, 1, 0},
  };
  EXPECT_EQ(arr.edges, edges);
  ASSERT_EQ(arr.faces.size(), 2u);
  const Face& inside = arr.faces[1];
  EXPECT_EQ(inside.outer, (std::vector<Vec2>{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
  EXPECT_TRUE(inside.holes.empty());
  EXPECT_EQ(inside.area, 1.0);
  EXPECT_EQ(inside.net_area, 1.0);
  EXPECT_EQ(inside.min, (Vec2{0, 0}));
  EXPECT_EQ(inside.max, (Vec2{1, 1}));
  // The outside holds the boundary, clockwise.
  EXPECT_EQ(arr.faces[0].holes, (std::vector<std::vector<Vec2>>{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}));
  EXPECT_EQ(arr.faces[0].area, 0.0);
  EXPECT_EQ(arr.faces[0].net_area, 0.0);
}

TEST(ArrangementBuild, CrossingsSplitSegments) {
  struct Case {
    Segments input;
    std::vector<Vec2> vertices;
    Segments edges;  // (a, b) of each edge, in order
    const char* why;
  };
  const Case cases[] = {
      {{seg(-1, -1, 1, 1), seg(-1, 1, 1, -1)},
       {{-1, -1}, {-1, 1}, {0, 0}, {1, -1}, {1, 1}},
       {seg(-1, -1, 0, 0), seg(-1, 1, 0, 0), seg(0, 0, 1, -1), seg(0, 0, 1, 1)},
       "an X"},
      {{seg(0, 0, 2, 0), seg(1, 0, 1, 1)},
       {{0, 0}, {1, 0}, {1, 1}, {2, 0}},
       {seg(0, 0, 1, 0), seg(1, 0, 1, 1), seg(1, 0, 2, 0)},
       "a T"},
      {{seg(0, 0, 2, 0), seg(1, 0, 3, 0)},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {seg(0, 0, 1, 0), seg(1, 0, 2, 0), seg(2, 0, 3, 0)},
       "collinear overlap: the stretch covered twice is one edge"},
      {{seg(0, 0, 3, 0), seg(2, 0, 1, 0)},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {seg(0, 0, 1, 0), seg(1, 0, 2, 0), seg(2, 0, 3, 0)},
       "one inside the other"},
      {{seg(1, 0, 2, 0), seg(0, 0, 3, 0)},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {seg(0, 0, 1, 0), seg(1, 0, 2, 0), seg(2, 0, 3, 0)},
       "the longer one later"},
      {{seg(0, 0, 1, 0), seg(1, 0, 2, 0)}, {{0, 0}, {1, 0}, {2, 0}}, {seg(0, 0, 1, 0), seg(1, 0, 2, 0)}, "end to end"},
      {{seg(0, 0, 1, 0), seg(0, 1, 1, 1)},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
       {seg(0, 0, 1, 0), seg(0, 1, 1, 1)},
       "parallel lines"},
      {{seg(0, 0, 1, 0), seg(2, 0, 3, 0)},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {seg(0, 0, 1, 0), seg(2, 0, 3, 0)},
       "collinear, apart"},
      {{seg(0, 0, 1, 1), seg(0, 1, 0.4, 0.5)},
       {{0, 0}, {0, 1}, {0.4, 0.5}, {1, 1}},
       {seg(0, 0, 1, 1), seg(0, 1, 0.4, 0.5)},
       "lines cross, segments do not"},
      // (0, 0)-(3, 1) meets x = 1 at y = 1/3: the crossing rounds to 3333
      // grid units and splits both segments there.
      {{seg(0, 0, 3, 1), seg(1, -1, 1, 1)},
       {{0, 0}, {1, -1}, {1, 0.3333}, {1, 1}, {3, 1}},
       {seg(0, 0, 1, 0.3333), seg(1, -1, 1, 0.3333), seg(1, 0.3333, 1, 1), seg(1, 0.3333, 3, 1)},
       "rounded crossing"},
  };
  for (const Case& c : cases) {
    const Arrangement arr = Arrangement::build(c.input);
    ASSERT_EQ(arr.vertices.size(), c.vertices.size()) << c.why;
    for (std::size_t i = 0; i < c.vertices.size(); ++i) {
      EXPECT_DOUBLE_EQ(arr.vertices[i].x, c.vertices[i].x) << c.why;
      EXPECT_DOUBLE_EQ(arr.vertices[i].y, c.vertices[i].y) << c.why;
    }
    ASSERT_EQ(arr.edges.size(), c.edges.size()) << c.why;
    for (std::size_t k = 0; k < c.edges.size(); ++k) {
      const Edge& e = arr.edges[k];
      const auto& [a, b] = c.edges[k];
      EXPECT_TRUE(std::fabs(e.a.x - a.x) < 1e-12 && std::fabs(e.a.y - a.y) < 1e-12 &&
                  std::fabs(e.b.x - b.x) < 1e-12 && std::fabs(e.b.y - b.y) < 1e-12)
          << c.why << ": edge " << k;
      EXPECT_EQ(e.left, 0u) << c.why;
      EXPECT_EQ(e.right, 0u) << c.why;
    }
    EXPECT_EQ(arr.faces.size(), 1u) << c.why;
  }
}

TEST(ArrangementBuild, XIsOneRingOfEightPoints) {
  const Arrangement arr = Arrangement::build(Segments{seg(-1, -1, 1, 1), seg(-1, 1, 1, -1)});
  ASSERT_EQ(arr.faces[0].holes.size(), 1u);
  EXPECT_EQ(arr.faces[0].holes[0].size(), 8u);
}

TEST(ArrangementBuild, SquareInsideSquareIsAHole) {
  Segments s = square(0, 0, 4, 4);
  add_square(s, 1, 1, 2, 2);
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 3u);
  const Face& outer = arr.faces[1];
  const Face& inner = arr.faces[2];
  EXPECT_EQ(outer.area, 16.0);
  EXPECT_EQ(outer.net_area, 15.0);
  ASSERT_EQ(outer.holes.size(), 1u);
  EXPECT_EQ(outer.holes[0], (std::vector<Vec2>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
  EXPECT_EQ(inner.area, 1.0);
  EXPECT_EQ(inner.net_area, 1.0);
  EXPECT_TRUE(inner.holes.empty());
  EXPECT_EQ(arr.faces[0].holes.size(), 1u);  // only the big square's boundary
}

TEST(ArrangementBuild, SquareTouchingAtAVertexIsOnePiece) {
  // A diamond standing on the middle of the bottom side of a 4 m square.
  Segments s = square(0, 0, 4, 4);
  const Segments diamond = polygon({{2, 0}, {3, 1}, {2, 2}, {1, 1}});
  s.insert(s.end(), diamond.begin(), diamond.end());
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 3u);
  const auto around = face_with_area(arr, 14.0);
  const auto inside = face_with_area(arr, 2.0);
  ASSERT_TRUE(around && inside);
  EXPECT_TRUE(arr.faces[*around].holes.empty());
  EXPECT_EQ(arr.faces[*around].net_area, 14.0);
  EXPECT_EQ(arr.faces[*around].outer.size(), 9u);  // the shared vertex appears twice
  EXPECT_EQ(arr.faces[0].holes.size(), 1u);
  EXPECT_EQ(arr.locate({2.0, 1.0}), *inside);
  EXPECT_EQ(arr.locate({0.5, 0.5}), *around);
}

// Far from the origin the shoelace sum of a one-grid-unit triangle cancels
// to at most 1e-12 m², so the triangle makes no face of its own.
TEST(ArrangementBuild, SliverRingIsNoFace) {
  const double x = 1000000007 * 1e-4;
  const double step = 1000000008 * 1e-4;
  const Segments sliver = polygon({{x, x}, {step, x}, {x, step}});
  {
    const Arrangement alone = Arrangement::build(sliver);
    ASSERT_EQ(alone.faces.size(), 1u);
    EXPECT_EQ(alone.faces[0].holes.size(), 2u);
  }
  Segments s = square(x - 1, x - 1, x + 1, x + 1);
  s.insert(s.end(), sliver.begin(), sliver.end());
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 2u);
  // Both of the sliver's rings belong to the square's face, which the
  // sliver's edges report on both sides.
  ASSERT_EQ(arr.faces[1].holes.size(), 2u);
  EXPECT_EQ(arr.faces[1].holes[0].size() + arr.faces[1].holes[1].size(), 6u);
  std::size_t sliver_edges = 0;
  for (const Edge& e : arr.edges) {
    if (e.a.x >= x - 0.5) {
      if (e.a.x > x + 0.5 || e.a.y > x + 0.5 || e.a.y < x - 0.5) continue;
      ++sliver_edges;
      EXPECT_EQ(e.left, 1u);
      EXPECT_EQ(e.right, 1u);
    }
  }
  EXPECT_EQ(sliver_edges, 3u);
  EXPECT_EQ(arr.locate({x + 0.00002, x + 0.00002}), 1u);
}

// ---------------------------------------------------------------------------
// Queries

TEST(ArrangementLocate, SmallestFaceHoldingThePoint) {
  Segments s = square(0, 0, 4, 4);
  add_square(s, 1, 1, 2, 2);
  add_square(s, 10, 0, 12, 2);  // a second piece, off to the right
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 4u);
  const FaceId big = *face_with_area(arr, 16.0);
  const FaceId small = *face_with_area(arr, 1.0);
  const FaceId apart = *face_with_area(arr, 4.0);
  struct Case {
    Vec2 p;
    FaceId expected;
    const char* why;
  };
  const Case cases[] = {
      {{1.5, 1.5}, small, "inside the inner square: the smaller face wins"},
      {{3.0, 3.0}, big, "between the squares"},
      {{0.0, 2.0}, big, "on the left side: the even-odd rule counts it in"},
      {{4.0, 2.0}, 0, "on the right side: out"},
      {{5.0, 2.0}, 0, "between the pieces, inside the bounds"},
      {{10.5, 0.5}, apart, "in the other piece"},
      {{-1.0, 2.0}, 0, "outside the bounds"},
      {{2.0, 100.0}, 0, "far above"},
      {{kNaN, 1.0}, 0, "NaN"},
      {{kInf, kInf}, 0, "infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(arr.locate(c.p), c.expected) << c.why;
}

// Overlapping outlines do not arise from a drawing, but the rule is the
// smallest area whatever the face order, and the lower number on a tie.
TEST(ArrangementLocate, SmallestAreaWinsOverOrder) {
  const auto box = [](double x0, double y0, double x1, double y1) {
    Face f;
    f.outer = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    f.area = f.net_area = (x1 - x0) * (y1 - y0);
    f.min = {x0, y0};
    f.max = {x1, y1};
    return f;
  };
  Arrangement arr;
  arr.bounds = std::pair<Vec2, Vec2>{{0, 0}, {10, 10}};
  arr.faces.push_back(box(1, 1, 2, 2));    // 1: small
  arr.faces.push_back(box(0, 0, 10, 10));  // 2: large, later
  arr.faces.push_back(box(1, 1, 2, 2));    // 3: the same as 1
  arr.faces.push_back(box(5, 5, 6, 7));    // 4
  arr.faces.push_back(box(5, 5, 7, 6));    // 5: the same area as 4, overlapping it
  struct Case {
    Vec2 p;
    FaceId expected;
  };
  const Case cases[] = {{{1.5, 1.5}, 1}, {{3, 3}, 2}, {{5.5, 5.5}, 4}, {{6.5, 5.5}, 5}, {{5.5, 6.5}, 4}, {{11, 5}, 0}};
  for (const Case& c : cases) EXPECT_EQ(arr.locate(c.p), c.expected) << c.p.x << ", " << c.p.y;
}

TEST(ArrangementRaycast, FirstEdgeBeyondMinT) {
  Segments s = square(0, 0, 4, 4);
  add_square(s, 1, 1, 2, 2);
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 3u);
  const auto edge_index = [&](Vec2 a, Vec2 b) {
    for (std::size_t k = 0; k < arr.edges.size(); ++k) {
      if (arr.edges[k].a == a && arr.edges[k].b == b) return k;
    }
    return arr.edges.size();
  };
  struct Case {
    Vec2 origin;
    Vec2 dir;
    double t;
    FaceId face;
    Vec2 normal;
    std::size_t edge;
    const char* why;
  };
  const Case cases[] = {
      {{-1, 1.5}, {1, 0}, 1.0, 1, {-1, 0}, edge_index({0, 0}, {0, 4}), "into the big square"},
      {{0, 1.5}, {1, 0}, 1.0, 2, {-1, 0}, edge_index({1, 1}, {1, 2}), "from the edge it starts on to the next"},
      {{1, 1.5}, {1, 0}, 1.0, 1, {-1, 0}, edge_index({2, 1}, {2, 2}), "out of the small square"},
      {{2, 1.5}, {2, 0}, 1.0, 0, {-1, 0}, edge_index({4, 0}, {4, 4}), "t in units of the direction's length"},
      {{3, 5}, {0, -1}, 1.0, 1, {0, 1}, edge_index({0, 4}, {4, 4}), "downwards, normal against the ray"},
      {{-1, 0}, {1, 0}, 1.0, 1, {-1, 0}, edge_index({0, 0}, {0, 4}), "along the bottom: parallel edges are passed"},
      {{3, 3}, {1, 1}, 1.0, 0, {0, -1}, edge_index({0, 4}, {4, 4}), "through a corner: the lower edge number wins"},
      // Crosses y = 0 at x = 1, but |D| = 4e-15 there: the bottom is passed.
      {{-1, -2e-15}, {1, 1e-15}, 5.0, 0, {-1, 0}, edge_index({4, 0}, {4, 4}), "all but parallel to the bottom"},
  };
  for (const Case& c : cases) {
    const auto hit = arr.raycast(c.origin, c.dir, 1e-6);
    ASSERT_TRUE(hit.has_value()) << c.why;
    EXPECT_DOUBLE_EQ(hit->t, c.t) << c.why;
    EXPECT_EQ(hit->point, c.origin + c.dir * c.t) << c.why;
    EXPECT_EQ(hit->face, c.face) << c.why;
    EXPECT_EQ(hit->normal, c.normal) << c.why;
    EXPECT_EQ(hit->edge, c.edge) << c.why;
  }
}

TEST(ArrangementRaycast, Misses) {
  const Arrangement arr = Arrangement::build(square(0, 0, 1, 1));
  struct Case {
    Vec2 origin;
    Vec2 dir;
    double min_t;
    const char* why;
  };
  const Case cases[] = {
      {{2, 0.5}, {1, 0}, 1e-6, "pointing away"},
      {{-1, 5}, {1, 0}, 1e-6, "passing above the bounds"},
      {{0.5, 5}, {0, 0}, 1e-6, "no direction, outside"},
      {{-1, 0.5}, {1, 0}, 10.0, "everything nearer than min_t"},
      {{1, 0.5}, {1, 0}, 1e-6, "leaving from the last edge"},
      {{kNaN, 0.5}, {1, 0}, 1e-6, "NaN origin"},
      {{-1, 0.5}, {kNaN, kNaN}, 1e-6, "NaN direction"},
      {{-1, 0.5}, {kInf, 0}, 1e-6, "infinite direction"},
  };
  for (const Case& c : cases) EXPECT_FALSE(arr.raycast(c.origin, c.dir, c.min_t).has_value()) << c.why;
}

// Every edge tried with its ray parameter worked out, the first of the
// nearest kept: what the ray cast must give to the bit, whatever edges it
// passes over unworked.
std::optional<RayHit> every_edge_tried(const Arrangement& arr, Vec2 origin, Vec2 d, double min_t) {
  std::optional<RayHit> best;
  for (std::size_t k = 0; k < arr.edges.size(); ++k) {
    const Edge& e = arr.edges[k];
    const double ex = e.b.x - e.a.x;
    const double ey = e.b.y - e.a.y;
    const double den = d.x * ey - d.y * ex;
    if (std::fabs(den) < 1e-14) continue;
    const double wx = e.a.x - origin.x;
    const double wy = e.a.y - origin.y;
    const double t = (ey * wx - ex * wy) / den;
    const double s = (wx * d.y - wy * d.x) / den;
    if (!(t >= 0.0 && t > min_t) || !(s >= 0.0 && s <= 1.0)) continue;
    if (best && !(t < best->t)) continue;
    best = RayHit{};
    best->t = t;
    best->edge = k;
  }
  return best;
}

// A hull-like drawing large enough for the edges to be kept in blocks: a
// many-sided outline round plates, slits and a loose line, some edges long
// across the others.
Segments many_edged() {
  Segments s;
  constexpr int sides = 72;
  for (int k = 0; k < sides; ++k) {
    const double a0 = 2.0 * std::numbers::pi * k / sides, a1 = 2.0 * std::numbers::pi * (k + 1) / sides;
    s.push_back(seg(2.0 + 2.0 * std::cos(a0), 2.0 + 1.5 * std::sin(a0), 2.0 + 2.0 * std::cos(a1), 2.0 + 1.5 * std::sin(a1)));
  }
  for (int i = 0; i < 4; ++i) add_square(s, 0.6 + 0.7 * i, 1.2, 0.9 + 0.7 * i, 2.6);
  s.push_back(seg(0.3, 2.0, 3.7, 2.05));
  s.push_back(seg(1.0, 0.7, 3.0, 3.2));
  return s;
}

TEST(ArrangementRaycast, SameHitAsEveryEdgeTried) {
  Segments small = square(0, 0, 4, 4);
  add_square(small, 1, 1, 2, 2);
  small.push_back(seg(0, 0, 4, 4));
  small.push_back(seg(3, 0.5, 3.5, 3.25));  // a loose line
  struct Drawing {
    const char* what;
    Segments segments;
    bool blocked;
  };
  const Drawing drawings[] = {
      {"squares, a diagonal and a loose line", small, false},
      {"a many-sided outline round plates", many_edged(), true},
  };
  for (const Drawing& drawing : drawings) {
    const Arrangement arr = Arrangement::build(drawing.segments);
    ASSERT_EQ(!arr.blocks.blocks.empty(), drawing.blocked) << drawing.what;
    sim::SplitMix64 rng{7};
    // Rays from inside, outside and from the vertices themselves (so that
    // t = 0 is met), for a min_t above, at and below zero.
    std::vector<Vec2> origins = arr.vertices;
    for (int i = 0; i < 60; ++i) origins.push_back({rng.unit() * 6.0 - 1.0, rng.unit() * 6.0 - 1.0});
    const double min_ts[] = {1e-6, 0.0, -0.0, -1.0, 2.5, kNaN};
    // Directions of every length the edges' quotients are told apart at
    // without dividing, and rays aimed straight at a vertex (s at 0 or 1).
    const double scales[] = {1.0, 1e-7, 3e-13, 1e9, 1e150};
    int hits = 0;
    for (const Vec2 o : origins)
      for (int r = 0; r < 12 + 3; ++r) {
        const Vec2 aim = arr.vertices[(static_cast<std::size_t>(r) * 7 + static_cast<std::size_t>(o.x * 13.0 + 40.0)) %
                                      arr.vertices.size()];
        const Vec2 unscaled = r < 4    ? Vec2{r == 0 ? 1.0 : r == 1 ? -1.0 : 0.0, r == 2 ? 1.0 : r == 3 ? -1.0 : 0.0}
                              : r < 12 ? Vec2{rng.unit() * 2.0 - 1.0, rng.unit() * 2.0 - 1.0}
                                       : aim - o;
        const Vec2 d = unscaled * scales[static_cast<std::size_t>(r) % std::size(scales)];
        for (const double min_t : min_ts) {
          const auto want = every_edge_tried(arr, o, d, min_t);
          const auto got = arr.raycast(o, d, min_t);
          ASSERT_EQ(got.has_value(), want.has_value())
              << drawing.what << ": " << o.x << "," << o.y << " dir " << d.x << "," << d.y << " min_t " << min_t;
          if (!got) continue;
          ++hits;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(got->t), std::bit_cast<std::uint64_t>(want->t)) << drawing.what;
          EXPECT_EQ(got->edge, want->edge) << drawing.what;
          EXPECT_EQ(got->point, o + d * want->t) << drawing.what;
          EXPECT_EQ(got->face, arr.locate(o + d * want->t + d * 1e-5)) << drawing.what;
        }
      }
    EXPECT_GT(hits, 1000) << drawing.what;
  }
}

// The blocks hold every edge once, each block's box holds its edges' ends,
// and an arrangement made without them (as one read back or put together by
// hand) casts the same rays, and compares equal.
TEST(ArrangementRaycast, BlocksHoldEveryEdgeOnce) {
  const Arrangement arr = Arrangement::build(many_edged());
  ASSERT_GE(arr.blocks.blocks.size(), 2u);
  std::vector<int> seen(arr.edges.size(), 0);
  for (const EdgeBlocks::Block& b : arr.blocks.blocks)
    for (std::uint32_t j = b.begin; j < b.end; ++j) {
      const std::uint32_t k = arr.blocks.order[j];
      ASSERT_LT(k, arr.edges.size());
      ++seen[k];
      if (j > b.begin) {
        EXPECT_LT(arr.blocks.order[j - 1], k);
      }
      for (const Vec2 p : {arr.edges[k].a, arr.edges[k].b})
        EXPECT_TRUE(b.lo.x <= p.x && p.x <= b.hi.x && b.lo.y <= p.y && p.y <= b.hi.y);
    }
  for (const int n : seen) EXPECT_EQ(n, 1);
  Arrangement plain = arr;
  plain.blocks = EdgeBlocks{};
  EXPECT_EQ(plain, arr);
  sim::SplitMix64 rng{3};
  for (int i = 0; i < 2000; ++i) {
    const Vec2 o{rng.unit() * 8.0 - 2.0, rng.unit() * 8.0 - 2.0};
    const Vec2 d = Vec2::from_angle(rng.unit() * 7.0);
    EXPECT_EQ(plain.raycast(o, d, 1e-6), arr.raycast(o, d, 1e-6)) << o.x << "," << o.y;
  }
}

TEST(ArrangementFillQuads, FaceWithAHole) {
  Segments s = square(0, 0, 4, 4);
  add_square(s, 1, 1, 2, 2);
  const Arrangement arr = Arrangement::build(s);
  const std::vector<Quad> expected{
      {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 1}, Vec2{0, 1}},
      {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 2}, Vec2{0, 2}},
      {Vec2{2, 1}, Vec2{4, 1}, Vec2{4, 2}, Vec2{2, 2}},
      {Vec2{0, 2}, Vec2{4, 2}, Vec2{4, 4}, Vec2{0, 4}},
  };
  EXPECT_EQ(arr.fill_quads(1), expected);
  EXPECT_EQ(arr.fill_quads(2), (std::vector<Quad>{{Vec2{1, 1}, Vec2{2, 1}, Vec2{2, 2}, Vec2{1, 2}}}));
  EXPECT_TRUE(arr.fill_quads(0).empty());
  EXPECT_TRUE(arr.fill_quads(3).empty());
  EXPECT_TRUE(arr.fill_quads(std::numeric_limits<FaceId>::max()).empty());
}

// Both sides of the bottom slab leave the lowest corner, where their x is
// equal; they are ordered at mid-height, so the steeper one is the left.
TEST(ArrangementFillQuads, SidesMeetingAtACornerAreOrderedAtMidHeight) {
  const Arrangement arr = Arrangement::build(polygon({{0, 0}, {2, 1}, {3, 4}}));
  ASSERT_EQ(arr.faces.size(), 2u);
  const std::vector<Quad> expected{
      {Vec2{0, 0}, Vec2{0, 0}, Vec2{2, 1}, Vec2{0.75, 1}},
      {Vec2{0.75, 1}, Vec2{2, 1}, Vec2{3, 4}, Vec2{3, 4}},
  };
  EXPECT_EQ(arr.fill_quads(1), expected);
}

TEST(ArrangementFillQuads, TinyTrapezoidsAreDropped) {
  // A needle one grid unit wide and 1 m tall; a line touching its left side
  // 1e-4 m below the tip adds a corner there, and the tip above it (a
  // triangle of 5e-13 m²) is dropped.
  Segments s = polygon({{0, 0}, {0.0001, 0}, {0, 1}});
  s.push_back(seg(0, 0.9999, -1, 0.9999));
  const Arrangement arr = Arrangement::build(s);
  ASSERT_EQ(arr.faces.size(), 2u);
  const std::vector<Quad> quads = arr.fill_quads(1);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0][0], (Vec2{0, 0}));
  EXPECT_DOUBLE_EQ(quads[0][2].y, 0.9999);
  EXPECT_EQ(arr.first_quad(1), quads[0]);

  // The needle upside down: the tip is the lowest slab, so the first
  // trapezoid is the one above it.
  Segments flipped = polygon({{0, 1}, {0.0001, 1}, {0, 0}});
  flipped.push_back(seg(0, 0.0001, -1, 0.0001));
  const Arrangement upside_down = Arrangement::build(flipped);
  ASSERT_EQ(upside_down.faces.size(), 2u);
  const std::vector<Quad> above = upside_down.fill_quads(1);
  ASSERT_EQ(above.size(), 1u);
  EXPECT_DOUBLE_EQ(above[0][0].y, 0.0001);
  EXPECT_EQ(upside_down.first_quad(1), above[0]);
  EXPECT_FALSE(upside_down.first_quad(0));
  EXPECT_FALSE(upside_down.first_quad(2));
}

TEST(ArrangementFaceCentroid, MeanOfTrapezoidCorners) {
  Segments holed = square(0, 0, 4, 4);
  add_square(holed, 1, 1, 2, 2);
  struct Case {
    Segments input;
    FaceId face;
    Vec2 expected;
    const char* why;
  };
  const Case cases[] = {
      {square(0, 0, 1, 1), 1, {0.5, 0.5}, "square"},
      {square(0, 0, 1, 1), 0, {0, 0}, "the outside"},
      {square(0, 0, 1, 1), 7, {0, 0}, "face number out of range"},
      {polygon({{0, 0}, {1, 0}, {0, 1}}), 1, {0.25, 0.5}, "triangle: the mean of its four corners, not its centroid"},
      // Trapezoids 4 m² at (2, 0.5), 1 m² at (0.5, 1.5), 2 m² at (3, 1.5),
      // 8 m² at (2, 3): both sums 30.5 over 15 m².
      {holed, 1, {30.5 / 15.0, 30.5 / 15.0}, "face with a hole"},
  };
  for (const Case& c : cases) {
    const Vec2 got = Arrangement::build(c.input).face_centroid(c.face);
    EXPECT_DOUBLE_EQ(got.x, c.expected.x) << c.why;
    EXPECT_DOUBLE_EQ(got.y, c.expected.y) << c.why;
  }
}

// ---------------------------------------------------------------------------
// Randomised checks

struct SplitMix64 : sim::SplitMix64 {
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// Brute force on a lattice. Every segment runs along x = even, y = even or a
// diagonal x ± y = even between integer grid points, so all crossings are
// grid points and no rounding bends the drawing. Each 2 × 2 cell is cut by its
// diagonals into four triangles that no segment crosses; flooding the
// triangles across sides not covered by a segment gives the faces.
class Lattice {
 public:
  static constexpr int kCells = 8;           // drawing within grid 0 .. 16
  static constexpr int kSide = kCells + 2;   // one empty cell of margin all round
  static constexpr int kTriangles = kSide * kSide * 4;

  explicit Lattice(const std::vector<std::array<int, 4>>& segs) : segs_(segs) {
    std::vector<int> comp(kTriangles, -1);
    int count = 0;
    for (int start = 0; start < kTriangles; ++start) {
      if (comp[start] != -1) continue;
      std::vector<int> stack{start};
      comp[start] = count;
      while (!stack.empty()) {
        const int t = stack.back();
        stack.pop_back();
        for (const auto& [other, side] : neighbours(t)) {
          if (other < 0 || comp[other] != -1 || covered(side[0], side[1], side[2], side[3])) continue;
          comp[other] = count;
          stack.push_back(other);
        }
      }
      ++count;
    }
    comp_ = comp;
    components_ = count;
  }

  int components() const { return components_; }
  int component(int t) const { return comp_[t]; }
  // Component 0 holds the margin: the outside.

  // A point well inside triangle t, in grid units.
  static std::pair<double, double> sample(int t) {
    const int q = t % 4;
    const double cx = 2.0 * ((t / 4) % kSide - 1) + 1.0;
    const double cy = 2.0 * ((t / 4) / kSide - 1) + 1.0;
    const double du[4] = {0.0, 2.0 / 3.0, 0.0, -2.0 / 3.0};
    const double dv[4] = {-2.0 / 3.0, 0.1, 2.0 / 3.0, 0.1};
    return {cx + du[q], cy + dv[q]};
  }

  // The triangle holding a point in grid units; -1 off the lattice or too
  // near a triangle's side to tell.
  static int triangle_at(double x, double y) {
    const double fx = std::floor(x / 2.0);
    const double fy = std::floor(y / 2.0);
    if (fx < -1 || fx > kCells || fy < -1 || fy > kCells) return -1;
    const double u = x - 2.0 * fx - 1.0;
    const double v = y - 2.0 * fy - 1.0;
    constexpr double kSlack = 1e-3;
    if (std::fabs(std::fabs(u) - std::fabs(v)) < kSlack || 1.0 - std::fabs(u) < kSlack ||
        1.0 - std::fabs(v) < kSlack)
      return -1;
    const int q = std::fabs(v) > std::fabs(u) ? (v < 0 ? 0 : 2) : (u > 0 ? 1 : 3);
    return (static_cast<int>(fy + 1) * kSide + static_cast<int>(fx + 1)) * 4 + q;
  }

 private:
  struct Link {
    int other;
    std::array<int, 4> side;
  };
  static int id(int cx, int cy, int q) {
    if (cx < -1 || cx > kCells || cy < -1 || cy > kCells) return -1;
    return ((cy + 1) * kSide + (cx + 1)) * 4 + q;
  }
  static std::array<Link, 3> neighbours(int t) {
    const int q = t % 4;
    const int cx = (t / 4) % kSide - 1;
    const int cy = (t / 4) / kSide - 1;
    const int x0 = 2 * cx, y0 = 2 * cy, x1 = x0 + 2, y1 = y0 + 2, mx = x0 + 1, my = y0 + 1;
    switch (q) {
      case 0:
        return {{{id(cx, cy - 1, 2), {x0, y0, x1, y0}}, {id(cx, cy, 1), {x1, y0, mx, my}}, {id(cx, cy, 3), {x0, y0, mx, my}}}};
      case 1:
        return {{{id(cx + 1, cy, 3), {x1, y0, x1, y1}}, {id(cx, cy, 2), {x1, y1, mx, my}}, {id(cx, cy, 0), {x1, y0, mx, my}}}};
      case 2:
        return {{{id(cx, cy + 1, 0), {x0, y1, x1, y1}}, {id(cx, cy, 1), {x1, y1, mx, my}}, {id(cx, cy, 3), {x0, y1, mx, my}}}};
      default:
        return {{{id(cx - 1, cy, 1), {x0, y0, x0, y1}}, {id(cx, cy, 2), {x0, y1, mx, my}}, {id(cx, cy, 0), {x0, y0, mx, my}}}};
    }
  }
  // Whether some segment holds both points (and so the side between them).
  bool covered(int px, int py, int qx, int qy) const {
    const auto on = [](const std::array<int, 4>& s, int x, int y) {
      const long dx = s[2] - s[0], dy = s[3] - s[1], wx = x - s[0], wy = y - s[1];
      if (dx == 0 && dy == 0) return false;
      const long along = dx * wx + dy * wy;
      return dx * wy - dy * wx == 0 && along >= 0 && along <= dx * dx + dy * dy;
    };
    for (const auto& s : segs_) {
      if (on(s, px, py) && on(s, qx, qy)) return true;
    }
    return false;
  }

  std::vector<std::array<int, 4>> segs_;
  std::vector<int> comp_;
  int components_ = 0;
};

std::vector<std::array<int, 4>> random_lattice_segments(SplitMix64& rng) {
  std::vector<std::array<int, 4>> segs;
  const int count = 1 + rng.below(9);
  for (int i = 0; i < count; ++i) {
    if (!segs.empty() && rng.below(8) == 0) {  // a repeat, maybe reversed
      const auto s = segs[rng.below(static_cast<int>(segs.size()))];
      segs.push_back(rng.below(2) ? s : std::array<int, 4>{s[2], s[3], s[0], s[1]});
      continue;
    }
    const int x = 2 * rng.below(9);
    const int y = 2 * rng.below(9);
    switch (rng.below(3)) {
      case 0: segs.push_back({x, y, 2 * rng.below(9), y}); break;
      case 1: segs.push_back({x, y, x, 2 * rng.below(9)}); break;
      default: {
        const int sx = rng.below(2) ? 1 : -1;
        const int sy = rng.below(2) ? 1 : -1;
        const int room = std::min(sx > 0 ? 16 - x : x, sy > 0 ? 16 - y : y);
        const int k = room > 0 ? 1 + rng.below(room) : 0;
        segs.push_back({x, y, x + sx * k, y + sy * k});
      }
    }
  }
  return segs;
}

TEST(ArrangementRandom, AgreesWithLatticeFlood) {
  constexpr double kUnit = 1e-4;
  constexpr double kTriangleArea = kUnit * kUnit;  // each lattice triangle is one grid unit²
  SplitMix64 rng{0x5eed0001};
  for (int round = 0; round < 150; ++round) {
    const auto lattice_segs = random_lattice_segments(rng);
    Segments input;
    for (const auto& s : lattice_segs) input.push_back(seg(s[0] * kUnit, s[1] * kUnit, s[2] * kUnit, s[3] * kUnit));
    const Arrangement arr = Arrangement::build(input);
    const Lattice lattice(lattice_segs);
    SCOPED_TRACE(::testing::Message() << "round " << round);

    // Faces: one per bounded component, found by locate at every triangle.
    std::vector<FaceId> face_of(lattice.components(), std::numeric_limits<FaceId>::max());
    std::vector<int> triangles_of(lattice.components(), 0);
    for (int t = 0; t < Lattice::kTriangles; ++t) {
      const auto [x, y] = Lattice::sample(t);
      const FaceId f = arr.locate({x * kUnit, y * kUnit});
      const int c = lattice.component(t);
      if (face_of[c] == std::numeric_limits<FaceId>::max()) face_of[c] = f;
      ASSERT_EQ(f, face_of[c]) << "triangle " << t;
      ++triangles_of[c];
    }
    ASSERT_EQ(face_of[0], 0u);
    ASSERT_EQ(arr.faces.size(), static_cast<std::size_t>(lattice.components()));
    std::vector<FaceId> seen(face_of.begin() + 1, face_of.end());
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i + 1);
    for (int c = 1; c < lattice.components(); ++c) {
      const Face& face = arr.faces[face_of[c]];
      EXPECT_NEAR(face.net_area, triangles_of[c] * kTriangleArea, 1e-15);
      EXPECT_GE(face.area, face.net_area);
      double quad_area = 0.0;
      for (const Quad& q : arr.fill_quads(face_of[c])) {
        quad_area += 0.5 * std::fabs((q[1].x - q[0].x) + (q[2].x - q[3].x)) * (q[2].y - q[1].y);
      }
      EXPECT_NEAR(quad_area, face.net_area, 1e-15);
    }

    // Trapezoids cover each triangle of a face exactly once, and nothing else.
    std::vector<std::vector<Quad>> quads(arr.faces.size());
    for (FaceId f = 0; f < arr.faces.size(); ++f) quads[f] = arr.fill_quads(f);
    // The first trapezoid alone is the first of them all.
    for (FaceId f = 0; f < quads.size(); ++f) {
      const std::optional<Quad> first = arr.first_quad(f);
      ASSERT_EQ(first.has_value(), !quads[f].empty()) << "face " << f;
      if (first) {
        EXPECT_EQ(*first, quads[f].front()) << "face " << f;
      }
    }
    for (int t = 0; t < Lattice::kTriangles; ++t) {
      const auto [gx, gy] = Lattice::sample(t);
      const Vec2 p{gx * kUnit, gy * kUnit};
      std::size_t covering = 0;
      FaceId by = 0;
      for (FaceId f = 0; f < quads.size(); ++f) {
        for (const Quad& q : quads[f]) {
          if (!(q[0].y < p.y && p.y < q[3].y)) continue;
          const double r = (p.y - q[0].y) / (q[3].y - q[0].y);
          if (q[0].x + (q[3].x - q[0].x) * r < p.x && p.x < q[1].x + (q[2].x - q[1].x) * r) {
            ++covering;
            by = f;
          }
        }
      }
      const FaceId expected = face_of[lattice.component(t)];
      ASSERT_EQ(covering, expected == 0 ? 0u : 1u) << "triangle " << t;
      ASSERT_EQ(by, expected) << "triangle " << t;
    }

    // Each edge's sides are the faces of the triangles beside its first stretch.
    for (const Edge& e : arr.edges) {
      const double ax = std::round(e.a.x / kUnit), ay = std::round(e.a.y / kUnit);
      const double dx = std::round(e.b.x / kUnit) - ax, dy = std::round(e.b.y / kUnit) - ay;
      const double step = (dx == 0 || dy == 0) ? 2.0 : 1.0;
      const double len = std::max(std::fabs(dx), std::fabs(dy));
      const double mx = ax + dx / len * step * 0.5, my = ay + dy / len * step * 0.5;
      const double nx = -dy / len * 0.25, ny = dx / len * 0.25;
      const int left = Lattice::triangle_at(mx + nx, my + ny);
      const int right = Lattice::triangle_at(mx - nx, my - ny);
      ASSERT_GE(left, 0);
      ASSERT_GE(right, 0);
      EXPECT_EQ(e.left, face_of[lattice.component(left)]);
      EXPECT_EQ(e.right, face_of[lattice.component(right)]);
    }

    // Rays from triangle samples: the nearest segment, and the face behind it.
    for (int r = 0; r < 20; ++r) {
      const int t = rng.below(Lattice::kTriangles);
      const auto [gx, gy] = Lattice::sample(t);
      const Vec2 o{gx * kUnit, gy * kUnit};
      const Vec2 d{rng.unit() * 2.0 - 1.0, rng.unit() * 2.0 - 1.0};
      if (geom::length(d) < 0.1) continue;
      std::optional<double> nearest;
      for (const auto& [a, b] : input) {
        const Vec2 e = b - a;
        const double den = geom::cross(d, e);
        if (std::fabs(den) < 1e-14) continue;
        const double tt = geom::cross(a - o, e) / den;
        const double s = geom::cross(a - o, d) / den;
        if (tt > 1e-6 && s >= 0.0 && s <= 1.0 && (!nearest || tt < *nearest)) nearest = tt;
      }
      const auto hit = arr.raycast(o, d, 1e-6);
      ASSERT_EQ(hit.has_value(), nearest.has_value());
      if (!hit) continue;
      EXPECT_NEAR(hit->t, *nearest, 1e-9);
      ASSERT_LT(hit->edge, arr.edges.size());
      const Edge& e = arr.edges[hit->edge];
      const Vec2 along = e.b - e.a;
      EXPECT_NEAR(geom::length(hit->normal), 1.0, 1e-12);
      EXPECT_NEAR(geom::dot(hit->normal, along), 0.0, 1e-15);
      EXPECT_LE(geom::dot(hit->normal, d), 0.0);
      // The face behind, where the lattice can tell it.
      const Vec2 behind = hit->point + d * 1e-5;
      const int tb = Lattice::triangle_at(behind.x / kUnit, behind.y / kUnit);
      const double far_from_ends =
          std::min(geom::length(hit->point - e.a), geom::length(hit->point - e.b)) / kUnit;
      const double sine = std::fabs(geom::cross(along, d)) / geom::length(along) / geom::length(d);
      if (tb < 0 || far_from_ends < 0.5 || sine < 1e-2) continue;
      EXPECT_EQ(hit->face, face_of[lattice.component(tb)]);
      EXPECT_EQ(hit->face, geom::cross(along, d) > 0.0 ? e.left : e.right);
    }
  }
}

// Hostile drawings: collinear runs, overlaps, zero lengths, coordinates at
// and beyond the supported range, infinities and NaN. Nothing may crash or
// trip the sanitizers, and the invariants hold.
// Leaving out the pieces far from a region: the kept pieces are the full
// build's, in its order, and every face of the full build that only kept
// pieces bound comes out with the same ring and area, its edges on the same
// sides. Random segments across a square cross one another many times
// inside and outside the region.
TEST(ArrangementRandom, KeptPiecesBoundTheFacesTheyBoundInTheWholeBuild) {
  SplitMix64 rng{0xc0ffee01};
  std::size_t dropped = 0, compared = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    Segments input;
    const int count = 4 + rng.below(20);
    for (int i = 0; i < count; ++i)
      input.push_back(seg(rng.unit() * 10.0, rng.unit() * 10.0, rng.unit() * 10.0, rng.unit() * 10.0));
    if (round % 3 == 0) add_square(input, 3.0, 3.0, 6.0, 5.0);  // the region's own outline among them
    const Vec2 lo{2.0 + rng.unit(), 2.0 + rng.unit()}, hi{5.0 + rng.unit() * 2.0, 5.0 + rng.unit() * 2.0};
    const auto near_region = [&](Vec2 a, Vec2 b) {
      return std::max(a.x, b.x) >= lo.x && std::min(a.x, b.x) <= hi.x && std::max(a.y, b.y) >= lo.y &&
             std::min(a.y, b.y) <= hi.y;
    };
    const Arrangement whole = Arrangement::build(input);
    const Arrangement kept = Arrangement::build(input, near_region);
    EXPECT_EQ(Arrangement::build(input, [](Vec2, Vec2) { return true; }), whole);

    std::vector<std::size_t> kept_edges;  // in the whole build
    for (std::size_t k = 0; k < whole.edges.size(); ++k)
      if (near_region(whole.edges[k].a, whole.edges[k].b)) kept_edges.push_back(k);
    ASSERT_EQ(kept.edges.size(), kept_edges.size());
    std::vector<bool> bounded_by_kept(whole.faces.size(), true);
    for (std::size_t k = 0; k < whole.edges.size(); ++k)
      if (!near_region(whole.edges[k].a, whole.edges[k].b))
        bounded_by_kept[whole.edges[k].left] = bounded_by_kept[whole.edges[k].right] = false;
    std::vector<FaceId> same(whole.faces.size(), 0);  // the kept build's face for each such face
    for (FaceId f = 1; f < whole.faces.size(); ++f) {
      if (!bounded_by_kept[f]) continue;
      for (FaceId g = 1; g < kept.faces.size(); ++g)
        if (kept.faces[g].outer == whole.faces[f].outer && kept.faces[g].area == whole.faces[f].area) same[f] = g;
      EXPECT_NE(same[f], 0u) << "face " << f;
    }
    for (std::size_t i = 0; i < kept_edges.size(); ++i) {
      const Edge& w = whole.edges[kept_edges[i]];
      const Edge& e = kept.edges[i];
      EXPECT_EQ(e.a, w.a);
      EXPECT_EQ(e.b, w.b);
      if (same[w.left] != 0) {
        EXPECT_EQ(e.left, same[w.left]);
      }
      if (same[w.right] != 0) {
        EXPECT_EQ(e.right, same[w.right]);
      }
    }
    dropped += whole.edges.size() - kept.edges.size();
    compared += static_cast<std::size_t>(std::ranges::count_if(same, [](FaceId g) { return g != 0; }));
  }
  // The rounds left pieces out and compared faces.
  EXPECT_GT(dropped, 1000u);
  EXPECT_GT(compared, 300u);
}

TEST(ArrangementRandom, HostileInputKeepsInvariants) {
  const double palette[] = {0.0,     -0.0,   0.0001,  0.0002, 1.0,      -1.0,    0.5,     3.0,
                            1e-300,  5e-324, 4.6e14,  -4.6e14, 4.7e14,  -4.7e14, 1e18,   -1e18,
                            1e300,   -1e300, kInf,    -kInf,   kNaN,    123.4567, -0.00005, 2.0};
  const int palette_size = static_cast<int>(std::size(palette));
  SplitMix64 rng{0xbadc0de};
  for (int round = 0; round < 300; ++round) {
    Segments input;
    const int count = rng.below(13);
    for (int i = 0; i < count; ++i) {
      const auto coord = [&] {
        return rng.below(3) == 0 ? palette[rng.below(palette_size)] : rng.below(7) * 0.5 - 1.5;
      };
      if (!input.empty() && rng.below(4) == 0) {
        // On the line of an earlier segment: collinear, overlapping or repeated.
        const auto [a, b] = input[rng.below(static_cast<int>(input.size()))];
        const double s0 = rng.below(5) * 0.5 - 0.5, s1 = rng.below(5) * 0.5 - 0.5;
        input.push_back({a + (b - a) * s0, a + (b - a) * s1});
      } else {
        input.push_back(seg(coord(), coord(), coord(), coord()));
      }
    }
    const Arrangement arr = Arrangement::build(input);
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ASSERT_GE(arr.faces.size(), 1u);
    EXPECT_TRUE(arr.faces[0].outer.empty());
    EXPECT_EQ(arr.bounds.has_value(), !arr.vertices.empty());
    for (std::size_t i = 1; i < arr.vertices.size(); ++i) {
      const Vec2 p = arr.vertices[i - 1], q = arr.vertices[i];
      // Grid order; far out, neighbouring grid columns may share one double.
      EXPECT_LE(p.x, q.x);
    }
    for (const Edge& e : arr.edges) {
      EXPECT_LT(e.left, arr.faces.size());
      EXPECT_LT(e.right, arr.faces.size());
      EXPECT_TRUE(std::isfinite(e.a.x) && std::isfinite(e.a.y) && std::isfinite(e.b.x) && std::isfinite(e.b.y));
    }
    for (FaceId f = 1; f < arr.faces.size(); ++f) {
      EXPECT_GT(arr.faces[f].area, 1e-12);
      EXPECT_FALSE(arr.faces[f].outer.empty());
    }
    for (FaceId f = 0; f <= arr.faces.size(); ++f) {
      for (const Quad& q : arr.fill_quads(f)) EXPECT_LE(q[0].y, q[3].y);
      const Vec2 c = arr.face_centroid(f);
      EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    }
    for (int k = 0; k < 8; ++k) {
      const Vec2 p = k < 4 && !arr.vertices.empty()
                         ? arr.vertices[rng.below(static_cast<int>(arr.vertices.size()))]
                         : Vec2{palette[rng.below(palette_size)], rng.below(7) * 0.5 - 1.5};
      EXPECT_LT(arr.locate(p), arr.faces.size());
      const Vec2 d{palette[rng.below(palette_size)], rng.below(5) - 2.0};
      if (const auto hit = arr.raycast(p, d, 1e-6)) {
        EXPECT_LT(hit->face, arr.faces.size());
        EXPECT_LT(hit->edge, arr.edges.size());
      }
    }
  }
}

}  // namespace
}  // namespace sim
