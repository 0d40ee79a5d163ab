#pragma once
// The obstacle shapes as first written, step for step as their rules read:
// quadratic to cubic in the corners. The tests hold the faster builders to
// exactly these results.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/geom/obstacle.hpp"

namespace sim::obstacle_reference {

using geom::cross;
using geom::dot;
using geom::length;
using geom::max_num;
using geom::min_num;
using obstacle::Triangle;

// Half the sum of cross(p(i), p(i + 1)), the closing term last.
inline double signed_area(std::span<const Vec2> p) {
  const std::size_t n = p.size();
  if (n == 0) return 0.0;
  double a = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) a += cross(p[i], p[i + 1]);
  a += cross(p[n - 1], p[0]);
  return 0.5 * a;
}

// IEEE-754 total order as a signed integer key (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
inline std::int64_t total_order_key(double x) {
  const auto k = std::bit_cast<std::int64_t>(x);
  return k ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(k >> 63) >> 1);
}

// Is v inside triangle (a, b, c) or on its border, within 1e-12?
inline bool in_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 v) {
  return cross(b - a, v - a) >= -1e-12 && cross(c - b, v - b) >= -1e-12 && cross(a - c, v - c) >= -1e-12;
}

inline std::vector<Triangle> triangulate(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  std::vector<Triangle> triangles;
  if (n < 3) return triangles;
  triangles.reserve(n - 2);
  std::vector<std::size_t> remaining(n);
  for (std::size_t i = 0; i < n; ++i) remaining[i] = i;

  while (remaining.size() >= 4) {
    const std::size_t m = remaining.size();
    const auto corner = [&](std::size_t c) {
      return Triangle{remaining[(c + m - 1) % m], remaining[c], remaining[(c + 1) % m]};
    };
    const auto turn = [&](const Triangle& t) {
      return cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[1]]);
    };

    std::optional<std::size_t> ear;
    for (std::size_t c = 0; c < m && !ear; ++c) {
      const Triangle t = corner(c);
      if (turn(t) <= 1e-12) continue;  // concave or flat; a NaN turn stays a candidate
      const bool blocked = std::any_of(remaining.begin(), remaining.end(), [&](std::size_t v) {
        return v != t[0] && v != t[1] && v != t[2] &&
               in_triangle(points[t[0]], points[t[1]], points[t[2]], points[v]);
      });
      if (!blocked) ear = c;
    }
    if (!ear) {
      // No clean ear (a clockwise or degenerate outline): take the most convex
      // corner so that clipping still ends; the later corner wins a tie.
      std::size_t best = 0;
      std::int64_t best_key = total_order_key(turn(corner(0)));
      for (std::size_t c = 1; c < m; ++c) {
        const std::int64_t key = total_order_key(turn(corner(c)));
        if (key >= best_key) {
          best = c;
          best_key = key;
        }
      }
      ear = best;
    }
    triangles.push_back(corner(*ear));
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*ear));
  }
  if (remaining.size() == 3) triangles.push_back({remaining[0], remaining[1], remaining[2]});

  std::erase_if(triangles, [&](const Triangle& t) {
    return std::fabs(cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]])) <= 1e-12;
  });
  return triangles;
}

inline bool runs_straight_on(const std::vector<Vec2>& p, std::size_t i) {
  const std::size_t m = p.size();
  const Vec2 c = p[i] - p[(i + m - 1) % m];
  const Vec2 e = p[(i + 1) % m] - p[i];
  return dot(c, e) > 0.0 && std::fabs(cross(c, e)) <= max_num(length(c) * length(e), 1e-12) * 1e-9;
}

inline std::vector<Vec2> clean_polygon(std::span<const Vec2> points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2 p : points) {
    if (out.empty() || length(p - out.back()) > 1e-6) out.push_back(p);
  }
  while (out.size() > 1 && length(out.back() - out.front()) <= 1e-6) out.pop_back();

  // Each removal changes its neighbours' turns, so the scan starts over.
  bool removed = true;
  while (out.size() > 2 && removed) {
    removed = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (runs_straight_on(out, i)) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }

  if (out.size() > 1 && signed_area(out) < 0.0) std::reverse(out.begin(), out.end());
  return out;
}

inline bool is_simple(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  const Aabb b = Aabb::of(points);
  const double dx = b.max.x - b.min.x;
  const double dy = b.max.y - b.min.y;
  const double eps = max_num(std::sqrt(dx * dx + dy * dy), 1.0) * 1e-9;

  const auto opposite = [&](double s1, double s2) { return (s1 > eps && s2 < -eps) || (s1 < -eps && s2 > eps); };
  const auto near = [&](Vec2 x, Vec2 a, Vec2 c) { return geom::point_segment_distance(x, a, c) <= eps; };

  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = points[i];
    const Vec2 q = points[(i + 1) % n];
    // The first and the last edge share point 0 and are adjacent.
    const std::size_t last_k = i == 0 ? n - 1 : n;
    for (std::size_t k = i + 2; k < last_k; ++k) {
      const Vec2 r = points[k];
      const Vec2 s = points[(k + 1) % n];
      // Closed boxes, no tolerance: a cheap filter before the exact tests.
      if (!(max_num(p.x, q.x) >= min_num(r.x, s.x) && min_num(p.x, q.x) <= max_num(r.x, s.x) &&
            max_num(p.y, q.y) >= min_num(r.y, s.y) && min_num(p.y, q.y) <= max_num(r.y, s.y))) {
        continue;
      }
      const double o1 = cross(q - p, r - p);
      const double o2 = cross(q - p, s - p);
      const double o3 = cross(s - r, p - r);
      const double o4 = cross(s - r, q - r);
      if (opposite(o1, o2) && opposite(o3, o4)) return false;
      if (near(r, p, q) || near(s, p, q) || near(p, r, s) || near(q, r, s)) return false;
    }
  }
  return true;
}

