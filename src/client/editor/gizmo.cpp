/*
 * Places the move gizmo on the picked part, finds which handle a point hits, and turns or nudges
 * the part in single steps. The hit test rebuilds the gizmo from the same scale, so what is
 * grabbed matches what is drawn. Turning and nudging run a whole drag in one call: start_drag,
 * one_step, settle_drag, then end_interaction. Both refuse while a part drag is in progress, and a
 * live selection takes its own route first.
 */
#include "client/editor/gizmo.hpp"

#include <cmath>

#include "client/editor/editor_state.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

// A live selection shows its gizmo, turns and nudges through the selection's
// moves (selection_drag.cpp). Here: the single picked part.

std::optional<Gizmo> EditorState::gizmo(double s) const {
  if (selection_live()) return selection_gizmo(s);
  const auto p = picked();
  if (!p) return std::nullopt;
  const auto origin = part_anchor_hull(*p);
  if (!origin) return std::nullopt;
  Gizmo g;
  g.origin = *origin;
  g.x_axis = {1.0, 0.0};
  g.y_axis = {0.0, 1.0};
  std::optional<double> seen;  // the direction the part faces, hull frame
  if (p->kind == Picked::Kind::Gun) {
    if (p->index >= design.mounts.size()) return std::nullopt;
    const sim::Mount& m = design.mounts[p->index];
    // A mirrored mount flips only the y arrow: at a rest angle of 90° x is (0, 1), and y is (-1,
    // 0) or, mirrored, (1, 0).
    const double k = m.mirrored ? -1.0 : 1.0;
    const double c = sim::maths::cos(m.rest_angle), sn = sim::maths::sin(m.rest_angle);
    g.x_axis = {c, sn};
    g.y_axis = {-k * sn, k * c};
    // The gun's angle counts from the mount's rest angle, backwards when mirrored: 10° on a rest
    // of 90° faces 100°, or 80° mirrored.
    if (const auto a = part_kind::angle(PartKind::Gun, design, Scope::of_turret(m.turret), p->slot))
      seen = (m.mirrored ? -*a : *a) + m.rest_angle;
  } else {
    if (p->kind == Picked::Kind::Door) {
      if (p->index >= design.doors.size()) return std::nullopt;
      const double b = design.doors[p->index].angle;
      g.x_axis = {sim::maths::cos(b), sim::maths::sin(b)};
      g.y_axis = {-sim::maths::sin(b), sim::maths::cos(b)};
    }
    seen = part_kind::angle(part_kind_of(p->kind), design, Scope::hull(), p->index);
  }
  // Dividing by the scale keeps screen size constant: at 20 points per metre the arrow is 3 m
  // long.
  g.arrow_length = 60.0 / s;
  g.ring_radius = 45.0 / s;
  g.half_size = 6.0 / s;
  g.knob_radius = 6.0 / s;
  if (seen) {
    g.turns = true;
    g.knob = g.origin + Vec2::from_angle(*seen) * g.ring_radius;
  }
  return g;
}

std::optional<Handle> EditorState::hit_handle(Vec2 p, double s) const {
  const auto g = gizmo(s);
  if (!g) return std::nullopt;
  const double r = 6.0 / s;
  // Tested first because the knob, 45 points out, can lie on a 60-point arrow, which would
  // otherwise take the hit.
  if (g->turns && sim::geom::length(p - g->knob) <= g->knob_radius + r / 2.0) return Handle::of(Handle::Kind::Ring);
  const Vec2 d = p - g->origin;
  // Before the arrows, since both start inside this square.
  if (std::fabs(sim::geom::dot(d, g->x_axis)) <= g->half_size + r / 2.0 &&
      std::fabs(sim::geom::dot(d, g->y_axis)) <= g->half_size + r / 2.0)
    return Handle::of(Handle::Kind::Centre);
  if (sim::geom::point_segment_distance(p, g->origin, g->origin + g->x_axis * g->arrow_length) <= r)
    return Handle::of(Handle::Kind::AxisX);
  if (sim::geom::point_segment_distance(p, g->origin, g->origin + g->y_axis * g->arrow_length) <= r)
    return Handle::of(Handle::Kind::AxisY);
  // Size handles come last, so the gizmo wins where they overlap.
  if (const auto h = size_handles(s)) {
    const double half = 8.0 / s;
    for (const auto& [handle, at] : h->handles)
      if (std::fabs(sim::geom::dot(p - at, h->axis_u)) <= half && std::fabs(sim::geom::dot(p - at, h->axis_v)) <= half)
        return handle_of(handle);
  }
  return std::nullopt;
}

bool EditorState::turn_selected(double degrees) {
  if (selection_live()) return turn_selection_by(degrees);
  if (part_drag) return false;
  const auto p = picked();
  if (!p) return false;
  const auto c = part_anchor_hull(*p);
  if (!c) return false;
  // A drag grabbed just right of the anchor: its start bearing is 0.
  const auto d = start_drag(Handle::of(Handle::Kind::Ring), *c + Vec2{1.0, 0.0});
  if (!d) return false;
  const double angle = wrap_angle(d->angle + d->sign * (degrees * sim::degree));
  if (!drag_start) drag_start = design;
  const bool changed = one_step(*d, std::nullopt, true, angle);
  settle_drag(*d);
  // Compared after settling, so the result reflects the settled design.
  const bool result = changed && drag_start && !(*drag_start == design);
  end_interaction();
  return result;
}

bool EditorState::nudge(std::int32_t dx, std::int32_t dy) {
  const double step = grid_step;
  if (selection_live()) return nudge_selection(dx, dy);
  // The negated test also turns away a NaN step.
  if (part_drag || resize_drag || !(step > 0.0)) return false;
  const auto p = picked();
  if (!p) return false;
  const auto c = part_anchor_hull(*p);
  if (!c) return false;
  const auto d = start_drag(Handle::of(Handle::Kind::Centre), *c);
  if (!d) return false;
  // Steps count from the anchor, not from grid lines: with a 0.25 grid, 1.1 nudged by one aims at
  // 1.35.
  Vec2 target{d->anchor.x + dx * step, d->anchor.y + dy * step};
  if (d->on_axis) target.y = d->anchor.y;
  if (!drag_start) drag_start = design;
  const bool changed = one_step(*d, target, false, 0.0);
  settle_drag(*d);
  const bool result = changed && drag_start && !(*drag_start == design);
  end_interaction();
  return result;
}

}  // namespace client
