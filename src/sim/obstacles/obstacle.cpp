#include "sim/obstacles/obstacle.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "sim/armour/blueprint.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/geom/obstacle.hpp"

namespace sim {

namespace {

// A corner counts as convex when it turns left or is reflex by no more than
// this; flatter than that is rounding in a traced outline.
constexpr double convex_turn_tolerance = -1e-9;

// Indices into one list of points.
using IndexPolygon = std::vector<std::size_t>;

bool is_convex_corner(Vec2 prev, Vec2 cur, Vec2 next) {
  return geom::cross(cur - prev, next - cur) >= convex_turn_tolerance;
}

bool all_convex(std::span<const Vec2> p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_convex_corner(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) return false;
  }
  return true;
}

// Greedy merging of the triangles into convex polygons, in list order: each
// polygon q takes in, again and again, the first triangle after it in the
// list that shares an edge with it (across q's first such edge, in q's
// order) and leaves it convex; polygons before q are never looked at again
// once q has moved on. Only a triangle on one of q's edges can join it, and
// joining keeps every corner's neighbours but those at the shared edge's
// two ends, so a step looks up q's edges and tests three corners a triangle
// rather than trying every pair and walking the joined outline.
std::vector<IndexPolygon> merge_convex(const std::vector<obstacle::Triangle>& tris, std::span<const Vec2> h) {
  // Every triangle edge (a -> b) once, sorted; the triangles on its other
  // side are those that hold (b -> a).
  struct Edge {
    std::size_t from, to, triangle;
    auto operator<=>(const Edge&) const = default;
  };
  std::vector<Edge> edges;
  edges.reserve(3 * tris.size());
  for (std::size_t i = 0; i < tris.size(); ++i)
    for (std::size_t e = 0; e < 3; ++e) edges.push_back({tris[i][e], tris[i][(e + 1) % 3], i});
  std::sort(edges.begin(), edges.end());
  std::vector<std::pair<std::size_t, std::size_t>> across(3 * tris.size());  // [begin, end) in edges
  for (std::size_t i = 0; i < tris.size(); ++i) {
    for (std::size_t e = 0; e < 3; ++e) {
      const std::size_t a = tris[i][e];
      const std::size_t b = tris[i][(e + 1) % 3];
      const auto lo = std::lower_bound(edges.begin(), edges.end(), Edge{b, a, 0});
      auto hi = lo;
      while (hi != edges.end() && hi->from == b && hi->to == a) ++hi;
      across[3 * i + e] = {static_cast<std::size_t>(lo - edges.begin()), static_cast<std::size_t>(hi - edges.begin())};
    }
  }

  std::vector<bool> taken(tris.size(), false);
  std::vector<std::size_t> seen(tris.size(), tris.size());  // the polygon that last found the triangle touching it
  std::vector<IndexPolygon> polys;
  std::vector<std::pair<std::size_t, std::size_t>> touching;  // (triangle, position of its first shared edge in q)
  std::vector<bool> bad;
  IndexPolygon merged;
  std::vector<std::size_t> merged_from;
  std::size_t step = 0;
  for (std::size_t first = 0; first < tris.size(); ++first) {
    if (taken[first]) continue;
    IndexPolygon q{tris[first][0], tris[first][1], tris[first][2]};
    std::vector<std::size_t> from{3 * first, 3 * first + 1, 3 * first + 2};  // the triangle edge each of q's edges is
    for (bool grew = true; grew;) {
      grew = false;
      ++step;
      const std::size_t lq = q.size();
      bad.assign(lq, false);
      std::size_t bad_corners = 0;
      for (std::size_t i = 0; i < lq; ++i) {
        bad[i] = !is_convex_corner(h[q[(i + lq - 1) % lq]], h[q[i]], h[q[(i + 1) % lq]]);
        bad_corners += bad[i] ? 1 : 0;
      }
      touching.clear();
      for (std::size_t j = 0; j < lq; ++j) {
        const auto [lo, hi] = across[from[j]];
        for (std::size_t x = lo; x < hi; ++x) {
          const std::size_t t = edges[x].triangle;
          if (t <= first || taken[t] || seen[t] == step) continue;
          seen[t] = step;
          touching.emplace_back(t, j);
        }
      }
      std::sort(touching.begin(), touching.end());
      for (const auto& [s, j] : touching) {
        const obstacle::Triangle& t = tris[s];
        const std::size_t a = q[j];
        const std::size_t b = q[(j + 1) % lq];
        std::size_t k = 0;
        while (!(t[k] == b && t[(k + 1) % 3] == a)) ++k;
        const std::size_t c = t[(k + 2) % 3];
        const std::size_t before_a = q[(j + lq - 1) % lq];
        const std::size_t after_b = q[(j + 2) % lq];
        const bool convex = bad_corners - (bad[j] ? 1 : 0) - (bad[(j + 1) % lq] ? 1 : 0) == 0 &&
                            is_convex_corner(h[a], h[c], h[b]) && is_convex_corner(h[before_a], h[a], h[c]) &&
                            is_convex_corner(h[c], h[b], h[after_b]);
        if (!convex) continue;
        // B around to A, then C: q's edges after the shared one, then s's A -> C and C -> B.
        merged.clear();
        merged_from.clear();
        for (std::size_t i = 1; i <= lq; ++i) {
          merged.push_back(q[(j + i) % lq]);
          if (i < lq) merged_from.push_back(from[(j + i) % lq]);
        }
        merged.push_back(c);
        merged_from.push_back(3 * s + (k + 1) % 3);
        merged_from.push_back(3 * s + (k + 2) % 3);
        std::swap(q, merged);
        std::swap(from, merged_from);
        taken[s] = true;
        grew = true;
        break;
      }
    }
    polys.push_back(std::move(q));
  }
  return polys;
}

// The convex pieces of h from its triangles (those of triangulate(h)).
std::vector<std::vector<Vec2>> convex_pieces(const std::vector<Vec2>& h, const std::vector<obstacle::Triangle>& tris) {
  if (all_convex(h)) return {h};
  const std::vector<IndexPolygon> polys = merge_convex(tris, h);

  std::vector<std::vector<Vec2>> pieces;
  for (const IndexPolygon& poly : polys) {
    std::vector<Vec2> points;
    points.reserve(poly.size());
    for (const std::size_t i : poly) points.push_back(h[i]);
    std::vector<Vec2> cleaned = obstacle::clean_polygon(points);
    if (cleaned.size() >= 3) pieces.push_back(std::move(cleaned));
  }
  return pieces;
}

// The paint point of cleaned corners c from their triangles.
Vec2 paint_point_of(std::span<const Vec2> c, const std::vector<obstacle::Triangle>& tris) {
  if (!tris.empty()) {
    const auto doubled_area = [&](const obstacle::Triangle& t) {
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
    const obstacle::Triangle& t = tris[best];
    return ((c[t[1]] + c[t[0]]) + c[t[2]]) * 0.3333333333333333;
  }
  Vec2 sum = c.empty() ? Vec2{} : c[0];
  for (std::size_t i = 1; i < c.size(); ++i) sum += c[i];
  const double m = c.empty() ? 1.0 : static_cast<double>(c.size());
  return sum * (1.0 / m);
}

}  // namespace

Vec2 obstacle::paint_point(std::span<const Vec2> h) {
  const std::vector<Vec2> c = obstacle::clean_polygon(h);
  return paint_point_of(c, obstacle::triangulate(c));
}

Obstacle Obstacle::polygon(std::span<const Vec2> outline, MaterialId material) {
  const std::vector<Vec2> cleaned = obstacle::clean_polygon(outline);
  if (cleaned.size() < 3) panic("an obstacle needs at least three corners");

  Vec2 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 hi = -lo;
  for (const Vec2 p : cleaned) {
    lo = {geom::min_num(lo.x, p.x), geom::min_num(lo.y, p.y)};
    hi = {geom::max_num(hi.x, p.x), geom::max_num(hi.y, p.y)};
  }
  const Vec2 centre{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5};
  std::vector<Vec2> h;
  h.reserve(cleaned.size());
  for (const Vec2 p : cleaned) h.push_back(p - centre);

  // The paint point's triangles are the pieces' too when cleaning the
  // centred corners leaves them as they are, as it nearly always does.
  const std::vector<Vec2> painted = obstacle::clean_polygon(h);
  const std::vector<obstacle::Triangle> painted_triangles = obstacle::triangulate(painted);
  Obstacle o;
  o.pieces = convex_pieces(h, painted == h ? painted_triangles : obstacle::triangulate(h));

  const std::size_t n = h.size();
  std::vector<StructLine> lines;
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i) lines.push_back({h[i], h[(i + 1) % n], 0});
  const PaintMark mark{paint_point_of(painted, painted_triangles), material};
  const MaterialTable table = fittings::table();
  o.hull = blueprint::compile_shape(lines, {}, std::span(&mark, 1), table.materials);

