#include "client/editor/motion.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/carried.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/vehicle/vehicle.hpp"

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

bool overlaps(std::span<const Vec2> outline, std::span<const Polygon> shapes) {
  if (outline.size() < 3) return false;
  return std::ranges::any_of(shapes, [&](const Polygon& s) { return sim::geom::convex_separation(outline, s) < 0.0; });
}

Vec2 mean_of(std::span<const Vec2> points) {
  Vec2 sum;
  for (const Vec2& p : points) sum += p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

}  // namespace

Cut clear_path(const sim::Blueprint& d, std::size_t m, MotionRange range) {
  const std::vector<Polygon> shapes = sim::clear_path::sweep_shapes(d, m, range.cw, range.ccw, cut_margin);
  const sim::Hull uncut = shape_of(d);
  std::vector<std::array<Vec2, 4>> armour;
  for (const auto& [quad, material] : sim::solid_quads(uncut)) armour.push_back(quad);
  const std::vector<Polygon> kept = sim::clear_path::cutting_armour(shapes, armour);

  Cut out{d, {}, 0.0};
  sim::Blueprint& copy = out.design;
  const std::size_t old_lines = copy.lines.size();
  if (!kept.empty() && sim::blueprint::carve(copy.lines, copy.arcs, copy.paints, kept, copy.materials)) {
    const sim::Hull carved = shape_of(copy);
    for (std::size_t k = old_lines; k < copy.lines.size();) {
      const sim::StructLine& l = copy.lines[k];
      const Vec2 along = l.b - l.a;
      const double length = sim::geom::length(along);
      if (length > 1e-9) {
        const Vec2 middle = (l.a + l.b) * 0.5;
        const Vec2 n = Vec2{-along.y, along.x} * (0.001 / length);
        if (carved.material_at(middle + n).value == 0 && carved.material_at(middle - n).value == 0) {
          copy.lines.erase(copy.lines.begin() + static_cast<std::ptrdiff_t>(k));
          continue;
        }
      }
      ++k;
    }
    sim::blueprint::prune_marks(copy.lines, copy.arcs, copy.paints);
  }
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

std::vector<Blocking> blocking_parts(const sim::Blueprint& d, const sim::Vehicle& v, std::size_t m,
                                     MotionRange range) {
  const std::vector<Polygon> shapes = sim::clear_path::sweep_shapes(d, m, range.cw, range.ccw, blocking_margin);
  std::vector<Blocking> out;
  const auto test = [&](Picked::Kind kind, std::size_t i, std::string label, std::span<const Vec2> outline) {
    if (overlaps(outline, shapes)) out.push_back({Picked::of(kind, i), std::move(label), mean_of(outline)});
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
      if (overlaps(q, shapes)) {
        out.push_back({Picked::of(Picked::Kind::Wheel, i), fmt::format("wheel {}", i + 1), d.wheels[i].pos});
        break;
      }
  for (std::size_t i = 0; i < d.doors.size(); ++i) {
    const auto fitted = std::ranges::find_if(v.doors, [&](const sim::CompiledDoor& c) { return c.index == i; });
    if (fitted == v.doors.end()) continue;
    for (const auto& [quad, material] : sim::solid_quads(fitted->hull))
      if (overlaps(quad, shapes)) {
        out.push_back({Picked::of(Picked::Kind::Door, i), fmt::format("door {}", i + 1), d.doors[i].pos});
        break;
      }
  }
  for (std::size_t k = 0; k < d.mounts.size(); ++k) {
    if (k == m) continue;
    const Vec2 pivot = d.mounts[k].pivot;
    const double radius = k < v.mounts.size() ? v.mounts[k].radius : 0.0;
    if (std::ranges::any_of(shapes, [&](const Polygon& s) { return sim::geom::point_convex_distance(pivot, s) < radius; }))
      out.push_back({Picked::of(Picked::Kind::Mount, k), fmt::format("mount '{}'", d.mounts[k].name), pivot});
  }
  return out;
}

}  // namespace motion

// ---- The editor's range of motion ----------------------------------------------------------

namespace {

constexpr double whole_turn_less = 6.283185306179586;

double whole_degrees(double radians) {
  return std::round(radians * 57.29577951308232) * 0.017453292519943295;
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

std::shared_ptr<const ClearPlan> EditorState::clear_path_plan(std::size_t mount) const {
  const auto range = motion_range(mount);
  if (!range || mount >= design.mounts.size()) return nullptr;
  if (plan_cache.plan && plan_cache.revision == revision && plan_cache.mount == mount && plan_cache.range == *range)
    return plan_cache.plan;
  motion::Cut cut = motion::clear_path(design, mount, *range);
  auto plan = std::make_shared<ClearPlan>();
  plan->blocking = motion::blocking_parts(design, compiled.vehicle, mount, *range);
  const sim::Vehicle after = cut.design.compile_vehicle();
  if (mount < after.mounts.size()) {
    plan->traverse = after.mounts[mount].traverse;
  } else {
    plan->traverse = sim::Traverse{};
    plan->traverse.room_neg = pi;
    plan->traverse.room_pos = pi;
    plan->traverse.full_circle = true;
  }
  plan->design = std::move(cut.design);
  plan->cut = std::move(cut.pieces);
  plan->cut_area = cut.area;
  const sim::Traverse& t = plan->traverse;
  plan->clears = t.full_circle || (range->cw + range->ccw < whole_turn_less && t.room_neg >= range->cw - 0.0001 &&
                                   t.room_pos >= range->ccw - 0.0001);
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
