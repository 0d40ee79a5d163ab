#pragma once
// The clear path plan as first written, step for step: the swept shapes
// built once for the cut and once more for the parts in the way, each hull
// sorted and chained afresh, every shape against every piece of armour, the hull
// compiled afresh at every step, carved by the plain carving
// (tests/sim/design/carve_reference.hpp) along the rim, every edge of every
// shape held against every other shape, and the cut copy compiled even when
// nothing was cut. EditorState::clear_path_plan builds each swept shape
// once, carves only where a shape reaches, passes over the edges a shape
// holds whole and reuses what the revision compiled; the tests hold it to
// the same plan, bit for bit.

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/design/carve_reference.hpp"

namespace client::plan_reference {

using sim::Vec2;
using Polygon = sim::clear_path::Polygon;

// The swept shapes as first written: a stable sort and fresh chains for
// every hull.
inline double cross3(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

inline Polygon convex_hull(std::span<const Vec2> points) {
  std::vector<Vec2> p(points.begin(), points.end());
  std::stable_sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) {
    const auto cx = std::strong_order(a.x, b.x);
    if (cx != 0) return cx < 0;
    return std::strong_order(a.y, b.y) < 0;
  });
  std::vector<Vec2> kept;
  for (const Vec2 q : p) {
    if (!kept.empty()) {
      const double dx = q.x - kept.back().x, dy = q.y - kept.back().y;
      if (std::sqrt(dx * dx + dy * dy) < 1e-12) continue;
    }
    kept.push_back(q);
  }
  if (kept.size() < 3) return {};
  auto chain = [](auto first, auto last) {
    std::vector<Vec2> c;
    for (auto it = first; it != last; ++it) {
      while (c.size() >= 2 && cross3(c[c.size() - 2], c.back(), *it) <= 0.0) c.pop_back();
      c.push_back(*it);
    }
    return c;
  };
  std::vector<Vec2> lower = chain(kept.begin(), kept.end());
  std::vector<Vec2> upper = chain(kept.rbegin(), kept.rend());
  lower.pop_back();
  upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  if (lower.size() < 3) return {};
  return lower;
}

// A face's trapezoids stacked, bottom to top, into convex pieces standing
// out of them by at most 0.1 mm: each goes on the last piece whose top it
// shares when the hull of the two stays that close, else starts one.
inline std::vector<Polygon> stacked(const std::vector<sim::Quad>& quads) {
  struct Piece {
    std::vector<Vec2> left, right;
    Polygon hull;
  };
  std::vector<Piece> pieces;
  for (const sim::Quad& q : quads) {
    bool placed = false;
    for (std::size_t k = pieces.size(); k-- > 0 && !placed;) {
      if (!(pieces[k].left.back() == q[0] && pieces[k].right.back() == q[1])) continue;
      Piece taller = pieces[k];
      taller.left.push_back(q[3]);
      taller.right.push_back(q[2]);
      std::vector<Vec2> ring = taller.right;
      ring.insert(ring.end(), taller.left.rbegin(), taller.left.rend());
      const Polygon hull = sim::clear_path::convex_hull(ring);
      if (hull.size() < 3) continue;
      double worst = 0.0;
      for (const Vec2 c : ring) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < hull.size(); ++i)
          nearest = std::min(nearest, sim::geom::point_segment_distance(c, hull[i], hull[(i + 1) % hull.size()]));
        worst = std::max(worst, nearest);
      }
      if (!(worst <= 0.0001)) continue;
      taller.hull = hull;
      pieces[k] = taller;
      placed = true;
    }
    if (!placed) pieces.push_back({{q[0], q[3]}, {q[1], q[2]}, Polygon(q.begin(), q.end())});
  }
  std::vector<Polygon> out;
  for (const Piece& p : pieces) out.push_back(p.hull);
  return out;
}

