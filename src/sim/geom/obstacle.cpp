#include "sim/geom/obstacle.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <utility>

namespace sim {

namespace {

using geom::cross;
using geom::dot;
using geom::length;
using geom::max_num;
using geom::min_num;

using geom::signed_area;

}  // namespace

// ---- ConvexPiece ------------------------------------------------------------

ConvexPiece::ConvexPiece(std::vector<Vec2> corners) : points(std::move(corners)) {
  const std::size_t n = points.size();
  if (n >= 2 && signed_area(points) < 0.0) std::reverse(points.begin(), points.end());

  normals.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 d = points[(i + 1) % n] - points[i];
    const double l = length(d);
    // Right-hand side of the edge: the outside of a counter-clockwise polygon.
    normals.push_back(l < 1e-12 ? Vec2{} : Vec2{d.y / l, -d.x / l});
  }

  const Aabb b = Aabb::of(points);
  min = b.min;
  max = b.max;
}

ConvexPiece ConvexPiece::rect(const Pose& pose, double half_length, double half_width) {
  return ConvexPiece({pose.to_world({-half_length, -half_width}), pose.to_world({half_length, -half_width}),
                      pose.to_world({half_length, half_width}), pose.to_world({-half_length, half_width})});
}

namespace {

// Where the line of the edge with outward normal a, moved out by margin, meets
// the line at distance margin from p across the bisector j.
Vec2 bevel_point(Vec2 p, Vec2 a, Vec2 j, double margin) {
  const double c = cross(a, j);
  const double s = std::fabs(c) < 1e-12 ? 0.0 : ((1.0 - dot(j, a)) * margin) / c;
  return {(margin * a.x + p.x) - s * a.y, (margin * a.y + p.y) + s * a.x};
}

}  // namespace

ConvexPiece ConvexPiece::grown(double margin) const {
  if (margin == 0.0) return *this;
  const std::size_t n = points.size();
  std::vector<Vec2> corners;
  corners.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = normals[(i + n - 1) % n];  // edge arriving at the corner
    const Vec2 b = normals[i];                // edge leaving it
    const Vec2 p = points[i];
    if (a == Vec2{} || b == Vec2{}) continue;
    const double d = dot(a, b);
    if (d < -0.5) {
      // A mitre this sharp would reach far beyond margin: cut it at margin
      // along the bisector instead.
      const Vec2 sum = a + b;
      const double l = length(sum);
      const Vec2 j = l < 1e-12 ? Vec2{} : Vec2{sum.x / l, sum.y / l};
      corners.push_back(bevel_point(p, a, j, margin));
      corners.push_back(bevel_point(p, b, j, margin));
    } else {
      const double f = margin / (d + 1.0);
      corners.push_back({(a.x + b.x) * f + p.x, (a.y + b.y) * f + p.y});
    }
  }
  return ConvexPiece(std::move(corners));
}

bool ConvexPiece::crosses(Vec2 a, Vec2 b) const {
  if (min.x >= max_num(a.x, b.x) || max.x <= min_num(a.x, b.x) || min.y >= max_num(a.y, b.y) ||
      max.y <= min_num(a.y, b.y)) {
    return false;
  }
  // Cyrus-Beck: narrow [t_in, t_out] of a + d t by each edge's half-plane.
  const Vec2 d = b - a;
  double t_in = 0.0;
  double t_out = 1.0;
  const std::size_t edges = std::min(normals.size(), points.size());
  for (std::size_t i = 0; i < edges; ++i) {
    const Vec2 n = normals[i];
    const Vec2 q = points[i];
    const double v = dot(n, d);
    const double u = (a.x - q.x) * n.x + (a.y - q.y) * n.y;
    if (std::fabs(v) < 1e-12) {
      // Parallel to the edge: on or outside its line means never inside.
      if (u >= -1e-9) return false;
      continue;
    }
    const double t = -u / v;
    if (v < 0.0) {
      t_in = max_num(t_in, t);
    } else {
      t_out = min_num(t_out, t);
    }
    if (t_in >= t_out) return false;
  }
  return length(d) * (t_out - t_in) > 1e-6;
}

namespace obstacle {

// ---- Triangulation ----------------------------------------------------------

namespace {

// IEEE-754 total order as a signed integer key (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
std::int64_t total_order_key(double x) {
  const auto k = std::bit_cast<std::int64_t>(x);
  return k ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(k >> 63) >> 1);
}

// Is v inside triangle (a, b, c) or on its border, within 1e-12?
bool in_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 v) {
  return cross(b - a, v - a) >= -1e-12 && cross(c - b, v - b) >= -1e-12 && cross(a - c, v - c) >= -1e-12;
}

}  // namespace

