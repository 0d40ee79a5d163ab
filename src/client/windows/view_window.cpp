/*
 * Draws the grid and view switches and writes them straight into the editor, the window's own view
 * aids and the tools, without editing the design. Small helpers make the step entries, the size
 * line and the limit label as plain data, and `view_body` lays them out each frame. The size comes
 * from the compiled vehicle, so it follows the last compile.
 */
#include "client/windows/view_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/limits.hpp"
#include "sim/core/format.hpp"

namespace client::windows::view {

std::array<StepEntry, 5> grid_steps(double current) {
  std::array<StepEntry, 5> out;
  const double steps[] = {1.0, 0.5, 0.1, 0.05, 0.01};
  // Exact comparison works because `view_body` stores steps taken from this same table; any other
  // current value leaves every entry unselected.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = {fmt::format("{} m", sim::shortest(steps[i])), steps[i], steps[i] == current};
  return out;
}

std::optional<SizeLine> size_line(const sim::Vehicle& vehicle) {
  // No measurable size gives no line at all. Exceeding the limit in either length or width is
  // enough to mark it as over.
  const auto s = limits::size_check(vehicle);
  if (!s) return std::nullopt;
  return SizeLine{fmt::format("This design: {} x {} m (hull and tracks)", sim::fixed(s->sides[0], 2),
                              sim::fixed(s->sides[1], 2)),
                  s->too_long || s->too_wide};
}

std::string limit_label() {
  return fmt::format("Largest allowed in multiplayer ({} x {} m)", sim::fixed(limits::largest_side, 0),
                     sim::fixed(limits::largest_side, 0));
}

namespace {

// A check box whose label wraps at the window's edge; a click on the
// label flips it too.
void view_check(const char* label, bool& value, std::string_view hover) {
  // Every box uses the id "##check", so the label has to be pushed to keep them apart. Two calls
  // with the same label would clash.
  ImGui::PushID(label);
  ImGui::Checkbox("##check", &value);
  if (!hover.empty()) ui::widgets::tooltip(hover);
  ImGui::SameLine();
  ui::widgets::wrapped_text(label);
  // The wrapped text is a separate item from the box, so its click and its tooltip are handled
  // here a second time.
  if (ImGui::IsItemClicked()) value = !value;
  if (!hover.empty()) ui::widgets::tooltip(hover);
  ImGui::PopID();
}

}  // namespace

void view_body(Context& c) {
  EditorState& e = c.editor;
  ui::widgets::strong_text("Grid", c.faces.strong);
  const auto steps = grid_steps(e.grid_step);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const StepEntry& s = steps[i];
    // The width is set to the text's own; a width of zero would stretch the first entry over the
    // row and leave no room for the others beside it.
    if (ImGui::Selectable(s.label.c_str(), s.selected, 0, ImVec2(ImGui::CalcTextSize(s.label.c_str()).x, 0.0f)))
      e.grid_step = s.step;
  }
  ImGui::Checkbox("Snap to grid", &e.grid_snap);
  ui::widgets::weak_text("Existing corners, crossings, arc centres and pivots always snap first. Alt while dragging: no snapping.");
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  ui::widgets::strong_text("A sense of scale", c.faces.strong);
  view_check("Rulers along the edges", c.own.view_aids.rulers,
             "Metres along the top and the left of the canvas; they follow the view");
  view_check("Overall size of the design", c.own.view_aids.design_box,
             "The box around the hull and the tracks, with its length and width");
  view_check(limit_label().c_str(), c.own.view_aids.limit_box,
             "Servers refuse a design longer or wider than this, measured over the hull and the tracks");
  view_check("Scale figures: a person, a small car, a medium tank", c.tools.figures_shown,
             "At true size, drawn faintly beside the design");
  const bool placing = c.tools.figure_placing;
  const char* place_label = placing ? "Click the canvas...##figures" : "Put the figures here...##figures";
  // The `true` in the size call leaves the part after "##" out of the width, as it is not drawn. A
  // second click cancels the placing.
  if (ImGui::Selectable(place_label, placing, 0,
                        ImVec2(ImGui::CalcTextSize(place_label, nullptr, true).x, 0.0f)))
    c.tools.figure_placing = !placing;
  ui::widgets::tooltip("Then click where the row of figures starts (its top left)");
  ImGui::SameLine();
  // Clearing the anchor drops the chosen place, so the button is disabled while there is none.
  ImGui::BeginDisabled(!c.tools.figure_anchor);
  if (ImGui::Button("Beside the design")) c.tools.figure_anchor.reset();
  ImGui::EndDisabled();
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  ui::widgets::strong_text("On the canvas", c.faces.strong);
  ImGui::Checkbox("Dimensions and constraint icons", &c.own.view_aids.dimensions);
  if (const auto line = size_line(e.compiled.vehicle)) {
    if (line->over) {
      ui::widgets::coloured_text(line->text, ui::widgets::red);
    } else {
      ui::widgets::weak_text(line->text);
    }
  }
}

}  // namespace client::windows::view
