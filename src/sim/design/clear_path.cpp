#include "sim/design/clear_path.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"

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

// What turns with a mount, in its turret frame: the armour's trapezoids
// face by face, then the guns' outlines and what it carries.
struct RotorParts {
  std::vector<std::vector<Polygon>> armour;  // each armoured face's trapezoids, in their order
  std::vector<Polygon> rest;
};

RotorParts rotor_parts(const Blueprint& design, std::size_t m) {
  RotorParts out;
  if (m >= design.mounts.size()) return out;
  const Mount& mount = design.mounts[m];
  if (mount.turret >= design.turrets.size()) return out;
  const Turret turret = mount.mirrored ? design.turrets[mount.turret].mirrored() : design.turrets[mount.turret];
  const Hull shape = blueprint::compile_shape(turret.lines, turret.arcs, turret.paints, design.materials.materials);
  for (FaceId f = 1; f < shape.arrangement.faces.size(); ++f) {
    if (f >= shape.face_material.size() || shape.face_material[f].value == 0) continue;
    std::vector<Polygon>& face = out.armour.emplace_back();
    for (const Quad& q : shape.arrangement.fill_quads(f)) face.emplace_back(q.begin(), q.end());
  }
  for (const GunSlot& slot : turret.guns) {
    const auto barrel = slot.barrel_outline();
    const auto recoil = slot.recoil_outline();
    out.rest.emplace_back(barrel.begin(), barrel.end());
    out.rest.emplace_back(recoil.begin(), recoil.end());
  }
  for (const AmmoRack& r : design.racks) {
    if (r.mount != m || !has_shape(r.pos, r.angle, r.length, r.width)) continue;
    const auto o = r.outline();
    out.rest.emplace_back(o.begin(), o.end());
  }
  for (const ScrapBin& b : design.scrap_bins) {
    if (b.mount != m || !has_shape(b.pos, b.angle, b.length, b.width)) continue;
    const auto o = b.outline();
    out.rest.emplace_back(o.begin(), o.end());
  }
  return out;
}

// How far a merged piece of armour may stand out of the trapezoids it
// covers.
constexpr double merge_tolerance = 0.0001;

// A face's trapezoids stacked into convex pieces, each standing out of the
// trapezoids it covers by at most merge_tolerance: a trapezoid goes on the
// piece whose top it shares, when the hull of the two stays that close to
// them. A circle's ring is cut into hundreds of slivers, one per corner
// height; swept one by one over a turn, they gave a plan tens of thousands
// of shapes that each overlapped a thousand others.
std::vector<Polygon> stacked(const std::vector<Polygon>& quads) {
  struct Piece {
    std::vector<Vec2> left, right;  // the corners up each side, bottom first
    Polygon hull;
  };
  std::vector<Piece> pieces;
  const auto outline = [](const Piece& p) {
    std::vector<Vec2> ring = p.right;
    ring.insert(ring.end(), p.left.rbegin(), p.left.rend());
    return ring;
  };
  for (const Polygon& q : quads) {
    // Trapezoid corners: bottom left, bottom right, top right, top left.
    bool placed = false;
    for (std::size_t k = pieces.size(); k-- > 0 && !placed;) {
      Piece& p = pieces[k];
      if (!(p.left.back() == q[0] && p.right.back() == q[1])) continue;
      Piece taller = p;
      taller.left.push_back(q[3]);
      taller.right.push_back(q[2]);
      const std::vector<Vec2> ring = outline(taller);
      Polygon hull = convex_hull(ring);
      if (hull.size() < 3) continue;
      double worst = 0.0;
      for (const Vec2 c : ring) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < hull.size(); ++i)
          nearest = std::min(nearest, geom::point_segment_distance(c, hull[i], hull[(i + 1) % hull.size()]));
        worst = std::max(worst, nearest);
      }
      if (!(worst <= merge_tolerance)) continue;
      taller.hull = std::move(hull);
      p = std::move(taller);
      placed = true;
    }
    if (!placed) pieces.push_back({{q[0], q[3]}, {q[1], q[2]}, Polygon(q.begin(), q.end())});
  }
  std::vector<Polygon> out;
  out.reserve(pieces.size());
  for (Piece& p : pieces) out.push_back(std::move(p.hull));
  return out;
}

