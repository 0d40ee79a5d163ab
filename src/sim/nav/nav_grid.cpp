// Building a walking grid from a floor plan: size, scan fill of every
// polygon, walls found through buckets, tiers, hazards and doors.

#include "sim/nav/nav_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/core/minmax.hpp"

namespace sim {

namespace {

using nav::NONE;
using nav::NO_DOOR;


// A non-negative floating count as an unsigned size, saturating; 0 from NaN.
std::size_t to_count(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 1.8e19) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

// Cells along one axis: one more than the extent needs, never 0.
std::size_t axis_cells(double extent, double cell) {
  const std::size_t n = to_count(std::ceil(extent / cell));
  return n == std::numeric_limits<std::size_t>::max() ? n : std::max<std::size_t>(n + 1, 1);
}

// Visits every cell whose centre lies within the polygon's span on its row
// (tolerance 1e-7 of a cell); a non-convex polygon fills each row from its
// leftmost to its rightmost crossing.
template <class Visit>
void scan_fill(const NavGrid& g, std::span<const Vec2> poly, Visit&& visit) {
  if (poly.empty() || g.cols == 0 || g.rows == 0) return;
  double ymin = inf, ymax = -inf;
  for (const Vec2 p : poly) {
    ymin = geom::min_num(ymin, p.y);
    ymax = geom::max_num(ymax, p.y);
  }
  const double r0f = geom::max_num(std::ceil((ymin - g.origin.y) / g.cell - 1e-7), 0.0);
  const double r1f = geom::min_num(std::floor((ymax - g.origin.y) / g.cell + 1e-7), static_cast<double>(g.rows - 1));
  if (!(r1f >= 0.0) || !(r1f >= r0f)) return;
  const std::size_t r0 = static_cast<std::size_t>(r0f), r1 = static_cast<std::size_t>(r1f);
  const std::size_t n = poly.size();
  for (std::size_t r = r0; r <= r1; ++r) {
    double y = g.origin.y + static_cast<double>(r) * g.cell;
    y = std::clamp(y, ymin, ymax);
    double lo = inf, hi = -inf;
    for (std::size_t k = 0; k < n; ++k) {
      const Vec2 a = poly[k], b = poly[(k + 1) % n];
      if ((b.y - y) * (a.y - y) > 0.0) continue;
      if (std::fabs(a.y - b.y) < 1e-12) {
        lo = geom::min_num(lo, geom::min_num(a.x, b.x));
        hi = geom::max_num(hi, geom::max_num(a.x, b.x));
      } else {
        const double x = (y - a.y) / (b.y - a.y) * (b.x - a.x) + a.x;
        lo = geom::min_num(lo, x);
        hi = geom::max_num(hi, x);
      }
    }
    if (!(hi >= lo)) continue;
    const double c0f = geom::max_num(std::ceil((lo - g.origin.x) / g.cell - 1e-7), 0.0);
    const double c1f = geom::min_num(std::floor((hi - g.origin.x) / g.cell + 1e-7), static_cast<double>(g.cols - 1));
    if (!(c1f >= 0.0) || !(c1f >= c0f)) continue;
    const std::size_t c0 = static_cast<std::size_t>(c0f), c1 = static_cast<std::size_t>(c1f);
    for (std::size_t c = c0; c <= c1; ++c) visit(r * g.cols + c);
  }
}

// Even-odd containment with the edge walk the solids use (corner j against
// the corner before it, starting from corner 0 and the last corner).
bool inside_solid(Vec2 q, std::span<const Vec2> poly) {
  const std::size_t n = poly.size();
  bool in = false;
  for (std::size_t j = 0, i = n - 1; j < n; i = j++) {
    const Vec2 pj = poly[j], pi = poly[i];
    if ((pj.y > q.y) != (pi.y > q.y) && q.x < (pi.x - pj.x) * ((q.y - pj.y) / (pi.y - pj.y)) + pj.x) in = !in;
  }
  return in;
}

double wall_distance(Vec2 q, Vec2 a, Vec2 b) {
  const Vec2 v = b - a;
  const double l = v.x * v.x + v.y * v.y;
  if (l < 1e-18) return geom::length(q - a);
  const double t = std::clamp(geom::dot(q - a, v) / l, 0.0, 1.0);
  return geom::length(q - (a + v * t));
}

// Walls indexed by square buckets so each cell looks only at walls near it.
struct WallBuckets {
  double size = 0.0;
  std::size_t bx = 0, by = 0;
  Vec2 min;
  std::vector<std::uint32_t> start;  // bucket b's walls are entries[start[b] .. start[b + 1])
  std::vector<std::uint32_t> entries;

  static std::size_t clamp_index(double v, std::size_t n) {
    if (!(v > 0.0)) return 0;
    return std::min(to_count(v), n - 1);
  }

