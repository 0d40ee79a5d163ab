// Long outlines for the obstacle builders' tests and benchmarks: a star,
// a comb of teeth on a bar and a zigzag band, each with as many corners as
// asked.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim::test {

// n corners alternately at the outer and the inner radius round `at`.
inline std::vector<Vec2> star(std::size_t n, double inner, double outer, Vec2 at = {}) {
  std::vector<Vec2> out;
  const double turn = 2.0 * std::numbers::pi / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    out.push_back(at + Vec2{r * std::cos(turn * static_cast<double>(i)), r * std::sin(turn * static_cast<double>(i))});
  }
  return out;
}

// Teeth standing on a bar: a long run of corners in one line under them
// (4 corners a tooth and 4 for the bar).
inline std::vector<Vec2> comb(int teeth) {
  const double w = static_cast<double>(teeth);
  std::vector<Vec2> out{{-w * 0.5, -10.0}, {w * 0.5, -10.0}, {w * 0.5, 0.0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const double x = -w * 0.5 + static_cast<double>(t) + 0.25;
    out.insert(out.end(), {{x + 0.5, 0.0}, {x + 0.5, 30.0}, {x, 30.0}, {x, 0.0}});
  }
  out.push_back({-w * 0.5, 0.0});
  return out;
}

// A band zigzagging along x, n corners.
inline std::vector<Vec2> zigzag(std::size_t n) {
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < n / 2; ++i) out.push_back({0.5 * static_cast<double>(i), i % 2 == 0 ? 0.0 : 10.0});
  for (std::size_t i = n / 2; i-- > 0;) out.push_back({0.5 * static_cast<double>(i), (i % 2 == 0 ? 0.0 : 10.0) + 3.0});
  return out;
}

}  // namespace sim::test
