#include "sim/design/clear_path.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::clear_path {

namespace {

using std::numbers::pi;

// A rotor reaching this far is drawn in steps fine enough for a 0.3 mm chord
// error; a reach that is not finite would ask for endless steps, so the count
// is held here (about the steps a 260 km reach would need for a full turn).
constexpr std::uint64_t max_steps = 65536;

double cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Rack and bin outlines turn with the rotor only when they have a shape.
bool has_shape(Vec2 pos, double angle, double length, double width) {
  return std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(angle) && std::isfinite(length) &&
         std::isfinite(width) && length >= 0.05 && width >= 0.05;
}

}  // namespace

std::vector<Polygon> mount_rotor(const Blueprint& design, std::size_t m) {
  if (m >= design.mounts.size()) return {};
  const Mount& mount = design.mounts[m];
  if (mount.turret >= design.turrets.size()) return {};
  const Turret turret = mount.mirrored ? design.turrets[mount.turret].mirrored() : design.turrets[mount.turret];
  const Hull shape = blueprint::compile_shape(turret.lines, turret.arcs, turret.paints, design.materials.materials);

  std::vector<Polygon> out;
  for (const auto& [quad, material] : solid_quads(shape)) out.emplace_back(quad.begin(), quad.end());
  for (const GunSlot& slot : turret.guns) {
    const auto barrel = slot.barrel_outline();
    const auto recoil = slot.recoil_outline();
    out.emplace_back(barrel.begin(), barrel.end());
    out.emplace_back(recoil.begin(), recoil.end());
  }
  for (const AmmoRack& r : design.racks) {
    if (r.mount != m || !has_shape(r.pos, r.angle, r.length, r.width)) continue;
    const auto o = r.outline();
    out.emplace_back(o.begin(), o.end());
  }
  for (const ScrapBin& b : design.scrap_bins) {
    if (b.mount != m || !has_shape(b.pos, b.angle, b.length, b.width)) continue;
    const auto o = b.outline();
    out.emplace_back(o.begin(), o.end());
  }
  return out;
}

SweptHulls sweep_hulls(const Blueprint& design, std::size_t m, double a, double b) {
  if (m >= design.mounts.size()) return {};
  const Mount& mount = design.mounts[m];
  const std::vector<Polygon> rotor = mount_rotor(design, m);

  double reach = 0.05;
  for (const Polygon& p : rotor)
    for (const Vec2 q : p) {
      const double r = std::sqrt(q.x * q.x + q.y * q.y);
      if (r > reach) reach = r;
    }

  const double r0 = mount.rest_angle;
  double s, e;
  if (a + b >= sim::whole_circle_from) {
    s = r0 - pi;
    e = r0 + pi;
  } else {
    s = r0 - a;
    e = r0 + b;
  }
  const double span = e - s;
  const double step = 2.0 * maths::acos(1.0 - 0.0003 / reach);
  const double count = std::ceil(span / step);
  std::uint64_t n = 0;
  if (count >= static_cast<double>(max_steps)) n = max_steps;
  else if (count > 0.0) n = static_cast<std::uint64_t>(count);
  if (n == 0) n = 1;
  const double nf = static_cast<double>(n);

  SweptHulls out;
  out.chord = reach * (1.0 - maths::cos(span / (2.0 * nf)));
  Polygon both;
  for (const Polygon& poly : rotor) {
    Polygon prev = place(poly, {mount.pivot, s});
    for (std::uint64_t k = 1; k <= n; ++k) {
      Polygon cur = place(poly, {mount.pivot, s + (static_cast<double>(k) * span) / nf});
      both.assign(prev.begin(), prev.end());
      both.insert(both.end(), cur.begin(), cur.end());
      Polygon hull = convex_hull(both);
      if (hull.size() >= 3) out.hulls.push_back(std::move(hull));
      prev = std::move(cur);
    }
  }
  return out;
}

std::vector<Polygon> grown(const SweptHulls& swept, double margin) {
  const double grow_by = swept.chord + margin;
  std::vector<Polygon> out;
  out.reserve(swept.hulls.size());
  for (const Polygon& hull : swept.hulls) out.push_back(grow(hull, grow_by));
  return out;
}

std::vector<Polygon> sweep_shapes(const Blueprint& design, std::size_t m, double a, double b, double margin) {
  return grown(sweep_hulls(design, m, a, b), margin);
}

std::vector<Polygon> cutting_armour(std::span<const Polygon> shapes, std::span<const std::array<Vec2, 4>> quads) {
  std::vector<Polygon> out;
  for (const Polygon& shape : shapes)
    for (const auto& q : quads)
      if (geom::convex_separation(q, shape) < 0.0) {
        out.push_back(shape);
        break;
      }
  return out;
}

