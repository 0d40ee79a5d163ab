#include "sim/automation/reach.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <numbers>
#include <vector>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"

namespace sim {

namespace automation {

namespace {

using std::numbers::pi;
// Outline samples lie at most this far apart when the nearest points fail.
constexpr double sample_step = 0.05;

double mount_angle(const Vehicle& v, std::size_t m, std::span<const double> angles) {
  return m < angles.size() ? angles[m] : v.mounts[m].traverse.centre;
}

// The hand-over point between `self` and arm `other`, before the point test.
std::optional<Vec2> hand_over(const LoaderArm& self, const LoaderArm& other) {
  const Vec2 d = other.pos - self.pos;
  const double l = geom::length(d);
  if (!(l >= 1e-9)) return std::nullopt;
  const double lo = geom::max_num(l - other.reach, self.rating().pedestal_half_width);
  const double hi = geom::min_num(l - other.rating().pedestal_half_width, self.reach);
  if (lo > hi + 1e-9) return std::nullopt;
  const Vec2 u{d.x / l, d.y / l};
  if (!within_arc(self, maths::atan2(u.y, u.x)) || !within_arc(other, maths::atan2(-u.y, -u.x))) return std::nullopt;
  return self.pos + u * ((lo + hi) * 0.5);
}

// The best of the points that pass, the earlier on equal distances.
template <class Points>
std::optional<ArmTouch> best_of(const LoaderArm& arm, const Points& points,
                                std::optional<std::span<const WallSegment>> walls) {
  std::optional<ArmTouch> best;
  for (const Vec2 p : points) {
    const auto t = touch_point(arm, p, walls);
    if (t && (!best || std::strong_order(t->distance, best->distance) < 0)) best = t;
  }
  return best;
}

std::optional<ArmTouch> rack_touch(const Vehicle& v, const LoaderArm& arm, std::size_t rack,
                                   std::span<const double> angles, std::optional<std::span<const WallSegment>> walls) {
  const std::array<Vec2, 4> c = v.rack_outline(rack, angles);
  const Vec2 o = arm.pos;
  std::array<Vec2, 3> candidates{};
  std::size_t count = 1;
  {
    double best = std::numeric_limits<double>::infinity();
    Vec2 at = o;
    for (std::size_t i = 0; i < 4; ++i) {
      const Vec2 a = c[i], e = c[(i + 1) % 4] - a;
      const double len2 = geom::dot(e, e);
      const double t = len2 <= 1e-18 ? 0.0 : std::clamp(geom::dot(o - a, e) / len2, 0.0, 1.0);
      const Vec2 q = a + e * t;
      if (geom::length(q - o) < best) {
        best = geom::length(q - o);
        at = q;
      }
    }
    candidates[0] = at;
  }
  if (arm.arc < full_circle) {
    for (const double theta : {arm.facing - arm.arc * 0.5, arm.facing + arm.arc * 0.5}) {
      const Vec2 r{maths::cos(theta), maths::sin(theta)};
      std::optional<double> nearest;
      for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a = c[i], e = c[(i + 1) % 4] - a;
        const double den = geom::cross(r, e);
        if (std::fabs(den) < 1e-14) continue;
        const Vec2 w = a - o;
        const double t = geom::cross(w, e) / den, s = geom::cross(w, r) / den;
        if (t >= 0.0 && s >= 0.0 && s <= 1.0 && (!nearest || t < *nearest)) nearest = t;
      }
      if (nearest) candidates[count++] = o + r * *nearest;
    }
  }
  if (auto t = best_of(arm, std::span<const Vec2>(candidates.data(), count), walls)) return t;
  if (!walls) return std::nullopt;
  std::vector<Vec2> samples;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 a = c[i], e = c[(i + 1) % 4] - a;
    // A NaN or huge outline samples once per edge rather than without end.
    const double steps = std::ceil(geom::length(e) / sample_step);
    const std::size_t n = steps >= 1.0 && steps <= 1e5 ? static_cast<std::size_t>(steps) : 1;
    for (std::size_t k = 0; k < n; ++k) samples.push_back(a + e * (static_cast<double>(k) / static_cast<double>(n)));
  }
  return best_of(arm, samples, walls);
}

}  // namespace

double wrap(double x) {
  double r = std::fmod(x + pi, two_pi);
  if (r < 0.0) r += two_pi;
  return r - pi;
}

bool within_arc(const LoaderArm& arm, double b) {
  return arm.arc >= full_circle || std::fabs(wrap(b - arm.facing)) <= arm.arc * 0.5 + 1e-9;
}

