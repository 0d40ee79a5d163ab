/*
 * Draws the Sketch window each frame and turns clicks and finished typing into edits of the
 * design. sketch_body copies the scope's sketch, gets its analysis, and hands both to the
 * constraint and dimension rows, while the parameter rows read the design itself. Rows only note
 * what was clicked or typed while they are drawn and apply it after their loop, so indices hold
 * until drawing ends. Text being typed lives in SketchUi between frames, and the outcome of an
 * edit goes to c.status.
 */
#include "client/windows/sketch_panel.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/selection/follow.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/settling.hpp"
#include "client/workplace/overlays.hpp"
#include "sim/core/utf8.hpp"

namespace client::windows {

namespace {

namespace widgets = ::client::ui::widgets;
using sim::Measure;

// ImGui takes colour channels from 0 to 1, so 8-bit values are divided by 255: 90 becomes about
// 0.353.
const ImVec4 sketch_red{1.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f};
const ImVec4 sketch_green{110.0f / 255.0f, 225.0f / 255.0f, 140.0f / 255.0f, 1.0f};

// Passes both ends of the view, since a string_view need not end in a null. TextUnformatted parses
// no format codes, so a % in a message is drawn as it stands.
void red_text(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, sketch_red);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

// The order of the panel's buttons.
constexpr std::array<ConstraintKind, 12> button_order{
    ConstraintKind::Horizontal, ConstraintKind::Vertical,   ConstraintKind::Parallel,  ConstraintKind::Perpendicular,
    ConstraintKind::Equal,      ConstraintKind::Coincident, ConstraintKind::Midpoint,  ConstraintKind::Tangent,
    ConstraintKind::Concentric, ConstraintKind::Symmetric,  ConstraintKind::OnAxis,    ConstraintKind::Fix};

// Either outcome becomes the status line: the value on success, the error text on failure.
void sentence(std::string& status, const sim::Result<std::string>& r) { status = r ? *r : r.error(); }

// Changes the scope's sketch in a copy of the design and commits the copy, so the live design
// stays as it is until the editor takes the new one. A turret scope whose index is past the end of
// the list returns false with nothing changed; callers write their status only on true.
bool sketch_removing(Context& c, const std::function<void(sim::Sketch&)>& change) {
  EditorState& e = c.editor;
  sim::Blueprint next = e.design;
  sim::Sketch* s = e.scope.is_hull() ? &next.sketch
                   : *e.scope.turret < next.turrets.size() ? &next.turrets[*e.scope.turret].sketch
                                                            : nullptr;
  if (!s) return false;
  change(*s);
  return e.commit(std::move(next));
}

void constraint_offer(Context& c) {
  ImGui::TextUnformatted("Constrain what is selected:");
  widgets::FlowRow row;
  for (const ConstraintKind kind : button_order) {
    // A button is enabled only when the editor can make constraints of this kind from the current
    // selection, which is asked again every frame.
    const bool enabled = c.editor.constraints_for_selection(kind).has_value();
    const char letter = kind_letter(kind);
    // A kind without a shortcut has the letter 0, and its hover text then leaves out the brackets.
    const std::string hover = letter ? fmt::format("{} ({})", kind_hint(kind), letter) : std::string(kind_hint(kind));
    const std::string id = fmt::format("##constrain{}", static_cast<int>(kind));
    if (row.button(kind_name(kind), id.c_str(), hover, enabled)) sentence(c.status, c.editor.constrain(kind));
  }
}

void offset_row(Context& c) {
  const EditorState& e = c.editor;
  // The row is hidden when the selection belongs to another scope than the one being edited, or
  // holds no lines to offset.
  if (!(e.selection.scope == e.scope) || e.selection.lines.empty()) return;
  std::string& text = c.tools.sketch.offset_text;
  bool go = ImGui::SmallButton("Offset");
  widgets::tooltip(
      "Copy the selected lines this far away, held parallel at that distance: a closed shape inwards, a run of lines "
      "to its left. A minus sign takes the other side. For plate thickness.");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90.0f);
  ImGui::InputText("##offset_text", &text);
  // Enter in the box works like the button. Leaving the box by a click elsewhere also deactivates
  // it, so the key is tested as well. The test must follow the InputText directly, because ImGui's
  // item queries speak of the last item drawn.
  go = go || (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)));
  if (go) sentence(c.status, c.editor.offset_selection(text));
}

