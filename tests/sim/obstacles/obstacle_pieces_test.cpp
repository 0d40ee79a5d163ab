// The obstacle builders that grow near-linearly with an outline's corners
// (triangles, repair, the simple-outline check, convex pieces and the paint
// point) give exactly what the step-for-step rules give, on regular,
// random, degenerate and broken outlines (how their cost grows with the
// corners is measured in bench/sim/geom/obstacle_pieces_bench.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "sim/core/rng.hpp"
#include "sim/geom/obstacle.hpp"
#include "sim/obstacles/obstacle.hpp"
#include "tests/sim/obstacles/long_outlines.hpp"
#include "tests/sim/obstacles/obstacle_reference.hpp"

namespace sim {
namespace {

using Points = std::vector<Vec2>;
using test::comb;
using test::star;
using test::zigzag;

Points random_star(std::size_t n, SplitMix64& rng) {
  Points out;
  const double turn = 2.0 * std::numbers::pi / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = 1.0 + 30.0 * rng.unit();
    out.push_back({r * std::cos(turn * static_cast<double>(i)), r * std::sin(turn * static_cast<double>(i))});
  }
  return out;
}

// Any points at all: crossing, clockwise, repeated, in a line.
Points random_points(std::size_t n, SplitMix64& rng, double grid) {
  Points out;
  for (std::size_t i = 0; i < n; ++i) {
    double x = 20.0 * rng.unit() - 10.0;
    double y = 20.0 * rng.unit() - 10.0;
    if (grid > 0.0) {
      x = std::round(x / grid) * grid;
      y = std::round(y / grid) * grid;
    }
    out.push_back({x, y});
  }
  return out;
}

std::vector<Points> outlines() {
  SplitMix64 rng{46};
  std::vector<Points> all = {
      star(512, 20.0, 40.0), star(64, 1.0, 2.0), star(8, 1e-7, 1.0), comb(127), comb(5), zigzag(512), zigzag(20),
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}},        // straight runs
      {{0, 0}, {0, 1}, {1, 1}, {1, 0}},                                        // clockwise
      {{0, 0}, {2, 2}, {2, 0}, {0, 2}},                                        // a bow tie
      {{0, 0}, {1, 0}, {1, 0}, {1, 1e-7}, {1, 1}, {0, 1}, {0, 0}},             // repeats
      {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 1}, {2, 4}, {0, 4}},                // a spike folded back
      {{0, 0}, {4, 0}, {2, 0}, {2, 3}},                                        // an edge folded back
      {{0, 0}, {1, 0}, {2, 0}},                                                // a line
      {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},        // a U
      {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}, {1, 1}},                        // a corner met twice
  };
  for (int i = 0; i < 60; ++i) all.push_back(random_star(3 + rng.next() % 200, rng));
  for (int i = 0; i < 60; ++i) all.push_back(random_points(3 + rng.next() % 40, rng, i % 3 == 0 ? 2.0 : 0.0));
  return all;
}

TEST(ObstaclePieces, TrianglesAsTheRulesClipThem) {
  for (const Points& p : outlines()) {
    EXPECT_EQ(obstacle::triangulate(p), obstacle_reference::triangulate(p)) << p.size();
    const Points cleaned = obstacle_reference::clean_polygon(p);
    EXPECT_EQ(obstacle::triangulate(cleaned), obstacle_reference::triangulate(cleaned)) << p.size();
  }
}

TEST(ObstaclePieces, RepairAsTheRulesRepair) {
  SplitMix64 rng{7};
  std::vector<Points> all = outlines();
  // Long straight runs and near-repeats, which the repair removes one by one.
  for (int i = 0; i < 40; ++i) {
    Points p;
    for (std::size_t k = 0; k < 4 + rng.next() % 60; ++k) {
      const double t = static_cast<double>(rng.next() % 5);
      p.push_back(rng.next() % 3 == 0 ? Vec2{t, 0.0} : Vec2{t, t * 1e-8 * static_cast<double>(rng.next() % 3)});
    }
    all.push_back(std::move(p));
  }
  for (const Points& p : all) EXPECT_EQ(obstacle::clean_polygon(p), obstacle_reference::clean_polygon(p)) << p.size();
}

TEST(ObstaclePieces, SimpleAsTheRulesSay) {
  std::vector<Points> all = outlines();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  all.push_back({{0, 0}, {1, 0}, {nan, 1}, {0, 1}});
  all.push_back({{0, 0}, {1, 0}, {1, 1}, {0.5, 1e-12}, {0, 1}});  // a corner all but on an edge
  all.push_back({{0, 0}, {1e6, 0}, {1e6, 1}, {0, 1}, {5e5, 1 + 1e-4}});
  all.push_back({});
  std::size_t simple = 0;
  for (const Points& p : all) {
    const Points cleaned = obstacle_reference::clean_polygon(p);
    EXPECT_EQ(obstacle::is_simple(p), obstacle_reference::is_simple(p)) << p.size();
    EXPECT_EQ(obstacle::is_simple(cleaned), obstacle_reference::is_simple(cleaned)) << p.size();
    simple += obstacle_reference::is_simple(cleaned) ? 1 : 0;
  }
  EXPECT_GT(simple, 60u);            // the stars, combs and zigzags
  EXPECT_LT(simple, all.size() - 40);  // most random point lists cross themselves
}

TEST(ObstaclePieces, PiecesAndPaintPointAsTheRulesCut) {
  for (const Points& p : outlines()) {
    if (obstacle_reference::clean_polygon(p).size() < 3) continue;
    const Obstacle o = Obstacle::polygon(p, 4);
    EXPECT_EQ(o.pieces, obstacle_reference::convex_pieces(o.corners)) << p.size();
    EXPECT_EQ(obstacle::paint_point(o.corners), obstacle_reference::paint_point(o.corners)) << p.size();
    EXPECT_EQ(obstacle::paint_point(p), obstacle_reference::paint_point(p)) << p.size();
  }
}

}  // namespace
}  // namespace sim
