#include "client/editor/motion.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <span>
#include <utility>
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

namespace client {

using sim::Vec2;
using Polygon = sim::clear_path::Polygon;

namespace motion {

namespace {

constexpr double cut_margin = 0.0015;      // m the cut keeps clear of the turning parts
constexpr double blocking_margin = 0.002;  // m a part in the way is judged with

sim::Hull shape_of(const sim::Blueprint& d) {
  return sim::blueprint::compile_shape(d.lines, d.arcs, d.paints, d.materials.materials);
}

// The box round a polygon, so that the exact tests skip the pairs that
// stand far apart (a whole turn sweeps thousands of shapes past hundreds of
// pieces of armour). A polygon with a corner that is not finite has no box
// and always goes to the exact test.
struct MotionBox {
  Vec2 lo, hi;
  bool finite = false;
};

MotionBox motion_box_of(std::span<const Vec2> points) {
  if (points.empty()) return {};
  MotionBox b{points[0], points[0], true};
  for (const Vec2& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
  }
  return b;
}

// Polygons in boxes strictly apart cannot overlap.
bool boxes_apart(const MotionBox& a, const MotionBox& b) {
  return a.finite && b.finite && (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y);
}

// The shapes a turn sweeps, each with its box.
struct SweptShapes {
  std::vector<Polygon> shapes;
  std::vector<MotionBox> boxes;

  explicit SweptShapes(std::vector<Polygon> swept) : shapes(std::move(swept)) {
    boxes.reserve(shapes.size());
    for (const Polygon& s : shapes) boxes.push_back(motion_box_of(s));
  }

  // Whether the outline overlaps a shape (touching is not overlapping).
  bool overlap(std::span<const Vec2> outline) const {
    if (outline.size() < 3) return false;
    const MotionBox box = motion_box_of(outline);
    for (std::size_t i = 0; i < shapes.size(); ++i)
      if (!boxes_apart(box, boxes[i]) && sim::geom::convex_separation(outline, shapes[i]) < 0.0) return true;
    return false;
  }

  // Whether the point lies closer than `radius` to a shape.
  bool within(Vec2 p, double radius) const {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const MotionBox& b = boxes[i];
      if (b.finite) {
        const double dx = std::max({b.lo.x - p.x, 0.0, p.x - b.hi.x});
        const double dy = std::max({b.lo.y - p.y, 0.0, p.y - b.hi.y});
        if (std::sqrt(dx * dx + dy * dy) >= radius) continue;  // never nearer than its box
      }
      if (sim::geom::point_convex_distance(p, shapes[i]) < radius) return true;
    }
    return false;
  }

  // The shapes, in order, that overlap a piece of armour. The armour's
  // boxes go into a grid of about one piece a cell, so that each shape
  // looks only at the pieces in the cells its box covers.
  std::vector<Polygon> cutting(std::span<const std::array<Vec2, 4>> armour) const {
    std::vector<MotionBox> armour_boxes;
    armour_boxes.reserve(armour.size());
    MotionBox all;
    std::vector<std::size_t> loose;  // pieces without a box: always tested
    for (std::size_t k = 0; k < armour.size(); ++k) {
      const MotionBox b = motion_box_of(armour[k]);
      armour_boxes.push_back(b);
      if (!b.finite) {
        loose.push_back(k);
      } else if (!all.finite) {
        all = b;
      } else {
        all.lo = {std::min(all.lo.x, b.lo.x), std::min(all.lo.y, b.lo.y)};
        all.hi = {std::max(all.hi.x, b.hi.x), std::max(all.hi.y, b.hi.y)};
      }
    }
    const std::size_t side = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::sqrt(static_cast<double>(armour.size()))), 1, 256);
    const double cell_x = all.finite ? std::max((all.hi.x - all.lo.x) / static_cast<double>(side), 1e-9) : 1.0;
    const double cell_y = all.finite ? std::max((all.hi.y - all.lo.y) / static_cast<double>(side), 1e-9) : 1.0;
    const auto cell_of = [&](double v, double lo, double size) {
      const double c = std::floor((v - lo) / size);
      return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(side - 1)));
    };
    std::vector<std::vector<std::size_t>> cells(side * side);
    for (std::size_t k = 0; k < armour.size(); ++k) {
      const MotionBox& b = armour_boxes[k];
      if (!b.finite) continue;
      for (std::size_t y = cell_of(b.lo.y, all.lo.y, cell_y); y <= cell_of(b.hi.y, all.lo.y, cell_y); ++y)
        for (std::size_t x = cell_of(b.lo.x, all.lo.x, cell_x); x <= cell_of(b.hi.x, all.lo.x, cell_x); ++x)
          cells[y * side + x].push_back(k);
    }

    std::vector<Polygon> out;
    std::vector<std::size_t> seen(armour.size(), shapes.size());  // the last shape that tested each piece
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const MotionBox& b = boxes[i];
      const auto cuts = [&](std::size_t k) {
        if (seen[k] == i) return false;
        seen[k] = i;
        return !boxes_apart(b, armour_boxes[k]) && sim::geom::convex_separation(armour[k], shapes[i]) < 0.0;
      };
      bool hit = std::ranges::any_of(loose, cuts);
      if (!hit && !b.finite) {
        for (std::size_t k = 0; k < armour.size() && !hit; ++k) hit = cuts(k);
      } else if (!hit && all.finite && !boxes_apart(b, all)) {
        const std::size_t y1 = cell_of(b.hi.y, all.lo.y, cell_y), x1 = cell_of(b.hi.x, all.lo.x, cell_x);
        for (std::size_t y = cell_of(b.lo.y, all.lo.y, cell_y); y <= y1 && !hit; ++y)
          for (std::size_t x = cell_of(b.lo.x, all.lo.x, cell_x); x <= x1 && !hit; ++x)
            hit = std::ranges::any_of(cells[y * side + x], cuts);
      }
      if (hit) out.push_back(shapes[i]);
    }
    return out;
  }
};

