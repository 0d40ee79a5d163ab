/*
 * Shows and edits how far a mount should turn either way from its rest angle, as a clockwise and a
 * counter-clockwise side in radians. The wanted range sits in the editor's motion_drag and hides
 * the compiled traverse while it names the mount; the number fields and the limit button set it,
 * and the section and the canvas overlay read it through shown_range. The tools' clearing_path
 * names the mount whose cut is previewed, and applying, cancelling or selecting a part in the way
 * ends that preview. On the canvas, input and drawing both ask overlay_mount first, so they agree
 * on the mount and its range.
 */
#include "client/windows/motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/drawings/draw.hpp"
#include "client/drawings/motion_draw.hpp"
#include "client/editor/clear_plan.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/services.hpp"
#include "client/editor/units.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/format.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/core/angles.hpp"

namespace client::windows::motion {

namespace {

using std::numbers::pi;
constexpr double motion_two_pi = 2.0 * pi;
constexpr double motion_whole_turn = sim::whole_circle_from;  // 2π less 1e-9
constexpr double motion_deg = sim::degrees_per_radian;
// Degrees each way once "full circle" is unticked: the most whole degrees
// short of a full turn that both sides can hold alike.
constexpr double unticked_side = 179.0;

// A full circle becomes half a turn each way, so the sides add up to 2π. The clockwise side comes
// first: room_neg fills cw and room_pos fills ccw.
MotionRange range_of_traverse(const sim::Traverse& t) {
  if (t.full_circle) return {pi, pi};
  return {std::clamp(t.room_neg, 0.0, motion_two_pi), std::clamp(t.room_pos, 0.0, motion_two_pi)};
}

}  // namespace

std::optional<MotionRange> shown_range(const EditorState& e, std::size_t k) {
  // The wanted range wins even where the compiled vehicle has no mount k, so a range just set
  // shows without a compiled traverse to go with it.
  if (e.motion_drag && e.motion_drag->mount == k) return e.motion_drag->range;
  if (k < e.compiled.vehicle.mounts.size()) return range_of_traverse(e.compiled.vehicle.mounts[k].traverse);
  return std::nullopt;
}

MotionRange range_of(double left_degrees, double right_degrees, bool full, bool was_full) {
  if (was_full && !full) left_degrees = right_degrees = unticked_side;
  // The sum decides, not a single side: 200 left and 160 right give the full circle, 359 left and
  // 0 right stay a partial range. The 179 + 179 = 358 set above also stays below the limit.
  if (full || left_degrees + right_degrees >= 360.0) return {pi, pi};
  const double r = sim::degree;
  // Right goes before left because cw is the first member: 90 left and 45 right give cw 0.785 and
  // ccw 1.571.
  return {std::clamp(right_degrees * r, 0.0, motion_two_pi), std::clamp(left_degrees * r, 0.0, motion_two_pi)};
}

void set_range(EditorState& e, std::size_t k, MotionRange range) {
  if (k < e.design.mounts.size()) e.motion_drag = MotionDrag{k, range};
}

std::optional<std::string> limit_to_free(EditorState& e, workplace::Tools& tools, std::size_t k) {
  // The preview ends even when mount k has no compiled traverse and nothing else happens.
  tools.clearing_path.reset();
  if (k >= e.compiled.vehicle.mounts.size()) return std::nullopt;
  const sim::Traverse& t = e.compiled.vehicle.mounts[k].traverse;
  set_range(e, k, range_of_traverse(t));
  return fmt::format("Range of motion: {}", editor::describe_traverse(t));
}

PlanView plan_view(const ClearPlan& plan) {
  PlanView v;
  v.cuts = plan.cut_area > 0.0;
  if (!v.cuts) {
    v.cut_line = "No hull armour is in the way of this range.";
  } else {
    v.cut_line = fmt::format("Cuts away {} m² of hull armour: {} and {} cr less.", sim::fixed(plan.cut_area, 2),
                             units::mass_text(plan.mass_saved), sim::cost::thousands(plan.price_saved));
  }
  for (const Blocking& b : plan.blocking) v.blocking.push_back("  " + b.label);
  // Independent of the cut line: a plan can cut armour and still fall short because of parts it
  // doesn't move, and then both lines show.
  if (!plan.clears)
    v.short_line = fmt::format("Afterwards it turns {}: short of the range.", editor::describe_traverse(plan.traverse));
  return v;
}

std::optional<std::string> apply_plan(EditorState& e, workplace::Tools& tools, std::size_t k) {
  tools.clearing_path.reset();
  // Only a plan worked out already: Apply is offered once it is shown.
  const auto plan = e.known_clear_plan(k);
  if (!plan) return std::nullopt;
  const double area = plan->cut_area;
  if (!e.clear_motion_path(k)) return std::nullopt;
  // The traverse is read after the cut from the compiled vehicle; the plan's own figure stands in
  // if that vehicle has no mount k.
  return fmt::format("Path cleared: {} m² of armour cut away, it now turns {} (Undo puts it back)", sim::fixed(area, 2),
                     editor::describe_traverse(e.compiled.vehicle.mounts.size() > k ? e.compiled.vehicle.mounts[k].traverse
                                                                                    : plan->traverse));
}

void select_blocking(EditorState& e, workplace::Tools& tools, std::size_t k, std::size_t index) {
  // The plan is looked up again rather than handed in, so it may be absent or shorter than the
  // list the click came from; the index check then selects nothing.
  const auto plan = e.known_clear_plan(k);
  tools.clearing_path.reset();
  if (plan && index < plan->blocking.size()) e.select_picked(plan->blocking[index].part);
}

// ---- The section ---------------------------------------------------------------------

void motion_fields(Context& c, std::size_t k) {
  EditorState& e = c.editor;
  const auto range = shown_range(e, k);
  if (!range) return;
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Range of motion", c.faces.strong);
  ui::widgets::tooltip(
      "How far you want the turret to turn either way from its rest angle. With the Test traverse tool, drag the "
      "ends of the blue arc on the canvas. Not saved with the design: in battle the turret turns as far as nothing "
      "stops it");
  // The limit lies a hair below 2π, so π + π still counts as full after rounding. Such a range
  // shows as 180 and 180 in the greyed fields.
  const bool was_full = range->cw + range->ccw >= motion_whole_turn;
  bool full = was_full;
  double left = range->ccw * motion_deg, right = range->cw * motion_deg;
  bool changed = false;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Left");
  ImGui::SameLine();
  ImGui::BeginDisabled(full);
  ImGui::SetNextItemWidth(64.0f);
  // The |= runs the widget whatever came before it; a short-circuiting || would leave out the
  // later fields in the frame of a change.
  changed |= ui::widgets::drag_number("##motion_left", left, 1.0f, 0.0, 359.0, "°", 1);
  ImGui::SameLine();
  ImGui::TextUnformatted("right");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(64.0f);
  changed |= ui::widgets::drag_number("##motion_right", right, 1.0f, 0.0, 359.0, "°", 1);
  ImGui::EndDisabled();
  ui::widgets::FlowRow row;
  row.place(0.0f);
  row.place(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize("full circle").x);
  changed |= ImGui::Checkbox("full circle", &full);
  if (changed) set_range(e, k, range_of(left, right, full, was_full));

  const bool previewing = c.tools.clearing_path == k;
  if (ImGui::Button("Limit the traverse to what is free"))
    if (const auto s = limit_to_free(e, c.tools, k)) c.status = *s;
  ui::widgets::tooltip("The range becomes the arc the turret can turn now, nothing cut");
  const char* clear_label = "Clear the path for this range…";
  if (ImGui::Selectable(clear_label, previewing, 0, ImVec2(ImGui::CalcTextSize(clear_label).x, 0.0f))) {
    if (previewing) c.tools.clearing_path.reset();
    else c.tools.clearing_path = k;
  }
  ui::widgets::tooltip(
      "Shows the hull armour the turret, its guns and what it carries would sweep over this range (in red): cut back "
      "with a 2 mm clearance when applied. Parts in the way are listed, never moved");
  // Read afresh instead of through previewing, so the click above opens or closes the preview
  // within the same frame.
  if (c.tools.clearing_path != k) return;
  // Null both while the search is running and when it has no plan; working() tells the two apart.
  // Holding the shared pointer keeps the plan alive until this function returns.
  const std::shared_ptr<const ClearPlan> plan = c.own.plan_search.plan(e, k);
  if (!plan) {
    // Worked out on its own thread: the window stays live meanwhile.
    ui::widgets::weak_text(c.own.plan_search.working(e, k) ? "Working out the cut for this range…"
                                                            : "No plan for this range.");
    ImGui::BeginDisabled();
    ImGui::Button("Apply");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) c.tools.clearing_path.reset();
    return;
  }
  const PlanView v = plan_view(*plan);
  if (v.cuts) ui::widgets::wrapped_text(v.cut_line);
  else ui::widgets::weak_text(v.cut_line);
  // Remembered here and acted on once the buttons are drawn, because select_blocking ends the
  // preview and changes the selection this section is drawn for.
  std::optional<std::size_t> pick;
  if (!v.blocking.empty()) {
    ui::widgets::coloured_text("In the way, not moved (ringed in red):", ui::widgets::red);
    for (std::size_t i = 0; i < v.blocking.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      ImGui::TextUnformatted(v.blocking[i].c_str());
      ImGui::SameLine();
      if (ImGui::SmallButton("Select")) pick = i;
      ui::widgets::tooltip("Select it to move it out of the sweep");
      ImGui::PopID();
    }
  }
  if (v.short_line) ui::widgets::weak_text(*v.short_line);
  ImGui::BeginDisabled(!v.cuts);
  const bool apply = ImGui::Button("Apply");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) c.tools.clearing_path.reset();
  if (pick) {
    select_blocking(e, c.tools, k, *pick);
    c.tools.clear_pending();
  } else if (apply) {
    if (const auto s = apply_plan(e, c.tools, k)) c.status = *s;
  }
}