void constraint_rows(Context& c, const sim::Sketch& s, const SketchInfo& info) {
  if (s.constraints.empty()) return;
  // ImGui takes the header's identity from the part after ###, so it stays open or closed when the
  // count in its title changes.
  if (!ImGui::CollapsingHeader(fmt::format("Constraints ({})###sketch_constraints", s.constraints.size()).c_str(),
                                 ImGuiTreeNodeFlags_DefaultOpen))
    return;
  std::optional<std::size_t> remove;
  for (std::size_t i = 0; i < s.constraints.size(); ++i) {
    // Every row's button has the same label, so the row index is pushed to give each its own id.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::SmallButton("\u00D7")) remove = i;
    bool hovered = ImGui::IsItemHovered();
    widgets::tooltip("Remove this constraint");
    ImGui::SameLine();
    const std::string name = sketching::constraint_label(s.constraints[i]);
    // The analysis may hold fewer messages than there are constraints; a row past its end counts
    // as having none.
    const auto& message = i < info.analysis.constraint_messages.size() ? info.analysis.constraint_messages[i]
                                                                       : std::optional<std::string>{};
    if (message) red_text(name);
    else ImGui::TextUnformatted(name.c_str());
    // The row counts as hovered over its button or its name. The button was asked before the name
    // was drawn, since the query only knows the latest item.
    hovered = hovered || ImGui::IsItemHovered();
    if (message) widgets::tooltip(*message);
    if (hovered) c.tools.sketch.hovered_constraint = i;
    ImGui::PopID();
  }
  if (remove && sketch_removing(c, [&](sim::Sketch& k) { k.constraints.erase(k.constraints.begin() + *remove); }))
    c.status = "Constraint removed";
}