double price_total(const sim::Vehicle& v) {
  double sum = 0.0;
  for (const sim::cost::PriceItem& i : v.price().items) sum += i.price;
  return sum;
}

Vec2 mean_of(std::span<const Vec2> points) {
  Vec2 sum;
  for (const Vec2& p : points) sum += p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

}  // namespace

// The cut and the parts in the way grow the same swept hulls by their own
// margins: the hulls, most of a plan's work, are built once for both.
Cut clear_path(const sim::Blueprint& d, const sim::clear_path::SweptHulls& swept, bool reuse) {
  const SweptShapes shapes(sim::clear_path::grown(swept, cut_margin));
  const sim::Hull uncut = shape_of(d);
  std::vector<std::array<Vec2, 4>> armour;
  for (const auto& [quad, material] : sim::solid_quads(uncut)) armour.push_back(quad);
  const std::vector<Polygon> kept = shapes.cutting(armour);

  Cut out{d, {}, 0.0};
  sim::Blueprint& copy = out.design;
  // Along the rim only: the cut adds no line inside the opening, so there
  // is nothing to tidy after it. The shapes stand the chord allowance and
  // the margin beyond the hulls the turning parts sweep: armour an earlier
  // cut left outside those hulls stays, so that a wider range cuts only
  // what it adds.
  if (!kept.empty())
    out.carved = sim::blueprint::carve(copy.lines, copy.arcs, copy.paints, kept, uncut, sim::blueprint::CutAlong::Rim,
                                       reuse ? std::optional(swept.chord + cut_margin) : std::nullopt);
  // Uncarved, the copy is the design and its shape the one compiled above.
  std::optional<sim::Hull> recut;
  if (out.carved) recut = shape_of(copy);
  const sim::Hull& after = recut ? *recut : uncut;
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

Cut clear_path(const sim::Blueprint& d, std::size_t m, MotionRange range) {
  return clear_path(d, sim::clear_path::sweep_hulls(d, m, range.cw, range.ccw), true);
}

std::vector<Blocking> blocking_parts(const sim::Blueprint& d, const sim::Vehicle& v, std::size_t m,
                                     const sim::clear_path::SweptHulls& swept) {
  const SweptShapes shapes(sim::clear_path::grown(swept, blocking_margin));
  std::vector<Blocking> out;
  const auto test = [&](Picked::Kind kind, std::size_t i, std::string label, std::span<const Vec2> outline) {
    if (shapes.overlap(outline)) out.push_back({Picked::of(kind, i), std::move(label), mean_of(outline)});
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
      if (shapes.overlap(q)) {
        out.push_back({Picked::of(Picked::Kind::Wheel, i), fmt::format("wheel {}", i + 1), d.wheels[i].pos});
        break;
      }
  for (std::size_t i = 0; i < d.doors.size(); ++i) {
    const auto fitted = std::ranges::find_if(v.doors, [&](const sim::CompiledDoor& c) { return c.index == i; });
    if (fitted == v.doors.end()) continue;
    for (const auto& [quad, material] : sim::solid_quads(fitted->hull))
      if (shapes.overlap(quad)) {
        out.push_back({Picked::of(Picked::Kind::Door, i), fmt::format("door {}", i + 1), d.doors[i].pos});
        break;
      }
  }
  for (std::size_t k = 0; k < d.mounts.size(); ++k) {
    if (k == m) continue;
    const Vec2 pivot = d.mounts[k].pivot;
    const double radius = k < v.mounts.size() ? v.mounts[k].radius : 0.0;
    if (shapes.within(pivot, radius))
      out.push_back({Picked::of(Picked::Kind::Mount, k), fmt::format("mount '{}'", d.mounts[k].name), pivot});
  }
  return out;
}

std::vector<Blocking> blocking_parts(const sim::Blueprint& d, const sim::Vehicle& v, std::size_t m,
                                     MotionRange range) {
  return blocking_parts(d, v, m, sim::clear_path::sweep_hulls(d, m, range.cw, range.ccw));
}

}  // namespace motion

// ---- The editor's range of motion ----------------------------------------------------------

namespace {

constexpr double whole_turn_less = sim::whole_circle_from;

double whole_degrees(double radians) {
  return std::round(radians * sim::degrees_per_radian) * sim::degree;
}

}  // namespace

std::optional<MotionRange> EditorState::motion_range(std::size_t mount) const {
  if (motion_drag && motion_drag->mount == mount) return motion_drag->range;
  if (mount >= compiled.vehicle.mounts.size()) return std::nullopt;
  const sim::Traverse& t = compiled.vehicle.mounts[mount].traverse;
  if (t.full_circle) return MotionRange{pi, pi};
  return MotionRange{std::clamp(t.room_neg, 0.0, two_pi), std::clamp(t.room_pos, 0.0, two_pi)};
}

void EditorState::drag_motion_end(std::size_t mount, bool increasing, Vec2 point) {
  if (mount >= design.mounts.size()) return;
  const auto current = motion_range(mount);
  if (!current) return;
  MotionRange range = *current;
  const sim::Mount& m = design.mounts[mount];
  const double f = wrap_angle(sim::maths::atan2(point.y - m.pivot.y, point.x - m.pivot.x) - m.rest_angle);
  if (increasing) range.ccw = whole_degrees(f < 0.0 ? f + two_pi : f);
  else range.cw = whole_degrees(f <= 0.0 ? -f : two_pi - f);
  if (range.cw + range.ccw >= whole_turn_less) range = {pi, pi};
  else range = {std::clamp(range.cw, 0.0, two_pi), std::clamp(range.ccw, 0.0, two_pi)};
  motion_drag = MotionDrag{mount, range};
}

std::shared_ptr<const ClearPlan> EditorState::known_clear_plan(std::size_t mount) const {
  const auto range = motion_range(mount);
  if (!range || mount >= design.mounts.size()) return nullptr;
  if (plan_cache.plan && plan_cache.revision == revision && plan_cache.mount == mount && plan_cache.range == *range)
    return plan_cache.plan;
  return nullptr;
}

bool EditorState::take_clear_plan(std::shared_ptr<const ClearPlan> plan, std::uint64_t at, std::size_t mount,
                                  MotionRange range) {
  if (!plan || at != revision || mount >= design.mounts.size()) return false;
  plan_cache = {std::move(plan), at, mount, range};
  return true;
}

std::shared_ptr<const ClearPlan> EditorState::clear_path_plan(std::size_t mount) const {
  const auto range = motion_range(mount);
  if (!range || mount >= design.mounts.size()) return nullptr;
  if (auto known = known_clear_plan(mount)) return known;
  const sim::clear_path::SweptHulls swept = sim::clear_path::sweep_hulls(design, mount, range->cw, range->ccw);
  auto plan = std::make_shared<ClearPlan>();
  plan->blocking = motion::blocking_parts(design, compiled.vehicle, mount, swept);
  // The cut copy compiled for how far the mount turns then: an earlier
  // cut's slivers left in the path may still stop it a little short (they
  // lie outside what the turning parts sweep between two steps, not always
  // outside the chord allowance), and then the rim is cut whole.
  const auto cut_for = [&](bool reuse) {
    motion::Cut cut = motion::clear_path(design, swept, reuse);
    // Nothing carved, the copy is the design, compiled already for this revision.
    std::optional<sim::Vehicle> recompiled;
    if (cut.carved) recompiled = cut.design.compile_vehicle();
    const sim::Vehicle& after = recompiled ? *recompiled : compiled.vehicle;
    if (mount < after.mounts.size()) {
      plan->traverse = after.mounts[mount].traverse;
    } else {
      plan->traverse = sim::Traverse{};
      plan->traverse.room_neg = pi;
      plan->traverse.room_pos = pi;
      plan->traverse.full_circle = true;
    }
    plan->mass_saved = plan->price_saved = 0.0;
    if (recompiled) {
      plan->mass_saved = compiled.vehicle.full_mass.mass - recompiled->full_mass.mass;
      plan->price_saved = motion::price_total(compiled.vehicle) - motion::price_total(*recompiled);
    }
    plan->design = std::move(cut.design);
    plan->cut = std::move(cut.pieces);
    plan->cut_area = cut.area;
    const sim::Traverse& t = plan->traverse;
    plan->clears = t.full_circle || (range->cw + range->ccw < whole_turn_less && t.room_neg >= range->cw - 0.0001 &&
                                     t.room_pos >= range->ccw - 0.0001);
    return cut.carved;
  };
  if (cut_for(true) && !plan->clears && plan->blocking.empty()) cut_for(false);
  plan_cache = {plan, revision, mount, *range};
  return plan_cache.plan;
}

bool EditorState::clear_motion_path(std::size_t mount) {
  const std::shared_ptr<const ClearPlan> plan = clear_path_plan(mount);
  if (!plan) return false;
  if (!(plan->cut_area > 0.0) || !commit(plan->design)) {
    pending_note = "Nothing cut: no hull armour stands in the path";
    return false;
  }
  return true;
}

}  // namespace client