// The shapes, and the chord allowance they were grown by beside the margin.
inline std::vector<Polygon> sweep_shapes(const sim::Blueprint& design, std::size_t m, double a, double b, double margin,
                                         double* chord_of = nullptr) {
  if (m >= design.mounts.size()) return {};
  const sim::Mount& mount = design.mounts[m];
  // The turret's armour stacked face by face, then the rest of what turns
  // with it as the rotor lists it after the armour's trapezoids.
  std::vector<Polygon> rotor;
  const std::vector<Polygon> listed = sim::clear_path::mount_rotor(design, m);
  std::size_t trapezoids = 0;
  if (mount.turret < design.turrets.size()) {
    const sim::Turret t = mount.mirrored ? design.turrets[mount.turret].mirrored() : design.turrets[mount.turret];
    const sim::Hull shape = sim::blueprint::compile_shape(t.lines, t.arcs, t.paints, design.materials.materials);
    for (sim::FaceId f = 1; f < shape.arrangement.faces.size(); ++f) {
      if (f >= shape.face_material.size() || shape.face_material[f].value == 0) continue;
      const std::vector<sim::Quad> quads = shape.arrangement.fill_quads(f);
      trapezoids += quads.size();
      for (const Polygon& piece : stacked(quads)) rotor.push_back(piece);
    }
  }
  rotor.insert(rotor.end(), listed.begin() + static_cast<std::ptrdiff_t>(std::min(trapezoids, listed.size())), listed.end());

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
  const auto steps_for = [&](double r, double err) {
    const double count = std::ceil(span / (2.0 * sim::maths::acos(1.0 - err / r)));
    std::uint64_t n = 0;
    if (count >= 65536.0) n = 65536;
    else if (count > 0.0) n = static_cast<std::uint64_t>(count);
    return n == 0 ? std::uint64_t{1} : n;
  };
  const std::uint64_t n = steps_for(reach, 0.0003);
  const double chord = reach * (1.0 - sim::maths::cos(span / (2.0 * static_cast<double>(n))));
  const double grow_by = chord + margin;
  if (chord_of) *chord_of = chord;

  std::vector<Polygon> out;
  for (const Polygon& poly : rotor) {
    const double own = reach_of(poly);
    const std::uint64_t steps = own < reach && own > 0.0 && chord > 0.0 ? std::min(n, steps_for(own, chord)) : n;
    const double sf = static_cast<double>(steps);
    Polygon prev = sim::clear_path::place(poly, {mount.pivot, s});
    for (std::uint64_t k = 1; k <= steps; ++k) {
      Polygon cur = sim::clear_path::place(poly, {mount.pivot, s + (static_cast<double>(k) * span) / sf});
      Polygon both = prev;
      both.insert(both.end(), cur.begin(), cur.end());
      const Polygon hull = convex_hull(both);
      if (hull.size() >= 3) out.push_back(sim::clear_path::grow(hull, grow_by));
      prev = std::move(cur);
    }
  }
  return out;
}

inline constexpr double cut_margin = 0.0015;
inline constexpr double blocking_margin = 0.002;

inline sim::Hull shape_of(const sim::Blueprint& d) {
  return sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
}

struct Box {
  Vec2 lo, hi;
  bool finite = false;
};

inline Box box_of(std::span<const Vec2> points) {
  if (points.empty()) return {};
  Box b{points[0], points[0], true};
  for (const Vec2& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
  }
  return b;
}

inline bool boxes_apart(const Box& a, const Box& b) {
  return a.finite && b.finite && (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y);
}

