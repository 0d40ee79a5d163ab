#pragma once
// The sight test without an index: half-metre steps along the line, each
// point tried against every obstacle. The reference the indexed test is
// held to, and measured against.

#include <cmath>
#include <span>

#include "sim/geom/geom.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim::test {

inline bool plain_walk(std::span<const Obstacle> obstacles, Vec2 a, Vec2 b) {
  double n = std::ceil(2.0 * geom::length(b - a));
  if (!(n >= 1.0)) n = 1.0;
  for (double i = 0; i <= n; i += 1.0) {
    const Vec2 p = i == n ? b : a + (b - a) * (i / n);
    for (const Obstacle& o : obstacles)
      if (!o.water && o.contains(p)) return true;
  }
  return false;
}

}  // namespace sim::test
