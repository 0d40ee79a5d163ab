// The sketch on the Design canvas: the dimension labels and constraint
// markers of the scope being edited laid out once a frame (the sketch panel
// points at what the pointer is over), drawn with what the panel and the
// Dimension tool point at, and the box a dimension's value is typed in.
#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/widgets.hpp"
#include "client/platform/painter.hpp"

namespace client::app {

namespace sketch_draw = ::client::windows::sketch_draw;

namespace {

bool sketch_marks_shown(const TavroselApp& app) { return app.view_aids.dimensions && app.tools.sketch.show; }

}  // namespace

bool TavroselApp::sketch_frame(bool hovered) {
  SketchUi& ui = tools.sketch;
  if (ui.editing && (!(ui.editing->scope == editor.scope) || ui.editing->index >= editor.scope_sketch().dimensions.size()))
    ui.editing.reset();
  sketch_layout = {};
  // The panel points at its rows only while it is drawn.
  if (!windows.showing("sketch")) {
    ui.hovered_constraint.reset();
    ui.hovered_dimension.reset();
  }
  if (!sketch_marks_shown(*this)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<painter::Point> at;
  if (hovered && ImGui::IsMousePosValid()) at = painter::Point{io.MousePos.x, io.MousePos.y};
  // The layout measures text as the canvas paints it.
  painter::ImGuiPainter measure(*ImGui::GetWindowDrawList());
  sketch_layout = sketch_draw::layout_sketch(measure, view, editor, at);
  if (sketch_layout.label_under && hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
      (tool == Tool::Select || tool == Tool::Dimension)) {
    ui.edit(editor, *sketch_layout.label_under);
    status = "Type the dimension's value and press Enter (Esc: leave it)";
    return true;
  }
  return false;
}

void TavroselApp::draw_sketch_overlay(painter::Painter& p) {
  sketch_draw::OverlayInput in;
  in.ui = &tools.sketch;
  in.marks = sketch_marks_shown(*this);
  in.dimension_tool = tool == Tool::Dimension;
  if (in.dimension_tool) {
    in.hover = tools.sketch_hover;
    in.proposal = tools.proposal;
    in.point = tools.dimension_point;
  }
  sketch_draw::draw_overlay(p, view, editor, sketch_layout, in);
}

void TavroselApp::dimension_box() {
  SketchUi& ui = tools.sketch;
  if (!ui.editing) return;
  const auto label = std::ranges::find_if(sketch_layout.labels,
                                          [&](const sketch_draw::Label& l) { return l.index == ui.editing->index; });
  if (label == sketch_layout.labels.end()) return;
  ImGui::SetNextWindowPos(ImVec2(label->x0, label->y1 + 3.0f));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  bool set = false, leave = false;
  if (ImGui::Begin("##dimension_box", nullptr, flags)) {
    DimEdit& edit = *ui.editing;
    const auto row = widgets::typed_row("Value:", "##dimension_text", edit.text, edit.focus);
    set = (row.enter && row.lost) || row.set;
    leave = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    if (edit.error) ImGui::TextColored(ImVec4(1.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f), "%s", edit.error->c_str());
    ImGui::TextUnformatted("A number (mm in a turret, m in the hull), a unit, or a formula of parameters");
  }
  ImGui::End();
  if (leave) {
    ui.editing.reset();
    return;
  }
  if (!set) return;
  const std::size_t index = ui.editing->index;
  const auto done = editor.set_dimension_value(index, ui.editing->text);
  if (done) {
    ui.editing.reset();
    status = fmt::format("Dimension set to {}", editor.dimension_label(index));
  } else {
    ui.editing->error = done.error();
    ui.editing->focus = true;
    status = done.error();
  }
}

}  // namespace client::app
