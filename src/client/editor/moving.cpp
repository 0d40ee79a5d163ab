/*
 * Carries one drag of a picked part from press to release, and routes drags of a selection or a
 * size handle to their own code. begin_move fills a record of how the part stood at the press and
 * keeps the whole design in drag_start. drag_move then works out a new place or angle from that
 * record and writes it to the design, twin included. end_move settles what was moved, while
 * cancel_move puts drag_start back. Places are reckoned in the part's own frame, which for a gun
 * is its turret's, while the pointer comes in hull coordinates.
 */
#include "client/editor/editor_state.hpp"

#include <cmath>

#include "client/editor/snap.hpp"
#include "client/sketch/scope.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Content;
using sim::Pose;
using sim::Vec2;

namespace {

// The frame in which the part's anchor is kept: a gun slot's turret, else the hull.
Scope own_scope(const sim::Blueprint& d, const Picked& p) {
  // A gun whose mount is gone falls through to the hull scope; in_own_frame returns none for it,
  // and that is what stops the drag.
  if (p.kind == Picked::Kind::Gun && p.index < d.mounts.size()) return Scope::of_turret(d.mounts[p.index].turret);
  return Scope::hull();
}

// For a gun, index names the mount and slot the gun within its turret.
std::size_t own_index(const Picked& p) { return p.kind == Picked::Kind::Gun ? p.slot : p.index; }

// A hull point in the part's own frame; none for a gun whose mount is gone.
std::optional<Vec2> in_own_frame(const sim::Blueprint& d, const Picked& p, Vec2 hull) {
  if (p.kind != Picked::Kind::Gun) return hull;
  if (p.index >= d.mounts.size()) return std::nullopt;
  const sim::Mount& m = d.mounts[p.index];
  // Turning comes before the flip: part_anchor_hull flips first and then turns, and this has to
  // undo it in reverse order.
  const Vec2 local = Pose{m.pivot, m.rest_angle}.to_local(hull);
  return Vec2{local.x, m.mirrored ? -local.y : local.y};
}

}  // namespace

// The place of the part's anchor in the hull. A gun's offset is flipped if its mount is mirrored,
// turned by the rest angle and added to the pivot: offset (1, 0.5) on a mirrored mount at (2, 0)
// with rest angle 0 gives (3, -0.5).
std::optional<Vec2> EditorState::part_anchor_hull(const Picked& p) const {
  if (p.kind != Picked::Kind::Gun) return part_kind::anchor(part_kind_of(p.kind), design, Scope::hull(), p.index);
  if (p.index >= design.mounts.size()) return std::nullopt;
  const sim::Mount& m = design.mounts[p.index];
  if (m.turret >= design.turrets.size() || p.slot >= design.turrets[m.turret].guns.size()) return std::nullopt;
  const Vec2 o = design.turrets[m.turret].guns[p.slot].offset;
  return m.pivot + Vec2{o.x, m.mirrored ? -o.y : o.y}.rotated(m.rest_angle);
}

// Builds the drag record without changing the editor. None comes back when nothing is picked, when
// a ring is taken on a part that has no angle, or when the part can't be placed.
std::optional<PartDrag> EditorState::start_drag(Handle h, Vec2 pointer) const {
  const auto p = picked();
  if (!p) return std::nullopt;
  const PartKind kind = part_kind_of(p->kind);
  const Scope own = own_scope(design, *p);
  const auto angle = part_kind::angle(kind, design, own, own_index(*p));
  if (h.kind == Handle::Kind::Ring && !angle) return std::nullopt;
  const auto anchor = part_kind::anchor(kind, design, own, own_index(*p));
  if (!anchor) return std::nullopt;
  const auto centre = part_anchor_hull(*p);
  if (!centre) return std::nullopt;
  const auto q = in_own_frame(design, *p, pointer);
  if (!q) return std::nullopt;
  PartDrag d;
  d.picked = *p;
  if (p->kind == Picked::Kind::Track) {
    d.track_a = design.tracks[p->index].a;
    d.track_b = design.tracks[p->index].b;
  }
  d.twin = find_twin(*p);
  // Keeps the part from jumping to the pointer. With the anchor at (2, 1) and the press at (2.1,
  // 0.9), grab is (-0.1, 0.1), so a pointer at (2.6, 0.9) puts the anchor at (2.5, 1).
  d.grab = *anchor - *q;
  d.anchor = *anchor;
  d.angle = angle.value_or(0.0);
  d.centre = *centre;
  d.start_bearing = sim::maths::atan2(pointer.y - centre->y, pointer.x - centre->x);
  // In a mirrored mount a turn seen in the hull runs the other way in the turret's frame, so the
  // ring's turn is subtracted there.
  d.sign = p->kind == Picked::Kind::Gun && design.mounts[p->index].mirrored ? -1.0 : 1.0;
  d.on_axis = symmetry && part_on_axis(*p);
  d.handle = h;
  return d;
}