void dimension_rows(Context& c, const sim::Sketch& s, const SketchInfo& info) {
  if (s.dimensions.empty()) return;
  if (!ImGui::CollapsingHeader(fmt::format("Dimensions ({})###sketch_dimensions", s.dimensions.size()).c_str(),
                                 ImGuiTreeNodeFlags_DefaultOpen))
    return;
  SketchUi& ui = c.tools.sketch;
  std::optional<std::size_t> remove;
  // Holds a copy of the text, because the entry it comes from is erased in the same pass.
  std::optional<std::pair<std::size_t, std::string>> typed;
  if (ImGui::BeginTable("sketch_dimension_rows", 3)) {
    ImGui::TableSetupColumn("remove", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("kind", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      if (ImGui::SmallButton("\u00D7")) remove = i;
      bool hovered = ImGui::IsItemHovered();
      widgets::tooltip("Remove this dimension");
      ImGui::TableNextColumn();
      const std::string_view word = measure_word(s.dimensions[i].measure);
      ImGui::TextUnformatted(word.data(), word.data() + word.size());
      hovered = hovered || ImGui::IsItemHovered();
      if (hovered) ui.hovered_dimension = i;
      ImGui::TableNextColumn();
      const auto& message = i < info.analysis.dimension_messages.size() ? info.analysis.dimension_messages[i]
                                                                        : std::optional<std::string>{};
      // Key 0 marks dimension values; the parameter rows use 1 for names and 2 for values, so
      // boxes with the same row index never share a text.
      std::string& text = ui.row_text(0, i, s.dimensions[i].value);
      if (message) ImGui::PushStyleColor(ImGuiCol_Text, sketch_red);
      ImGui::SetNextItemWidth(140.0f);
      ImGui::InputText("##dimension_value", &text);
      if (message) ImGui::PopStyleColor();
      widgets::tooltip(message ? *message : c.editor.dimension_label(i));
      if (ImGui::IsItemDeactivated()) {
        // The copy has to come before the erase: text refers to the very entry that is dropped on
        // the next line.
        typed = std::pair{i, text};
        ui.texts.erase({0, i});
      } else if (!ImGui::IsItemActive()) {
        // A box nobody is typing in keeps no text of its own, so it follows the design when the
        // value changes elsewhere.
        ui.texts.erase({0, i});
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  // Leaving a box unchanged makes no edit: " 3.6 " trims to "3.6" and equals a stored "3.6". A
  // changed text takes precedence over a removal noted in the same frame, while an unchanged one
  // lets the removal through.
  if (typed && std::string_view(sim::utf8::trim(typed->second)) != s.dimensions[typed->first].value) {
    const auto set = c.editor.set_dimension_value(typed->first, typed->second);
    c.status = set ? workplace::set_status(c.editor, typed->first, *set) : set.error();
  } else if (remove &&
             sketch_removing(c, [&](sim::Sketch& k) { k.dimensions.erase(k.dimensions.begin() + *remove); })) {
    c.status = "Dimension removed";
  }
}

void parameter_rows(Context& c, const SketchInfo& info) {
  EditorState& e = c.editor;
  const std::size_t n = e.design.parameters.size();
  // Unlike the other two lists this one is drawn even when empty, because the button that adds the
  // first parameter sits inside it.
  if (!ImGui::CollapsingHeader(fmt::format("Parameters ({})###sketch_parameters", n).c_str(), ImGuiTreeNodeFlags_DefaultOpen))
    return;
  widgets::weak_text(
      "Named values for dimensions: type a name in a dimension's box, or a formula such as hull_width / 2. Units: mm, "
      "m, deg.");
  SketchUi& ui = c.tools.sketch;
  std::optional<std::size_t> remove;
  std::optional<std::tuple<std::size_t, std::string, std::string>> typed;
  for (std::size_t i = 0; i < n; ++i) {
    const sim::Parameter& p = e.design.parameters[i];
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::SmallButton("\u00D7")) remove = i;
    widgets::tooltip("Remove this parameter");
    ImGui::SameLine();
    std::string& name = ui.row_text(1, i, p.name);
    ImGui::SetNextItemWidth(72.0f);
    ImGui::InputText("##parameter_name", &name);
    // Both states are read before the next widget is drawn, after which the queries would answer
    // for that one.
    const bool name_left = ImGui::IsItemDeactivated(), name_active = ImGui::IsItemActive();
    widgets::tooltip("Name");
    ImGui::SameLine();
    std::string& value = ui.row_text(2, i, p.value);
    // The value's box is as wide as its formula (at least 84 points, at
    // most what the row has left); its result stands beside it, or under it
    // when the row has no room for both.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Remembered so that a result that has to go below the box can line up with its left edge.
    const float box_left = ImGui::GetCursorPosX();
    const float room = ImGui::GetContentRegionAvail().x;
    // The upper bound is raised to at least 84 because std::clamp needs its bounds in order: with
    // 60 points of room both become 84 and the box is 84 wide. A text of 100 points with a padding
    // of 4 asks for 110.
    ImGui::SetNextItemWidth(
        std::clamp(ImGui::CalcTextSize(value.c_str()).x + 2.0f * style.FramePadding.x + 2.0f, 84.0f,
                   std::max(room, 84.0f)));
    ImGui::InputText("##parameter_value", &value);
    const bool value_left = ImGui::IsItemDeactivated(), value_active = ImGui::IsItemActive();
    widgets::tooltip("Value or formula");
    // A parameter the analysis has no result for yet shows nothing beside its box.
    if (i < info.parameter_results.size()) {
      const auto& r = info.parameter_results[i];
      const std::string result = r ? fmt::format("= {}", expr::format_number(*r, 3)) : std::string("error");
      // The content region is measured from the window's corner and item rectangles in screen
      // coordinates, so the window's position is added before the two are compared.
      const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
      if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + ImGui::CalcTextSize(result.c_str()).x <= right) {
        ImGui::SameLine();
      } else {
        ImGui::SetCursorPosX(box_left);
      }
      if (r) {
        ImGui::TextUnformatted(result.c_str());
      } else {
        red_text(result);
        widgets::tooltip(r.error());
      }
    }
    if (name_left || value_left) {
      // Leaving either box submits both texts, copied before the erases since name and value refer
      // to the erased entries.
      typed = std::tuple{i, name, value};
      ui.texts.erase({1, i});
      ui.texts.erase({2, i});
    } else if (!name_active && !value_active) {
      // Both texts are kept while either box is active, and dropped together once neither is.
      ui.texts.erase({1, i});
      ui.texts.erase({2, i});
    }
    ImGui::PopID();
  }
  if (ImGui::SmallButton("Add parameter")) {
    e.add_parameter();
    c.status = "Parameter added: give it a name and a value";
  }
  if (typed) {
    const auto& [i, name, value] = *typed;
    // These views point into the strings held by typed, which outlives them; the trimmed forms are
    // what is compared and stored.
    const std::string_view tn = sim::utf8::trim(name), tv = sim::utf8::trim(value);
    if (tn != e.design.parameters[i].name || tv != e.design.parameters[i].value) {
      const auto set = e.set_parameter(i, tn, tv);
      c.status = set ? follow::status(fmt::format("{} = {}", tn, tv), *set) : set.error();
    }
  } else if (remove) {
    // Only the list of parameters changes here; formulas that name the removed one keep their
    // text.
    sim::Blueprint next = e.design;
    next.parameters.erase(next.parameters.begin() + *remove);
    if (e.commit(std::move(next))) c.status = "Parameter removed; dimensions that used it have no value now";
  }
}

}  // namespace

// Chooses the state line by the first case that holds: an empty sketch, then conflicts, then
// freedom left, then fully defined. A conflict is therefore reported even when degrees of freedom
// remain.
SketchState sketch_state(const sim::Sketch& sketch, const SketchInfo& info) {
  using T = SketchState::Tone;
  if (sketch.empty()) return {"No constraints yet: the drawing moves freely.", T::Weak};
  std::size_t n = 0;
  // Adds one for each entry that carries a message. One failing constraint and two failing
  // dimensions give 3, and the line speaks of "3 constraints" for both kinds together.
  for (const auto& m : info.analysis.constraint_messages) n += m.has_value();
  for (const auto& m : info.analysis.dimension_messages) n += m.has_value();
  if (n > 0) return {fmt::format("{} constraint{} cannot be satisfied (in red)", n, n == 1 ? "" : "s"), T::Conflict};
  const std::size_t f = info.analysis.free;
  if (f > 0) return {fmt::format("{} degree{} of freedom left. Green: fully defined.", f, f == 1 ? "" : "s"), T::Plain};
  return {"Fully defined: nothing can move.", T::Defined};
}

// Picks the word by the measure's type at compile time. The last branch has no test, so a type not
// named above it reads as "Diameter"; a new kind of measure needs a branch of its own to read
// otherwise.
std::string_view measure_word(const Measure& measure) {
  return std::visit(
      [](const auto& m) -> std::string_view {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Measure::Length>) return "Length";
        else if constexpr (std::is_same_v<M, Measure::Distance>) return "Distance";
        else if constexpr (std::is_same_v<M, Measure::HorizontalDistance>) return "Across (x)";
        else if constexpr (std::is_same_v<M, Measure::VerticalDistance>) return "Up (y)";
        else if constexpr (std::is_same_v<M, Measure::PointLine>)
          return std::holds_alternative<sim::LineRef::XAxis>(m.line.value) ? "From the axis" : "To a line";
        else if constexpr (std::is_same_v<M, Measure::Angle>) return "Angle";
        else if constexpr (std::is_same_v<M, Measure::Radius>) return "Radius";
        else return "Diameter";
      },
      measure.value);
}

