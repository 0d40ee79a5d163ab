#include "sim/geom/geom.hpp"

#include <algorithm>
#include <limits>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace sim {

Vec2 Vec2::from_angle(double a) { return {maths::cos(a), maths::sin(a)}; }

Vec2 Vec2::rotated(double a) const {
  const double s = maths::sin(a);
  const double c = maths::cos(a);
  return {(x * c) - (y * s), (y * c) + (x * s)};
}

Vec2 Pose::dir_to_world(Vec2 v) const { return v.rotated(angle); }

Vec2 Pose::to_world(Vec2 p) const {
  const double s = maths::sin(angle);
  const double c = maths::cos(angle);
  return {((p.x * c) - (p.y * s)) + pos.x, ((p.y * c) + (p.x * s)) + pos.y};
}

Vec2 Pose::to_local(Vec2 p) const {
  const double dx = p.x - pos.x;
  const double dy = p.y - pos.y;
  // The sine and cosine of the negated angle, not the angle's with a sign
  // changed: the two differ in the last bit for some angles.
  const double b = -angle;
  const double s = maths::sin(b);
  const double c = maths::cos(b);
  return {(dx * c) - (dy * s), (dy * c) + (dx * s)};
}

geom::ToLocal::ToLocal(const Pose& pose) : pos(pose.pos), s(maths::sin(-pose.angle)), c(maths::cos(-pose.angle)) {}

geom::ToWorld::ToWorld(const Pose& pose) : pos(pose.pos), s(maths::sin(pose.angle)), c(maths::cos(pose.angle)) {}

Pose Pose::then(const Pose& inner) const { return {to_world(inner.pos), angle + inner.angle}; }

Aabb Aabb::of(std::span<const Vec2> points) {
  // min_num and max_num with the bound first: the bounds start as
  // infinities and take only a coordinate that compares past them, so they
  // are never NaN and min_num's NaN test of its first operand is left out.
  double lo_x = inf, lo_y = inf, hi_x = -inf, hi_y = -inf;
  for (const Vec2 p : points) {
    lo_x = p.x < lo_x ? p.x : lo_x;
    lo_y = p.y < lo_y ? p.y : lo_y;
    hi_x = p.x > hi_x ? p.x : hi_x;
    hi_y = p.y > hi_y ? p.y : hi_y;
  }
  return {{lo_x, lo_y}, {hi_x, hi_y}};
}

TAVROSEL_JSON_DEFINE(Vec2);
TAVROSEL_JSON_DEFINE(Pose);

}  // namespace sim

// ---- Segment and convex-polygon queries ------------------------------------

namespace sim::geom {

namespace {

// The separating axis of the edge start -> end: its left-hand unit normal.
// Edges too short to have a direction give none, and so does an axis that
// came out as (0, 0) (an edge of infinite length).
std::optional<Vec2> edge_axis(Vec2 start, Vec2 end) {
  const Vec2 e = end - start;
  const double l = std::sqrt(e.x * e.x + e.y * e.y);
  if (l < 1e-12) return std::nullopt;
  const Vec2 axis{-e.y / l, e.x / l};
  if (axis.x == 0.0 && axis.y == 0.0) return std::nullopt;
  return axis;
}

struct Interval {
  double lo = inf;
  double hi = -inf;
};

// min_num(r.lo, p) and max_num(r.hi, p): the bounds start as infinities and
// take only a p that compares past them, so they are never NaN and the NaN
// test of min_num's first operand can be left out.
Interval project(std::span<const Vec2> corners, Vec2 axis) {
  Interval r;
  for (const Vec2 c : corners) {
    const double p = c.x * axis.x + c.y * axis.y;
    r.lo = p < r.lo ? p : r.lo;
    r.hi = p > r.hi ? p : r.hi;
  }
  return r;
}

// Calls f(start, end) for every edge i -> i + 1, the last back to corner 0.
template <class F>
void for_each_edge(std::span<const Vec2> corners, F&& f) {
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) f(corners[i], corners[(i + 1) % n]);
}

}  // namespace

std::optional<std::pair<double, double>> segment_segment(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const Vec2 d = p2 - p1;
  const Vec2 e = q2 - q1;
  const double den = cross(d, e);
  if (std::fabs(den) < 1e-14) return std::nullopt;
  const Vec2 w = q1 - p1;
  const double t = cross(w, e) / den;
  const double u = cross(w, d) / den;
  if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return std::pair{t, u};
  return std::nullopt;
}

Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double l2 = d.x * d.x + d.y * d.y;
  if (l2 < 1e-18) return a;
  // A NaN parameter clamps to the first end, as min and max ignore NaN.
  const double s = min_num(max_num(dot(p - a, d) / l2, 0.0), 1.0);
  return a + d * s;
}

double point_segment_distance(Vec2 p, Vec2 a, Vec2 b) { return length(p - closest_on_segment(p, a, b)); }