  o.corners = std::move(h);
  o.pos = centre;
  o.angle = 0.0;
  o.length = hi.x - lo.x;
  o.width = hi.y - lo.y;
  o.material = material;
  o.water = false;
  return o;
}

Obstacle Obstacle::water_(std::span<const Vec2> outline) {
  Obstacle o = polygon(outline, MaterialId{3});  // concrete, so a shot that meets water reads a real row
  o.water = true;
  return o;
}

Obstacle Obstacle::block(Vec2 pos, double length, double width, double angle, MaterialId material) {
  const double hl = 0.5 * length;
  const double hw = width * 0.5;
  Obstacle o;
  o.corners = {{-hl, -hw}, {hl, -hw}, {hl, hw}, {-hl, hw}};
  o.hull = drivetrain::block_hull(o.corners, material);
  o.pieces = {o.corners};
  o.pos = pos;
  o.angle = angle;
  o.length = length;
  o.width = width;
  o.material = material;
  o.water = false;
  return o;
}

std::vector<Vec2> Obstacle::outline() const {
  const Pose p = pose();
  std::vector<Vec2> out;
  out.reserve(corners.size());
  for (const Vec2 c : corners) out.push_back(p.to_world(c));
  return out;
}

std::vector<std::vector<Vec2>> Obstacle::world_pieces() const {
  const Pose p = pose();
  std::vector<std::vector<Vec2>> out;
  out.reserve(pieces.size());
  for (const auto& piece : pieces) {
    std::vector<Vec2>& w = out.emplace_back();
    w.reserve(piece.size());
    for (const Vec2 c : piece) w.push_back(p.to_world(c));
  }
  return out;
}

bool Obstacle::contains(Vec2 p) const {
  const Vec2 local = pose().to_local(p);
  const double hl = length * 0.5;
  const double hw = width * 0.5;
  if (local.x > hl + 1e-6 || local.y > hw + 1e-6 || local.x < -1e-6 - hl || local.y < -1e-6 - hw) return false;
  return geom::point_in_outline(local, corners);
}

}  // namespace sim