std::optional<ArmTouch> touch_point(const LoaderArm& arm, Vec2 p, std::optional<std::span<const WallSegment>> walls) {
  const Vec2 o = arm.pos;
  const double d = geom::length(p - o);
  if (!(d <= arm.reach + 1e-9)) return std::nullopt;
  if (d < arm.rating().pedestal_half_width - 1e-9) return std::nullopt;
  const double b = maths::atan2(p.y - o.y, p.x - o.x);
  if (!within_arc(arm, b)) return std::nullopt;
  if (walls && d >= 1e-9) {
    const double s = geom::max_num((d - 0.002) / d, 0.0);
    const Vec2 v = (p - o) * s;
    for (const auto& [a, bb] : *walls) {
      const Vec2 e = bb - a, w = a - o;
      const double den = geom::cross(v, e);
      if (std::fabs(den) < 1e-14) continue;
      const double t = geom::cross(w, e) / den, u = geom::cross(w, v) / den;
      if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return std::nullopt;
    }
  }
  return ArmTouch{b, d};
}

Vec2 rail_point(const Rail& rail, double distance) {
  const auto& pts = rail.points;
  if (pts.empty()) return Vec2{};
  double left = geom::max_num(distance, 0.0);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Vec2 e = pts[i] - pts[i - 1];
    const double len = geom::length(e);
    if (len >= left) return len > 0.0 ? pts[i - 1] + e * (left / len) : pts[i - 1];
    left -= len;
  }
  return pts.back();
}

Vec2 breech_point(const Vehicle& v, std::size_t gun, double angle) {
  const CompiledGun& g = v.guns[gun];
  const Vec2 at = v.mounts[g.mount].pivot + g.offset.rotated(angle);
  const double axis = angle + g.angle;
  return at - Vec2{maths::cos(axis), maths::sin(axis)} * g.gun.breech_length;
}

std::optional<Vec2> spot_point(const Vehicle& v, const Spot& spot, std::span<const double> angles) {
  if (const auto* s = std::get_if<Spot::Stop>(&spot.value)) {
    if (s->rail >= v.rails.size() || s->stop >= v.rails[s->rail].stop_distances.size()) return std::nullopt;
    return rail_point(v.rails[s->rail].rail, v.rails[s->rail].stop_distances[s->stop]);
  }
  if (const auto* b = std::get_if<Spot::Breech>(&spot.value)) {
    if (b->gun >= v.guns.size() || v.guns[b->gun].mount >= v.mounts.size()) return std::nullopt;
    return breech_point(v, b->gun, mount_angle(v, v.guns[b->gun].mount, angles));
  }
  return std::nullopt;
}

}  // namespace automation

std::optional<ArmTouch> Vehicle::arm_touch_with(std::size_t arm, const Spot& spot, std::span<const double> angles,
                                                std::optional<std::span<const WallSegment>> walls) const {
  if (arm >= arms.size()) return std::nullopt;
  const LoaderArm& self = arms[arm];
  if (const auto* r = std::get_if<Spot::Rack>(&spot.value)) {
    if (r->rack >= racks.size()) return std::nullopt;
    return automation::rack_touch(*this, self, r->rack, angles, walls);
  }
  if (const auto* a = std::get_if<Spot::Arm>(&spot.value)) {
    if (a->arm >= arms.size() || a->arm == arm) return std::nullopt;
    const auto p = automation::hand_over(self, arms[a->arm]);
    return p ? automation::touch_point(self, *p, walls) : std::nullopt;
  }
  const auto p = automation::spot_point(*this, spot, angles);
  return p ? automation::touch_point(self, *p, walls) : std::nullopt;
}

std::optional<ArmTouch> Vehicle::arm_touch(std::size_t arm, const Spot& spot, std::span<const double> angles) const {
  const std::vector<WallSegment> walls = boom_walls(angles);
  return arm_touch_with(arm, spot, angles, std::span<const WallSegment>(walls));
}

std::vector<std::size_t> ArmReach::link_doors(const Spot& from, const Spot& to) const {
  std::vector<std::size_t> out;
  const auto add = [&](const std::vector<std::size_t>& doors) {
    for (const std::size_t d : doors)
      if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  };
  for (const SpotDoors& e : boom_doors)
    if (e.spot == from || e.spot == to) add(e.doors);
  for (const SwingDoors& e : swing_doors)
    if ((e.from == from && e.to == to) || (e.from == to && e.to == from)) add(e.doors);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sim