void blocking_test(std::span<const Polygon> shapes, std::vector<Blocking>& found, std::size_t kind,
                   std::size_t index, const std::string& name, std::span<const Vec2> outline) {
  if (outline.size() < 3) return;
  for (const Polygon& shape : shapes) {
    if (!(geom::convex_separation(outline, shape) < 0.0)) continue;
    Vec2 sum{};
    for (const Vec2 p : outline) sum = sum + p;
    const double n = static_cast<double>(outline.size());
    found.push_back({kind, index, name, {sum.x / n, sum.y / n}});
    return;
  }
}

void outline_edges(std::span<const Vec2> polygon, std::size_t first, std::size_t last, EdgeList& out) {
  const std::size_t n = polygon.size();
  for (std::size_t i = first; i < last && i < n; ++i) out.emplace_back(polygon[i], polygon[(i + 1) % n]);
}

Polygon place(std::span<const Vec2> points, const Pose& pose) {
  Polygon out;
  out.reserve(points.size());
  for (const Vec2 p : points) out.push_back(pose.pos + p.rotated(pose.angle));
  return out;
}

std::vector<Polygon> quads_to_polygons(std::span<const std::array<Vec2, 4>> quads) {
  std::vector<Polygon> out;
  out.reserve(quads.size());
  for (const auto& q : quads) out.emplace_back(q.begin(), q.end());
  return out;
}

Polygon convex_hull(std::span<const Vec2> points) {
  const auto before = [](Vec2 a, Vec2 b) {
    const auto cx = std::strong_order(a.x, b.x);
    if (cx != 0) return cx < 0;
    return std::strong_order(a.y, b.y) < 0;
  };
  std::vector<Vec2> p(points.begin(), points.end());
  // The swept shapes hull eight or so points each, thousands of times a
  // plan: a stable insertion sort orders them as stable_sort does without
  // its buffer.
  if (p.size() <= 32) {
    for (std::size_t i = 1; i < p.size(); ++i) {
      const Vec2 x = p[i];
      std::size_t j = i;
      for (; j > 0 && before(x, p[j - 1]); --j) p[j] = p[j - 1];
      p[j] = x;
    }
  } else {
    std::stable_sort(p.begin(), p.end(), before);
  }
  // Repeats dropped in place: each point against the last one kept.
  std::size_t kept = 0;
  for (const Vec2 q : p) {
    if (kept > 0) {
      const double dx = q.x - p[kept - 1].x, dy = q.y - p[kept - 1].y;
      if (std::sqrt(dx * dx + dy * dy) < 1e-12) continue;
    }
    p[kept++] = q;
  }
  if (kept < 3) return {};
  // The lower chain, then the upper one from its last point, never popping
  // into the lower; the upper chain's last point (the first) is dropped.
  Polygon out;
  out.reserve(2 * kept);
  for (std::size_t i = 0; i < kept; ++i) {
    while (out.size() >= 2 && cross(out[out.size() - 2], out.back(), p[i]) <= 0.0) out.pop_back();
    out.push_back(p[i]);
  }
  const std::size_t lower = out.size();
  for (std::size_t i = kept - 1; i-- > 0;) {
    while (out.size() >= lower + 1 && cross(out[out.size() - 2], out.back(), p[i]) <= 0.0) out.pop_back();
    out.push_back(p[i]);
  }
  out.pop_back();
  if (out.size() < 3) return {};
  return out;
}

Polygon grow(std::span<const Vec2> p, double distance) {
  const std::size_t n = p.size();
  if (n == 0) return {};
  double twice_area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    twice_area += a.x * b.y - b.x * a.y;
  }
  const double k = (twice_area * 0.5) >= 0.0 ? -distance : distance;
  std::vector<Vec2> u(n), q(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 d = p[(i + 1) % n] - p[i];
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    u[i] = len < 1e-12 ? Vec2{} : Vec2{d.x / len, d.y / len};
    q[i] = {p[i].x - k * u[i].y, p[i].y + k * u[i].x};
  }
  Polygon out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + n - 1) % n;
    const double c = u[j].x * u[i].y - u[j].y * u[i].x;
    if (std::fabs(c) < 1e-12) {
      out[i] = q[i];
      continue;
    }
    const double t = ((q[i].x - q[j].x) * u[i].y - (q[i].y - q[j].y) * u[i].x) / c;
    out[i] = {u[j].x * t + q[j].x, u[j].y * t + q[j].y};
  }
  return out;
}

}  // namespace sim::clear_path
