/*
 * Draws the body of the inspector window for the current tool: typed numbers for an arc, the
 * option for rectangles, or the fields and buttons for what is selected. It is immediate-mode
 * code, so everything is drawn again each frame and a click acts within that frame. Values being
 * typed live in the context between frames, and outcomes are left as a sentence in its status. The
 * functions outside the unnamed namespaces convert between arcs and their numbers or change the
 * editor without drawing anything; the drawing code calls some of them for its edits.
 */
#include "client/windows/inspector.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/editor_state.hpp"
#include "client/selection/clipboard.hpp"
#include "client/selection/plan.hpp"
#include "client/workplace/tools.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/core/format.hpp"

namespace client::windows {

namespace {

namespace w = ui::widgets;

bool all_finite(std::initializer_list<double> xs) {
  return std::ranges::all_of(xs, [](double x) { return std::isfinite(x); });
}

}  // namespace

// The finiteness test is needed beside the radius test: an infinite radius would pass the
// comparison with 0.001. The Add button and arc_of both rely on this check, so they accept the
// same numbers.
bool arc_numbers_valid(const ArcNumbers& n) {
  return all_finite({n.x, n.y, n.from, n.to, n.radius}) && n.radius >= 0.001;
}

// Angles go from degrees to radians, and the result is stored as a start and a counter-clockwise
// sweep above zero and up to one turn. None when the numbers are not valid.
std::optional<sim::StructArc> arc_of(const ArcNumbers& n) {
  if (!arc_numbers_valid(n)) return std::nullopt;
  constexpr double turn = 2.0 * std::numbers::pi;
  sim::StructArc arc;
  arc.center = {n.x, n.y};
  arc.radius = n.radius;
  if (n.full) {
    arc.start = 0.0;
    arc.sweep = turn;
  } else {
    arc.start = n.from * std::numbers::pi / 180.0;
    // fmod keeps the sign of its first operand, so a To below From gives a negative sweep that
    // needs one turn added. From 350 to 10 is -340 degrees, which becomes 20.
    double sweep = std::fmod(n.to * std::numbers::pi / 180.0 - arc.start, turn);
    if (sweep < 0.0) sweep += turn;
    // Equal ends, or ends whole turns apart such as 0 and 360, leave a sweep of nothing here; they
    // are taken as the full circle, not as an empty arc.
    if (sweep < 1e-12) sweep = turn;
    arc.sweep = sweep;
  }
  return arc;
}

// The way back from arc_of. Equal From and To typed without the full circle setting come back with
// it set, since arc_of made a whole turn of them.
ArcNumbers numbers_of(const sim::StructArc& arc) {
  ArcNumbers n;
  n.x = arc.center.x;
  n.y = arc.center.y;
  n.radius = arc.radius;
  // The small tolerance lets a sweep that rounding left just short of a turn still count as a full
  // circle.
  n.full = arc.sweep >= 2.0 * std::numbers::pi - 1e-9;
  n.from = arc.start * 180.0 / std::numbers::pi;
  // A full circle's ends are one point: equal From and To describe it too.
  n.to = n.full ? n.from : (arc.start + arc.sweep) * 180.0 / std::numbers::pi;
  // Both shown between -360 and 360: a start just under the turn reads as negative.
  if (n.to >= 360.0) {
    // Both ends shift together, so the sweep is unchanged: a start of 350 with a sweep of 20 would
    // read 350 to 370 and becomes -10 to 10.
    n.from -= 360.0;
    n.to -= 360.0;
  }
  return n;
}

std::string radius_text(double r) {
  // The limit is 0.9995 and not 1 because the millimetres are shown whole: 0.9996 m would round to
  // 1000 mm, so it goes to the metres branch and reads 1.000 m. A radius of 0.25 reads 250 mm.
  if (r < 0.9995) return fmt::format("{} mm", sim::fixed(r * 1000.0, 0));
  if (r < 100.0) return fmt::format("{} m", sim::fixed(r, 3));
  return fmt::format("{} m", sim::fixed(r, 0));
}

// The returned sentence is the status in each case. The design is untouched when the numbers do
// not describe an arc, and the editor itself may still turn down an arc that does.
std::string add_typed_arc(EditorState& editor, const ArcNumbers& n) {
  const std::optional<sim::StructArc> arc = arc_of(n);
  if (!arc) return "No arc: the radius must be a positive number";
  if (!editor.add_arc(*arc)) return "Arc not added: it is already there or too small";
  return fmt::format("Arc added (radius {})", radius_text(n.radius));
}

std::string arc_step_text(std::size_t clicks) {
  if (clicks == 0) return "Click 1: the centre.";
  if (clicks == 1) return "Click 2: where the arc starts (this sets the radius).";
  return "Click 3: where the arc ends. Click the start again for a full circle.";
}

// The selection's scope must match the one being edited, or the point's coordinates would be read
// in the wrong frame. Anything selected beside the single corner gives none.
std::optional<sim::Vec2> single_corner(const EditorState& editor) {
  const Selection& s = editor.selection;
  if (!(s.scope == editor.scope) || s.nodes.size() != 1 || !s.lines.empty() || !s.arcs.empty() || !s.parts.empty())
    return std::nullopt;
  return s.nodes.front();
}

// Moves the corner by planning a translation of the selection, so the plan's limits apply and the
// corner may end elsewhere than asked. False when the target is not finite, no single corner is
// selected, the plan or the settling refuses, or the edit changes nothing.
bool move_corner(EditorState& editor, sim::Vec2 to) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return false;
  const std::optional<sim::Vec2> from = single_corner(editor);
  if (!from) return false;
  // Set only when no drag is under way, so the later steps of one drag keep the design from before
  // its first step.
  if (!editor.drag_start) editor.drag_start = editor.design;
  const std::optional<Plan> plan = editor.selection_plan(true);
  if (!plan) return false;
  // The plan works with offsets, not targets: a corner at (2, 1) sent to (2.5, 1) asks for (0.5,
  // 0). What comes back may differ from what was asked, and that is what gets applied.
  const std::optional<Affine> allowed = plan->allow(Affine::translation({to.x - from->x, to.y - from->y}));
  if (!allowed) return false;
  const sim::Blueprint applied = plan->apply(editor.design, *allowed);
  std::optional<sim::Blueprint> settled = EditorState::settle_edit(editor.scope, editor.design, &applied, applied);
  if (!settled) return false;
  // The corner follows its piece end from the design before the move.
  Selection next = EditorState::followed_selection(editor.selection, editor.design, *settled);
  // The followed selection has to be worked out before this line, which moves the settled design
  // away and may replace the editor's design that the corner is followed from.
  const bool changed = editor.apply_edit(std::move(*settled));
  editor.selection = std::move(next);
  return changed;
}