// The shifts t along u for which convex `a` moved by t·u comes nearer than
// `margin` to convex `b` on every edge normal of the two (touching is no
// overlap; this holds `a` off by at least the margin): the open interval the
// separating axes leave, or none. On each normal the projections overlap
// for an open interval of t, or for every t or none when u runs along the
// edge.
std::optional<std::pair<double, double>> overlap_shifts(std::span<const Vec2> a, std::span<const Vec2> b, Vec2 u,
                                                        double margin) {
  double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
  const auto axis = [&](Vec2 n) {
    double a0 = std::numeric_limits<double>::infinity(), a1 = -a0, b0 = a0, b1 = -a0;
    for (const Vec2 p : a) {
      const double d = p.x * n.x + p.y * n.y;
      a0 = std::min(a0, d), a1 = std::max(a1, d);
    }
    for (const Vec2 p : b) {
      const double d = p.x * n.x + p.y * n.y;
      b0 = std::min(b0, d), b1 = std::max(b1, d);
    }
    a0 -= margin, a1 += margin;
    const double k = u.x * n.x + u.y * n.y;
    if (std::abs(k) < 1e-12) {
      if (!(a0 < b1 && b0 < a1)) hi = lo;  // apart along this edge, whatever the shift
      return;
    }
    const double t0 = (b0 - a1) / k, t1 = (b1 - a0) / k;
    lo = std::max(lo, std::min(t0, t1));
    hi = std::min(hi, std::max(t0, t1));
  };
  for (const std::span<const Vec2> poly : {a, b})
    for (std::size_t i = 0; i < poly.size() && lo < hi; ++i) {
      const Vec2 d = poly[(i + 1) % poly.size()] - poly[i];
      const double len = std::sqrt(d.x * d.x + d.y * d.y);
      if (len > 1e-12) axis({-d.y / len, d.x / len});
    }
  if (!(lo < hi)) return std::nullopt;
  return std::pair{lo, hi};
}

// A regular polygon standing round the circle (its edges touch it).
Polygon round_about(Vec2 centre, double radius) {
  constexpr int sides = 24;
  const double out = radius / maths::cos(pi / sides);
  Polygon p;
  for (int k = 0; k < sides; ++k) {
    const double a = 2.0 * pi * k / sides;
    p.push_back(centre + Vec2{out * maths::cos(a), out * maths::sin(a)});
  }
  return p;
}

// What mount m turns against, hull frame: the hull's armour as drawn (door
// leaves shut), the placed parts, and the other mounts' bodies.
std::vector<Polygon> obstacles_of(const Blueprint& d, std::size_t m) {
  std::vector<Polygon> out;
  // Face by face, its trapezoids stacked into convex pieces: a hull cut
  // round a ring is hundreds of slivers.
  const Hull hull = blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
  for (FaceId f = 1; f < hull.arrangement.faces.size(); ++f) {
    if (f >= hull.face_material.size() || hull.face_material[f].value == 0) continue;
    std::vector<Polygon> face;
    for (const Quad& q : hull.arrangement.fill_quads(f)) face.emplace_back(q.begin(), q.end());
    for (Polygon& piece : stacked(face)) out.push_back(std::move(piece));
  }
  const auto add = [&](const auto& outline) { out.emplace_back(outline.begin(), outline.end()); };
  for (const Engine& e : d.engines) add(e.outline());
  for (const FuelTank& t : d.tanks) add(t.outline());
  for (const AmmoRack& r : d.racks)
    if (!r.mount) add(r.outline());
  for (const ScrapBin& b : d.scrap_bins)
    if (!b.mount) add(b.outline());
  for (const MedBay& b : d.medbays) add(b.outline());
  for (const Wheel& w : d.wheels)
    for (const Outline& o : w.swept_outlines()) add(o);
  for (const LoaderArm& a : d.arms) add(a.pedestal_outline());
  for (std::size_t k = 0; k < d.mounts.size(); ++k) {
    if (k == m) continue;
    double reach = 0.05;
    for (const Polygon& p : mount_rotor(d, k))
      for (const Vec2 q : p) reach = std::max(reach, std::sqrt(q.x * q.x + q.y * q.y));
    out.push_back(round_about(d.mounts[k].pivot, reach));
  }
  return out;
}

}  // namespace

