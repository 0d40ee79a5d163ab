// The proximity fuse: whether, and where along a step, a projectile passing
// the armour of the targets comes close enough to set its warhead off.

#include <algorithm>
#include <compare>
#include <limits>

#include "sim/ballistics/sim.hpp"

namespace sim::ballistics {

namespace {

// The least distance between segments p1-p2 and q1-q2; 0 when their
// interiors cross.
double segment_distance(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const Vec2 r = p2 - p1;
  const Vec2 s = q2 - q1;
  const double den = geom::cross(r, s);
  if (std::fabs(den) >= 1e-14) {
    const Vec2 w = q1 - p1;
    const double t = geom::cross(w, s) / den;
    const double u = geom::cross(w, r) / den;
    if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) return 0.0;
  }
  double best = geom::point_segment_distance(p1, q1, q2);
  best = geom::min_num(best, geom::point_segment_distance(p2, q1, q2));
  best = geom::min_num(best, geom::point_segment_distance(q1, p1, p2));
  best = geom::min_num(best, geom::point_segment_distance(q2, p1, p2));
  return best;
}

struct Group {
  std::uint64_t key = 0;
  std::vector<std::pair<Vec2, Vec2>> segments;
};

}  // namespace

std::optional<std::pair<double, double>> within(Vec2 start, Vec2 dir, double reach,
                                                std::span<const std::pair<Vec2, Vec2>> segments, double radius) {
  std::vector<std::pair<double, double>> stretches;
  for (const auto& [a, b] : segments) {
    const Wound capsule{a, b, radius};
    double enter = 0.0;
    if (geom::point_segment_distance(start, a, b) < radius) {
      if (!(reach >= 0.0)) continue;
    } else {
      const auto t = capsule.next_boundary(start, dir, 0.0);
      if (!t || !(*t <= reach)) continue;
      enter = *t;
    }
    const auto out = capsule.next_boundary(start, dir, enter + 1e-9);
    const double leave = out ? geom::min_num(*out, reach) : reach;
    stretches.emplace_back(enter, leave);
  }
  if (stretches.empty()) return std::nullopt;
  std::stable_sort(stretches.begin(), stretches.end(),
                   [](const auto& x, const auto& y) { return std::strong_order(x.first, y.first) < 0; });
  double low = stretches[0].first;
  double high = stretches[0].second;
  for (std::size_t i = 1; i < stretches.size(); ++i) {
    if (high + 1e-6 < stretches[i].first) break;
    high = geom::max_num(high, stretches[i].second);
  }
  return std::pair{low, high};
}

std::optional<double> proximity_trigger(std::span<const Target> targets, std::span<const std::uint32_t> groups,
                                        std::span<const std::size_t> ignore, Vec2 start, Vec2 dir, double length,
                                        double distance, bool on_entry) {
  if (!(length > 0.0) || !(distance > 0.0)) return std::nullopt;
  const double len = geom::length(dir);
  const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{dir.x / len, dir.y / len};
  if (d.x == 0.0 && d.y == 0.0) return std::nullopt;
  // The path runs 20 m past the step, so the whole pass of a target near the
  // end of the step is seen.
  const double reach = length + 20.0;
  const Vec2 end = d * reach + start;

  std::vector<Group> gathered;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (std::find(ignore.begin(), ignore.end(), i) != ignore.end()) continue;
    const Target& t = targets[i];
    if (!t.hull->arrangement.bounds) continue;
    const auto& [lo, hi] = *t.hull->arrangement.bounds;
    const Vec2 a = t.pose.to_local(start);
    const Vec2 b = t.pose.to_local(end);
    if (geom::max_num(a.x, b.x) < lo.x - distance || geom::min_num(a.x, b.x) > hi.x + distance) continue;
    if (geom::max_num(a.y, b.y) < lo.y - distance || geom::min_num(a.y, b.y) > hi.y + distance) continue;
    // A target without a group is a group of its own, under a key no
    // 32-bit group identifier can equal.
    const std::uint64_t key = i < groups.size() ? std::uint64_t{groups[i]} : ~std::uint64_t{i};
    auto g = std::find_if(gathered.begin(), gathered.end(), [&](const Group& x) { return x.key == key; });
    if (g == gathered.end()) {
      gathered.push_back({key, {}});
      g = gathered.end() - 1;
    }
    const auto outline = solid_outline(t);
    g->segments.insert(g->segments.end(), outline.begin(), outline.end());
  }

  std::optional<double> best;
  const auto consider = [&](double c) {
    if (c < length && (!best || c < *best)) best = c;
  };
  for (const Group& g : gathered) {
    if (on_entry) {
      if (const auto s = within(start, d, reach, g.segments, distance)) consider(s->first);
      continue;
    }
    // At the closest approach: the middle of the short stretch round it.
    double closest = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : g.segments) closest = geom::min_num(closest, segment_distance(start, end, a, b));
    if (!(closest <= distance)) continue;
    if (const auto s = within(start, d, reach, g.segments, closest + 0.25)) consider((s->first + s->second) / 2.0);
  }
  return best;
}

}  // namespace sim::ballistics
