/*
 * Blends each unit between two stored poses. Taking a new state samples what is shown at that
 * moment and makes it the new start, so a state arriving in mid-slide causes no jerk; sampling
 * then moves from start to target over the interval. Units are matched by index alone.
 */
#include "client/multiplayer/smoother.hpp"

#include <cmath>
#include <numbers>

#include "sim/world/world.hpp"

namespace client {

namespace {

using std::numbers::pi;

// The signed shortest turn from x to y, in -pi .. pi.
double turn(double x, double y) {
  // Shifting by pi before the remainder makes the turn cross the seam: from 3.0 to -3.0 gives
  // about +0.28, not -6. An exact half turn comes out as -pi.
  double r = std::fmod(y - x + pi, 2.0 * pi);
  if (r < 0.0) r += 2.0 * pi;
  return r - pi;
}

UnitPose pose_of(const sim::Unit& u) {
  UnitPose p;
  p.mounts.reserve(u.mounts.size());
  for (const sim::MountState& m : u.mounts) p.mounts.push_back(m.angle);
  p.pos = u.pose.pos;
  p.angle = u.pose.angle;
  return p;
}

}  // namespace

bool Smoother::take(const sim::World& world, double now) {
  if (last_time && *last_time == world.time && to.size() == world.units.size()) return false;
  std::vector<UnitPose> shown;
  shown.reserve(to.size());
  // Must run before from, to, stamp and interval are replaced below, as sample reads all four.
  for (std::size_t i = 0; i < to.size(); ++i) shown.push_back(sample(i, now));

  interval = 1.0 / 30.0;
  if (last_time && world.time > *last_time) {
    const double gap = world.time - *last_time;
    // Clamped to 1/120 .. 0.25 s: a gap of 0.05 s is kept, one of 2 s slides in 0.25 s.
    interval = gap < 1.0 / 120.0 ? 1.0 / 120.0 : (gap > 0.25 ? 0.25 : gap);
  }
  std::vector<UnitPose> next;
  next.reserve(world.units.size());
  for (const sim::Unit& u : world.units) next.push_back(pose_of(u));
  std::vector<UnitPose> start;
  start.reserve(next.size());
  for (std::size_t i = 0; i < next.size(); ++i) {
    const bool slides = i < shown.size() && shown[i].mounts.size() == next[i].mounts.size() &&
                        sim::geom::length(next[i].pos - shown[i].pos) < jump_m;
    start.push_back(slides ? std::move(shown[i]) : next[i]);
  }
  from = std::move(start);
  to = std::move(next);
  stamp = now;
  last_time = world.time;
  return true;
}

UnitPose Smoother::sample(std::size_t i, double now) const {
  const double t = interval > 0.0 ? (now - stamp) / interval : 1.0;
  // Held at 1 once the interval is over, so a late state leaves units standing at their latest
  // pose.
  const double h = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  if (i < from.size() && i < to.size()) {
    const UnitPose& a = from[i];
    const UnitPose& b = to[i];
    UnitPose p;
    p.pos = a.pos + (b.pos - a.pos) * h;
    p.angle = a.angle + h * turn(a.angle, b.angle);
    p.mounts.reserve(b.mounts.size());
    for (std::size_t j = 0; j < b.mounts.size(); ++j)
      p.mounts.push_back(j < a.mounts.size() ? a.mounts[j] + h * turn(a.mounts[j], b.mounts[j]) : b.mounts[j]);
    return p;
  }
  if (i < to.size()) return to[i];
  return {};
}

}  // namespace client
