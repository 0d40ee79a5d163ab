// Rescaling the live selection: its box and handles, a handle drag rebuilt
// from the design as it began at every step, and the typed scale as one
// undo step.
#include "client/selection/rescale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/snap.hpp"
#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

// ---- The box and its handles ------------------------------------------------------------------

namespace {

// x by `hx` and y by `hy` on the box: -1 its minimum, 0 its middle, 1 its maximum.
Vec2 on_box(Vec2 lo, Vec2 hi, int hx, int hy) {
  // With lo = 2 and hi = 6, side -1 gives 2, 0 gives 4 and 1 gives 6. Negating a handle's two
  // numbers therefore gives the point opposite it.
  const auto side = [](double a, double b, int s) { return s < 0 ? a : s > 0 ? b : (a + b) / 2.0; };
  return {side(lo.x, hi.x, hx), side(lo.y, hi.y, hy)};
}

// Whether some arc of the scope moves whole under the plan.
bool moves_arcs_whole(const sim::Blueprint& design, const Plan& plan) {
  const auto drawing = drawing_in(design, plan.scope);
  if (!drawing) return false;
  // One such arc is enough to hold the whole selection to equal factors, because a circle scaled
  // unevenly is no longer a circle.
  for (std::size_t i = 0; i < drawing->arcs->size(); ++i)
    if (const Motion m = plan.arc_motion(i, (*drawing->arcs)[i]); m == Motion::Moved || m == Motion::Mirrored)
      return true;
  return false;
}

std::string factor_text(double f) { return expr::format_number(f, 4); }

// The points that bound an arc: its ends and the points of its circle
// farthest along x and y that it reaches. Its chords fall short of those (a
// circle 1.4 m across drawn by them measures 1.3999 m), and a size typed for
// the box would then scale it by 1.00007.
void add_arc_bounds(const sim::StructArc& a, std::vector<Vec2>& out) {
  const std::vector<Vec2> chords = a.points();
  if (chords.empty()) return;
  const double quarter = std::numbers::pi / 2.0;
  const Vec2 extremes[4] = {{a.radius, 0.0}, {0.0, a.radius}, {-a.radius, 0.0}, {0.0, -a.radius}};
  if (a.is_full_circle()) {
    for (const Vec2& e : extremes) out.push_back(a.center + e);
    return;
  }
  out.push_back(chords.front());
  out.push_back(chords.back());
  // Counts the quarter turns that the arc passes. From 0.5 with a sweep of 3.0 it ends at 3.5, so
  // first is 1 and last is 2: the top and the left of the circle.
  const double first = std::ceil(a.start / quarter), last = std::floor((a.start + a.sweep) / quarter);
  // Four quarters cover the circle, so the loop stops there however long the sweep is.
  for (double k = first; k <= last && k - first < 4.0; k += 1.0) {
    // fmod keeps the sign, so a negative quarter is brought back into 0 to 3: k = -1 becomes 3,
    // the bottom point.
    const double turn = std::fmod(k, 4.0);
    out.push_back(a.center + extremes[static_cast<std::size_t>(turn < 0.0 ? turn + 4.0 : turn)]);
  }
}

}  // namespace

