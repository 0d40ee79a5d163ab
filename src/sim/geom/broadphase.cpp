#include "sim/geom/broadphase.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "sim/core/minmax.hpp"

namespace sim {

namespace {

using geom::max_num;
using geom::min_num;

constexpr std::size_t max_cells_per_side = 256;

// A count of cells along one side: floor(span / cell) + 1, at most 256; a
// negative or NaN quotient counts as 0.
std::size_t cells_along(double span, double cell) {
  const double q = std::floor(span / cell);
  if (!(q >= 0.0)) return 1;
  if (q >= static_cast<double>(max_cells_per_side - 1)) return max_cells_per_side;
  return static_cast<std::size_t>(q) + 1;
}

// A cell range held as floating values until it is known to be non-empty, so
// that NaN and infinite bounds fail the tests instead of being converted.
struct CellRange {
  double x0, y0, x1, y1;
};

CellRange cell_range(const Grid& g, Vec2 min, Vec2 max) {
  return {std::floor((min.x - g.origin.x) / g.cell), std::floor((min.y - g.origin.y) / g.cell),
          std::floor((max.x - g.origin.x) / g.cell), std::floor((max.y - g.origin.y) / g.cell)};
}

bool hits_grid(const Grid& g, const CellRange& r) {
  return r.x0 < static_cast<double>(g.cols) && r.y0 < static_cast<double>(g.rows) && r.x1 >= 0.0 &&
         r.y1 >= 0.0 && r.x0 <= r.x1 && r.y0 <= r.y1;
}

// A box with min above max (or a NaN bound) is no box. Comparing the cell
// numbers alone would let through one inverted within a single cell.
bool well_formed(Vec2 min, Vec2 max) { return min.x <= max.x && min.y <= max.y; }

// Column or row numbers of a range that hits the grid, clamped into it.
std::size_t clamp_low(double v, std::size_t count) {
  return static_cast<std::size_t>(std::min(std::max(v, 0.0), static_cast<double>(count - 1)));
}
std::size_t clamp_high(double v, std::size_t count) {
  return static_cast<std::size_t>(std::min(v, static_cast<double>(count - 1)));
}

void sort_unique(std::vector<std::size_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Narrows [t0, t1] to where a + d t lies between lo and hi on one axis; false
// when the interval empties. A NaN end leaves its bound.
bool clip_axis(double a, double d, double lo, double hi, double& t0, double& t1) {
  if (d == 0.0) return lo <= a && a <= hi;
  const double e = (lo - a) / d;
  const double f = (hi - a) / d;
  if (d > 0.0) {
    t0 = max_num(t0, e);
    t1 = min_num(t1, f);
  } else {
    t0 = max_num(t0, f);
    t1 = min_num(t1, e);
  }
  return !(t0 > t1);
}


}  // namespace

// ---- Grid ---------------------------------------------------------------------

Grid::Grid(std::vector<Aabb> given) : boxes(std::move(given)) {
  Vec2 lo{inf, inf};
  Vec2 hi{-inf, -inf};
  for (const Aabb& b : boxes) {
    lo = {min_num(lo.x, b.min.x), min_num(lo.y, b.min.y)};
    hi = {max_num(hi.x, b.max.x), max_num(hi.y, b.max.y)};
  }
  Vec2 span;
  if (std::isfinite(lo.x)) {
    origin = lo;
    span = hi - lo;
  }
  const double extent = max_num(span.x, span.y);
  // The extent divided into 256, but never cells under 12 m: enough cells to
  // separate obstacles, never so many that a query walks empty ones.
  cell = max_num(max_num(extent, 1e-6) * 0.00390625, 12.0);
  cols = cells_along(span.x, cell);
  rows = cells_along(span.y, cell);
  cells.assign(cols * rows, {});

  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const CellRange r = cell_range(*this, boxes[i].min, boxes[i].max);
    if (!well_formed(boxes[i].min, boxes[i].max) || !hits_grid(*this, r)) continue;
    const std::size_t x0 = clamp_low(r.x0, cols), x1 = clamp_high(r.x1, cols);
    const std::size_t y0 = clamp_low(r.y0, rows), y1 = clamp_high(r.y1, rows);
    for (std::size_t y = y0; y <= y1; ++y) {
      for (std::size_t x = x0; x <= x1; ++x) cells[y * cols + x].push_back(static_cast<std::uint32_t>(i));
    }
  }
}

std::vector<std::size_t> Grid::query_box(Vec2 min, Vec2 max) const {
  std::vector<std::size_t> out;
  query_box(min, max, out);
  return out;
}

void Grid::query_box(Vec2 min, Vec2 max, std::vector<std::size_t>& out) const {
  out.clear();
  const CellRange r = cell_range(*this, min, max);
  if (!well_formed(min, max) || !hits_grid(*this, r)) return;
  const std::size_t x0 = clamp_low(r.x0, cols), x1 = clamp_high(r.x1, cols);
  const std::size_t y0 = clamp_low(r.y0, rows), y1 = clamp_high(r.y1, rows);
  for (std::size_t y = y0; y <= y1; ++y) {
    for (std::size_t x = x0; x <= x1; ++x) {
      const auto& c = cells[y * cols + x];
      out.insert(out.end(), c.begin(), c.end());
    }
  }
  sort_unique(out);
  std::erase_if(out, [&](std::size_t i) {
    const Aabb& b = boxes[i];
    return !(b.min.x <= max.x && min.x <= b.max.x && b.min.y <= max.y && min.y <= b.max.y);
  });
}

namespace {

// Calls visit(cell list) for the cells along a-b grown by r, row by row, each
// row only across the columns the part of the segment inside its band (grown
// by r) can reach, until visit returns true; returns whether it did.
template <class Visit>
bool walk_segment_cells(const Grid& g, Vec2 a, Vec2 b, double r, Visit&& visit) {
  const Vec2 d = b - a;
  const Vec2 lo{min_num(a.x, b.x), min_num(a.y, b.y)};
  const Vec2 hi{max_num(a.x, b.x), max_num(a.y, b.y)};
  const CellRange range = cell_range(g, {lo.x - r, lo.y - r}, {hi.x + r, hi.y + r});
  if (!hits_grid(g, range)) return false;
  const std::size_t first_row = clamp_low(range.y0, g.rows);
  const std::size_t last_row = clamp_high(range.y1, g.rows);
  for (std::size_t k = first_row; k <= last_row; ++k) {
    const double band_lo = ((static_cast<double>(k) * g.cell) + g.origin.y) - r;
    const double band_hi = ((static_cast<double>(k + 1) * g.cell) + g.origin.y) + r;
    double t0 = 0.0;
    double t1 = 1.0;
    if (std::fabs(d.y) < 1e-12) {
      if (a.y < band_lo || a.y > band_hi) continue;
    } else {
      const double u = (band_lo - a.y) / d.y;
      const double w = (band_hi - a.y) / d.y;
      t0 = max_num(min_num(u, w), 0.0);
      t1 = min_num(max_num(u, w), 1.0);
      if (t0 > t1) continue;
    }
    const double xa = t1 * d.x + a.x;
    const double xb = t0 * d.x + a.x;
    const double c0 = std::floor(((min_num(xa, xb) - r) - g.origin.x) / g.cell);
    const double c1 = std::floor(((max_num(xa, xb) + r) - g.origin.x) / g.cell);
    if (!(c0 < static_cast<double>(g.cols) && c1 >= 0.0 && c0 <= c1)) continue;
    const std::size_t x0 = clamp_low(c0, g.cols), x1 = clamp_high(c1, g.cols);
    for (std::size_t x = x0; x <= x1; ++x)
      if (visit(g.cells[k * g.cols + x])) return true;
  }
  return false;
}

// Whether a-b grown by r meets box i of the grid (the exact test behind the cells).
bool segment_meets_box(const Grid& g, std::size_t i, Vec2 a, Vec2 b, double r) {
  const Vec2 d = b - a;
  const Aabb& box = g.boxes[i];
  double t0 = 0.0;
  double t1 = 1.0;
  if (!clip_axis(a.x, d.x, box.min.x - r, box.max.x + r, t0, t1)) return false;
  return clip_axis(a.y, d.y, box.min.y - r, box.max.y + r, t0, t1);
}

}  // namespace

std::vector<std::size_t> Grid::query_segment(Vec2 a, Vec2 b, double radius) const {
  std::vector<std::size_t> out;
  const double r = radius > 0.0 ? radius : 0.0;
  walk_segment_cells(*this, a, b, r, [&](const std::vector<std::uint32_t>& c) {
    out.insert(out.end(), c.begin(), c.end());
    return false;
  });
  sort_unique(out);
  std::erase_if(out, [&](std::size_t i) { return !segment_meets_box(*this, i, a, b, r); });
  return out;
}

bool Grid::any_on_segment(Vec2 a, Vec2 b, double radius, FunctionRef<bool(std::size_t)> hit) const {
  const double r = radius > 0.0 ? radius : 0.0;
  // Boxes spanning several cells are met once a walk: a stamp per box,
  // kept by the thread, marks those already asked (so `hit` must not walk
  // a grid itself).
  thread_local std::vector<std::uint32_t> asked;
  thread_local std::uint32_t walk = 0;
  if (asked.size() < boxes.size() || walk == std::numeric_limits<std::uint32_t>::max()) {
    asked.assign(std::max(asked.size(), boxes.size()), 0);
    walk = 0;
  }
  const std::uint32_t stamp = ++walk;
  std::uint32_t* const seen = asked.data();
  return walk_segment_cells(*this, a, b, r, [&](const std::vector<std::uint32_t>& c) {
    for (const std::uint32_t i : c) {
      if (seen[i] == stamp) continue;
      seen[i] = stamp;
      if (segment_meets_box(*this, i, a, b, r) && hit(i)) return true;
    }
    return false;
  });
}

}  // namespace sim