namespace {

void arc_contents(Context& c) {
  InspectorState& st = c.own.inspector;
  w::heading_text("Arc", c.faces.heading);
  std::size_t clicks = 0;
  const auto& state = c.tools.arc_sketch.state;
  // A sketch in neither of these states counts as no clicks, so the text asks for the centre.
  if (std::holds_alternative<ArcSketch::Centre>(state)) clicks = 1;
  else if (std::holds_alternative<ArcSketch::Sweeping>(state)) clicks = 2;
  w::wrapped_text(arc_step_text(clicks));
  w::weak_text("Esc or right-click steps back one click.");
  // Returns while the section is folded, so anything added below this line shows only when it is
  // open.
  if (!ImGui::CollapsingHeader("By numbers##inspector_arc")) return;
  const bool turret_frame = !c.editor.scope.is_hull() && c.editor.mount.has_value();
  w::weak_text(fmt::format("Numbers are in {}. They show the last arc drawn.",
                           turret_frame ? "the turret design's own frame (origin at its pivot, +X forward)"
                                        : "the hull's frame"));
  const auto field = [](const char* label, const char* id, double& value, float speed, double lo, double hi,
                        std::string_view suffix, int decimals) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1.0f);
    w::drag_number(id, value, speed, lo, hi, suffix, decimals);
  };
  if (ImGui::BeginTable("inspector_arc_grid", 2)) {
    field("Centre x", "##arc_x", st.arc.x, 0.01f, 0.0, 0.0, " m", 4);
    field("Centre y", "##arc_y", st.arc.y, 0.01f, 0.0, 0.0, " m", 4);
    field("Radius", "##arc_r", st.arc.radius, 0.01f, 0.001, 1000.0, " m", 4);
    ImGui::EndTable();
  }
  ImGui::Checkbox("Full circle", &st.arc.full);
  if (!st.arc.full) {
    if (ImGui::BeginTable("inspector_arc_angles", 2)) {
      field("From", "##arc_from", st.arc.from, 0.5f, 0.0, 0.0, "°", 3);
      field("To", "##arc_to", st.arc.to, 0.5f, 0.0, 0.0, "°", 3);
      ImGui::EndTable();
    }
    w::weak_text("Counter-clockwise from From to To.");
  }
  // A disabled button reports no click, so numbers that fail the check cannot be added from here.
  ImGui::BeginDisabled(!arc_numbers_valid(st.arc));
  const bool add = ImGui::Button("Add");
  ImGui::EndDisabled();
  w::tooltip("Add the arc described by these numbers");
  if (add) c.status = add_typed_arc(c.editor, st.arc);
}