std::vector<Triangle> triangulate(std::span<const Vec2> points) {
  // Each step clips the first corner, in outline order, that is an ear; the
  // answer for a corner changes only when a neighbour of it is clipped (its
  // triangle changes) or when the corner that blocked it is (clipping only
  // takes points away, so nothing new can block). So every corner keeps its
  // answer, and a blocked one the point that blocks it, until then: a step
  // looks again only at the corners whose answer is stale.
  const std::size_t n = points.size();
  std::vector<Triangle> triangles;
  if (n < 3) return triangles;
  triangles.reserve(n - 2);
  std::vector<std::size_t> remaining(n);
  for (std::size_t i = 0; i < n; ++i) remaining[i] = i;

  enum class Judged : std::uint8_t { Stale, NotConvex, Blocked, Ear };
  std::vector<Judged> judged(n, Judged::Stale);
  std::vector<std::size_t> blocker(n, 0);
  std::vector<std::vector<std::size_t>> blocks(n);  // per point: the corners it was found blocking

  while (remaining.size() >= 4) {
    const std::size_t m = remaining.size();
    const auto corner = [&](std::size_t c) {
      return Triangle{remaining[(c + m - 1) % m], remaining[c], remaining[(c + 1) % m]};
    };
    const auto turn = [&](const Triangle& t) {
      return cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[1]]);
    };
    const auto judge = [&](std::size_t c) {
      const Triangle t = corner(c);
      if (turn(t) <= 1e-12) return Judged::NotConvex;  // concave or flat; a NaN turn stays a candidate
      for (const std::size_t v : remaining) {
        if (v != t[0] && v != t[1] && v != t[2] && in_triangle(points[t[0]], points[t[1]], points[t[2]], points[v])) {
          blocker[t[1]] = v;
          blocks[v].push_back(t[1]);
          return Judged::Blocked;
        }
      }
      return Judged::Ear;
    };

    std::optional<std::size_t> ear;
    for (std::size_t c = 0; c < m && !ear; ++c) {
      Judged& j = judged[remaining[c]];
      if (j == Judged::Stale) j = judge(c);
      if (j == Judged::Ear) ear = c;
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
    const Triangle clipped = corner(*ear);
    triangles.push_back(clipped);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*ear));
    judged[clipped[0]] = Judged::Stale;
    judged[clipped[2]] = Judged::Stale;
    for (const std::size_t c : blocks[clipped[1]])
      if (judged[c] == Judged::Blocked && blocker[c] == clipped[1]) judged[c] = Judged::Stale;
    blocks[clipped[1]].clear();
  }
  if (remaining.size() == 3) triangles.push_back({remaining[0], remaining[1], remaining[2]});

  std::erase_if(triangles, [&](const Triangle& t) {
    return std::fabs(cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]])) <= 1e-12;
  });
  return triangles;
}

// ---- Repair and checks ------------------------------------------------------

namespace {

// Is corner i a point where the outline runs straight on (forward, within a
// relative 1e-9)? A corner where it turns back on itself is not.
bool runs_straight_on(const std::vector<Vec2>& p, std::size_t i) {
  const std::size_t m = p.size();
  const Vec2 c = p[i] - p[(i + m - 1) % m];
  const Vec2 e = p[(i + 1) % m] - p[i];
  return dot(c, e) > 0.0 && std::fabs(cross(c, e)) <= max_num(length(c) * length(e), 1e-12) * 1e-9;
}

}  // namespace

std::vector<Vec2> clean_polygon(std::span<const Vec2> points) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2 p : points) {
    if (out.empty() || length(p - out.back()) > 1e-6) out.push_back(p);
  }
  while (out.size() > 1 && length(out.back() - out.front()) <= 1e-6) out.pop_back();

  // The first corner that runs straight on goes, again and again. A
  // removal changes only its two neighbours' turns, and every corner before
  // the one removed was found to turn, so the next scan goes on from the
  // corner before it (from the first after the last one went, whose
  // neighbour is the first).
  std::size_t from = 0;
  while (out.size() > 2) {
    std::size_t i = from;
    while (i < out.size() && !runs_straight_on(out, i)) ++i;
    if (i == out.size()) break;
    from = i + 1 == out.size() ? 0 : i > 0 ? i - 1 : 0;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
  }

  if (out.size() > 1 && signed_area(out) < 0.0) std::reverse(out.begin(), out.end());
  return out;
}

