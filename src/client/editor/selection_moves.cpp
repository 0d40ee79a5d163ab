// Rigid changes of the live selection: maps between the hull and the open
// turret, the selection's anchor, one undoable move with its settling, the
// flips and the start of a drag.
#include "client/selection/moves.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

// ---- The editor's moves ----------------------------------------------------------------------

Affine EditorState::motion_in_scope(const Affine& t) const {
  // In the hull, or when no listed mount is open, there is no turret frame to carry the map
  // through, so it comes back unchanged.
  if (scope.is_hull() || !mount || *mount >= design.mounts.size()) return t;
  const Affine f = select::scope_frame(design, scope, mount);
  // A = f's linear part inverted (it turns and may mirror, so its transpose).
  const auto a = [&](Vec2 v) { return Vec2{f.x_axis.x * v.x + f.x_axis.y * v.y, f.y_axis.x * v.x + f.y_axis.y * v.y}; };
  // Axes are directions, so only the linear part of the map applies to them. Its offset enters
  // once, through the point p below.
  const auto l = [&](Vec2 v) { return t.x_axis * v.x + t.y_axis * v.y; };
  const Vec2 p = f.offset;
  // Applies the frame, then the map, then the frame undone. With a frame at (2, 0) turned a
  // quarter, x_axis (0, 1) and y_axis (-1, 0), a left-right flip about x = 2 becomes {(1, 0), (0,
  // -1), (0, 0)}, an up-down flip in the turret's own coordinates.
  return {a(l(f.x_axis)), a(l(f.y_axis)), a(t.apply(p) - p)};
}

