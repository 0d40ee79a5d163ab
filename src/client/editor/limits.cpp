/*
 * Takes the sides from the outline's consecutive corners and the box from all its corners, then
 * judges only the sides against the limit.
 */
#include "client/editor/limits.hpp"

#include <cmath>

#include "sim/core/minmax.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::limits {

std::optional<SizeLimits> size_check(const sim::Vehicle& vehicle) {
  const auto& c = vehicle.outline;
  // Checked first: a NaN side would compare as not over the limit and pass.
  for (const sim::Vec2& p : c)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  const double length = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  const double width = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
  if (length == 0.0 && width == 0.0) return std::nullopt;
  SizeLimits s;
  // Starting from a corner, not zero, keeps the origin out of the box.
  s.min = c[0];
  s.max = c[0];
  for (const sim::Vec2& p : c) {
    s.min = {sim::geom::min_num(s.min.x, p.x), sim::geom::min_num(s.min.y, p.y)};
    s.max = {sim::geom::max_num(s.max.x, p.x), sim::geom::max_num(s.max.y, p.y)};
  }
  const sim::Vec2 centre{(s.min.x + s.max.x) / 2.0, (s.min.y + s.max.y) / 2.0};
  const double half = largest_side / 2.0;
  // A box from x = 1 to 7 has centre 4, so -6 to 14 is allowed.
  s.allowed_min = {centre.x - half, centre.y - half};
  s.allowed_max = {centre.x + half, centre.y + half};
  s.sides = {length, width};
  s.too_long = length > largest_side;
  s.too_wide = width > largest_side;
  return s;
}

}  // namespace client::limits