bool is_simple(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  const Aabb b = Aabb::of(points);
  const double dx = b.max.x - b.min.x;
  const double dy = b.max.y - b.min.y;
  const double eps = max_num(std::sqrt(dx * dx + dy * dy), 1.0) * 1e-9;

  const auto opposite = [&](double s1, double s2) { return (s1 > eps && s2 < -eps) || (s1 < -eps && s2 > eps); };
  const auto near = [&](Vec2 x, Vec2 a, Vec2 c) { return geom::point_segment_distance(x, a, c) <= eps; };

  // Edge i runs from point i to point i + 1; its closed box, no tolerance, is
  // a cheap filter before the exact tests.
  struct Box {
    double lo_x, hi_x, lo_y, hi_y;
  };
  std::vector<Box> boxes(n);
  bool finite = true;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = points[i];
    const Vec2 q = points[(i + 1) % n];
    boxes[i] = {min_num(p.x, q.x), max_num(p.x, q.x), min_num(p.y, q.y), max_num(p.y, q.y)};
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
  }
  const auto boxes_meet = [&](std::size_t i, std::size_t k) {
    return boxes[i].hi_x >= boxes[k].lo_x && boxes[i].lo_x <= boxes[k].hi_x && boxes[i].hi_y >= boxes[k].lo_y &&
           boxes[i].lo_y <= boxes[k].hi_y;
  };
  // Edges i < k, not adjacent (the first and the last edge share point 0).
  const auto pair_is_clean = [&](std::size_t i, std::size_t k) {
    if (k < i + 2 || (i == 0 && k == n - 1) || !boxes_meet(i, k)) return true;
    const Vec2 p = points[i];
    const Vec2 q = points[(i + 1) % n];
    const Vec2 r = points[k];
    const Vec2 s = points[(k + 1) % n];
    const double o1 = cross(q - p, r - p);
    const double o2 = cross(q - p, s - p);
    const double o3 = cross(s - r, p - r);
    const double o4 = cross(s - r, q - r);
    if (opposite(o1, o2) && opposite(o3, o4)) return false;
    return !(near(r, p, q) || near(s, p, q) || near(p, r, s) || near(q, r, s));
  };

  // Every pair whose boxes meet is tested once: swept in the order of the
  // boxes' low x, an edge meets only the ones after it that start before it
  // ends, so the pairs looked at are near the pairs that meet rather than
  // all of them. A NaN corner has no order, so such an outline is walked
  // pair by pair.
  if (!finite) {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = i + 2; k < n; ++k)
        if (!pair_is_clean(i, k)) return false;
    return true;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t k) { return boxes[i].lo_x < boxes[k].lo_x; });
  for (std::size_t u = 0; u < n; ++u) {
    const std::size_t i = order[u];
    for (std::size_t w = u + 1; w < n && boxes[order[w]].lo_x <= boxes[i].hi_x; ++w) {
      const std::size_t k = order[w];
      if (!pair_is_clean(std::min(i, k), std::max(i, k))) return false;
    }
  }
  return true;
}

// ---- Push-out ---------------------------------------------------------------

Vec2 closest_on_outline(Vec2 p, std::span<const Vec2> outline) {
  const std::size_t n = outline.size();
  Vec2 best = p;
  double best_distance = inf;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 c = geom::closest_on_segment(p, outline[i], outline[(i + 1) % n]);
    const double distance = length(p - c);
    if (distance < best_distance) {
      best = c;
      best_distance = distance;
    }
  }
  return best;
}

std::optional<Vec2> push_out(const geom::Box& quad, std::span<const Vec2> outline) {
  std::optional<Vec2> best;
  double best_length = 1e-9;  // shorter pushes are rounding, not overlap
  const auto offer = [&](Vec2 push) {
    const double l = length(push);
    if (l > best_length) {
      best = push;
      best_length = l;
    }
  };

  for (const Vec2 q : quad) {
    if (geom::point_in_outline(q, outline)) offer(closest_on_outline(q, outline) - q);
  }
  const Aabb box = Aabb::of(quad);
  for (const Vec2 v : outline) {
    if (box.min.x < v.x && v.x < box.max.x && box.min.y < v.y && v.y < box.max.y && geom::point_in_outline(v, quad)) {
      offer(v - closest_on_outline(v, quad));
    }
  }
  return best;
}

}  // namespace obstacle

}  // namespace sim
