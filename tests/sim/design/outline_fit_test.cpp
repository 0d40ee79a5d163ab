// A chain of corners drawn as lines and arcs: every corner and every
// stretch of the chain lies near what is drawn, everything drawn lies near
// the chain, the pieces meet end to end, and a circle, however finely its
// corners come, is one arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sim/armour/outline_fit.hpp"
#include "sim/geom/arrangement.hpp"

namespace sim::outline_fit_test {
namespace {

constexpr double tolerance = 0.0002;
constexpr double pi = std::numbers::pi;

Vec2 on_grid(Vec2 p) { return Arrangement::grid_point(p); }

// Points along what was drawn, a tenth of a millimetre apart or closer:
// lines end to end, arcs by their own angles.
std::vector<Vec2> samples_of(const outline_fit::Drawn& drawn) {
  std::vector<Vec2> out;
  for (const StructLine& l : drawn.lines) {
    const int n = 1 + static_cast<int>(geom::length(l.b - l.a) / 0.0001);
    for (int k = 0; k <= n; ++k) out.push_back(l.a + (l.b - l.a) * (static_cast<double>(k) / n));
  }
  for (const StructArc& a : drawn.arcs) {
    const int n = 1 + static_cast<int>(a.radius * a.sweep / 0.0001);
    for (int k = 0; k <= n; ++k) {
      const double t = a.start + a.sweep * (static_cast<double>(k) / n);
      out.push_back(a.center + Vec2{std::cos(t), std::sin(t)} * a.radius);
    }
  }
  return out;
}

double to_chain(Vec2 p, const std::vector<Vec2>& chain, bool closed) {
  double best = 1e9;
  const std::size_t n = chain.size();
  for (std::size_t k = 0; k + 1 < n + (closed ? 1 : 0); ++k)
    best = std::min(best, geom::point_segment_distance(p, chain[k], chain[(k + 1) % n]));
  return best;
}

double to_drawn(Vec2 p, const outline_fit::Drawn& drawn) {
  double best = 1e9;
  for (const StructLine& l : drawn.lines) best = std::min(best, geom::point_segment_distance(p, l.a, l.b));
  for (const StructArc& a : drawn.arcs) best = std::min(best, a.distance_to(p));
  return best;
}

// The pieces' ends, each where another piece ends (or, for an open chain,
// at the chain's two ends).
std::vector<Vec2> ends_of(const outline_fit::Drawn& drawn) {
  std::vector<Vec2> out;
  for (const StructLine& l : drawn.lines) {
    out.push_back(l.a);
    out.push_back(l.b);
  }
  for (const StructArc& a : drawn.arcs)
    if (!a.is_full_circle()) {
      const std::vector<Vec2> p = a.points();
      out.push_back(p.front());
      out.push_back(p.back());
    }
  return out;
}

struct Case {
  std::string name;
  std::vector<Vec2> chain;
  bool closed;
  std::size_t lines, arcs;  // drawn as so many; with `at_most`, as no more pieces than both together
  bool at_most = false;
};

std::vector<Vec2> circle(Vec2 c, double r, int n, double wobble = 0.0) {
  std::vector<Vec2> out;
  for (int k = 0; k < n; ++k) {
    const double t = 2.0 * pi * k / n;
    // Scallops as a sweep leaves them: in and out by `wobble` every third corner.
    const double rr = r + (k % 3 == 0 ? wobble : -wobble);
    out.push_back(on_grid(c + Vec2{std::cos(t), std::sin(t)} * rr));
  }
  return out;
}

std::vector<Vec2> half(std::vector<Vec2> whole) {
  whole.resize(whole.size() / 2 + 1);
  return whole;
}

// A straight run, a third of a circle and a straight run again, on the grid.
std::vector<Vec2> hook() {
  std::vector<Vec2> out;
  for (int k = 0; k <= 20; ++k) out.push_back(on_grid({-1.0 + 0.05 * k, -0.5}));
  for (int k = 1; k <= 120; ++k) {
    const double t = -pi / 2 + (2.0 * pi / 3) * k / 120;
    out.push_back(on_grid(Vec2{0.0, 0.0} + Vec2{std::cos(t), std::sin(t)} * 0.5));
  }
  const Vec2 end = out.back();
  const Vec2 along{-std::sin(pi / 6), std::cos(pi / 6)};
  for (int k = 1; k <= 10; ++k) out.push_back(on_grid(end + along * (0.03 * k)));
  return out;
}

TEST(OutlineFit, DrawsAChainWithinTheToleranceAsFewPiecesAsItHas) {
  const std::vector<Case> cases{
      {"a circle of 400 corners on the grid", circle({1.2, 4.0}, 0.8005, 400), true, 0, 1},
      {"a circle whose corners stray 0.1 mm in and out", circle({0.0, 0.0}, 3.6, 900, 0.0001), true, 0, 1},
      // Open, its arcs run through corners that stray: a few pieces, where
      // a fit through every end corner came to 17.
      {"half of it", half(circle({0.0, 0.0}, 3.6, 900, 0.0001)), false, 0, 6, true},
      {"a straight run, an arc, a straight run", hook(), false, 2, 1},
      {"a square: four lines, no arc over its corners",
       {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}}, true, 4, 0},
      {"a zigzag a millimetre high: a line for each stroke",
       {{0, 0}, {0.01, 0.001}, {0.02, 0}, {0.03, 0.001}, {0.04, 0}}, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outline_fit::Drawn drawn;
    outline_fit::draw_chain(c.chain, c.closed, 0.0, 0.0, tolerance, drawn);
    if (c.at_most) {
      EXPECT_LE(drawn.lines.size() + drawn.arcs.size(), c.lines + c.arcs);
      EXPECT_GE(drawn.arcs.size(), 1u);
    } else {
      EXPECT_EQ(drawn.lines.size(), c.lines);
      EXPECT_EQ(drawn.arcs.size(), c.arcs);
    }
    // Every corner and every point between two corners near what is drawn
    // (an arc's chords stand up to 0.1 mm inside it).
    const std::size_t n = c.chain.size();
    for (std::size_t k = 0; k + 1 < n + (c.closed ? 1 : 0); ++k)
      for (int s = 0; s <= 4; ++s) {
        const Vec2 p = c.chain[k] + (c.chain[(k + 1) % n] - c.chain[k]) * (s / 4.0);
        EXPECT_LE(to_drawn(p, drawn), tolerance + 1e-9) << k << " " << s;
      }
    for (const Vec2 p : samples_of(drawn)) EXPECT_LE(to_chain(p, c.chain, c.closed), tolerance + 1e-9) << p.x << " " << p.y;
    // End to end: each end meets another on the grid, but the open chain's own two.
    const std::vector<Vec2> ends = ends_of(drawn);
    std::size_t alone = 0;
    for (const Vec2 e : ends)
      alone += std::ranges::count_if(ends, [&](Vec2 f) { return on_grid(f) == on_grid(e); }) == 1;
    EXPECT_EQ(alone, c.closed ? 0u : 2u);
  }
}

// An open chain that meets the drawing's lines at its ends is drawn that
// much longer there, along its first and last piece, arc or line.
TEST(OutlineFit, AnOpenChainReachesPastItsEnds) {
  std::vector<Vec2> quarter;
  for (int k = 0; k <= 90; ++k) quarter.push_back(on_grid(Vec2{std::cos(pi / 2 * k / 90), std::sin(pi / 2 * k / 90)} * 0.7));
  outline_fit::Drawn drawn;
  outline_fit::draw_chain(quarter, false, 0.0003, 0.0003, tolerance, drawn);
  ASSERT_EQ(drawn.arcs.size(), 1u);
  EXPECT_TRUE(drawn.lines.empty());
  const StructArc& a = drawn.arcs[0];
  EXPECT_NEAR(a.radius * a.sweep, 0.7 * pi / 2 + 0.0006, 0.0002);
  outline_fit::Drawn straight;
  outline_fit::draw_chain(std::vector<Vec2>{{0, 0}, {0.5, 0}, {1, 0}}, false, 0.0003, 0.0, tolerance, straight);
  ASSERT_EQ(straight.lines.size(), 1u);
  EXPECT_NEAR(straight.lines[0].a.x, -0.0003, 1e-12);
  EXPECT_NEAR(straight.lines[0].b.x, 1.0, 1e-12);
}

}  // namespace
}  // namespace sim::outline_fit_test