void rectangle_contents(Context& c) {
  w::strong_text("Rectangle", c.faces.strong);
  ImGui::Checkbox("Rectangles stay rectangles", &c.tools.rect.keep_rectangles);
  w::tooltip("Each new rectangle gets horizontal and vertical constraints (a turned one: parallel sides and a square "
             "corner), so dragging a corner later keeps it a rectangle");
  w::weak_text("Drag from corner to corner, or click both. Shift at the second corner: a turned rectangle, then "
               "click its depth.");
  w::weak_text("While drawing, type a size such as 3 x 1.5 (or 3m x 150mm) and press Enter: it is drawn that size "
               "towards the cursor, with its width and height dimensioned.");
}

// Falls back to the plain selection status when no window belongs to the picked thing or its id
// has no row.
std::string window_hint(const Context& c) {
  const std::string status = workplace::selection_status(c.editor);
  if (const std::optional<std::string_view> id = picked_window(c.editor, c.tool))
    if (const client::windows::Row* row = client::windows::row(*id))
      return fmt::format("{}: its fields are in the {} window", status, row->title);
  return status;
}

// The branches go from the particular to the general and their order matters: a picked station or
// part is named first, and the general advice comes only when no mount is set either.
void nothing_selected(Context& c) {
  const EditorState& e = c.editor;
  std::string text;
  if (e.station && e.scope.is_hull() && !e.part && !e.mount) text = window_hint(c);
  else if (e.part) text = window_hint(c);
  else if (!e.mount) text = "Nothing selected. Click a corner, line, arc or part on the canvas, or drag a box around "
                            "several; the drawing tools are in the strip on the left";
  else if (!e.scope.is_hull() && !e.gun) text = "Editing a turret design";
  else text = window_hint(c);
  const bool clip = e.clipboard && !e.clipboard->empty();
  w::weak_text(clip ? fmt::format("{}. Clipboard: {}.", text, e.clipboard->summary()) : fmt::format("{}.", text));
  if (clip) {
    if (ImGui::Button("Paste")) workplace::paste_command(c.editor, c.status, std::nullopt);
    w::tooltip("Ctrl+V pastes at the cursor");
  }
}

void corner_fields(Context& c, sim::Vec2 corner) {
  const bool turret = !c.editor.scope.is_hull();
  // Turret corners are shown in millimetres and hull corners in metres. A turret corner at 0.25 m
  // reads 250 mm, and the same factor divides the typed value before the move.
  const double k = turret ? 1000.0 : 1.0;
  double x = corner.x * k, y = corner.y * k;
  bool changed = false;
  if (ImGui::BeginTable("inspector_corner", 2)) {
    const char* suffix = turret ? " mm" : " m";
    const float speed = turret ? 1.0f : 0.01f;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Corner x");
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1.0f);
    changed |= w::drag_number("##corner_x", x, speed, 0.0, 0.0, suffix, 4);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Corner y");
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-1.0f);
    changed |= w::drag_number("##corner_y", y, speed, 0.0, 0.0, suffix, 4);
    ImGui::EndTable();
  }
  if (turret) w::weak_text("In the turret design's own frame.");
  // The move runs only in a frame where a field changed, so merely showing the corner never edits
  // the design.
  if (changed) move_corner(c.editor, {x / k, y / k});
}

