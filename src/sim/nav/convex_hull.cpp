#include "sim/nav/convex_hull.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace sim::nav {

namespace {

// Whether b turns right of (or lies within 1e-12 of) the line from a to p.
bool drops(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 ap = p - a;
  const Vec2 ab = b - a;
  return ap.y * ab.x - ap.x * ab.y <= 1e-12;
}

}  // namespace

std::vector<Vec2> convex_hull(std::span<const Vec2> points) {
  std::vector<Vec2> pts;
  pts.reserve(points.size());
  for (const Vec2 p : points)
    if (std::isfinite(p.x) && std::isfinite(p.y)) pts.push_back(p);
  if (pts.size() < 2) return {};
  // The total order of doubles puts -0 before +0, so equal-looking points sort the same way everywhere.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) {
    const auto cx = std::strong_order(a.x, b.x);
    if (cx != 0) return cx < 0;
    return std::strong_order(a.y, b.y) < 0;
  });
  pts.erase(std::unique(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }), pts.end());
  if (pts.size() <= 2) return {};

  std::vector<Vec2> hull;
  hull.reserve(pts.size() + 1);
  for (const Vec2 p : pts) {
    while (hull.size() >= 2 && drops(hull[hull.size() - 2], hull.back(), p)) hull.pop_back();
    hull.push_back(p);
  }
  // The upper chain never drops the lower chain's last point or anything before it.
  const std::size_t lower_end = hull.size();
  for (std::size_t i = pts.size() - 1; i-- > 0;) {
    const Vec2 p = pts[i];
    while (hull.size() > lower_end && drops(hull[hull.size() - 2], hull.back(), p)) hull.pop_back();
    hull.push_back(p);
  }
  hull.pop_back();  // the first point again
  if (hull.size() <= 2) return {};
  return hull;
}

}  // namespace sim::nav
