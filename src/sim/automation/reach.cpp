#include "sim/automation/reach.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/door.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/rack.hpp"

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
std::optional<ArmTouch> best_of(const LoaderArm& arm, const Points& points, std::optional<BoomWalls> walls) {
  std::optional<ArmTouch> best;
  for (const Vec2 p : points) {
    const auto t = touch_point_among(arm, p, walls);
    if (t && (!best || std::strong_order(t->distance, best->distance) < 0)) best = t;
  }
  return best;
}

std::optional<ArmTouch> rack_touch(const Vehicle& v, const LoaderArm& arm, std::size_t rack,
                                   std::span<const double> angles, std::optional<BoomWalls> walls) {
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

std::optional<ArmTouch> touch_point_among(const LoaderArm& arm, Vec2 p, std::optional<BoomWalls> walls) {
  const Vec2 o = arm.pos;
  const double d = geom::length(p - o);
  if (!(d <= arm.reach + 1e-9)) return std::nullopt;
  if (d < arm.rating().pedestal_half_width - 1e-9) return std::nullopt;
  const double b = maths::atan2(p.y - o.y, p.x - o.x);
  if (!within_arc(arm, b)) return std::nullopt;
  if (walls && d >= 1e-9) {
    const double s = geom::max_num((d - 0.002) / d, 0.0);
    const Vec2 v = (p - o) * s;
    const auto blocks = [&](std::span<const WallSegment> list) {
      for (const auto& [a, bb] : list) {
        const Vec2 e = bb - a, w = a - o;
        const double den = geom::cross(v, e);
        if (std::fabs(den) < 1e-14) continue;
        const double t = geom::cross(w, e) / den, u = geom::cross(w, v) / den;
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return true;
      }
      return false;
    };
    if (walls->by_direction && blocks(walls->by_direction->toward(v))) return std::nullopt;
    for (const std::span<const WallSegment> part : walls->parts)
      if (blocks(part)) return std::nullopt;
    for (const TurnedWalls& m : walls->turned) {
      // The boom in the mount's frame, to well within the bounds' margins.
      const auto back = [&m](Vec2 q) {
        const Vec2 r = q - m.pivot;
        return Vec2{r.x * m.c + r.y * m.s, r.y * m.c - r.x * m.s};
      };
      const Vec2 from = back(o), to = back(o + v);
      const Vec2 lo{geom::min_num(from.x, to.x), geom::min_num(from.y, to.y)};
      const Vec2 hi{geom::max_num(from.x, to.x), geom::max_num(from.y, to.y)};
      for (std::size_t i = 0; i < m.walls.size(); ++i) {
        const MountWallBound& n = m.bounds[i];
        if (n.lo.x > hi.x || lo.x > n.hi.x || n.lo.y > hi.y || lo.y > n.hi.y) continue;
        const WallSegment posed{door::pose_point(m.walls[i].first, m.pivot, m.c, m.s),
                                door::pose_point(m.walls[i].second, m.pivot, m.c, m.s)};
        if (blocks(std::span<const WallSegment>(&posed, 1))) return std::nullopt;
      }
    }
  }
  return ArmTouch{b, d};
}

std::optional<ArmTouch> touch_point(const LoaderArm& arm, Vec2 p, std::optional<std::span<const WallSegment>> walls) {
  if (!walls) return touch_point_among(arm, p, std::nullopt);
  const std::span<const WallSegment> one[1] = {*walls};
  return touch_point_among(arm, p, BoomWalls{WallParts(one), nullptr, {}});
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

namespace automation {

std::optional<ArmTouch> arm_touch_among(const Vehicle& v, std::size_t arm, const Spot& spot,
                                        std::span<const double> angles, std::optional<BoomWalls> walls) {
  if (arm >= v.arms.size()) return std::nullopt;
  const LoaderArm& self = v.arms[arm];
  if (const auto* r = std::get_if<Spot::Rack>(&spot.value)) {
    if (r->rack >= v.racks.size()) return std::nullopt;
    return rack_touch(v, self, r->rack, angles, walls);
  }
  if (const auto* a = std::get_if<Spot::Arm>(&spot.value)) {
    if (a->arm >= v.arms.size() || a->arm == arm) return std::nullopt;
    const auto p = hand_over(self, v.arms[a->arm]);
    return p ? touch_point_among(self, *p, walls) : std::nullopt;
  }
  const auto p = spot_point(v, spot, angles);
  return p ? touch_point_among(self, *p, walls) : std::nullopt;
}

// ---- The walls an arm can meet -------------------------------------------

namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(Vec2 a, Vec2 b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }

// How far from a boom, at most, a wall that touch_point finds it crossing
// can lie, given bounds on the boom's length (`boom`, at least |v|), on
// |w| and |e| (w = a - o from the pedestal to the wall's first end,
// e = b - a along the wall) and a least |den| a crossing found by the test
// can have; infinity when the bounds prove nothing.
//
// The test takes den = v × e, t = (w × e) / den and u = (w × v) / den in
// doubles, skips |den| < 1e-14 and finds a crossing when t and u lie in
// [0, 1]. A cross product of two doubles is within k |.| |.| of its exact
// value (k = 2^-50, four times what two rounded products and their
// rounded difference can lose). So if the test finds a crossing, the exact
// lines of the boom and the wall meet at parameters t*, u* within
// dt = (2 k |v||e| + k |w||e|) / (|den| - k |v||e|) and du (the same with
// k |w||v|) of the computed ones: at a point within |v| dt of the boom and
// |e| du of the wall. Lengths over 10 km, or no numbers, prove nothing.
double crossing_slack(double boom, double lw, double le, double least_den) {
  constexpr double k = 0x1p-50;
  if (!(boom <= 1e4 && lw <= 1e4 && le <= 1e4 && boom >= 0.0 && lw >= 0.0 && le >= 0.0)) return inf;
  const double ed = k * boom * le;
  if (!(least_den > 2.0 * ed)) return inf;
  const double dt = (2.0 * ed + k * lw * le) / (least_den - ed);
  const double du = (2.0 * ed + k * lw * boom) / (least_den - ed);
  return boom * dt + le * du + 1e-9 * (1.0 + lw + le);
}

// A lower bound on the distance from the origin to the segment w -> w + e.
double distance_below(Vec2 w, Vec2 e) {
  const double lw = geom::length(w), le = geom::length(e);
  const double margin = 1e-9 * (1.0 + lw + le);
  if (!(le >= 1e-6)) return lw - le - margin;
  const double s = std::clamp(-geom::dot(w, e) / geom::dot(e, e), 0.0, 1.0);
  return geom::length(w + e * s) - margin;
}

// The slack of a hull wall a-b for booms from o no longer than `boom`. The
// wall stands still, so w, e and w × e are the very doubles the test works
// with, and as a crossing needs |t| <= 1, |den| is at least |w × e| (less a
// rounding).
double wall_slack(Vec2 o, double boom, Vec2 a, Vec2 b) {
  const Vec2 e = b - a, w = a - o;
  const double least = geom::max_num(1e-14, std::fabs(geom::cross(w, e)) * (1.0 - 1e-12));
  return crossing_slack(boom, geom::length(w), geom::length(e), least);
}

// Whether touch_point never finds hull wall a-b across a boom from o no
// longer than `boom`: the wall lies further from o than the boom and the slack.
bool boom_clear_of(Vec2 o, double boom, Vec2 a, Vec2 b) {
  return distance_below(a - o, b - a) > boom + wall_slack(o, boom, a, b);
}

// The diamond angle of v, 0 to 4 counter-clockwise from +x (a quarter turn
// to each unit); no number for the zero vector. It grows with the angle, so
// equal steps of it cut the turn into sectors.
double diamond(Vec2 v) {
  if (v.y >= 0.0) return v.x >= 0.0 ? v.y / (v.x + v.y) : 1.0 + (-v.x) / (v.y - v.x);
  return v.x < 0.0 ? 2.0 + (-v.y) / (-v.x - v.y) : 3.0 + v.x / (v.x - v.y);
}

// The angle, 0 to 2π, of the direction with diamond angle d.
double diamond_to_angle(double d) {
  const double q = geom::min_num(std::floor(d), 3.0), f = d - q;
  if (q <= 0.0) return maths::atan2(f, 1.0 - f);
  if (q <= 1.0) return maths::atan2(1.0 - f, -f);
  if (q <= 2.0) return maths::atan2(-f, -(1.0 - f)) + two_pi;
  return maths::atan2(-(1.0 - f), f) + two_pi;
}

// Splits the walls by the sectors of a boom's direction from o. A boom no
// longer than `boom` pointing into a sector lies in the sector's triangle
// (its edges 1e-9 rad beyond the sector's, its far side beyond `boom`);
// as the boom's direction is that of the bearing the test takes within far
// less than that, a boom found in a sector by its diamond angle lies in its
// triangle. A wall is left out of a sector when some axis (the triangle's
// edge normals and the wall's own) sets it further from the triangle than
// its slack.
void split_by_direction(DirectionWalls& out, Vec2 o, double boom, std::span<const WallSegment> walls) {
  constexpr std::size_t n = DirectionWalls::sectors;
  out.all.assign(walls.begin(), walls.end());
  out.walls.clear();
  out.start.assign(1, 0);
  std::vector<double> slack;
  for (const WallSegment& w : walls) slack.push_back(wall_slack(o, boom, w.first, w.second));
  for (std::size_t k = 0; k < n; ++k) {
    const double lo = diamond_to_angle(4.0 * static_cast<double>(k) / n);
    const double hi = diamond_to_angle(4.0 * static_cast<double>(k + 1) / n);
    const double half = (hi - lo) * 0.5 + 1e-9, mid = (hi + lo) * 0.5;
    const double r = boom / maths::cos(half) * (1.0 + 1e-9) + 1e-9;
    const std::array<Vec2, 3> tri{o, o + Vec2{maths::cos(mid - half), maths::sin(mid - half)} * r,
                                  o + Vec2{maths::cos(mid + half), maths::sin(mid + half)} * r};
    for (std::size_t i = 0; i < walls.size(); ++i) {
      const auto [a, b] = walls[i];
      const auto apart = [&](Vec2 axis) {
        const double l = geom::length(axis);
        if (!(l > 0.0)) return false;
        const Vec2 u = axis * (1.0 / l);
        double t0 = inf, t1 = -inf;
        for (const Vec2 p : tri) {
          t0 = geom::min_num(t0, geom::dot(p, u));
          t1 = geom::max_num(t1, geom::dot(p, u));
        }
        const double w0 = geom::min_num(geom::dot(a, u), geom::dot(b, u));
        const double w1 = geom::max_num(geom::dot(a, u), geom::dot(b, u));
        return geom::max_num(w0 - t1, t0 - w1) > slack[i] + 1e-6;
      };
      bool away = false;
      for (std::size_t j = 0; j < 3 && !away; ++j) {
        const Vec2 e = tri[(j + 1) % 3] - tri[j];
        away = apart(Vec2{-e.y, e.x});
      }
      if (!away) away = apart(Vec2{-(b - a).y, (b - a).x});
      if (!away) out.walls.push_back(walls[i]);
    }
    out.start.push_back(static_cast<std::uint32_t>(out.walls.size()));
  }
}

// Whether segment_meets_pie about o with a radius of at most `radius`
// leaves wall a-b out at its first test, the bounding boxes apart (the
// pie's half side radius + 1e-6 rounded up from the radius's own).
bool pie_clear_of(Vec2 o, double half, Vec2 a, Vec2 b) {
  return o.x - half > geom::max_num(a.x, b.x) || geom::min_num(a.x, b.x) > o.x + half ||
         o.y - half > geom::max_num(a.y, b.y) || geom::min_num(a.y, b.y) > o.y + half;
}

// What one arm can meet of one vehicle's walls, and what it was found for.
struct ArmWallFilter {
  const void* holder = nullptr;      // the vehicle's wall lists' holder
  std::weak_ptr<const void> pinned;  // keeps that holder's address its own
  Vec2 pos;
  double reach = 0.0;
  double pedestal = 0.0;
  std::vector<Vec2> pivots;  // of the posed mounts
  DirectionWalls boom_hull;  // the hull's walls its boom may cross, by its direction
  std::vector<WallSegment> swing_hull;
  std::vector<char> boom_mount, swing_mount;  // per posed mount: may be met
  std::vector<std::vector<MountWallBound>> bounds;  // per posed mount, per wall

  bool for_(const Vehicle& v, const LoaderArm& arm, std::size_t posed) const {
    if (holder != v.boom_walls_cache.get() || pinned.expired()) return false;
    if (!same_bits(pos, arm.pos) || !same_bits(reach, arm.reach) ||
        !same_bits(pedestal, arm.rating().pedestal_half_width) || pivots.size() != posed)
      return false;
    for (std::size_t i = 0; i < posed; ++i)
      if (!same_bits(pivots[i], v.mounts[i].pivot)) return false;
    return true;
  }
};

void find_walls(ArmWallFilter& f, const Vehicle& v, const LoaderArm& arm,
                const std::vector<std::vector<WallSegment>>& lists, std::size_t posed) {
  f.holder = v.boom_walls_cache.get();
  f.pinned = v.boom_walls_cache;
  f.pos = arm.pos;
  f.reach = arm.reach;
  f.pedestal = arm.rating().pedestal_half_width;
  f.pivots.clear();
  f.swing_hull.clear();
  f.boom_mount.assign(posed, 1);
  f.swing_mount.assign(posed, 1);
  f.bounds.resize(posed);
  for (std::size_t i = 0; i < posed; ++i) f.pivots.push_back(v.mounts[i].pivot);
  const Vec2 o = arm.pos;
  // touch_point tests walls only for d <= reach + 1e-9, and |v| <= d.
  const double boom = arm.reach + 1e-6;
  // The swing's radius is at most the pedestal's half width, so its pie's
  // half side radius + 1e-6 is at most this, and o.x - that at least o.x - this.
  const bool pie_bounded = f.pedestal >= 0.0 && f.pedestal <= 1e4;
  const double half = f.pedestal + 1e-6;
  const bool placed = std::isfinite(o.x) && std::isfinite(o.y) && std::fabs(o.x) <= 1e4 && std::fabs(o.y) <= 1e4;
  std::vector<WallSegment> boom_hull;
  if (!lists.empty())
    for (const WallSegment& w : lists.front()) {
      if (!placed || !boom_clear_of(o, boom, w.first, w.second)) boom_hull.push_back(w);
      if (!placed || !pie_bounded || !pie_clear_of(o, half, w.first, w.second)) f.swing_hull.push_back(w);
    }
  if (!placed) {
    f.boom_hull.all = std::move(boom_hull);
    f.boom_hull.start.clear();
    return;
  }
  split_by_direction(f.boom_hull, o, boom, boom_hull);
  for (std::size_t i = 0; i < posed; ++i) {
    // Every posed end lies within r of the pivot: the turned point is as
    // long as the unturned one but for roundings far below the 1e-9s here.
    const Vec2 pivot = v.mounts[i].pivot;
    double r = 0.0;
    bool finite = std::isfinite(pivot.x) && std::isfinite(pivot.y) && std::fabs(pivot.x) <= 1e4 &&
                  std::fabs(pivot.y) <= 1e4;
    for (const WallSegment& w : lists[i + 1]) {
      const double l = geom::max_num(geom::length(w.first), geom::length(w.second));
      finite = finite && l <= 1e4;
      r = geom::max_num(r, l);
    }
    if (!finite) continue;
    r = r * (1.0 + 1e-9) + 1e-9 * (1.0 + geom::length(pivot));
    const double g = geom::length(pivot - o);
    // Any posed wall lies in the disc: |w| <= g + r, |e| <= 2 r, and at
    // least g - r from the pedestal; |den| of a crossing is at least 1e-14.
    if (g - r - 1e-9 * (1.0 + g + r) > boom + crossing_slack(boom, g + r, 2.0 * r, 1e-14)) f.boom_mount[i] = 0;
    // Per wall, in the mount's frame: a turned wall's ends stand within
    // 1e-9 of the exact turn of its own, and the boom turned back within as
    // little of the exact one, so a boom whose box misses the wall's box
    // widened by its slack (taken with |w| at most g and the end's length,
    // |e| the wall's own, any |den| from 1e-14) never crosses it.
    std::vector<MountWallBound>& bounds = f.bounds[i];
    bounds.clear();
    for (const auto& [a, b] : lists[i + 1]) {
      const double le = geom::length(b - a) * (1.0 + 1e-9) + 1e-9;
      const double lw = g + geom::max_num(geom::length(a), geom::length(b)) * (1.0 + 1e-9) + r * 1e-9 + 1e-9;
      const double slack = crossing_slack(boom, lw, le, 1e-14) + 1e-8 * (1.0 + g + r);
      MountWallBound n;
      n.lo = Vec2{geom::min_num(a.x, b.x) - slack, geom::min_num(a.y, b.y) - slack};
      n.hi = Vec2{geom::max_num(a.x, b.x) + slack, geom::max_num(a.y, b.y) + slack};
      n.mid = (a + b) * 0.5;
      n.half = le * 0.5;
      bounds.push_back(n);
    }
    if (pie_bounded) {
      const double lo_x = pivot.x - (r + 1e-6), hi_x = pivot.x + (r + 1e-6);
      const double lo_y = pivot.y - (r + 1e-6), hi_y = pivot.y + (r + 1e-6);
      if (o.x - half > hi_x || lo_x > o.x + half || o.y - half > hi_y || lo_y > o.y + half) f.swing_mount[i] = 0;
    }
  }
}

// The filters of the vehicles and arms a thread has stepped lately.
struct WallFilters {
  static constexpr std::size_t most = 64;
  std::vector<std::unique_ptr<ArmWallFilter>> kept;
  std::size_t next = 0;  // the one to replace when all are live

  const ArmWallFilter& for_(const Vehicle& v, const LoaderArm& arm, const std::vector<std::vector<WallSegment>>& lists,
                            std::size_t posed) {
    for (const auto& f : kept)
      if (f->for_(v, arm, posed)) return *f;
    ArmWallFilter* slot = nullptr;
    for (const auto& f : kept)
      if (f->pinned.expired()) {
        slot = f.get();
        break;
      }
    if (!slot && kept.size() < most) slot = kept.emplace_back(std::make_unique<ArmWallFilter>()).get();
    if (!slot) {
      slot = kept[next].get();
      next = (next + 1) % most;
    }
    find_walls(*slot, v, arm, lists, posed);
    return *slot;
  }
};

WallFilters& wall_filters() {
  thread_local WallFilters filters;
  return filters;
}

StepWalls::Scratch& step_scratch() {
  thread_local StepWalls::Scratch scratch;
  return scratch;
}

}  // namespace

std::span<const WallSegment> DirectionWalls::toward(Vec2 v) const {
  const double d = diamond(v);
  if (!(d >= 0.0 && d <= 4.0) || start.size() != sectors + 1) return all;
  const std::size_t k = std::min(static_cast<std::size_t>(d * (sectors / 4.0)), sectors - 1);
  return std::span<const WallSegment>(walls).subspan(start[k], start[k + 1] - start[k]);
}

StepWalls::StepWalls(const Vehicle& v, std::span<const double> angles)
    : v_(v), lists_(door::wall_lists(v)), s_(std::move(step_scratch())) {
  // The angles and the mounts posed as Vehicle::boom_walls takes them.
  const std::size_t posed = lists_.empty() ? 0 : std::min(v.mounts.size(), lists_.size() - 1);
  std::vector<double> rest;
  if (angles.size() < v.mounts.size()) rest = v.rest_angles();
  for (std::size_t i = 0; i < posed; ++i) {
    const double a = i < angles.size() ? angles[i] : (i < rest.size() ? rest[i] : 0.0);
    cos_.push_back(maths::cos(a));
    sin_.push_back(maths::sin(a));
  }
}

StepWalls::~StepWalls() { step_scratch() = std::move(s_); }

StepWalls::ForArm StepWalls::arm(std::size_t a) {
  const ArmWallFilter& f = wall_filters().for_(v_, v_.arms[a], lists_, cos_.size());
  s_.boom.clear();
  s_.swing.clear();
  s_.swing_parts.assign(1, f.swing_hull);
  for (std::size_t i = 0; i < cos_.size(); ++i) {
    const TurnedWalls m{lists_[i + 1], f.bounds[i], v_.mounts[i].pivot, cos_[i], sin_[i]};
    if (f.boom_mount[i]) s_.boom.push_back(m);
    if (f.swing_mount[i]) s_.swing.push_back(m);
  }
  return {BoomWalls{{}, &f.boom_hull, s_.boom}, SwingWalls{s_.swing_parts, s_.swing}};
}

bool swing_meets(const SwingWalls& walls, Vec2 centre, double radius, double start, double sweep) {
  for (const std::span<const WallSegment> part : walls.parts)
    for (const WallSegment& w : part)
      if (door::segment_meets_pie(centre, radius, start, sweep, w.first, w.second)) return true;
  if (!(radius > 0.0) || walls.turned.empty()) return false;
  // segment_meets_pie leaves out a wall whose box misses the square of
  // half side radius + 1e-6 round the centre; a wall whose middle lies
  // further than sqrt 2 times that and its half length from the centre
  // has such a box (as turned, within 1e-9).
  const double reach = (radius + 1e-6) * std::numbers::sqrt2 * (1.0 + 1e-9) + 1e-8;
  for (const TurnedWalls& m : walls.turned) {
    const Vec2 r = centre - m.pivot;
    const Vec2 c{r.x * m.c + r.y * m.s, r.y * m.c - r.x * m.s};
    for (std::size_t i = 0; i < m.walls.size(); ++i) {
      const MountWallBound& n = m.bounds[i];
      const double far = reach + n.half * std::numbers::sqrt2 * (1.0 + 1e-9);
      if (geom::length_sq(n.mid - c) > far * far * (1.0 + 1e-9)) continue;
      const Vec2 a = door::pose_point(m.walls[i].first, m.pivot, m.c, m.s);
      const Vec2 b = door::pose_point(m.walls[i].second, m.pivot, m.c, m.s);
      if (door::segment_meets_pie(centre, radius, start, sweep, a, b)) return true;
    }
  }
  return false;
}

}  // namespace automation

std::optional<ArmTouch> Vehicle::arm_touch_with(std::size_t arm, const Spot& spot, std::span<const double> angles,
                                                std::optional<std::span<const WallSegment>> walls) const {
  if (!walls) return automation::arm_touch_among(*this, arm, spot, angles, std::nullopt);
  const std::span<const WallSegment> one[1] = {*walls};
  return automation::arm_touch_among(*this, arm, spot, angles, automation::BoomWalls{automation::WallParts(one), nullptr, {}});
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