void turn_rows(Context& c) {
  EditorState& e = c.editor;
  const bool can_turn = e.selection_can_turn();
  ImGui::BeginDisabled(!can_turn);
  if (ImGui::Button("\u27f2 90\u00b0")) workplace::turn_selection(e, c.status, 90.0);
  w::tooltip("Turn a quarter turn anticlockwise (R)");
  ImGui::SameLine();
  if (ImGui::Button("\u27f3 90\u00b0")) workplace::turn_selection(e, c.status, -90.0);
  w::tooltip("Turn a quarter turn clockwise (Shift+R)");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80.0f);
  w::drag_number("##turn_angle", c.own.inspector.turn_angle, 0.5f, -360.0, 360.0, "\u00b0", 2);
  ImGui::SameLine();
  if (ImGui::Button("Turn")) workplace::turn_selection(e, c.status, c.own.inspector.turn_angle);
  w::tooltip("Turn by this angle, anticlockwise");
  ImGui::EndDisabled();
  if (e.symmetry)
    if (const std::optional<Plan> plan = e.selection_plan(); plan && plan->touches_axis)
      w::weak_text("Symmetry: this selection touches the axis, so it only slides along it.");

  const bool corner = single_corner(e).has_value();
  ImGui::BeginDisabled(corner);
  const bool flip_lr = ImGui::Button("Flip left-right");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!can_turn);
  const bool flip_ud = ImGui::Button("Flip up-down");
  ImGui::EndDisabled();
  if (flip_lr) c.status = e.flip_selection(true) ? "Flipped left to right" : "Cannot flip this way";
  if (flip_ud) c.status = e.flip_selection(false) ? "Flipped top to bottom" : "Cannot flip this way";

  // The clipboard's buttons go on below when the window is narrow.
  w::FlowRow row;
  // The row is told the button's width before the button is drawn, so it can choose where to put
  // it. The width is the label plus padding on both sides: 40 pixels of text with padding of 4
  // take 48.
  const auto button = [&](const char* label, bool enabled = true) {
    row.place(ImGui::CalcTextSize(label).x + 2.0f * ImGui::GetStyle().FramePadding.x);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(label);
    ImGui::EndDisabled();
    return clicked;
  };
  if (button("Copy")) workplace::copy_command(e, c.tools, c.status);
  w::tooltip("Ctrl+C");
  if (button("Cut")) workplace::cut_command(e, c.tools, c.status);
  w::tooltip("Ctrl+X");
  if (button("Paste", e.clipboard && !e.clipboard->empty())) workplace::paste_command(e, c.status, std::nullopt);
  w::tooltip("Ctrl+V pastes at the cursor");
  if (button("Duplicate")) workplace::duplicate_command(e, c.status);
  w::tooltip("Ctrl+D");
  // The deletion runs only on a click, and the status changes only when something was deleted.
  if (button("Delete") && e.delete_picked()) c.status = "Selection deleted";
  w::tooltip("Delete");
}

