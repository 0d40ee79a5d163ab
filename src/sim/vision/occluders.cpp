// The polygon an eye sees round the map's obstacles. Rays are cast at every
// corner and crossing in range (twice, grazing either side), along every
// side the eye stands on, where sides leave the range circle, and in 128
// even directions so the polygon follows the circle where nothing blocks;
// each ray is cut by the sides filed under its angular bucket only.

#include "sim/vision/occluders.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

namespace {

// Pseudo-angles run from 0 to 4, and 4 times 64 gives the 256 buckets; change both constants
// together.
constexpr std::size_t buckets = 256;
constexpr double bucket_scale = 64.0;  // buckets per unit of pseudo-angle

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

std::size_t bucket_of(double key) {
  const double b = std::trunc(key * bucket_scale);
  // Written so that NaN, which pseudo_angle gives for a zero vector, lands in bucket 0 instead of
  // reaching the integer cast. At the top end a key rounded up to exactly 4 would give 256 and is
  // held to 255.
  if (!(b > 0.0)) return 0;
  return b >= static_cast<double>(buckets - 1) ? buckets - 1 : static_cast<std::size_t>(b);
}

Aabb box_of(Vec2 a, Vec2 b) { return {{geom::min_num(a.x, b.x), geom::min_num(a.y, b.y)}, {geom::max_num(a.x, b.x), geom::max_num(a.y, b.y)}}; }

double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double len2 = geom::dot(d, d);
  // A segment of no length counts as the point a, which avoids dividing by zero.
  const double t = len2 > 0.0 ? std::clamp(geom::dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
  return geom::length(p - (a + d * t));
}

// Even-odd rule over the outline's sides.
bool inside(std::span<const Vec2> poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 a = poly[i];
    const Vec2 b = poly[j];
    // The first test lets a level side through never, so the division is by a nonzero height, and
    // a corner shared by two sides is not counted twice when the outline passes straight through
    // its level.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

// Grows with the true angle, counterclockwise from +x, without trigonometry: (1,0) gives 0, (0,1)
// gives 1, (-1,0) gives 2 and (0,-1) gives 3. Sorting and bucketing need only this order, not even
// spacing.
double vision::pseudo_angle(Vec2 d) {
  const double s = d.x / (std::abs(d.x) + std::abs(d.y));
  return d.y >= 0.0 ? 1.0 - s : 3.0 + s;
}

// Works in a fixed order: the sides, their grid, the crossings found through that grid, then the
// crossings' own grid. Box i in a grid belongs to side or crossing i, so the lists must not be
// reordered afterwards.
Occluders Occluders::build(std::span<const Obstacle> obstacles) {
  Occluders o;
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const Obstacle& ob = obstacles[i];
    // Skipped water still uses up an index, so a side's obstacle number refers to the input list
    // and not to `outlines`.
    if (ob.water) continue;
    std::vector<Vec2> points = ob.outline();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Vec2 a = points[k];
      const Vec2 b = points[(k + 1) % points.size()];
      const double len = geom::length(b - a);
      if (!(len > 1e-9)) continue;
      // The normal lies to the right of a to b, which is outwards for a counterclockwise outline:
      // (0,0) to (1,0) gives (0,-1).
      o.edges.push_back({a, b, Vec2{b.y - a.y, -(b.x - a.x)} * (1.0 / len), static_cast<std::uint32_t>(i)});
    }
    // Must come before the points are moved away below.
    const Aabb box = Aabb::of(points);
    o.outlines.push_back({std::move(points), box});
  }
  std::vector<Aabb> boxes;
  boxes.reserve(o.edges.size());
  for (const OccluderEdge& e : o.edges) boxes.push_back(box_of(e.a, e.b));
  o.edge_grid.emplace(std::move(boxes));
  for (std::size_t i = 0; i < o.edges.size(); ++i) {
    const OccluderEdge& e = o.edges[i];
    for (std::size_t j : o.edge_grid->query_box(o.edge_grid->boxes[i].min, o.edge_grid->boxes[i].max)) {
      // Takes each pair once and leaves out sides of the same obstacle, whose shared corners get
      // rays anyway.
      if (j <= i || o.edges[j].obstacle == e.obstacle) continue;
      const OccluderEdge& f = o.edges[j];
      const Vec2 d1 = e.b - e.a;
      const Vec2 d2 = f.b - f.a;
      const double den = cross(d1, d2);
      if (!(std::abs(den) >= 1e-14)) continue;
      const double t = cross(f.a - e.a, d2) / den;
      const double u = cross(f.a - e.a, d1) / den;
      if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) o.crossings.push_back(e.a + d1 * t);
    }
  }
  std::vector<Aabb> points;
  points.reserve(o.crossings.size());
  for (const Vec2& p : o.crossings) points.push_back({p, p});
  o.crossing_grid.emplace(std::move(points));
  for (std::size_t j = 0; j < o.directions.size(); ++j) {
    const double a = static_cast<double>(j) * 2.0 * std::numbers::pi / 128.0;
    o.directions[j] = {maths::cos(a), maths::sin(a)};
  }
  return o;
}