std::optional<std::pair<Vec2, Vec2>> EditorState::scale_box() const {
  if (!selection_live()) return std::nullopt;
  const auto drawing = drawing_in(design, scope);
  if (!drawing) return std::nullopt;
  std::vector<Vec2> points = main_points(selection);
  for (const std::size_t i : selection.arcs)
    if (i < drawing->arcs->size()) add_arc_bounds((*drawing->arcs)[i], points);
  for (const SelPart& p : selection.parts)
    for (const Vec2& q : part_kind::box_points(part_kind_of(p.kind), design, scope, p.index)) points.push_back(q);
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const Vec2& p : points) {
    if (!std::isnan(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    if (!std::isnan(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // One flat side is allowed, as for a single straight line, but not two. An empty list leaves the
  // limits inside out and is refused by the same test.
  if (!(x1 - x0 > 1e-6) && !(y1 - y0 > 1e-6)) return std::nullopt;
  return std::pair{Vec2{x0, y0}, Vec2{x1, y1}};
}

std::vector<ScaleHandle> EditorState::scale_handles() const {
  const auto box = scale_box();
  if (!box) return {};
  const auto plan = selection_plan(false);
  const bool rigid = plan && moves_arcs_whole(design, *plan);
  const auto [lo, hi] = *box;
  const bool thin_x = !(hi.x - lo.x >= 1e-6), thin_y = !(hi.y - lo.y >= 1e-6);
  constexpr std::int8_t sides[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const Affine frame = select::scope_frame(design, scope, mount);
  std::vector<ScaleHandle> out;
  for (const auto& [hx, hy] : sides) {
    // A corner needs extent both ways. A side handle would stretch one way only, so with rigid
    // arcs it is offered only when the other way is flat.
    const bool offered = hx != 0 && hy != 0 ? !thin_x && !thin_y
                         : hy == 0           ? !thin_x && (thin_y || !rigid)
                                             : !thin_y && (thin_x || !rigid);
    // The box is in the scope's coordinates, and the frame carries each handle out to where the
    // turret stands in the hull.
    if (offered) out.push_back({hx, hy, frame.apply(on_box(lo, hi, hx, hy))});
  }
  return out;
}

std::optional<ScaleDrag> EditorState::begin_scale(std::int8_t hx, std::int8_t hy) {
  if (sel_drag || part_drag) return std::nullopt;
  const auto box = scale_box();
  if (!box) return std::nullopt;
  auto plan = selection_plan(true);
  if (!plan) return std::nullopt;
  ScaleDrag d;
  d.rigid_arcs = moves_arcs_whole(design, *plan);
  // The point opposite the handle stays put, found by negating both of the handle's sides.
  d.pivot = on_box(box->first, box->second, -hx, -hy);
  // With the pivot on the axis, points on it keep y = 0 and the two halves stay mirror images.
  if (plan->touches_axis) d.pivot.y = 0.0;
  // Set only after the refusals above, so a scale that cannot begin leaves no start design behind.
  if (!drag_start) drag_start = design;
  d.selection = selection;
  d.plan = std::move(*plan);
  d.start = std::make_shared<const sim::Blueprint>(design);
  d.box_min = box->first;
  d.box_max = box->second;
  d.hx = hx;
  d.hy = hy;
  return d;
}

void EditorState::drag_scale(ScaleDrag& d, Vec2 pointer, bool uniform, bool from_centre, bool snap) {
  if (!drag_start || !d.start) return;
  // Worked out afresh at each step, because from_centre may change during the drag.
  Vec2 pivot = from_centre ? on_box(d.box_min, d.box_max, 0, 0) : on_box(d.box_min, d.box_max, -d.hx, -d.hy);
  if (d.plan.touches_axis) pivot.y = 0.0;
  const Vec2 h = on_box(d.box_min, d.box_max, d.hx, d.hy);
  // The pointer is taken into the scope first, so the rounding below follows the scope's own grid.
  Vec2 p = to_scope(pointer);
  if (snap && grid_snap && grid_step > 0.0)
    p = on_grid(p, grid_step);
  const auto factor = [](int side, double at, double handle, double centre) {
    // A side the handle does not pull, or a handle that lies on the pivot, keeps its size instead
    // of dividing by nearly zero.
    if (side == 0 || std::fabs(handle - centre) < 1e-9) return 1.0;
    const double f = (at - centre) / (handle - centre);
    // With the pivot at 0 and the handle at 4, a pointer at 6 gives 1.5. A pointer beyond the
    // pivot gives a negative factor, which the clamp raises to 0.02, so a scale never flips the
    // selection.
    return std::isfinite(f) ? std::clamp(f, 0.02, 50.0) : 1.0;
  };
  const double sx = factor(d.hx, p.x, h.x, pivot.x), sy = factor(d.hy, p.y, h.y, pivot.y);
  const bool same_both = uniform || d.rigid_arcs;
  Vec2 f;
  if (d.hy == 0) f = same_both ? Vec2{sx, sx} : Vec2{sx, 1.0};
  else if (d.hx == 0) f = same_both ? Vec2{sy, sy} : Vec2{1.0, sy};
  else if (!same_both) f = {sx, sy};
  else {
    // The way that differs more from 1 leads: with sx = 1.2 and sy = 0.7 both become 0.7.
    const double k = std::fabs(sy - 1.0) > std::fabs(sx - 1.0) ? sy : sx;
    f = {k, k};
  }
  if (d.last && std::fabs(d.last->factors.x - f.x) < 1e-12 && std::fabs(d.last->factors.y - f.y) < 1e-12 &&
      sim::geom::length(d.last->pivot - pivot) < 1e-12)
    return;
  // Remembered before the settling, so a step that the sketch refuses is not tried again while the
  // pointer gives the same factors.
  d.last = ScaleStep{f, pivot};
  // Each step starts from the design as the drag began, so rounding does not add up and returning
  // the pointer returns the shape.
  sim::Blueprint next = d.plan.apply_scaled(*d.start, select::scale_about(f, pivot));
  if (const auto drawn = drawing_in(*d.start, scope))
    rescale::rescale_dimensions(next, scope, d.plan.whole_pieces(*drawn->lines, *drawn->arcs));
  // If the sketch cannot follow, the design keeps the last step that worked, and factors and pivot
  // below keep matching it.
  if (!sketching::settle_in(next, scope, *d.start, &design)) return;
  d.factors = f;
  d.pivot = pivot;
  // next was built from the start design, so the selection is followed from the drag's start and
  // not from the live one.
  Selection sel = followed_selection(d.selection, *d.start, next);
  apply_edit(std::move(next));
  selection = std::move(sel);
}

void EditorState::end_scale(const ScaleDrag& d) {
  if (drag_start && d.start) {
    // Cleaning runs on copies, and they replace the live design and selection only when something
    // changed.
    sim::Blueprint cleaned = design;
    Selection sel = selection;
    if (select::clean(cleaned, scope, sel)) {
      apply_edit(std::move(cleaned));
      selection = std::move(sel);
    }
    const auto [stores, others] = d.plan.dropped(*d.start);
    const Selection kept = selection;
    // The revision shows whether the settling edited the design. If it did not, the selection from
    // before it is put back. If the settling failed, the one the drag began with returns.
    const std::uint64_t seen = revision;
    if (!settle_sel_drops(stores, others)) selection = d.selection;
    else if (revision == seen) selection = kept;
  }
  end_interaction();
}

void EditorState::cancel_scale(const ScaleDrag& d) {
  if (drag_start) {
    // The start design is moved out before the reset, which would otherwise destroy it, and the
    // drag's state is cleared before the restore.
    sim::Blueprint back = std::move(*drag_start);
    drag_start.reset();
    drag_mounts.reset();
    drag_vehicle.reset();
    restore(std::move(back));
  }
  // Set last, so that the restore cannot overwrite it.
  selection = d.selection;
}

bool EditorState::settle_sel_drops(std::span<const sim::Content> stores, std::span<const SelPart> others) {
  std::vector<Picked> picks;
  for (const SelPart& p : others)
    if (const auto picked = sel_part_picked(p)) picks.push_back(*picked);
  // This works on the live design, whereas settle_sel_next changes a candidate that is not yet
  // committed.
  const auto outlines = drop_parts(design, picks).second;
  return settle_moved(stores, outlines);
}

sim::Result<std::string> EditorState::scale_selection(double sx, double sy) {
  const auto fail = [](std::string s) { return sim::Result<std::string>(std::unexpect, std::move(s)); };
  // Negated tests refuse NaN and infinity together with zero and negative numbers.
  if (!(std::isfinite(sx) && sx > 0.0) || !(std::isfinite(sy) && sy > 0.0)) return fail("Scale by a number more than zero");
  // The same limits as in the drag, but refused here instead of clamped, so the player never gets
  // a factor other than the one typed.
  if (sx < 0.02 || sx > 50.0 || sy < 0.02 || sy > 50.0) return fail("Scale by between 0.02 and 50");
  if (sel_drag || part_drag) return fail("Finish the drag first");
  const auto box = scale_box();
  if (!box) return fail("Scale: select armour or parts first (more than one point)");
  const auto plan = selection_plan(true);
  if (!plan) return fail("Scale: select armour or parts first");
  if (moves_arcs_whole(design, *plan) && std::fabs(sx - sy) > 1e-9)
    return fail("Arcs and circles only scale the same both ways: give one factor");
  const sim::Blueprint before = design;
  // A typed scale grows from the middle of the box, while a handle drag holds the opposite side
  // unless told otherwise.
  Vec2 pivot = on_box(box->first, box->second, 0, 0);
  if (plan->touches_axis) pivot.y = 0.0;
  sim::Blueprint next = plan->apply_scaled(before, select::scale_about({sx, sy}, pivot));
  // followed and kept stay zero if the scope has no drawing, and then the message leaves out both
  // parts about dimensions.
  std::size_t followed = 0, kept = 0;
  if (const auto drawn = drawing_in(before, scope))
    std::tie(followed, kept) = rescale::rescale_dimensions(next, scope, plan->whole_pieces(*drawn->lines, *drawn->arcs));
  auto settled = settle_edit(scope, before, nullptr, std::move(next));
  if (!settled) return fail("The sketch's constraints and dimensions do not allow this scale");
  next = std::move(*settled);
  // The losses are read from the design before the scale, as in move_selection_once, and a refusal
  // here still leaves the live design unchanged.
  const auto [stores, others] = plan->dropped(before);
  if (const auto refused = settle_sel_next(next, stores, others)) return fail(fmt::format("Not scaled: {}", *refused));
  Selection sel = followed_selection(selection, before, next);
  select::clean(next, scope, sel);
  // Taken before commit so that note_losses has the earlier state to compare with. The selection
  // is set after commit, once its indices fit the live design.
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  commit(std::move(next));
  note_losses(was);
  selection = std::move(sel);
  fix_armour_selection();
  std::string text = std::fabs(sx - sy) < 1e-12
                         ? fmt::format("Scaled by {}", factor_text(sx))
                         : fmt::format("Scaled by {} across and {} up", factor_text(sx), factor_text(sy));
  if (followed > 0) text += fmt::format("; {} dimension{} follow", followed, followed == 1 ? "" : "s");
  if (kept > 0) text += fmt::format("; {} set by a parameter kept {}", kept, kept == 1 ? "its value" : "their values");
  return text;
}

}  // namespace client