// Box and end handles go to resizing before any other check. A live selection is tried before the
// single part, so the part's own drag starts only without one.
bool EditorState::begin_move(Handle h, Vec2 pointer) {
  if (h.kind == Handle::Kind::Box) return begin_resize(SizeHandle::box(h.a, h.b), pointer);
  if (h.kind == Handle::Kind::End) return begin_resize(SizeHandle::end(static_cast<std::uint8_t>(h.a)), pointer);
  if (resize_drag) return false;
  // A live selection moves as a whole, with the selection's own drag.
  if (selection_live()) return begin_selection_drag(h, pointer, false);
  if (part_drag) return false;
  auto d = start_drag(h, pointer);
  if (!d) return false;
  switch (d->picked.kind) {
    case Picked::Kind::Engine:
    case Picked::Kind::Track:
    case Picked::Kind::Tank:
    case Picked::Kind::Arm:
    case Picked::Kind::Rail:
    case Picked::Kind::Door:
    case Picked::Kind::Wheel:
    case Picked::Kind::MedBay:
    case Picked::Kind::Gun:
      break;
    default:
      // Dragging a mount or what rides in one shows every mount at rest.
      reset_mount_states();
  }
  // A start design already held is kept, so cancelling goes back to the earliest state of the
  // interaction.
  if (!drag_start) drag_start = design;
  part_drag = std::move(d);
  return true;
}

// Hands the pointer to whichever drag is live. Resizing takes the opposite flag, one that turns
// snapping off, hence the negation.
bool EditorState::drag_move(Vec2 pointer, bool snap) {
  if (resize_drag) return resize_move(pointer, DragKeys{0.0, false, !snap, false});
  if (sel_drag) return selection_step(pointer, snap);
  if (part_drag) return part_step(pointer, snap);
  return false;
}

// Place and angle are worked out from the values at the press, not from the last step, so rounding
// and snapping don't add up over a long drag.
bool EditorState::part_step(Vec2 pointer, bool snap) {
  PartDrag& d = *part_drag;
  const Scope own = own_scope(design, d.picked);
  const auto q = in_own_frame(design, d.picked, pointer);
  // The part is looked up afresh, since the design may have changed under the drag; if it or its
  // frame is gone the drag is dropped.
  if (!drag_start || !part_kind::anchor(part_kind_of(d.picked.kind), design, own, own_index(d.picked)) || !q) {
    part_drag.reset();
    return false;
  }
  const bool grid = grid_snap && snap && grid_step > 0.0;
  std::optional<Vec2> target;
  bool turn = false;
  double angle = 0.0;
  if (d.handle.kind == Handle::Kind::Ring) {
    const double b = sim::maths::atan2(pointer.y - d.centre.y, pointer.x - d.centre.x);
    const double e = wrap_angle(b - d.start_bearing);
    // The turn nearest the last one, so that it grows past a half turn smoothly.
    d.turned = e + std::round((d.turned - e) / two_pi) * two_pi;
    angle = d.angle + d.sign * d.turned;
    // The resulting angle is snapped, not the amount turned: a part at 3 degrees turned by 4 goes
    // to 5, not to 8.
    if (snap) angle = on_grid(angle, five_degrees);
    angle = wrap_angle(angle);
    turn = true;
  } else {
    Vec2 at = *q + d.grab;
    // Axis handles hold the other coordinate at its value from the press. The axes are those of
    // the part's own frame, so a gun slides along its turret's axes.
    if (d.handle.kind == Handle::Kind::AxisX) {
      at = {grid ? on_grid(at.x, grid_step) : at.x, d.anchor.y};
    } else if (d.handle.kind == Handle::Kind::AxisY) {
      at = {d.anchor.x, grid ? on_grid(at.y, grid_step) : at.y};
    } else if (snap) {
      at = snap_free(d.picked, at);
    }
    // Comes after snapping, so that no snap can lift an axis part off the axis.
    if (d.on_axis) at.y = d.anchor.y;
    target = at;
  }
  const std::pair<Vec2, double> wrote{target.value_or(Vec2{}), angle};
  // Pointer moves that lead to the same snapped place or angle stop here, without another edit.
  if (d.last && *d.last == wrote) return false;
  d.last = wrote;
  return one_step(d, target, turn, angle);
}