// Gives points in counterclockwise order round the eye, with one `blocked` entry for each. There
// are no points when the eye is not finite, the range is not above 0, or the eye is inside an
// obstacle.
ViewPolygon Occluders::view(Vec2 eye, double range) const {
  ViewPolygon out;
  out.eye = eye;
  out.range = range;
  if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !(range > 0.0)) return out;
  for (const Outline& ol : outlines) {
    if (ol.points.size() < 3 || !(ol.box.min.x < eye.x && eye.x < ol.box.max.x && ol.box.min.y < eye.y && eye.y < ol.box.max.y))
      continue;
    if (!inside(ol.points, eye)) continue;
    // An eye within 1e-9 of a side counts as standing on it, not inside, so it can still look away
    // from the wall.
    bool near_side = false;
    for (std::size_t k = 0; k < ol.points.size() && !near_side; ++k)
      near_side = distance_to_segment(eye, ol.points[k], ol.points[(k + 1) % ol.points.size()]) <= 1e-9;
    if (!near_side) return out;
  }

  struct Ray {
    double key;
    Vec2 dir;
  };
  std::vector<Ray> rays;
  const auto add = [&rays](Vec2 d) {
    const double len = geom::length(d);
    // A direction too short to normalise has no angle to sort by.
    if (!(len >= 1e-12)) return;
    d = d * (1.0 / len);
    rays.push_back({vision::pseudo_angle(d), d});
  };
  const auto aim_at = [&](Vec2 p) {
    const Vec2 v = p - eye;
    const double len = geom::length(v);
    if (!(len > 1e-9)) return;
    const Vec2 h = v * (1.0 / len);
    // The two rays pass about 1e-5 rad either side, 1 mm at 100 m: one can stop at the corner
    // while the other runs on to whatever lies behind it.
    add({h.x + 1e-5 * h.y, h.y - 1e-5 * h.x});
    add({h.x - 1e-5 * h.y, h.y + 1e-5 * h.x});
  };

  std::vector<std::size_t> touching;
  std::array<std::vector<std::uint32_t>, buckets> filed;
  const Vec2 reach{range, range};
  if (edge_grid) {
    for (const std::size_t i : edge_grid->query_box(eye - reach, eye + reach)) {
      const OccluderEdge& e = edges[i];
      const double side = geom::dot(e.normal, eye - e.a);
      // The eye is behind this side, so it is neither filed nor aimed at.
      if (side < -1e-9) continue;
      const Vec2 d = e.b - e.a;
      // The eye is on the side's line, where the side is seen edge-on. It is not filed under any
      // bucket; if the eye is also between its ends, `touching` takes over the blocking.
      if (!(std::abs(side) > 1e-9)) {
        const double t = geom::dot(eye - e.a, d) / geom::dot(d, d);
        if (t >= 0.0 && t <= 1.0) touching.push_back(i);
        const Vec2 u = d * (1.0 / geom::length(d));
        aim_at(eye + u);
        aim_at(eye - u);
        continue;
      }
      if (!(distance_to_segment(eye, e.a, e.b) <= range)) continue;
      // Seen from in front, a side runs clockwise from a to b: it covers the
      // buckets from b's round to a's, and one more either side for the
      // slack of the hit test at its ends.
      const std::size_t from = bucket_of(vision::pseudo_angle(e.b - eye));
      const std::size_t to = bucket_of(vision::pseudo_angle(e.a - eye));
      const std::size_t first = (from + buckets - 1) % buckets;
      // Adding `buckets` before the remainder handles sides that cross the +x direction: from 250
      // to 2 gives 8 + 3 = 11 buckets, 249 to 255 and then 0 to 3.
      const std::size_t span = (to + buckets - from) % buckets + 3;
      for (std::size_t k = 0; k < std::min(span, buckets); ++k)
        filed[(first + k) % buckets].push_back(static_cast<std::uint32_t>(i));
      const bool a_in = geom::length(e.a - eye) <= range;
      const bool b_in = geom::length(e.b - eye) <= range;
      if (a_in) aim_at(e.a);
      if (b_in) aim_at(e.b);
      if (!a_in || !b_in) {
        // Solves |f + d t| = range for where the side meets the circle. With the eye at the
        // origin, range 5 and a side from (3,10) to (3,-10), t is 0.3 and 0.7, giving (3,4) and
        // (3,-4).
        const Vec2 f = e.a - eye;
        const double qa = geom::dot(d, d);
        const double qb = 2.0 * geom::dot(d, f);
        const double qc = geom::dot(f, f) - range * range;
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
          const double root = std::sqrt(disc);
          for (const double t : {(-qb - root) / (2.0 * qa), (root - qb) / (2.0 * qa)})
            if (t >= 0.0 && t <= 1.0) aim_at(e.a + d * t);
        }
      }
    }
  }
  if (crossing_grid)
    for (const std::size_t i : crossing_grid->query_box(eye - reach, eye + reach))
      if (geom::length(crossings[i] - eye) <= range) aim_at(crossings[i]);
  for (const Vec2& d : directions) rays.push_back({vision::pseudo_angle(d), d});

  std::stable_sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) { return a.key < b.key; });

  out.points.reserve(rays.size());
  out.blocked.reserve(rays.size());
  for (const Ray& r : rays) {
    double length = range;
    bool into = false;
    // A ray heading into a side the eye stands on ends at the eye at once.
    for (const std::size_t i : touching) into = into || geom::dot(edges[i].normal, r.dir) < 0.0;
    if (into) {
      length = 0.0;
    } else {
      for (const std::uint32_t i : filed[bucket_of(r.key)]) {
        const OccluderEdge& e = edges[i];
        const Vec2 d = e.b - e.a;
        const Vec2 f = e.a - eye;
        const double den = r.dir.x * d.y - r.dir.y * d.x;
        if (!(std::abs(den) >= 1e-14)) continue;
        // The ray's direction has unit length, so t is the distance to the side and u the fraction
        // along it from a to b.
        const double t = (d.y * f.x - d.x * f.y) / den;
        const double u = (f.x * r.dir.y - f.y * r.dir.x) / den;
        // The slack on u keeps a ray from slipping between two sides that share a corner.
        if (t >= 0.0 && t < length && u >= -1e-9 && u <= 1.000000001) length = t;
      }
    }
    const Vec2 end = eye + r.dir * length;
    // Rays ending at the same spot as the last kept point add nothing; this also folds a run of
    // rays into a touched wall to a single point at the eye.
    if (!out.points.empty() && geom::length(end - out.points.back()) <= 1e-9) continue;
    out.points.push_back(end);
    out.blocked.push_back(length < range ? 1 : 0);
  }
  return out;
}

}  // namespace sim