constexpr double convex_turn_tolerance = -1e-9;
using IndexPolygon = std::vector<std::size_t>;

inline bool is_convex_corner(Vec2 prev, Vec2 cur, Vec2 next) {
  return geom::cross(cur - prev, next - cur) >= convex_turn_tolerance;
}

inline bool all_convex(std::span<const Vec2> p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_convex_corner(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) return false;
  }
  return true;
}

inline bool all_convex(const IndexPolygon& poly, std::span<const Vec2> h) {
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_convex_corner(h[poly[(i + n - 1) % n]], h[poly[i]], h[poly[(i + 1) % n]])) return false;
  }
  return true;
}

// The two polygons joined across their first shared edge (q runs A -> B where
// s runs B -> A), or none when they share no edge.
inline std::optional<IndexPolygon> joined(const IndexPolygon& q, const IndexPolygon& s) {
  const std::size_t lq = q.size();
  const std::size_t ls = s.size();
  for (std::size_t j = 0; j < lq; ++j) {
    const std::size_t a = q[j];
    const std::size_t b = q[(j + 1) % lq];
    for (std::size_t k = 0; k < ls; ++k) {
      if (s[k] != b || s[(k + 1) % ls] != a) continue;
      IndexPolygon merged;
      merged.reserve(lq + ls - 2);
      for (std::size_t i = 1; i <= lq; ++i) merged.push_back(q[(j + i) % lq]);      // B around to A
      for (std::size_t i = 2; i < ls; ++i) merged.push_back(s[(k + i) % ls]);       // after A up to before B
      return merged;
    }
  }
  return std::nullopt;
}

// Greedy merging of the triangles into convex polygons, in list order. Each
// pair is tried across its first shared edge only; polygons before q are
// never looked at again once q has moved on.
inline std::vector<IndexPolygon> merge_convex(std::vector<IndexPolygon> polys, std::span<const Vec2> h) {
  for (std::size_t q = 0; q + 1 < polys.size(); ++q) {
    std::size_t s = q + 1;
    while (s < polys.size()) {
      std::optional<IndexPolygon> merged = joined(polys[q], polys[s]);
      if (merged && all_convex(*merged, h)) {
        polys[q] = std::move(*merged);
        polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(s));
        s = q + 1;
      } else {
        ++s;
      }
    }
  }
  return polys;
}

inline std::vector<std::vector<Vec2>> convex_pieces(const std::vector<Vec2>& h) {
  if (all_convex(h)) return {h};
  std::vector<IndexPolygon> polys;
  for (const Triangle& t : triangulate(h)) polys.push_back({t[0], t[1], t[2]});
  polys = merge_convex(std::move(polys), h);

  std::vector<std::vector<Vec2>> pieces;
  for (const IndexPolygon& poly : polys) {
    std::vector<Vec2> points;
    points.reserve(poly.size());
    for (const std::size_t i : poly) points.push_back(h[i]);
    std::vector<Vec2> cleaned = clean_polygon(points);
    if (cleaned.size() >= 3) pieces.push_back(std::move(cleaned));
  }
  return pieces;
}

inline Vec2 paint_point(std::span<const Vec2> h) {
  const std::vector<Vec2> c = clean_polygon(h);
  const std::vector<Triangle> tris = triangulate(c);
  if (!tris.empty()) {
    const auto doubled_area = [&](const Triangle& t) {
      return std::fabs(geom::cross(c[t[1]] - c[t[0]], c[t[2]] - c[t[0]]));
    };
    std::size_t best = 0;
    double best_area = doubled_area(tris[0]);
    for (std::size_t i = 1; i < tris.size(); ++i) {
      const double a = doubled_area(tris[i]);
      if (a >= best_area) {
        best = i;
        best_area = a;
      }
    }
    const Triangle& t = tris[best];
    return ((c[t[1]] + c[t[0]]) + c[t[2]]) * 0.3333333333333333;
  }
  Vec2 sum = c.empty() ? Vec2{} : c[0];
  for (std::size_t i = 1; i < c.size(); ++i) sum += c[i];
  const double m = c.empty() ? 1.0 : static_cast<double>(c.size());
  return sum * (1.0 / m);
}

}  // namespace sim::obstacle_reference