// Writes part and twin into one copy and applies it once, so the design is not seen with only one
// of the two moved.
bool EditorState::one_step(const PartDrag& d, std::optional<Vec2> target, bool turn, double angle) {
  sim::Blueprint copy = design;
  select::write_part(copy, d, d.picked, target, turn, angle, false);
  // A hull station dragged onto the axis leaves its twin where it stands:
  // both would stand on one spot.
  const bool station_on_axis = d.picked.kind == Picked::Kind::Station && d.picked.index < design.stations.size() &&
                               !design.stations[d.picked.index].mount && target &&
                               std::fabs(target->y) < axis_tolerance;
  if (d.twin && !station_on_axis) select::write_part(copy, d, *d.twin, target, turn, angle, true);
  return apply_edit(std::move(copy));
}

// Settles the part and its twin together at the end of the drag. Without a start design there is
// nothing to settle.
void EditorState::settle_drag(const PartDrag& d) {
  if (!drag_start) return;
  std::vector<Picked> moved{d.picked};
  if (d.twin) moved.push_back(*d.twin);
  const auto [contents, outlines] = drop_parts(design, moved);
  settle_moved(contents, outlines);
}

// Ends whichever drag is live. The resize and selection branches return before end_interaction,
// which is reached only after a part drag or when none of the three is live.
void EditorState::end_move() {
  if (resize_drag) {
    if (auto note = end_resize()) pending_note = std::move(*note);
    return;
  }
  if (sel_drag) {
    end_selection_drag();
    return;
  }
  if (part_drag) {
    // The record is moved out first, because settle_drag still reads it after part_drag has been
    // cleared.
    const PartDrag d = std::move(*part_drag);
    part_drag.reset();
    settle_drag(d);
  }
  end_interaction();
}

// Drops the one live drag and puts the design back as it was before it. False means there was no
// drag to cancel.
bool EditorState::cancel_move() {
  std::optional<Selection> selected_before;  // a selection drag's, put back with the design
  bool part = false;
  if (resize_drag) resize_drag.reset();
  else if (sel_drag) selected_before = std::move(sel_drag->selection), sel_drag.reset();
  else if (machine_drag) machine_drag.reset();
  else if (door_drag) door_drag.reset();
  else if (part_drag) part_drag.reset(), part = true;
  else return false;
  if (drag_start) {
    sim::Blueprint back = std::move(*drag_start);
    drag_start.reset();
    drag_mounts.reset();
    drag_vehicle.reset();
    if (!part) {
      restore(std::move(back));
    } else {
      // A part drag moved one part (and its twin) and nothing else: what it
      // put back needs its derived data again, not the picks and the
      // mounts' angles set afresh.
      back.name = design.name;
      // The name was carried over just above, so a difference in name alone doesn't count; an
      // unchanged design keeps its derived data.
      if (!(back == design)) {
        design = std::move(back);
        invalidate();
      }
    }
  }
  // Done once the old design is back, since a selection holds indices into that design's lists.
  if (selected_before) selection = std::move(*selected_before);
  return true;
}

// The handle held by a part, resize or selection drag. Machine and door drags give none here,
// though cancel_move ends them too.
std::optional<Handle> EditorState::dragging() const {
  if (part_drag) return part_drag->handle;
  if (resize_drag) return handle_of(resize_drag->handle);
  if (sel_drag) return sel_drag->mode;
  return std::nullopt;
}

}  // namespace client