std::optional<double> clear_shift(const Blueprint& design, std::size_t m, double room, double margin,
                                  double farthest) {
  if (m >= design.mounts.size() || design.mounts[m].turret >= design.turrets.size()) return std::nullopt;
  const double r = design.mounts[m].rest_angle;
  const Vec2 u{maths::cos(r), maths::sin(r)}, n{-u.y, u.x};
  // Swept in steps whose chords stray 5 mm, kept off by that and the
  // margin: a shift is only ever asked for to whole centimetres.
  const SweptHulls swept = sweep_hulls(design, m, room, room, 0.005);
  const std::vector<Polygon>& shapes = swept.hulls;
  const double off = swept.chord + margin;
  const std::vector<Polygon> obstacles = obstacles_of(design, m);
  // Each piece's extent along u and across it. Only a pair that overlaps
  // across u, with the obstacle not wholly behind the shape, can meet for
  // some shift from 0 to `farthest`: the obstacles are binned across u in
  // 10 cm bands, and each shape looks in the bands it covers.
  struct Extent {
    double u0, u1, n0, n1;
  };
  const auto extent = [&](const Polygon& p) {
    Extent e{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const Vec2 q : p) {
      const double a = q.x * u.x + q.y * u.y, b = q.x * n.x + q.y * n.y;
      e.u0 = std::min(e.u0, a), e.u1 = std::max(e.u1, a), e.n0 = std::min(e.n0, b), e.n1 = std::max(e.n1, b);
    }
    return e;
  };
  constexpr double band = 0.1;
  constexpr std::int64_t most_bands = 4096;
  std::vector<Extent> placed;
  double lowest = std::numeric_limits<double>::infinity();
  for (const Polygon& o : obstacles) {
    placed.push_back(extent(o));
    lowest = std::min(lowest, placed.back().n0);
  }
  const auto band_of = [&](double v) {
    const double k = std::floor((v - lowest) / band);
    return k < 0.0 ? std::int64_t{0} : k >= static_cast<double>(most_bands) ? most_bands - 1 : static_cast<std::int64_t>(k);
  };
  std::vector<std::vector<std::size_t>> bands;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!(std::isfinite(placed[i].n0) && std::isfinite(placed[i].n1))) continue;
    const std::int64_t top = band_of(placed[i].n1);
    if (static_cast<std::int64_t>(bands.size()) <= top) bands.resize(static_cast<std::size_t>(top) + 1);
    for (std::int64_t k = band_of(placed[i].n0); k <= top; ++k) bands[static_cast<std::size_t>(k)].push_back(i);
  }
  std::vector<std::pair<double, double>> held;
  std::vector<std::size_t> seen(obstacles.size(), shapes.size());
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    const Extent e = extent(shapes[s]);
    if (!(std::isfinite(e.n0) && std::isfinite(e.n1)) || bands.empty()) continue;
    const std::int64_t top = std::min(band_of(e.n1 + off), static_cast<std::int64_t>(bands.size()) - 1);
    for (std::int64_t k = band_of(e.n0 - off); k <= top; ++k)
      for (const std::size_t i : bands[static_cast<std::size_t>(k)]) {
        if (seen[i] == s) continue;
        seen[i] = s;
        const Extent& o = placed[i];
        if (!(o.n0 < e.n1 + off && e.n0 - off < o.n1) || !(o.u1 - e.u0 + off > 0.0) || !(o.u0 - e.u1 - off < farthest))
          continue;
        if (const auto shifts = overlap_shifts(shapes[s], obstacles[i], u, off); shifts && shifts->second > 0.0)
          held.push_back(*shifts);
      }
  }
  // The shifts that meet something, joined into disjoint open intervals in
  // order; then from 0 up past each one the shift falls in, to the next
  // whole centimetre, until a centimetre stands clear of them all.
  std::sort(held.begin(), held.end());
  std::vector<std::pair<double, double>> joined;
  for (const auto& h : held) {
    if (!joined.empty() && h.first < joined.back().second) joined.back().second = std::max(joined.back().second, h.second);
    else joined.push_back(h);
  }
  double t = 0.0;
  for (std::size_t k = 0; k < joined.size() && t <= farthest; ++k) {
    if (!(joined[k].second > t)) continue;
    if (!(joined[k].first < t)) break;
    t = std::ceil(joined[k].second * 100.0 - 1e-9) / 100.0;
  }
  if (!(t <= farthest)) return std::nullopt;
  return t;
}

