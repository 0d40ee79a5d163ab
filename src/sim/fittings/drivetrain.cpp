/*
 * Turns engines and tracks into rectangles in the hull frame, checks their numbers, and builds a
 * one-material shape from a ring of corners. Both outlines end in stores::box_outline, given a
 * centre, an angle and two sides. Neither outline calls validate, so they also have to cope with
 * unchecked values.
 */
#include "sim/fittings/drivetrain.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/fittings.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::drivetrain {

Hull block_hull(std::span<const Vec2> corners, MaterialId material) {
  const std::size_t n = corners.size();
  std::vector<StructLine> lines;
  lines.reserve(n);
  for (std::size_t i = 0; i < n; ++i) lines.push_back({corners[i], corners[(i + 1) % n], 0});

  // Summed from the first corner, not from a zero, so that the sign of a
  // zero coordinate survives as the corners give it.
  Vec2 sum = n > 0 ? corners[0] : Vec2{};
  for (std::size_t i = 1; i < n; ++i) sum += corners[i];
  // At least 1, so that an empty outline does not divide zero by zero.
  const auto count = static_cast<double>(std::max<std::size_t>(n, 1));
  const PaintMark mark{{sum.x / count, sum.y / count}, material};

  const MaterialTable table = fittings::table();
  return blueprint::compile_shape(lines, {}, std::span(&mark, 1), table.materials);
}

}  // namespace sim::drivetrain

namespace sim {

namespace {

using geom::finite;

}  // namespace

// A zero, negative or NaN power counts as 0 and leaves 0.4 m². Since l = 1.6 w, l is sqrt(1.6 ×
// area): 500 kW gives 3.4 m², about 2.33 m by 1.46 m.
std::array<Vec2, 4> Engine::outline() const {
  const double p = power > 0.0 ? power : 0.0;
  const double area = (p / 1000.0) * 0.006 + 0.4;
  const double l = std::sqrt(1.6 * area);
  const double w = area / l;
  return stores::box_outline(pos, angle, l, w);
}

Result<void> Engine::validate() const {
  if (!(std::isfinite(power) && power > 0.0)) return std::unexpected("engine power must be a positive number");
  if (!finite(pos) || !std::isfinite(angle)) return std::unexpected("engine position is not a number");
  return {};
}

double Track::length() const { return geom::length(b - a); }

double Track::contact_area() const { return geom::max_num(width, 0.0) * length(); }

std::array<Vec2, 4> Track::outline() const {
  const Vec2 d = b - a;
  const double n = std::sqrt(d.x * d.x + d.y * d.y);
  // A run this short has no usable direction, so the angle comes from atan2(0, 0) rather than from
  // a division by almost nothing.
  const double theta = n >= 1e-12 ? maths::atan2(d.y / n, d.x / n) : maths::atan2(0.0, 0.0);
  const Vec2 m = a + d * 0.5;
  return stores::box_outline(m, theta, n, width);
}

Result<void> Track::validate() const {
  if (!finite(a) || !finite(b) || !std::isfinite(width)) return std::unexpected("track geometry is not a number");
  // Negated so that a NaN length is refused too.
  if (!(length() >= 0.2)) return std::unexpected("a track must be at least 200 mm long");
  if (!(width >= 0.05)) return std::unexpected("a track must be at least 50 mm wide");
  return {};
}

TAVROSEL_JSON_DEFINE(Engine);
TAVROSEL_JSON_DEFINE(Track);

}  // namespace sim