// ---- The canvas ----------------------------------------------------------------------

namespace {

draw::ScreenMap motion_map(const Context& c) { return {{c.view.ox, c.view.oy}, c.view.ppm}; }

// The selected mount whose overlay shows, with its range.
std::optional<std::pair<std::size_t, MotionRange>> overlay_mount(const Context& c) {
  const EditorState& e = c.editor;
  // The selection may name a mount the design no longer has. draw_overlay indexes the design's
  // mounts with the result and relies on this check.
  if (!c.design_shown || !e.mount || *e.mount >= e.design.mounts.size()) return std::nullopt;
  const std::size_t k = *e.mount;
  const bool dragged = e.motion_drag && e.motion_drag->mount == k;
  if (!dragged && k >= e.compiled.vehicle.mounts.size()) return std::nullopt;
  const auto range = shown_range(e, k);
  if (!range) return std::nullopt;
  // A wanted range unlike the compiled arc keeps the overlay up under other tools: 90° each way on
  // a turret that turns full circle still shows. Once the two are equal, it takes the Traverse
  // tool or the preview.
  const bool differs = dragged && (k >= e.compiled.vehicle.mounts.size() ||
                                   !(range_of_traverse(e.compiled.vehicle.mounts[k].traverse) == *range));
  if (c.tool != Tool::Traverse && c.tools.clearing_path != k && !differs) return std::nullopt;
  return std::pair{k, *range};
}

std::optional<std::uint8_t> hovered_end(const Context& c, std::size_t k, MotionRange range) {
  // A held handle stays the hot one, however far the pointer strays from it.
  if (c.tools.motion_end) return c.tools.motion_end;
  if (!c.pointer && !c.scene_pointer) return std::nullopt;
  const sim::Vec2 at = c.scene_pointer ? *c.scene_pointer : *c.pointer;
  return motion_draw::handle_at(c.editor, motion_map(c), k, range, at);
}

// The turret's outline in its own frame: the edges between armour and
// open space, then the edges of what else turns with it.
std::vector<std::pair<sim::Vec2, sim::Vec2>> mount_outline(const EditorState& e, std::size_t k) {
  std::vector<std::pair<sim::Vec2, sim::Vec2>> out;
  if (k >= e.compiled.vehicle.mounts.size()) return out;
  const sim::Hull& hull = e.compiled.vehicle.mounts[k].hull;
  const auto solid = [&](sim::FaceId f) { return f < hull.face_material.size() && hull.face_material[f].value != 0; };
  // Edges with armour on both sides or on neither are dropped, which leaves the border of the
  // armour. Material value 0 and faces beyond the material table count as open.
  for (const sim::Edge& edge : hull.arrangement.edges)
    if (solid(edge.left) != solid(edge.right)) out.emplace_back(edge.a, edge.b);
  const auto rotor = sim::clear_path::mount_rotor(e.design, k);
  // Passes over as many leading shapes as the hull has solid quads, since the edges above already
  // outline the hull. This relies on the rotor listing the hull's quads first.
  const std::size_t own = sim::solid_quads(hull).size();
  for (std::size_t i = own; i < rotor.size(); ++i)
    for (std::size_t j = 0; j < rotor[i].size(); ++j) out.emplace_back(rotor[i][j], rotor[i][(j + 1) % rotor[i].size()]);
  return out;
}

}  // namespace

