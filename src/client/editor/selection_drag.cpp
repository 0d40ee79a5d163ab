// The selection's drag after its start: each step rebuilt from the design
// as the drag began, its end with the cleaning and settling that make it one
// undo step; and the selection's gizmo, typed turns and nudges.
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "client/selection/clean.hpp"
#include "client/sketch/settling.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace {

// Compares two maps by their axes and offset, with a tiny tolerance for rounding, so that
// selection_step() can skip a rebuild that would change nothing.
bool close_maps(const Affine& a, const Affine& b) {
  return sim::geom::length(a.x_axis - b.x_axis) <= 1e-12 && sim::geom::length(a.y_axis - b.y_axis) <= 1e-12 &&
         sim::geom::length(a.offset - b.offset) <= 1e-12;
}

}  // namespace

// Needs a drag in progress, since sel_drag is read unchecked. The motion is worked out anew from
// the drag's start and applied to the starting design, so rounding does not build up from step to
// step.
bool EditorState::selection_step(Vec2 pointer, bool snap) {
  SelDrag d = std::move(*sel_drag);
  sel_drag.reset();
  // Without a starting design the drag ends here, as sel_drag is already empty. Each later exit
  // puts it back.
  if (!drag_start || !d.start) return false;
  Affine motion;
  if (d.mode.kind == Handle::Kind::Ring) {
    const double b = sim::maths::atan2(pointer.y - d.anchor_world.y, pointer.x - d.anchor_world.x);
    // Last turn 170 degrees, pointer now at -170: the difference of 340 rounds to one full turn,
    // giving 190 instead of a jump back.
    const double e = wrap_angle(b - d.grab_angle);
    // The turn nearest the last one, so that it grows past a half turn smoothly.
    d.turned = e + std::round((d.turned - e) / two_pi) * two_pi;
    // Only the applied turn is snapped. The raw one is kept as the reference for the next step.
    d.turn = snap ? on_grid(d.turned, five_degrees) : d.turned;
    motion = motion_in_scope(Affine::turn_about(d.anchor_world, d.turn));
  } else {
    // Where the handle would be if it kept its distance from the pointer: handle (10, 0), grabbed
    // at (11, 1), pointer at (15, 1) gives (14, 0).
    const Vec2 k = to_scope(pointer) - d.grab + d.handle;
    const bool grid = grid_snap && snap && grid_step > 0.0;
    Vec2 target = k;
    if (d.mode.kind == Handle::Kind::AxisX) {
      target = {grid ? on_grid(k.x, grid_step) : k.x, d.handle.y};
    } else if (d.mode.kind == Handle::Kind::AxisY) {
      target = {d.handle.x, grid ? on_grid(k.y, grid_step) : k.y};
    } else if (snap) {
      const double r = d.grabbed ? snap_radius : 0.0;
      std::optional<Vec2> best;
      double best_d = 0.0;
      for (const Vec2& s : d.snaps)
        if (const double dist = sim::geom::length(s - k); dist <= r && (!best || dist < best_d)) best = s, best_d = dist;
      // A snap point within reach wins over the grid.
      if (best) target = *best;
      else if (grid_snap && grid_step > 0.0) target = {on_grid(k.x, grid_step), on_grid(k.y, grid_step)};
    }
    motion = Affine::translation(target - d.handle);
  }
  // A motion the plan does not allow at all becomes the identity, which puts the selection back
  // where the drag began.
  motion = d.plan.allow(motion).value_or(Affine::identity());
  if (d.applied && close_maps(*d.applied, motion)) {
    sel_drag = std::move(d);
    return false;
  }
  // Recorded before settling, so a motion that fails to settle is not tried again while the
  // pointer rests.
  d.applied = motion;
  d.transform = motion;
  sim::Blueprint next = d.plan.apply(*d.start, motion);
  if (!sketching::settle_in(next, scope, *d.start, &design)) {
    sel_drag = std::move(d);
    return false;
  }
  // Worked out while next is still whole, as the following line moves it away.
  Selection followed = followed_selection(d.selection, *d.start, next);
  const bool changed = apply_edit(std::move(next));
  selection = std::move(followed);
  sel_drag = std::move(d);
  return changed;
}

void EditorState::end_selection_drag() {
  SelDrag d = std::move(*sel_drag);
  sel_drag.reset();
  if (drag_start && d.start) {
    // Cleaning works on copies, so design and selection change together or not at all.
    sim::Blueprint cleaned = design;
    Selection sel = selection;
    if (select::clean(cleaned, scope, sel)) {
      apply_edit(std::move(cleaned));
      selection = std::move(sel);
    }
    const auto [stores, others] = d.plan.dropped(*d.start);
    // If the drops cannot be settled, the selection from the drag's beginning returns.
    if (!settle_sel_drops(stores, others)) selection = d.selection;
  }
  end_interaction();
}

std::optional<Gizmo> EditorState::selection_gizmo(double s) const {
  Vec2 origin;
  double shown_turn = 0.0;
  bool turns = false;
  if (sel_drag) {
    // During a drag the gizmo follows the starting anchor through the applied motion instead of
    // being worked out again from the changed drawing.
    origin = sel_drag->transform.apply(sel_drag->anchor);
    shown_turn = sel_drag->turn;
    turns = !sel_drag->plan.touches_axis;
  } else {
    const auto anchor = anchor_of(selection);
    if (!anchor) return std::nullopt;
    origin = *anchor;
    turns = selection_can_turn();
  }
  const Affine frame = select::scope_frame(design, scope, mount);
  Gizmo g;
  g.origin = frame.apply(origin);
  g.x_axis = frame.x_axis;
  g.y_axis = frame.y_axis;
  // Sizes shrink as s grows: at s = 2 the arrows are 30 long and the ring's radius is 22.5. s must
  // not be zero.
  g.arrow_length = 60.0 / s;
  g.ring_radius = 45.0 / s;
  g.half_size = 6.0 / s;
  g.knob_radius = 6.0 / s;
  g.turns = turns;
  if (turns) {
    // Half way between the arrows, following the turn while it is dragged.
    Vec2 d = g.x_axis + g.y_axis;
    const double n = sim::geom::length(d);
    // Axes that cancel out would mean dividing by zero; the knob then sits on the origin.
    d = n < 1e-12 ? Vec2{} : d * (1.0 / n);
    g.knob = g.origin + d.rotated(shown_turn) * g.ring_radius;
  }
  return g;
}

bool EditorState::turn_selection_by(double degrees) {
  if (selection.parts.size() == 1 && selection.nodes.empty() && selection.lines.empty() && selection.arcs.empty())
    return false;
  const auto anchor = anchor_of(selection);
  if (!anchor) return false;
  // The turn is built in the hull's frame and then converted, so the centre has to be in that
  // frame too.
  const Vec2 c = scope_to_hull(*anchor);
  return move_selection_once(motion_in_scope(Affine::turn_about(c, degrees * sim::degree)));
}

bool EditorState::nudge_selection(std::int32_t dx, std::int32_t dy) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(grid_step > 0.0)) return false;
  const Vec2 v{dx * grid_step, dy * grid_step};
  return move_selection_once(motion_in_scope(Affine::translation(v)));
}

}  // namespace client