void scale_section(Context& c) {
  EditorState& e = c.editor;
  ImGui::Separator();
  const auto box = e.scale_box();
  if (!box) {
    w::weak_text("Select armour or parts (more than one point) to scale them.");
    return;
  }
  // What scales, and the size the player reads (with the tracks' widths,
  // which do not scale): the fields read and set the latter.
  const sim::Vec2 scaled_size{box->second.x - box->first.x, box->second.y - box->first.y};
  const sim::Vec2 size = workplace::selection_size(e).value_or(scaled_size);
  bool arcs = false;
  if (const std::optional<Plan> plan = e.selection_plan()) {
    const std::vector<sim::StructArc>& list =
        e.scope.is_hull() ? e.design.arcs : e.design.turrets[*e.scope.turret].arcs;
    // Stops at the first arc the plan would move. One is enough to tie the two scale directions
    // together below.
    for (std::size_t i = 0; i < list.size() && !arcs; ++i) arcs = plan->arc_motion(i, list[i]) != Motion::Stays;
  }
  w::strong_text("Scale", c.faces.strong);
  workplace::ScaleTool& scale = c.tools.scale;
  std::optional<std::string> result;
  // Keeps the sentence, success or refusal, until the end of the section, where it becomes the
  // status.
  const auto scaled = [&](double sx, double sy) {
    const sim::Result<std::string> r = e.scale_selection(sx, sy);
    result = r ? *r : r.error();
  };
  // The text after ## in a label is not shown but is part of the ImGui id. The two Set buttons
  // need it to be told apart.
  const auto row = [&](const char* label, const char* id, double& value, double lo, double hi, std::string_view suffix,
                       int decimals, const char* button, const char* hover, bool enabled, auto act) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(80.0f);
    ImGui::SetNextItemWidth(110.0f);
    w::drag_number(id, value, 0.01f, lo, hi, suffix, decimals);
    ImGui::SameLine();
    ImGui::BeginDisabled(!enabled);
    if (ImGui::Button(button)) act();
    ImGui::EndDisabled();
    w::tooltip(hover);
  };
  row("By", "##scale_by", scale.factor, 0.05, 20.0, "", 4, "Scale##by", "Both ways, about the middle of the selection", true,
      [&] { scaled(scale.factor, scale.factor); });
  // The sizes read to the millimetre, as the canvas's label beside the box
  // reads them; a field left as it was asks for the size as it is.
  const sim::Vec2 read = workplace::read_size(size);
  // Refilled only when the selection's size changes; doing so every frame would overwrite a number
  // being typed before Set is pressed. After a scaling the size differs, so the next frame shows
  // the new one.
  if (!(size.x == scale.seen_size.x && size.y == scale.seen_size.y)) {
    scale.seen_size = size;
    scale.width_to = read.x;
    scale.height_to = read.y;
  }
  // A selection with no width cannot be brought to a width by any factor, so the button is off.
  // The test uses the size that scales, not the one shown.
  row("Width to", "##scale_width", scale.width_to, 0.001, 100.0, " m", 3, "Set##width",
      "Scale so the selection is this long (across); with arcs, both ways", scaled_size.x > 1e-6, [&] {
        // A width of 3.1416 m reads 3.142. Pressing Set without touching the field gives a factor
        // of exactly 1, not a slight stretch to the rounded figure.
        const double f = scale.width_to == read.x ? 1.0 : workplace::size_factor(e, 0, scale.width_to);
        scaled(f, arcs ? f : 1.0);
      });
  row("Height to", "##scale_height", scale.height_to, 0.001, 100.0, " m", 3, "Set##height",
      "Scale so the selection is this tall (up); with arcs, both ways", scaled_size.y > 1e-6, [&] {
        const double f = scale.height_to == read.y ? 1.0 : workplace::size_factor(e, 1, scale.height_to);
        // With arcs the factor goes to both directions, so setting a height of 2 m to 3 m also
        // makes the selection half as wide again.
        scaled(arcs ? f : 1.0, f);
      });
  if (arcs) w::weak_text("Holds arcs or circles: they scale the same both ways only.");
  w::weak_text("Tanks, racks, scrap bins, med bays and wheels scale with the drawing; engines, guns and the other "
               "parts move with it and keep their size; tracks and rails get longer. Plate thickness scales with the "
               "drawing.");
  if (result) c.status = std::move(*result);
}

void selection_contents(Context& c) {
  EditorState& e = c.editor;
  w::heading_text("Selection", c.faces.heading);
  w::weak_text("Keys: R turns 90\u00b0 (Shift+R back), arrows nudge, Delete removes, Ctrl+A all, Ctrl+C / X / V "
               "copy, cut, paste at the cursor, Ctrl+D duplicates, Esc drops the selection.");
  const std::optional<std::string> summary = e.selection_summary();
  if (!summary) {
    nothing_selected(c);
    return;
  }
  w::wrapped_text(*summary);
  if (const std::optional<sim::Vec2> corner = single_corner(e)) corner_fields(c, *corner);
  turn_rows(c);
  // Scaling is offered under two tools only, and only for a selection made in the scope being
  // edited. The summary above can exist without one, hence the separate test for empty.
  if ((c.tool == Tool::Select || c.tool == Tool::Scale) && !e.selection.empty() && e.selection.scope == e.scope)
    scale_section(c);
}

}  // namespace

void inspector_body(Context& c) {
  if (c.tool == Tool::Arc) arc_contents(c);
  else if (c.tool == Tool::Rectangle) rectangle_contents(c);
  else selection_contents(c);
}

}  // namespace client::windows
