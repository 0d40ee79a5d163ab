#pragma once
// Plane vectors and placed frames. Every operation is a fixed sequence of
// binary64 operations (each product rounded on its own) with sine and cosine
// from sim::maths, so a battle gives the same bits on every machine.

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "sim/core/describe.hpp"
#include "sim/core/minmax.hpp"

namespace sim {

struct Vec2 {
  double x = 0.0;  // first coordinate, metres for positions and offsets
  double y = 0.0;  // second coordinate, metres for positions and offsets

  static constexpr std::string_view type_name = "Vec2";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("x", &Vec2::x), J::field("y", &Vec2::y));
  }

  // (cos a, sin a)
  static Vec2 from_angle(double a);
  // Turned by a radians, x towards y.
  Vec2 rotated(double a) const;

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }

  bool operator==(const Vec2&) const = default;
};

struct Pose {
  Vec2 pos;            // the local origin in the parent frame, metres
  double angle = 0.0;  // radians from the parent's x axis to the local x axis; never wrapped

  static constexpr std::string_view type_name = "Pose";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("pos", &Pose::pos), J::field("angle", &Pose::angle));
  }

  Vec2 dir_to_world(Vec2 v) const;
  Vec2 to_world(Vec2 p) const;
  Vec2 to_local(Vec2 p) const;
  // The pose of a frame given relative to this one, expressed in this one's parent.
  Pose then(const Pose& inner) const;

  bool operator==(const Pose&) const = default;
};

// An axis-aligned box: the smallest and largest x and y.
struct Aabb {
  Vec2 min;
  Vec2 max;

  // The box of the points, ignoring NaN coordinates; for no points (or only
  // NaN ones) min is +infinity and max -infinity, a box that holds nothing.
  static Aabb of(std::span<const Vec2> points);

  bool operator==(const Aabb&) const = default;
};

// A straight piece of wall between two points.
using WallSegment = std::pair<Vec2, Vec2>;

namespace geom {

// Pose::to_local and Pose::to_world of one pose, operation for operation,
// with the sine and cosine taken once for every point a caller turns: the
// same bits as the pose's own.
struct ToLocal {
  Vec2 pos;
  double s = 0.0, c = 1.0;  // of the negated angle
  explicit ToLocal(const Pose& pose);
  Vec2 operator()(Vec2 p) const {
    const double dx = p.x - pos.x;
    const double dy = p.y - pos.y;
    return {(dx * c) - (dy * s), (dy * c) + (dx * s)};
  }
};

struct ToWorld {
  Vec2 pos;
  double s = 0.0, c = 1.0;  // of the angle
  explicit ToWorld(const Pose& pose);
  Vec2 operator()(Vec2 p) const { return {((p.x * c) - (p.y * s)) + pos.x, ((p.y * c) + (p.x * s)) + pos.y}; }
};

// a.x b.x + a.y b.y, each product rounded on its own.
constexpr double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Both coordinates finite numbers.
inline bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// a.x b.y - a.y b.x
constexpr double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr double length_sq(Vec2 a) { return a.x * a.x + a.y * a.y; }
inline double length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// min_num and max_num (sim/minmax.hpp): the smaller and larger of two
// numbers, a NaN operand ignored; on a tie the first operand is kept.

// ---- Segment and convex-polygon queries ------------------------------------
// Polygons are corner lists closed implicitly (the last corner joins the first),
// in either winding unless a function says otherwise. A box is the four corners
// of a rectangle in order, as the world step passes a unit's footprint.

using Box = std::array<Vec2, 4>;

// The crossing of segment p1-p2 with segment q1-q2 as (t, u): it lies at
// p1 + (p2 - p1) t and at q1 + (q2 - q1) u, both in [0, 1] (ends included).
// Parallel, collinear and degenerate segments give none.
std::optional<std::pair<double, double>> segment_segment(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2);

// The point of segment a-b nearest to p; a segment shorter than 1e-9 m
// (squared length below 1e-18) stands for its first end.
Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b);
// |p - closest_on_segment(p, a, b)|
double point_segment_distance(Vec2 p, Vec2 a, Vec2 b);

// Even-odd test of p against an outline of any shape; points on the border
// are decided by strict comparisons, no corners means outside.
bool point_in_outline(Vec2 p, std::span<const Vec2> outline);
// The same rule with the crossing worked out as Δx · (p.y − y_i) / Δy from the
// edge's first end (a rounding of its own, which stored layouts rely on), the
// edge from the last corner to the first taken first.
bool point_in_polygon(std::span<const Vec2> poly, Vec2 p);

// Distance from p to the region of a simple polygon: 0 inside, +inf for no corners.
double point_convex_distance(Vec2 p, std::span<const Vec2> polygon);

// Signed gap between two convex polygons over both sets of edge axes: the
// largest separation when positive, minus the smallest overlap when negative,
// 0 when they touch or no axis can be formed.
double convex_separation(std::span<const Vec2> a, std::span<const Vec2> b);

// (0 + c0 + c1 + c2 + c3) / 4, summed in that order.
Vec2 box_centre(const Box& box);
// The mean of the corners, (0, 0) for none.
Vec2 polygon_centre(std::span<const Vec2> polygon);

// Half the sum of cross(p(i), p(i + 1)), the closing term last: positive
// when the points run anticlockwise, 0 for no points.
double signed_area(std::span<const Vec2> p);

// The shortest translation that moves the box out of the convex polygon,
// pointing from the polygon's centre towards the box's; none when they
// overlap by 1e-9 m or less on some axis.
std::optional<Vec2> convex_mtv(const Box& box, std::span<const Vec2> polygon);

// A convex polygon's edges as convex_mtv tries them, for a polygon that
// meets several others while it stands still: the edge's separating axis
// (none for an edge too short to have one) and the polygon's own extent
// along it.
struct EdgeAxis {
  Vec2 axis;
  double lo = inf;
  double hi = -inf;
  bool valid = false;
};
// Entry i for the edge from corner i to corner i + 1, the last back to
// corner 0; `out` has one entry per corner.
void edge_axes(std::span<const Vec2> corners, std::span<EdgeAxis> out);
// convex_mtv(box, polygon) from both shapes' edge_axes and their centres
// (box_centre of the box, polygon_centre of the polygon): the same answer to
// the bit, without working out the axes and each shape's own extents again.
std::optional<Vec2> convex_mtv(const Box& box, std::span<const EdgeAxis> box_axes, Vec2 box_mid,
                               std::span<const Vec2> polygon, std::span<const EdgeAxis> polygon_axes,
                               Vec2 polygon_mid);

}  // namespace geom

TAVROSEL_JSON_DECLARE(Vec2);
TAVROSEL_JSON_DECLARE(Pose);

}  // namespace sim