  WallBuckets(std::span<const nav::Segment> walls, Vec2 lo, Vec2 extent, double cell) : min(lo) {
    size = geom::max_num(8.0 * cell, 0.4);
    bx = to_count(std::ceil(extent.x / size)) + 2;
    by = to_count(std::ceil(extent.y / size)) + 2;
    const double m = cell + nav::CLEAR_FROM;
    // Two passes (count, then fill) keep one flat array instead of a vector per bucket.
    start.assign(bx * by + 1, 0);
    const auto each = [&](auto&& put) {
      for (std::size_t k = 0; k < walls.size(); ++k) {
        const auto [a, b] = walls[k];
        const std::size_t x0 = clamp_index(std::floor((geom::min_num(a.x, b.x) - m - min.x) / size), bx);
        const std::size_t x1 = clamp_index(std::floor((geom::max_num(a.x, b.x) + m - min.x) / size), bx);
        const std::size_t y0 = clamp_index(std::floor((geom::min_num(a.y, b.y) - m - min.y) / size), by);
        const std::size_t y1 = clamp_index(std::floor((geom::max_num(a.y, b.y) + m - min.y) / size), by);
        for (std::size_t y = y0; y <= y1; ++y)
          for (std::size_t x = x0; x <= x1; ++x) put(y * bx + x, static_cast<std::uint32_t>(k));
      }
    };
    each([&](std::size_t bucket, std::uint32_t) { ++start[bucket + 1]; });
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    entries.resize(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    each([&](std::size_t bucket, std::uint32_t k) { entries[fill[bucket]++] = k; });
  }

  // The walls of the bucket holding q, or none when q lies off the buckets.
  std::optional<std::span<const std::uint32_t>> at(Vec2 q) const {
    const double fx = std::floor((q.x - min.x) / size), fy = std::floor((q.y - min.y) / size);
    if (!(fx >= 0.0) || !(fy >= 0.0) || fx >= static_cast<double>(bx) || fy >= static_cast<double>(by)) return std::nullopt;
    const std::size_t b = static_cast<std::size_t>(fy) * bx + static_cast<std::size_t>(fx);
    return std::span<const std::uint32_t>(entries).subspan(start[b], start[b + 1] - start[b]);
  }
};

using geom::finite;

}  // namespace

NavGrid NavGrid::build(FloorPlan plan) {
  NavGrid g;
  // 1. Bounding box of the floors quads and the outline.
  Vec2 lo{inf, inf}, hi{-inf, -inf};
  const auto widen = [&](Vec2 p) {
    lo = {geom::min_num(lo.x, p.x), geom::min_num(lo.y, p.y)};
    hi = {geom::max_num(hi.x, p.x), geom::max_num(hi.y, p.y)};
  };
  for (const nav::Quad& q : plan.floors)
    for (const Vec2 p : q) widen(p);
  for (const Vec2 p : plan.outline) widen(p);
  if (plan.floors.empty() && plan.outline.empty()) return g;
  // Producers give finite plans; a box that is not finite gets the empty grid
  // rather than a grid no memory could hold.
  if (!finite(lo) || !finite(hi)) return g;
  const Vec2 extent = hi - lo;
  if (!finite(extent)) return g;

  // 2. Size: about 40000 cells, never under 5 cm, and never more than
  // MAX_CELLS (a long thin box grows its cell instead).
  const double w = geom::max_num(extent.x, 0.0), h = geom::max_num(extent.y, 0.0);
  g.cell = geom::max_num(std::sqrt(w * h / 40000.0) * 1.01, 0.05);
  g.cols = axis_cells(extent.x, g.cell);
  g.rows = axis_cells(extent.y, g.cell);
  while (g.cols > nav::MAX_CELLS || g.rows > nav::MAX_CELLS || g.cols * g.rows > nav::MAX_CELLS) {
    g.cell *= 1.25;
    g.cols = axis_cells(extent.x, g.cell);
    g.rows = axis_cells(extent.y, g.cell);
  }
  g.origin = lo + Vec2{g.cell / 2.0, g.cell / 2.0};
  const std::size_t n = g.cols * g.rows;

  // 3. Start state.
  g.piece.assign(n, NONE);
  g.tier.assign(n, 0);
  std::vector<std::uint8_t> floor(n, 0);

  // 5. Floors.
  for (const nav::Quad& q : plan.floors) scan_fill(g, q, [&](std::size_t c) { floor[c] = 1; });

  // 6. Flags, only for plans that tell inside from outside.
  if (!plan.outline.empty() || !plan.exits.empty()) {
    g.flags.assign(n, 0);
    for (std::size_t c = 0; c < n; ++c)
      if (floor[c]) g.flags[c] = FLAG_INSIDE;
    for (const nav::Quad& q : plan.exits) scan_fill(g, q, [&](std::size_t c) { g.flags[c] |= FLAG_OUTSIDE; });
    if (plan.outline.size() > 2)
      scan_fill(g, plan.outline, [&](std::size_t c) {
        floor[c] = 1;
        if (!(g.flags[c] & FLAG_INSIDE)) g.flags[c] |= FLAG_OUTSIDE;
      });
    for (const nav::Quad& q : plan.cuts)
      scan_fill(g, q, [&](std::size_t c) {
        floor[c] = 0;
        g.flags[c] = 0;
      });
  }

  // 7. Wall list: the walls, then every solid's edges.
  std::vector<nav::Segment> walls = std::move(plan.walls);
  for (const nav::Polygon& s : plan.solids)
    for (std::size_t k = 0; k < s.size(); ++k) walls.emplace_back(s[k], s[(k + 1) % s.size()]);

  // 8. Wall buckets; 9. solid boxes.
  const WallBuckets buckets(walls, lo, extent, g.cell);
  std::vector<Aabb> solid_boxes;
  solid_boxes.reserve(plan.solids.size());
  for (const nav::Polygon& s : plan.solids) solid_boxes.push_back(s.empty() ? Aabb{} : Aabb::of(s));

  // 10. Walkability and tier.
  std::vector<std::uint8_t> walkable(n, 0);
  for (std::size_t c = 0; c < n; ++c) {
    if (!floor[c]) continue;
    const Vec2 q = g.centre(c);
    bool in_solid = false;
    for (std::size_t s = 0; s < plan.solids.size() && !in_solid; ++s) {
      const Aabb& b = solid_boxes[s];
      in_solid = !plan.solids[s].empty() && q.x >= b.min.x && q.x <= b.max.x && q.y >= b.min.y && q.y <= b.max.y &&
                 inside_solid(q, plan.solids[s]);
    }
    if (in_solid) continue;
    const auto near = buckets.at(q);
    if (!near) continue;
    double d = inf;
    for (const std::uint32_t k : *near) d = geom::min_num(d, wall_distance(q, walls[k].first, walls[k].second));
    const std::uint8_t t = nav::clearance_tier(d);
    if (t == nav::NOT_WALKABLE) continue;
    walkable[c] = 1;
    g.tier[c] = t;
  }

  // 11. Hazards.
  if (!plan.hazards.empty()) {
    g.hazard.assign(n, 0);
    for (const nav::Polygon& p : plan.hazards) {
      if (p.size() <= 2) continue;
      scan_fill(g, p, [&](std::size_t c) {
        if (!walkable[c]) return;
        g.hazard[c] = 1;
        g.tier[c] = std::max<std::uint8_t>(g.tier[c], 1);
      });
    }
  }

  // 12. Doors: the first door to claim a walkable cell keeps it; a shut door's
  // cells stop being walkable.
  if (!plan.doors.empty()) {
    g.door.assign(n, NO_DOOR);
    const double grow = g.cell + nav::CLEAR_FROM;
    const auto col_range = [&](double a, double b, double o, std::size_t count) {
      const double first = geom::max_num(std::floor((a - o) / g.cell), 0.0);
      const double last = geom::min_num(geom::max_num(std::ceil((b - o) / g.cell), 0.0), static_cast<double>(count - 1));
      return std::pair{first, last};
    };
    // Door indices are 16 bits with all bits set meaning none; later doors get no cells.
    for (std::size_t d = 0; d < std::min<std::size_t>(plan.doors.size(), NO_DOOR); ++d) {
      const FloorDoor& entry = plan.doors[d];
      if (entry.corners.empty()) continue;
      const Aabb box = Aabb::of(entry.corners);
      if (!finite(box.min) || !finite(box.max)) continue;
      const auto [c0, c1] = col_range(box.min.x - grow, box.max.x + grow, g.origin.x, g.cols);
      const auto [r0, r1] = col_range(box.min.y - grow, box.max.y + grow, g.origin.y, g.rows);
      if (!(c1 >= c0) || !(r1 >= r0)) continue;
      for (std::size_t r = static_cast<std::size_t>(r0); r <= static_cast<std::size_t>(r1); ++r)
        for (std::size_t col = static_cast<std::size_t>(c0); col <= static_cast<std::size_t>(c1); ++col) {
          const std::size_t c = r * g.cols + col;
          if (!walkable[c] || g.door[c] != NO_DOOR) continue;
          if (!(geom::point_convex_distance(g.centre_of(col, r), entry.corners) < nav::CLEAR_FROM)) continue;
          g.door[c] = static_cast<std::uint16_t>(d);
          if (!entry.passable) walkable[c] = 0;
        }
    }
  }

  // 13. Labelling.
  g.label(walkable, plan.doors.size());
  return g;
}

}  // namespace sim