bool point_in_outline(Vec2 p, std::span<const Vec2> outline) {
  const std::size_t n = outline.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 wi = outline[i];
    const Vec2 wj = outline[j];
    if ((wi.y > p.y) != (wj.y > p.y) && p.x < (wj.x - wi.x) * ((p.y - wi.y) / (wj.y - wi.y)) + wi.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool point_in_polygon(std::span<const Vec2> poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return !poly.empty() && in;
}

double point_convex_distance(Vec2 p, std::span<const Vec2> polygon) {
  if (polygon.empty()) return inf;
  if (point_in_outline(p, polygon)) return 0.0;
  double best = inf;
  for_each_edge(polygon, [&](Vec2 a, Vec2 b) { best = min_num(best, point_segment_distance(p, a, b)); });
  return best;
}

double convex_separation(std::span<const Vec2> a, std::span<const Vec2> b) {
  double best = -inf;
  const auto try_edge = [&](Vec2 start, Vec2 end) {
    const std::optional<Vec2> axis = edge_axis(start, end);
    if (!axis) return;
    const Interval pa = project(a, *axis);
    const Interval pb = project(b, *axis);
    best = max_num(best, max_num(pa.lo - pb.hi, pb.lo - pa.hi));
  };
  for_each_edge(a, try_edge);
  for_each_edge(b, try_edge);
  return std::isfinite(best) ? best : 0.0;
}

Vec2 box_centre(const Box& box) { return (Vec2{} + box[0] + box[1] + box[2] + box[3]) * 0.25; }

Vec2 polygon_centre(std::span<const Vec2> polygon) {
  Vec2 sum;
  for (const Vec2 c : polygon) sum += c;
  return sum * (1.0 / static_cast<double>(std::max<std::size_t>(polygon.size(), 1)));
}

std::optional<Vec2> convex_mtv(const Box& box, std::span<const Vec2> polygon) {
  // Only a strictly smaller depth moves the choice on, so ties go to the
  // earlier axis and an axis of NaN depth (non-finite corners) is never kept.
  std::optional<Vec2> best_axis;
  double best_depth = inf;
  // False as soon as an axis shows a gap (or mere touching): nothing to resolve.
  const auto try_edges = [&](std::span<const Vec2> corners) {
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<Vec2> axis = edge_axis(corners[i], corners[(i + 1) % n]);
      if (!axis) continue;
      const Interval pb = project(box, *axis);
      const Interval pp = project(polygon, *axis);
      const double depth = min_num(pp.hi - pb.lo, pb.hi - pp.lo);
      if (depth <= 1e-9) return false;
      if (depth < best_depth) {
        best_axis = axis;
        best_depth = depth;
      }
    }
    return true;
  };
  if (!try_edges(box) || !try_edges(polygon) || !best_axis) return std::nullopt;

  Vec2 axis = *best_axis;
  if (dot(box_centre(box) - polygon_centre(polygon), axis) < 0.0) axis = -axis;
  return axis * best_depth;
}

void edge_axes(std::span<const Vec2> corners, std::span<EdgeAxis> out) {
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    EdgeAxis& e = out[i];
    const std::optional<Vec2> axis = edge_axis(corners[i], corners[(i + 1) % n]);
    e.valid = axis.has_value();
    if (!axis) continue;
    e.axis = *axis;
    const Interval own = project(corners, *axis);
    e.lo = own.lo;
    e.hi = own.hi;
  }
}

std::optional<Vec2> convex_mtv(const Box& box, std::span<const EdgeAxis> box_axes, Vec2 box_mid,
                               std::span<const Vec2> polygon, std::span<const EdgeAxis> polygon_axes,
                               Vec2 polygon_mid) {
  // convex_mtv's loop over the box's edges and then the polygon's, each
  // shape's own extent along its own axes taken from its list.
  const EdgeAxis* best = nullptr;
  double best_depth = inf;
  // False as soon as an axis shows a gap (or mere touching).
  const auto try_edges = [&](std::span<const EdgeAxis> axes, std::span<const Vec2> other, bool own_is_box) {
    for (const EdgeAxis& e : axes) {
      if (!e.valid) continue;
      const Interval own{e.lo, e.hi};
      const Interval far = project(other, e.axis);
      const Interval& pb = own_is_box ? own : far;
      const Interval& pp = own_is_box ? far : own;
      const double depth = min_num(pp.hi - pb.lo, pb.hi - pp.lo);
      if (depth <= 1e-9) return false;
      if (depth < best_depth) {
        best = &e;
        best_depth = depth;
      }
    }
    return true;
  };
  if (!try_edges(box_axes, polygon, true) || !try_edges(polygon_axes, box, false)) return std::nullopt;
  if (!best) return std::nullopt;
  Vec2 axis = best->axis;
  if (dot(box_mid - polygon_mid, axis) < 0.0) axis = -axis;
  return axis * best_depth;
}

double signed_area(std::span<const Vec2> p) {
  const std::size_t n = p.size();
  if (n == 0) return 0.0;
  double a = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) a += cross(p[i], p[i + 1]);
  a += cross(p[n - 1], p[0]);
  return 0.5 * a;
}

}  // namespace sim::geom