std::vector<Polygon> mount_rotor(const Blueprint& design, std::size_t m) {
  RotorParts parts = rotor_parts(design, m);
  std::vector<Polygon> out;
  for (std::vector<Polygon>& face : parts.armour)
    for (Polygon& q : face) out.push_back(std::move(q));
  for (Polygon& p : parts.rest) out.push_back(std::move(p));
  return out;
}

SweptHulls sweep_hulls(const Blueprint& design, std::size_t m, double a, double b, double chord_error) {
  if (m >= design.mounts.size()) return {};
  const Mount& mount = design.mounts[m];
  const RotorParts parts = rotor_parts(design, m);
  std::vector<Polygon> rotor;
  for (const std::vector<Polygon>& face : parts.armour)
    for (Polygon& piece : stacked(face)) rotor.push_back(std::move(piece));
  rotor.insert(rotor.end(), parts.rest.begin(), parts.rest.end());

  const auto reach_of = [](const Polygon& p) {
    double r = 0.0;
    for (const Vec2 q : p) r = std::max(r, std::sqrt(q.x * q.x + q.y * q.y));
    return r;
  };
  double reach = 0.05;
  for (const Polygon& p : rotor) reach = std::max(reach, reach_of(p));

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
  // Steps fine enough that a point `r` from the pivot strays at most `err`
  // from its arc.
  const auto steps_for = [&](double r, double err) {
    const double step = 2.0 * maths::acos(1.0 - err / r);
    const double count = std::ceil(span / step);
    std::uint64_t n = 0;
    if (count >= static_cast<double>(max_steps)) n = max_steps;
    else if (count > 0.0) n = static_cast<std::uint64_t>(count);
    return n == 0 ? std::uint64_t{1} : n;
  };
  const std::uint64_t n = steps_for(reach, chord_error);
  const double nf = static_cast<double>(n);

  SweptHulls out;
  out.chord = reach * (1.0 - maths::cos(span / (2.0 * nf)));
  Polygon both;
  for (const Polygon& poly : rotor) {
    // A piece nearer the pivot than the reach is swept in fewer steps whose
    // chords still stray no farther than the farthest piece's do.
    const double own = reach_of(poly);
    std::uint64_t steps = n;
    if (own < reach && own > 0.0 && out.chord > 0.0) steps = std::min(n, steps_for(own, out.chord));
    const double sf = static_cast<double>(steps);
    Polygon prev = place(poly, {mount.pivot, s});
    for (std::uint64_t k = 1; k <= steps; ++k) {
      Polygon cur = place(poly, {mount.pivot, s + (static_cast<double>(k) * span) / sf});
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

Polygon grow(std::span<const Vec2> p, double distance) { return blueprint::grown_by(p, distance); }

}  // namespace sim::clear_path
