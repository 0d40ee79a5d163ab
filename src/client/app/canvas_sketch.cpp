// The sketch on the Design canvas: the dimension labels and constraint
// markers of the scope being edited laid out once a frame (the sketch panel
// points at what the pointer is over), drawn with what the panel and the
// Dimension tool point at, and the box a dimension's value is typed in.
#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/ui/widgets.hpp"
#include "client/platform/painter.hpp"
#include "client/sketch/view.hpp"
#include "client/workplace/overlays.hpp"

namespace client::app {

namespace sketch_draw = ::client::windows::sketch_draw;

namespace {

bool sketch_marks_shown(const TavroselApp& app) { return app.designer.view_aids.dimensions && app.tools.sketch.show; }

}  // namespace

std::pair<sim::Vec2, sim::Vec2> TavroselApp::fit_box() const {
  auto [lo, hi] = editor.bounds().value_or(std::pair{sim::Vec2{-5, -3}, sim::Vec2{5, 3}});
  const auto grow = [&](sim::Vec2 a, sim::Vec2 b) {
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
  };
  if (mode == Mode::Design && sketch_marks_shown(*this))
    for (const sim::Vec2& a : sketch_draw::label_anchors(editor, view.ppm))
      grow(a - sim::Vec2{0.2, 0.1}, a + sim::Vec2{0.2, 0.1});
  if (mode == Mode::Range && std::holds_alternative<range::GunSource::External>(range.gun.value))
    grow(range.gun_at, range.gun_at);
  return {lo, hi};
}

void TavroselApp::sketch_frame(bool hovered) {
  SketchUi& ui = tools.sketch;
  if (ui.editing && (!(ui.editing->scope == editor.scope) || ui.editing->index >= editor.scope_sketch().dimensions.size()))
    ui.editing.reset();
  sketch_layout = {};
  // The panel points at its rows only while it is drawn.
  if (!designer.windows.showing("sketch")) {
    ui.hovered_constraint.reset();
    ui.hovered_dimension.reset();
  }
  if (!sketch_marks_shown(*this)) return;
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<painter::Point> at;
  if (hovered && ImGui::IsMousePosValid()) at = painter::Point{io.MousePos.x, io.MousePos.y};
  // The layout measures text as the canvas paints it.
  painter::ImGuiPainter measure(*ImGui::GetWindowDrawList());
  // The value boxes kept off the windows standing over the canvas.
  sketch_layout = canvas_labels ? sketch_draw::layout_sketch(measure, view, editor, at, canvas_labels->area(),
                                                             canvas_labels->kept_clear())
                                : sketch_draw::layout_sketch(measure, view, editor, at);
}

bool TavroselApp::sketch_label_input(bool hovered) {
  SketchUi& ui = tools.sketch;
  if (!sketch_marks_shown(*this)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<painter::Point> at;
  if (hovered && ImGui::IsMousePosValid()) at = painter::Point{io.MousePos.x, io.MousePos.y};
  // A press on a value box: a click opens it for typing, a drag moves it
  // (the whole drag one undo step).
  if (sketch_layout.label_under && at && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    ui.label_press = std::pair{*sketch_layout.label_under, sim::Vec2{at->x, at->y}};
    ui.label_dragged = false;
    return true;
  }
  if (!ui.label_press) return false;
  const auto [index, from] = *ui.label_press;
  const sim::Vec2 mouse{io.MousePos.x, io.MousePos.y};
  if (io.MouseDown[0]) {
    if (ImGui::IsMousePosValid() && std::hypot(mouse.x - from.x, mouse.y - from.y) > 3.0) ui.label_dragged = true;
    if (ui.label_dragged && ImGui::IsMousePosValid() && index < editor.scope_sketch().dimensions.size()) {
      if (!editor.drag_start) editor.drag_start = editor.design;
      // The label's offset is where the pointer is, measured from the
      // dimension's anchor in the scope's frame.
      sim::Blueprint next = editor.design;
      sim::Sketch& sketch = editor.scope.is_hull() ? next.sketch : next.turrets[*editor.scope.turret].sketch;
      sim::Dimension& dimension = sketch.dimensions[index];
      const sim::Vec2 q = editor.to_scope(workplace::to_world(view, mouse));
      const std::optional<sim::Vec2> anchor = client::sketch::view::anchor(scope_pieces(editor), dimension.measure);
      dimension.label = anchor ? q - *anchor : sim::Vec2{0.0, 0.0};
      editor.apply_edit(std::move(next));
    }
    return true;
  }
  ui.label_press.reset();
  if (std::exchange(ui.label_dragged, false)) {
    editor.end_interaction();
  } else {
    ui.edit(editor, index);
    status = "Type the value and press Enter (Esc: leave it)";
  }
  return true;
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
  // Under its label, or where it can be seen while the labels are hidden.
  const auto label = std::ranges::find_if(sketch_layout.labels,
                                          [&](const sketch_draw::Label& l) { return l.index == ui.editing->index; });
  const ImVec2 at = label != sketch_layout.labels.end()
                        ? ImVec2(label->x0, label->y1 + 4.0f)
                        : ImVec2(static_cast<float>(workplace::dimension_box_fallback.x),
                                 static_cast<float>(workplace::dimension_box_fallback.y));
  workplace::BoxOutcome outcome = workplace::BoxOutcome::Nothing;
  if (ui::widgets::begin_typed_box("##dimension_box", at.x, at.y)) {
    DimEdit& edit = *ui.editing;
    // A field of its own for each dimension, so that Tab's next one starts
    // from its own text.
    ImGui::PushID(static_cast<int>(edit.index));
    const auto row = ui::widgets::typed_row(workplace::dimension_box_caption, "##dimension_text", edit.text, edit.focus);
    ImGui::PopID();
    outcome = workplace::box_outcome(row.lost, row.enter, row.tab, row.set,
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
    if (edit.error) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 90.0f / 255.0f, 90.0f / 255.0f, 1.0f));
      ui::widgets::typed_line(*edit.error);
      ImGui::PopStyleColor();
    }
    ui::widgets::typed_line(workplace::dimension_box_hint);
  }
  ImGui::End();
  workplace::dimension_box_outcome(editor, status, ui, outcome);
}

}  // namespace client::app