inline Vec2 mean_of(std::span<const Vec2> points) {
  Vec2 sum;
  for (const Vec2& p : points) sum += p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// The shapes that overlap a piece of armour, each tested against every piece.
inline std::vector<Polygon> cutting(std::span<const Polygon> shapes, std::span<const std::array<Vec2, 4>> armour) {
  std::vector<Polygon> out;
  for (const Polygon& s : shapes) {
    const Box b = box_of(s);
    for (const auto& q : armour)
      if (!boxes_apart(b, box_of(q)) && sim::geom::convex_separation(q, s) < 0.0) {
        out.push_back(s);
        break;
      }
  }
  return out;
}

inline bool overlap(std::span<const Polygon> shapes, std::span<const Vec2> outline) {
  if (outline.size() < 3) return false;
  const Box box = box_of(outline);
  for (const Polygon& s : shapes)
    if (!boxes_apart(box, box_of(s)) && sim::geom::convex_separation(outline, s) < 0.0) return true;
  return false;
}

inline bool within(std::span<const Polygon> shapes, Vec2 p, double radius) {
  for (const Polygon& s : shapes) {
    const Box b = box_of(s);
    if (b.finite) {
      const double dx = std::max({b.lo.x - p.x, 0.0, p.x - b.hi.x});
      const double dy = std::max({b.lo.y - p.y, 0.0, p.y - b.hi.y});
      if (std::sqrt(dx * dx + dy * dy) >= radius) continue;
    }
    if (sim::geom::point_convex_distance(p, s) < radius) return true;
  }
  return false;
}

inline motion::Cut clear_path(const sim::Blueprint& d, std::size_t m, MotionRange range, bool reuse) {
  double chord = 0.0;
  const std::vector<Polygon> shapes = sweep_shapes(d, m, range.cw, range.ccw, cut_margin, &chord);
  const sim::Hull uncut = shape_of(d);
  std::vector<std::array<Vec2, 4>> armour;
  for (const auto& [quad, material] : sim::solid_quads(uncut)) armour.push_back(quad);
  const std::vector<Polygon> kept = cutting(shapes, armour);

  motion::Cut out{d, {}, 0.0};
  sim::Blueprint& copy = out.design;
  if (!kept.empty())
    out.carved = sim::carve_reference::carve(copy.lines, copy.arcs, copy.paints, kept, copy.materials,
                                             sim::blueprint::CutAlong::Rim,
                                             reuse ? std::optional(chord + cut_margin) : std::nullopt);
  const sim::Hull after = shape_of(copy);
  for (sim::FaceId f = 1; f < after.arrangement.faces.size(); ++f) {
    if (f < after.face_material.size() && after.face_material[f].value != 0) continue;
    for (const sim::Quad& q : after.arrangement.fill_quads(f)) {
      if (uncut.material_at(mean_of(q)).value == 0) continue;
      double twice = 0.0;
      for (std::size_t i = 0; i < 4; ++i) twice += sim::geom::cross(q[i], q[(i + 1) % 4]);
      out.pieces.push_back(q);
      out.area += std::fabs(twice) / 2.0;
    }
  }
  return out;
}

inline std::vector<Blocking> blocking_parts(const sim::Blueprint& d, const sim::Vehicle& v, std::size_t m,
                                            MotionRange range) {
  const std::vector<Polygon> shapes = sweep_shapes(d, m, range.cw, range.ccw, blocking_margin);
  std::vector<Blocking> out;
  const auto test = [&](Picked::Kind kind, std::size_t i, std::string label, std::span<const Vec2> outline) {
    if (overlap(shapes, outline)) out.push_back({Picked::of(kind, i), std::move(label), mean_of(outline)});
  };
  for (std::size_t i = 0; i < d.engines.size(); ++i)
    test(Picked::Kind::Engine, i, fmt::format("engine '{}'", d.engines[i].name), d.engines[i].outline());
  for (std::size_t i = 0; i < d.tanks.size(); ++i)
    test(Picked::Kind::Tank, i, fmt::format("fuel tank '{}'", d.tanks[i].name), d.tanks[i].outline());
  for (std::size_t i = 0; i < d.racks.size(); ++i)
    if (d.racks[i].mount != m)
      if (const auto placed = carried::rack_placed(d, i))
        test(Picked::Kind::Rack, i, fmt::format("rack '{}'", d.racks[i].name), placed->outline());
  for (std::size_t i = 0; i < d.scrap_bins.size(); ++i)
    if (d.scrap_bins[i].mount != m)
      if (const auto placed = carried::bin_placed(d, i))
        test(Picked::Kind::ScrapBin, i, fmt::format("scrap bin '{}'", d.scrap_bins[i].name), placed->outline());
  for (std::size_t i = 0; i < d.medbays.size(); ++i)
    test(Picked::Kind::MedBay, i, fmt::format("med bay '{}'", d.medbays[i].name), d.medbays[i].outline());
  for (std::size_t i = 0; i < d.arms.size(); ++i)
    test(Picked::Kind::Arm, i, fmt::format("loader arm {}", i + 1), d.arms[i].pedestal_outline());
  for (std::size_t i = 0; i < d.wheels.size(); ++i)
    for (const sim::Outline& q : d.wheels[i].swept_outlines())
      if (overlap(shapes, q)) {
        out.push_back({Picked::of(Picked::Kind::Wheel, i), fmt::format("wheel {}", i + 1), d.wheels[i].pos});
        break;
      }
  for (std::size_t i = 0; i < d.doors.size(); ++i) {
    const auto fitted = std::ranges::find_if(v.doors, [&](const sim::CompiledDoor& c) { return c.index == i; });
    if (fitted == v.doors.end()) continue;
    for (const auto& [quad, material] : sim::solid_quads(fitted->hull))
      if (overlap(shapes, quad)) {
        out.push_back({Picked::of(Picked::Kind::Door, i), fmt::format("door {}", i + 1), d.doors[i].pos});
        break;
      }
  }
  for (std::size_t k = 0; k < d.mounts.size(); ++k) {
    if (k == m) continue;
    const Vec2 pivot = d.mounts[k].pivot;
    const double radius = k < v.mounts.size() ? v.mounts[k].radius : 0.0;
    if (within(shapes, pivot, radius))
      out.push_back({Picked::of(Picked::Kind::Mount, k), fmt::format("mount '{}'", d.mounts[k].name), pivot});
  }
  return out;
}

// The plan of mount `mount` for the editor's range, or none where the editor has none.
inline std::shared_ptr<const ClearPlan> plan(const EditorState& e, std::size_t mount) {
  constexpr double whole_turn_less = sim::whole_circle_from;
  const auto range = e.motion_range(mount);
  if (!range || mount >= e.design.mounts.size()) return nullptr;
  auto out = std::make_shared<ClearPlan>();
  out->blocking = blocking_parts(e.design, e.compiled.vehicle, mount, *range);
  // Cut, with an earlier cut's slivers left where they lie outside the
  // hulls, and compiled; when that does not clear and no part is in the
  // way, cut again with nothing left.
  const auto cut_for = [&](bool reuse) {
    motion::Cut cut = clear_path(e.design, mount, *range, reuse);
    const sim::Vehicle after = cut.design.compile_vehicle();
    if (mount < after.mounts.size()) {
      out->traverse = after.mounts[mount].traverse;
    } else {
      out->traverse = sim::Traverse{};
      out->traverse.room_neg = pi;
      out->traverse.room_pos = pi;
      out->traverse.full_circle = true;
    }
    out->mass_saved = out->price_saved = 0.0;
    if (cut.carved) {
      const auto total = [](const sim::Vehicle& v) {
        double sum = 0.0;
        for (const sim::cost::PriceItem& i : v.price().items) sum += i.price;
        return sum;
      };
      out->mass_saved = e.compiled.vehicle.full_mass.mass - after.full_mass.mass;
      out->price_saved = total(e.compiled.vehicle) - total(after);
    }
    out->design = std::move(cut.design);
    out->cut = std::move(cut.pieces);
    out->cut_area = cut.area;
    const sim::Traverse& t = out->traverse;
    out->clears = t.full_circle || (range->cw + range->ccw < whole_turn_less && t.room_neg >= range->cw - 0.0001 &&
                                    t.room_pos >= range->ccw - 0.0001);
    return cut.carved;
  };
  if (cut_for(true) && !out->clears && out->blocking.empty()) cut_for(false);
  return out;
}

}  // namespace client::plan_reference