bool handle_input(Context& c, const workplace::Pointer& p) {
  workplace::Tools& t = c.tools;
  const auto shown = overlay_mount(c);
  // Losing the tool or the overlay in mid-drag lets go of the handle, so a later press has to grab
  // it anew.
  if (c.tool != Tool::Traverse || !shown) {
    t.motion_end.reset();
    return false;
  }
  const auto [k, range] = *shown;
  if (!t.motion_end && p.pressed && p.hovered && p.world)
    t.motion_end = motion_draw::handle_at(c.editor, motion_map(c), k, range, *p.world);
  if (!t.motion_end) return false;
  if (p.down && p.hover) {
    // Handle 1 is the counter-clockwise end and handle 0 the clockwise one, the same order in
    // which draw_overlay labels them. The status below reads the range back from the editor, as
    // the copy taken above predates this move.
    c.editor.drag_motion_end(k, *t.motion_end == 1, *p.hover);
    if (const auto now = c.editor.motion_range(k))
      c.status = fmt::format("Range of motion: {} left, {} right", motion_draw::degrees_text(now->ccw),
                             motion_draw::degrees_text(now->cw));
  }
  // Let go after the move has been applied. The frame of the release still returns true, so it too
  // counts as taken.
  if (p.released || !p.down) t.motion_end.reset();
  return true;
}

