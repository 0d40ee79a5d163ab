#pragma once
// The turret sweep as first written, step for step: every rotor turned at
// every call, every pair tested one by one against its box, the separation
// worked by geom's own convex_separation. Sweep::clearance and Sweep::room
// leave out work this one does; the tests hold them to the same gaps, steps,
// points, test counts and rooms, bit for bit.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/geom/geom.hpp"
#include "sim/design/mount.hpp"
#include "sim/core/angles.hpp"

namespace sim::sweep_reference {

// The distance between two boxes, 0 when they overlap, scaled against overflow.
inline double box_distance(Vec2 a_lo, Vec2 a_hi, Vec2 b_lo, Vec2 b_hi) {
  const double dx = geom::max_num(geom::max_num(a_lo.x - b_hi.x, b_lo.x - a_hi.x), 0.0);
  const double dy = geom::max_num(geom::max_num(a_lo.y - b_hi.y, b_lo.y - a_hi.y), 0.0);
  const double m = geom::max_num(dx, dy);
  if (m == 0.0 || std::isinf(m)) return m;
  const double sx = dx / m;
  const double sy = dy / m;
  return m * std::sqrt(sx * sx + sy * sy);
}

struct Plain {
  std::vector<SweepPair> pairs;
  std::vector<SweepCircle> circles;
  std::span<const Rotor> rotors;
  Vec2 pivot;
  std::uint64_t tests = 0;

  // The same pairs, circles, rotors, pivot and count as a built sweep.
  static Plain of(const Sweep& s) { return Plain{s.pairs, s.circles, s.rotors, s.pivot, s.tests}; }

  Clearance clearance(double angle, bool fine) {
    const double c = maths::cos(angle);
    const double s = maths::sin(angle);
    std::vector<std::vector<Vec2>> turned(rotors.size());
    std::vector<Aabb> boxes(rotors.size());
    for (std::size_t r = 0; r < rotors.size(); ++r) {
      std::span<const Vec2> source;
      if (!fine) {
        source = rotors[r].quad;
      } else if (rotors[r].inner) {
        source = *rotors[r].inner;
      }
      for (const Vec2 p : source) turned[r].push_back(Vec2{p.x * c - p.y * s, p.x * s + p.y * c} + pivot);
      boxes[r] = Aabb::of(turned[r]);
    }
    Clearance out{std::nullopt, inf, inf};
    std::uint64_t count = 0;
    for (const SweepPair& pair : pairs) {
      if (pair.rotor >= rotors.size() || turned[pair.rotor].empty()) continue;
      const double far = geom::max_num(rotors[pair.rotor].far, 1e-6);
      const double d = box_distance(pair.lower, pair.upper, boxes[pair.rotor].min, boxes[pair.rotor].max);
      if (d >= out.gap && d / far >= out.step) continue;
      const double sep = geom::convex_separation(turned[pair.rotor], pair.quad);
      const double g = sep > 0.0 ? geom::max_num(sep, d) : sep;
      if (g < out.gap) {
        out.gap = g;
        out.point = geom::box_centre(pair.quad);
      }
      ++count;
      out.step = geom::min_num(out.step, g / far);
    }
    for (const SweepCircle& circle : circles) {
      if (circle.rotor >= rotors.size() || turned[circle.rotor].empty()) continue;
      const double g = geom::point_convex_distance(circle.centre, turned[circle.rotor]) - circle.radius;
      if (g < out.gap) {
        out.gap = g;
        out.point = circle.centre;
      }
      ++count;
      out.step = geom::min_num(out.step, g / geom::max_num(rotors[circle.rotor].far, 1e-6));
    }
    tests += count + pairs.size() / 16;
    return out;
  }

  std::optional<double> room(double start, double direction) {
    constexpr double contact = 2e-6;
    if (pairs.empty() && circles.empty()) return std::nullopt;
    if (tests >= Sweep::budget) return 0.0;
    double c = 0.0;
    for (;;) {
      const Clearance coarse = clearance(start + direction * c, false);
      if (coarse.gap > contact) {
        c += geom::max_num(coarse.step, 1e-9);
        if (c >= two_pi) return std::nullopt;
        if (tests >= Sweep::budget) return c;
        continue;
      }
      double t = c;
      for (;;) {
        const Clearance f = clearance(start + direction * t, true);
        if (f.gap <= contact) return c;
        if (tests >= Sweep::budget) return t;
        t += geom::max_num(f.step, 1e-9);
        if (t >= two_pi) return std::nullopt;
        if (clearance(start + direction * t, false).gap > contact) break;
      }
      c = t;
      if (tests >= Sweep::budget) return c;
    }
  }
};

}  // namespace sim::sweep_reference