std::optional<Vec2> EditorState::anchor_of(const Selection& sel) const {
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  std::vector<Vec2> points = main_points(sel);
  for (const std::size_t i : sel.arcs)
    if (i < drawing->arcs->size())
      for (const Vec2& p : (*drawing->arcs)[i].points()) points.push_back(p);
  for (const SelPart& p : sel.parts)
    for (const Vec2& q : part_kind::box_points(part_kind_of(p.kind), design, scope, p.index)) points.push_back(q);
  if (points.empty()) return std::nullopt;
  // A lone point is its own anchor and is not rounded to the grid.
  if (points.size() == 1) return points[0];
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const Vec2& p : points) {
    // Each coordinate is tested by itself, so a NaN in x does not keep the point's y out of the
    // box.
    if (!std::isnan(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    if (!std::isnan(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  Vec2 c{(x0 + x1) / 2.0, (y0 + y1) / 2.0};
  if (grid_snap && grid_step > 0.0) c = on_grid(c, grid_step);
  return c;
}

namespace {

// The sketch's items a failed settle names, as the player reads them.
std::string settle_refusal(const sim::Blueprint& d, Scope scope, const std::vector<sketch::Source>& items) {
  // A turret index past the end gives null, which leads to the general sentence below instead of a
  // read out of range.
  const sim::Sketch* sketch = scope.is_hull() ? &d.sketch
                              : *scope.turret < d.turrets.size() ? &d.turrets[*scope.turret].sketch
                                                                 : nullptr;
  const std::vector<std::string> names = sketch ? sketching::item_names(*sketch, items) : std::vector<std::string>{};
  if (names.empty()) return "the sketch's constraints and dimensions do not allow it";
  return fmt::format("the sketch's {} would no longer hold", fmt::join(names, ", "));
}

}  // namespace

bool EditorState::move_selection_once(const Affine& map) {
  if (sel_drag || part_drag) return false;
  const auto plan = selection_plan(true);
  if (!plan) return false;
  const auto t = plan->allow(map);
  // From here on the map is the one the plan allowed, not the one passed in. A move that comes to
  // nothing stops here and leaves no undo step.
  if (!t || select::is_identity(*t, 1e-12)) return false;
  const sim::Blueprint before = design;
  sim::Blueprint next = plan->apply(before, *t);
  // A move the sketch cannot follow says so: a bare refusal would leave the
  // player guessing (a flip would only say it cannot flip this way).
  if (const auto settled = sketching::settle_in(next, scope, before); !settled) {
    pending_note = fmt::format("Not moved: {}", settle_refusal(before, scope, settled.error()));
    return false;
  }
  // The losses are read from the design before the move, while the settling changes only the
  // candidate, so a refusal leaves the live design as it was.
  const auto [stores, others] = plan->dropped(before);
  if (const auto refused = settle_sel_next(next, stores, others)) {
    pending_note = fmt::format("Not moved: {}", *refused);
    return false;
  }
  // The selection must be worked out before commit, which takes next by move. It is cleaned
  // together with the design so that both still agree.
  Selection sel = followed_selection(selection, before, next);
  select::clean(next, scope, sel);
  // The facts have to be taken before commit, because note_losses needs the state from before the
  // edit.
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  const bool ok = commit(std::move(next));
  note_losses(was);
  selection = std::move(sel);
  fix_armour_selection();
  return ok;
}

// Returns the reason for a refusal, or nullopt when the settling went through. It edits next in
// place, and on a refusal next may already be changed, so the caller must drop it.
std::optional<std::string> EditorState::settle_sel_next(sim::Blueprint& next, std::span<const sim::Content> stores,
                                                        std::span<const SelPart> others) {
  std::vector<Picked> picks;
  for (const SelPart& p : others)
    if (const auto picked = sel_part_picked(p)) picks.push_back(*picked);
  auto settled = settle(next, stores);
  if (!settled) return settled.error();
  std::vector<std::string> notes = std::move(*settled);
  for (const HullOutline& o : drop_parts(next, picks).second)
    if (auto note = cannot_carry_note(next, o.kind, o.points)) notes.push_back(std::move(*note));
  if (!notes.empty()) pending_note = fmt::format("{}", fmt::join(notes, "; "));
  return std::nullopt;
}

bool EditorState::flip_selection(bool left_right) {
  if (!selection_live()) return false;
  const auto anchor = anchor_of(selection);
  if (!anchor) return false;
  // The flip is built about the hull's axes and only then mapped into the scope, so left and right
  // mean the same for a turned turret.
  const Vec2 c = scope_to_hull(*anchor);
  // Sends x to 2c - x and keeps y: with c.x = 3, a point at x = 5 lands at 1.
  const Affine flip = left_right ? Affine{{-1.0, 0.0}, {0.0, 1.0}, {2.0 * c.x, 0.0}}
                                 : Affine{{1.0, 0.0}, {0.0, -1.0}, {0.0, 2.0 * c.y}};
  return move_selection_once(motion_in_scope(flip));
}

bool EditorState::begin_selection_drag(Handle mode, Vec2 pointer, bool grab) {
  if (sel_drag || part_drag) return false;
  auto plan = selection_plan(true);
  if (!plan) return false;
  // A selection that touches the mirror axis cannot be turned, the same rule selection_can_turn
  // applies.
  if (mode.kind == Handle::Kind::Ring && plan->touches_axis) return false;
  if (!selection_live()) return false;
  const auto anchor = anchor_of(selection);
  if (!anchor) return false;
  const Vec2 grab_point = to_scope(pointer);
  Vec2 handle = *anchor;
  if (grab) {
    std::vector<Vec2> candidates = main_points(selection);
    for (const Vec2& c : full_circle_centres(selection)) candidates.push_back(c);
    // Parts that move only as mirror twins are left out, so the handle lies on something the
    // player selected.
    for (const auto& [p, motion] : plan->parts)
      if (motion == Motion::Moved)
        if (const auto a = part_kind::anchor(part_kind_of(p.kind), design, scope, p.index)) candidates.push_back(*a);
    double best = std::numeric_limits<double>::infinity();
    for (const Vec2& c : candidates)
      if (const double d = sim::geom::length(c - grab_point); d < best) best = d, handle = c;
  }
  SelDrag d;
  d.selection = selection;
  d.snaps = static_snaps(*plan);
  // The plan is moved away here, so the snaps and the candidates above have to be read from it
  // first.
  d.plan = std::move(*plan);
  d.start = std::make_shared<const sim::Blueprint>(design);
  d.grab = grab_point;
  d.handle = handle;
  d.anchor = *anchor;
  d.anchor_world = scope_to_hull(*anchor);
  // The angle is taken in hull coordinates, where both the pointer and anchor_world lie, and not
  // from the scope's grab point.
  d.grab_angle = sim::maths::atan2(pointer.y - d.anchor_world.y, pointer.x - d.anchor_world.x);
  d.grabbed = grab || (selection.nodes.size() == 1 && selection.lines.empty() && selection.arcs.empty() &&
                       selection.parts.empty());
  d.mode = mode;
  reset_mount_states();
  // A start design that is already held is kept, so it still marks where the interaction began.
  if (!drag_start) drag_start = design;
  sel_drag = std::move(d);
  return true;
}

bool EditorState::grab_selection(Vec2 pointer) {
  if (!selection_live()) return false;
  return begin_selection_drag(Handle::of(Handle::Kind::Centre), pointer, true);
}

}  // namespace client
