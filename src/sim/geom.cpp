#include "sim/geom.hpp"

#include "sim/maths.hpp"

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

Pose Pose::then(const Pose& inner) const { return {to_world(inner.pos), angle + inner.angle}; }

}  // namespace sim
