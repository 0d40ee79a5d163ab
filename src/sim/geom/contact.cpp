#include "sim/geom/contact.hpp"

#include <limits>
#include <utility>

namespace sim::contact {

namespace {

using geom::cross;
using geom::dot;
using geom::max_num;

// +1 for a counter-clockwise (or empty, or flat) polygon, -1 for a clockwise
// one, so the clipping below keeps the inside whichever way it winds.
double orientation(std::span<const Vec2> polygon) {
  const std::size_t n = polygon.size();
  double twice_area = 0.0;
  for (std::size_t i = 0; i < n; ++i) twice_area += cross(polygon[i], polygon[(i + 1) % n]);
  return twice_area * 0.5 >= 0.0 ? 1.0 : -1.0;
}

// Sutherland-Hodgman: the box cut by each polygon edge's inner half-plane in
// turn. The result is left in `subject`; `next` is scratch. Both keep their
// capacity, so a convex polygon costs no allocation after the first reserve.
void clip(std::span<const Vec2> polygon, double s, std::vector<Vec2>& subject, std::vector<Vec2>& next) {
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 h = polygon[i];
    const Vec2 edge = polygon[(i + 1) % n] - h;
    const auto side = [&](Vec2 x) { return s * cross(edge, x - h); };
    next.clear();
    const std::size_t m = subject.size();
    for (std::size_t k = 0; k < m; ++k) {
      const Vec2 j = subject[k];
      const Vec2 l = subject[(k + 1) % m];
      const double sj = side(j);
      const double sl = side(l);
      const auto crossing = [&] { return j + (l - j) * (sj / (sj - sl)); };
      if (sj >= 0.0) {
        next.push_back(j);
        if (!(sl >= 0.0)) next.push_back(crossing());
      } else if (sl >= 0.0) {
        next.push_back(crossing());
      }
    }
    std::swap(subject, next);
    if (subject.empty()) return;
  }
}

}  // namespace

std::optional<Contact> convex_contact(const geom::Box& box, std::span<const Vec2> polygon) {
  return convex_contact_from(box, polygon, geom::convex_mtv(box, polygon));
}

std::optional<Contact> convex_contact_from(const geom::Box& box, std::span<const Vec2> polygon,
                                           const std::optional<Vec2>& m) {
  Contact out;
  if (!convex_contact_from(box, polygon, m, out)) return std::nullopt;
  return out;
}

bool convex_contact_from(const geom::Box& box, std::span<const Vec2> polygon, const std::optional<Vec2>& m,
                         Contact& out) {
  if (!m) return false;
  const double depth = geom::length(*m);
  const Vec2 normal = depth < 1e-12 ? Vec2{} : Vec2{m->x / depth, m->y / depth};
  if (normal == Vec2{}) return false;

  // The clipping's two lists are the thread's, kept between calls.
  thread_local std::vector<Vec2> region;
  thread_local std::vector<Vec2> scratch;
  region.assign(box.begin(), box.end());
  clip(polygon, orientation(polygon), region, scratch);
  if (region.empty()) region.push_back((geom::polygon_centre(polygon) + geom::box_centre(box)) * 0.5);

  // The half of the overlap farthest against the normal, where the box has
  // sunk deepest, gives the contact points.
  double top = -std::numeric_limits<double>::infinity();
  for (const Vec2 p : region) top = max_num(top, dot(p, normal));
  double spread = 0.0;
  for (const Vec2 p : region) spread = max_num(spread, top - dot(p, normal));
  const double cut = spread * 0.5 - 1e-9;

  const auto tangent = [&](Vec2 p) { return normal.x * p.y - normal.y * p.x; };
  const Vec2* lo = nullptr;
  const Vec2* hi = nullptr;
  for (const Vec2& p : region) {
    if (!(top - dot(p, normal) >= cut)) continue;
    if (!lo) {
      lo = hi = &p;
    } else if (tangent(p) < tangent(*lo)) {
      lo = &p;
    } else if (tangent(p) > tangent(*hi)) {
      hi = &p;
    }
  }
  if (!lo) return false;

  const Vec2 first = *lo;
  const Vec2 last = *hi;
  out.normal = normal;
  out.depth = depth;
  out.points.clear();
  if (tangent(last) - tangent(first) < 0.02) {
    out.points.push_back((first + last) * 0.5);
  } else {
    out.points.push_back(first);
    out.points.push_back(last);
  }
  return true;
}

}  // namespace sim::contact