void draw_overlay(Context& c, painter::Painter& painter) {
  const auto shown = overlay_mount(c);
  if (!shown) return;
  const auto [k, range] = *shown;
  const EditorState& e = c.editor;
  const draw::ScreenMap map = motion_map(c);
  const sim::Mount& m = e.design.mounts[k];
  const std::optional<std::uint8_t> hot = hovered_end(c, k, range);
  const painter::Rgba blue{120, 200, 255, 255};

  // Painted first, so that the ghosts, the arc and the handles lie on top of the red areas.
  if (c.tools.clearing_path == k)
    if (const auto plan = c.own.plan_search.plan(c.editor, k)) {
      const painter::Rgba cut = painter::Rgba::from_straight(255, 80, 60, 140);
      for (const auto& quad : plan->cut) {
        const std::array<painter::Point, 4> pts{map.to_screen(quad[0]), map.to_screen(quad[1]),
                                                map.to_screen(quad[2]), map.to_screen(quad[3])};
        painter.fill_convex(pts, cut);
      }
      for (const Blocking& b : plan->blocking) painter.circle(map.to_screen(b.at), 14.0f, {2.5f, {255, 80, 60, 255}});
    }

  const bool whole = range.cw + range.ccw >= motion_whole_turn;
  // Clockwise is negative. With cw 45° and ccw 90° the sweep runs from -45° to 90°, so the seven
  // ghosts stand 22.5° apart; over a full circle they stand 60° apart and the first and last
  // coincide.
  const double from = whole ? -pi : -range.cw, to = whole ? pi : range.ccw;
  const double span = to - from;
  const auto outline = mount_outline(e, k);
  for (int g = 0; g <= 6; ++g) {
    const double bearing = m.rest_angle + from + g * span / 6.0;
    const double co = std::cos(bearing), si = std::sin(bearing);
    // Turns a point of the turret's own frame by the bearing, then shifts it to the pivot: at 90°
    // the point (1, 0) lands at (0, 1) from the pivot.
    const auto place = [&](sim::Vec2 q) { return map.to_screen(m.pivot + sim::Vec2{co * q.x - si * q.y, si * q.x + co * q.y}); };
    const bool end = g == 0 || g == 6;
    const painter::Stroke stroke{end ? 1.2f : 0.8f, blue.faded(end ? 0.55f : 0.25f)};
    for (const auto& [a, b] : outline) painter.line(place(a), place(b), stroke);
  }
  const double r = motion_draw::arc_radius(e, k);
  std::vector<painter::Point> arc;
  // 65 points make 64 segments. Over a full circle the first and last points meet, so the open
  // polyline looks closed.
  for (int i = 0; i <= 64; ++i) {
    const double a = m.rest_angle + from + i * span / 64.0;
    arc.push_back(map.to_screen(m.pivot + sim::Vec2{std::cos(a), std::sin(a)} * r));
  }
  painter.polyline(arc, false, {2.5f, blue});
  if (const auto ends = motion_draw::handles(e, k, range)) {
    for (std::uint8_t i = 0; i < 2; ++i) {
      const painter::Point at = map.to_screen((*ends)[i]);
      painter.disc(at, 7.0f, hot == i ? painter::Rgba{255, 255, 255, 255} : blue);
      painter.circle(at, 7.0f, {1.5f, {20, 30, 40, 255}});
    }
    motion_draw::angle_label(painter, map, (*ends)[0], range.cw);
    motion_draw::angle_label(painter, map, (*ends)[1], range.ccw);
  }
}

}  // namespace client::windows::motion
