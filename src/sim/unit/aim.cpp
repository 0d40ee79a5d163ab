/*
 * Places points in the world, projects them on an axis and measures how far the projections
 * spread, the second step working on the first one's output; it also defines the aiming records'
 * stored forms.
 */
#include "sim/unit/aim.hpp"

#include <limits>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"

namespace sim {

namespace aim {

std::vector<double> shown_width(std::span<const Vec2> points, const Pose& pose, Vec2 axis) {
  const double c = maths::cos(pose.angle);
  const double s = maths::sin(pose.angle);
  std::vector<double> out;
  out.reserve(points.size());
  for (const Vec2& p : points) {
    const double x = c * p.x - s * p.y + pose.pos.x;
    const double y = c * p.y + s * p.x + pose.pos.y;
    out.push_back(x * axis.x + y * axis.y);
  }
  return out;
}

double width_of(std::span<const double> projections) {
  // Starting from reversed infinities lets the first number set both bounds; 2, -1 and 4 give 5.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (double v : projections) {
    lo = geom::min_num(lo, v);
    hi = geom::max_num(hi, v);
  }
  return hi - lo;
}

}  // namespace aim

TAVROSEL_JSON_DEFINE(AimKind);
TAVROSEL_JSON_DEFINE(AimChoice);
TAVROSEL_JSON_DEFINE(ai::Spot);
TAVROSEL_JSON_DEFINE(AimMemory);

}  // namespace sim
