// The nearest floor cell: its search in rings round the point must give the
// cell a plain scan of the whole square in cell order gives, ties and
// near-ties (within 1e-12 m, to the cell met first) included.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/core/rng.hpp"
#include "sim/nav/nav_grid.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::nav_nearest_test {
namespace {

// The scan the rings stand for: every cell of the square round the point's
// cell, in cell order, a cell taking over when nearer by more than 1e-12.
std::size_t scanned(const NavGrid& g, Vec2 p, double radius, std::optional<std::uint32_t> piece_number) {
  if (g.cols == 0 || g.rows == 0) return nav::NO_CELL;
  const auto cell_of = [](double v) -> std::int64_t {
    if (v != v) return 0;
    if (v >= 9.0e18) return std::numeric_limits<std::int64_t>::max() / 4;
    if (v <= -9.0e18) return std::numeric_limits<std::int64_t>::min() / 4;
    return static_cast<std::int64_t>(v);
  };
  const std::int64_t k = cell_of(std::ceil(radius / g.cell));
  const std::int64_t cx = cell_of(std::round((p.x - g.origin.x) / g.cell));
  const std::int64_t cy = cell_of(std::round((p.y - g.origin.y) / g.cell));
  const std::int64_t r0 = std::max<std::int64_t>(cy - k - 1, 0);
  const std::int64_t r1 = std::min<std::int64_t>(cy + k + 1, static_cast<std::int64_t>(g.rows) - 1);
  const std::int64_t c0 = std::max<std::int64_t>(cx - k - 1, 0);
  const std::int64_t c1 = std::min<std::int64_t>(cx + k + 1, static_cast<std::int64_t>(g.cols) - 1);
  std::size_t best = nav::NO_CELL;
  double best_d = 0.0;
  for (std::int64_t r = r0; r <= r1; ++r)
    for (std::int64_t c = c0; c <= c1; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * g.cols + static_cast<std::size_t>(c);
      const std::uint32_t here = g.piece[i];
      if (here == nav::NONE || (piece_number && here != *piece_number)) continue;
      const double dx = (g.origin.x + static_cast<double>(c) * g.cell) - p.x;
      const double dy = (g.origin.y + static_cast<double>(r) * g.cell) - p.y;
      const double d = std::sqrt(dy * dy + dx * dx);
      if (!(d <= radius)) continue;
      if (best == nav::NO_CELL || d < best_d - 1e-12) {
        best = i;
        best_d = d;
      }
    }
  return best;
}

// A grid of cols x rows cells, each floor of piece 0 or 1 with the given
// chance, else no floor.
NavGrid random_grid(SplitMix64& rng, std::size_t cols, std::size_t rows, double cell, Vec2 origin, double floor_share) {
  NavGrid g;
  g.cols = cols;
  g.rows = rows;
  g.cell = cell;
  g.origin = origin;
  g.piece.resize(cols * rows);
  for (std::uint32_t& p : g.piece)
    p = rng.unit() < floor_share ? static_cast<std::uint32_t>(rng.unit() < 0.5 ? 0 : 1) : nav::NONE;
  g.piece_count = 2;
  return g;
}

struct Case {
  const char* what;
  std::size_t cols, rows;
  double cell;
  Vec2 origin;
  double floor_share;
};

// Points the rings find hard: cell centres, halfway between two cells and
// at the corner of four (exact ties), a hair off those (near-ties under and
// over 1e-12), anywhere, and off the grid.
Vec2 awkward_point(SplitMix64& rng, const NavGrid& g) {
  const double c = std::floor(rng.unit() * static_cast<double>(g.cols + 8)) - 4.0;
  const double r = std::floor(rng.unit() * static_cast<double>(g.rows + 8)) - 4.0;
  const Vec2 centre{g.origin.x + c * g.cell, g.origin.y + r * g.cell};
  const double hairs[] = {0.0, 3e-13, -3e-13, 7e-13, 1.2e-12, -1.7e-12, 2.5e-12, 1e-10};
  const double hx = hairs[static_cast<std::size_t>(rng.unit() * 8.0)];
  const double hy = hairs[static_cast<std::size_t>(rng.unit() * 8.0)];
  switch (static_cast<int>(rng.unit() * 5.0)) {
    case 0: return centre + Vec2{hx, hy};
    case 1: return centre + Vec2{0.5 * g.cell + hx, hy};
    case 2: return centre + Vec2{hx, 0.5 * g.cell + hy};
    case 3: return centre + Vec2{0.5 * g.cell + hx, 0.5 * g.cell + hy};
    default: return centre + Vec2{rng.unit() * g.cell, rng.unit() * g.cell};
  }
}

TEST(NavNearestFloor, RingsGiveTheScansCell) {
  const Case cases[] = {
      {"hull-sized grid, mostly floor", 60, 40, 0.05, {-1.5, -1.0}, 0.8},
      {"sparse floor", 50, 50, 0.05, {0.0, 0.0}, 0.1},
      {"far from the origin", 40, 30, 0.05, {1234.5, -987.25}, 0.6},
      {"coarse cells", 20, 25, 0.137, {-0.3, 0.7}, 0.5},
      {"one row", 90, 1, 0.05, {0.0, 0.0}, 0.7},
      {"one cell", 1, 1, 0.05, {0.2, 0.2}, 1.0},
      {"no floor", 30, 30, 0.05, {0.0, 0.0}, 0.0},
      {"wider than the rings search", 300, 12, 0.01, {0.0, 0.0}, 0.9},
  };
  const double radii[] = {0.0, 0.05, 0.08, 0.12, 0.15, 0.3, 0.5, 1.5, 2.0, 5.0};
  SplitMix64 rng{20240611};
  for (const Case& c : cases) {
    const NavGrid g = random_grid(rng, c.cols, c.rows, c.cell, c.origin, c.floor_share);
    for (int n = 0; n < 4000; ++n) {
      const Vec2 p = awkward_point(rng, g);
      const double radius = radii[n % std::size(radii)];
      const std::optional<std::uint32_t> piece = n % 7 == 3 ? std::optional<std::uint32_t>{1} : std::nullopt;
      ASSERT_EQ(g.nearest_floor(p, radius, piece), scanned(g, p, radius, piece))
          << c.what << ": (" << p.x << ", " << p.y << ") within " << radius;
    }
  }
}

TEST(NavNearestFloor, NearTiesAndOddInputs) {
  SplitMix64 rng{7};
  const NavGrid g = random_grid(rng, 30, 30, 0.05, {0.0, 0.0}, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Query {
    const char* what;
    Vec2 p;
    double radius;
  };
  const Vec2 mid{0.5 * 0.05 + 10 * 0.05, 10 * 0.05};  // halfway between cells (10, 10) and (11, 10)
  const Query queries[] = {
      {"exact tie, the lower index", mid, 0.3},
      {"the higher cell nearer by under 1e-12", mid + Vec2{4e-13, 0.0}, 0.3},
      {"the higher cell nearer by over 1e-12", mid + Vec2{8e-13, 0.0}, 0.3},
      {"a chain of near-ties", mid + Vec2{4.5e-13, 4.5e-13}, 0.3},
      {"corner of four cells", {10.5 * 0.05, 10.5 * 0.05}, 0.3},
      {"not a number", {nan, 0.2}, 0.3},
      {"an infinite point", {inf, 0.2}, 0.3},
      {"radius not a number", {0.2, 0.2}, nan},
      {"infinite radius", {0.2, 0.2}, inf},
      {"negative radius", {0.2, 0.2}, -0.1},
      {"far off the grid", {1e12, -1e12}, 0.3},
      {"just past the radius", {-0.3, 0.0}, 0.3},
  };
  for (const Query& q : queries)
    EXPECT_EQ(g.nearest_floor(q.p, q.radius), scanned(g, q.p, q.radius, std::nullopt)) << q.what;
  // The near-ties decide between the two cells either side of the middle.
  EXPECT_EQ(g.nearest_floor(mid, 0.3), 10u * 30u + 10u);
  EXPECT_EQ(g.nearest_floor(mid + Vec2{8e-13, 0.0}, 0.3), 10u * 30u + 11u);
  EXPECT_EQ(NavGrid{}.nearest_floor({0.0, 0.0}, 0.3), nav::NO_CELL);
}

}  // namespace
}  // namespace sim::nav_nearest_test
