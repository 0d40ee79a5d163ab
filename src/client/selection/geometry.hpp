#pragma once
// The small geometric tests the selection's modules share: the editor's
// tolerances (two points within 0.1 mm are one point; an arc whose sweep
// reaches 2π less 1e-9 is a full circle without ends) and an arc's ends.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "client/selection/part_kind.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/geom/geom.hpp"
#include "sim/core/angles.hpp"

namespace client::select {

inline constexpr double same_point = 1e-4;

// Distance at most `d`, Euclidean.
inline bool within(sim::Vec2 a, sim::Vec2 b, double d) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy) <= d;
}
inline bool same(sim::Vec2 a, sim::Vec2 b) { return within(a, b, same_point); }

inline bool is_full(const sim::StructArc& a) { return a.sweep >= full_turn; }
inline sim::Vec2 arc_start(const sim::StructArc& a) { return a.center + sim::Vec2::from_angle(a.start) * a.radius; }
inline sim::Vec2 arc_end(const sim::StructArc& a) {
  return a.center + sim::Vec2::from_angle(a.start + std::min(a.sweep, two_pi)) * a.radius;
}

// Whether some point of the list lies within 0.1 mm of p.
inline bool near_any(std::span<const sim::Vec2> points, sim::Vec2 p) {
  return std::any_of(points.begin(), points.end(), [&](sim::Vec2 q) { return same(q, p); });
}

template <class T>
bool holds(const std::vector<T>& list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Distance from p to the segment a-b, its parameter clamped to the ends; a
// segment shorter than 1e-9 (squared length below 1e-18) is its first end.
inline double segment_distance(sim::Vec2 p, sim::Vec2 a, sim::Vec2 b) {
  const sim::Vec2 d = b - a;
  const double l2 = d.x * d.x + d.y * d.y;
  sim::Vec2 q = a;
  if (l2 >= 1e-18) {
    const double t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2, 0.0, 1.0);
    q = a + d * t;
  }
  return sim::geom::length(p - q);
}

// Half the absolute shoelace sum over the quad's corners.
inline double quad_area(const sim::Quad& q) {
  double twice = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    const sim::Vec2 a = q[i], b = q[(i + 1) % 4];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2.0;
}
inline sim::Vec2 quad_centre(const sim::Quad& q) { return (((q[0] + q[1]) + q[2]) + q[3]) * 0.25; }

// The centre of the largest quad (the last of equal ones); none for no quad.
inline std::optional<sim::Vec2> largest_quad_centre(std::span<const sim::Quad> quads) {
  if (quads.empty()) return std::nullopt;
  std::size_t best = 0;
  double best_area = -1.0;
  for (std::size_t i = 0; i < quads.size(); ++i)
    if (const double a = quad_area(quads[i]); a >= best_area) best = i, best_area = a;
  return quad_centre(quads[best]);
}

// Two arcs are one when their quantised centres and radii agree and both
// are full circles, or neither is and their starts agree within 1e-6 modulo
// 2π and their sweeps within 1e-6.
inline bool same_arc(const sim::StructArc& a, const sim::StructArc& b) {
  if (quantise(a.center) != quantise(b.center) || quantise(a.radius) != quantise(b.radius)) return false;
  const bool fa = is_full(a), fb = is_full(b);
  if (fa || fb) return fa && fb;
  double u = std::fmod(b.start - a.start + pi, two_pi);
  if (u < 0.0) u += two_pi;
  return std::fabs(u - pi) < 1e-6 && std::fabs(a.sweep - b.sweep) < 1e-6;
}

// An arc worth keeping: finite, a radius of at least 1 mm and at least 1 mm long.
inline bool arc_long_enough(const sim::StructArc& a) {
  if (!std::isfinite(a.center.x) || !std::isfinite(a.center.y) || !std::isfinite(a.start) || !std::isfinite(a.sweep))
    return false;
  if (!std::isfinite(a.radius) || a.radius < 0.001) return false;
  const double length = std::min(a.sweep, two_pi) * a.radius;
  return length >= 0.001;
}

}  // namespace client::select