void sketch_body(Context& c) {
  EditorState& e = c.editor;
  SketchUi& ui = c.tools.sketch;
  const auto info = e.sketch_info();
  // A copy, because the buttons below may change the design in mid-frame while the rows still walk
  // these lists.
  const sim::Sketch sketch = e.scope_sketch();
  const SketchState state = sketch_state(sketch, *info);
  switch (state.tone) {
    case SketchState::Tone::Weak: widgets::weak_text(state.text); break;
    case SketchState::Tone::Plain: widgets::wrapped_text(state.text); break;
    case SketchState::Tone::Conflict: red_text(state.text); break;
    case SketchState::Tone::Defined:
      ImGui::PushStyleColor(ImGuiCol_Text, sketch_green);
      ImGui::TextUnformatted(state.text.c_str());
      ImGui::PopStyleColor();
      break;
  }
  ImGui::Checkbox("Show dimensions and constraints", &ui.show);
  constraint_offer(c);
  offset_row(c);
  // Cleared before the rows set them again, so a mark does not stay hovered once the pointer has
  // left or a list is folded.
  ui.hovered_constraint.reset();
  ui.hovered_dimension.reset();
  constraint_rows(c, sketch, *info);
  dimension_rows(c, sketch, *info);
  parameter_rows(c, *info);
  // The button is drawn only when the sketch has something to remove. Parameters belong to the
  // design and not to the sketch, so they survive this.
  if (!sketch.empty() && ImGui::SmallButton("Remove all constraints and dimensions") &&
      sketch_removing(c, [](sim::Sketch& k) { k = {}; }))
    c.status = "Constraints and dimensions removed: the drawing moves freely again";
}

}  // namespace client::windows
