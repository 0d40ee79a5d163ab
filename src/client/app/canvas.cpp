#include "client/app/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/canvas_paint.hpp"
#include "client/platform/painter.hpp"
#include "sim/core/angles.hpp"

namespace client::app {

namespace view {


View zoom_at(const View& v, sim::Vec2 at, double factor) {
  if (!std::isfinite(factor) || !(factor > 0.0) || factor == 1.0) return v;
  View z = v;
  z.ppm = std::clamp(v.ppm * factor, min_ppm, max_ppm);
  const double r = z.ppm / v.ppm;
  z.ox = at.x - (at.x - v.ox) * r;
  z.oy = at.y + (v.oy - at.y) * r;
  return z;
}

Rect available_area(const Rect& canvas, const DesignerWindows& windows, bool design) {
  if (!design) return canvas;
  const float centre = (canvas.x0 + canvas.x1) * 0.5f;
  bool left = false, right = false;
  for (const windows::Row& s : windows::table()) {
    if (!windows.is_open(s.id)) continue;
    const auto it = windows.layout.windows.find(s.id);
    bool on_right = s.right;
    if (it != windows.layout.windows.end() && it->second.rect) {
      const auto& r = *it->second.rect;
      on_right = !(r[0] + r[2] * 0.5f < centre);
    }
    (on_right ? right : left) = true;
  }
  const float w = canvas.width();
  const float panel = std::clamp(0.2f * w, 270.0f, 350.0f) + 12.0f;
  const float width = std::max(w - (left ? panel : 0.0f) - (right ? panel : 0.0f), 0.3f * w);
  Rect area = canvas;
  area.x0 = canvas.x0 + (left ? panel : 0.0f);
  area.x1 = area.x0 + width;
  return area;
}

Rect clear_of(const Rect& canvas, std::optional<Rect> over) {
  if (!over || over->x0 >= canvas.x1 || over->x1 <= canvas.x0 || over->y0 >= canvas.y1 || over->y1 <= canvas.y0)
    return canvas;
  Rect strips[4] = {canvas, canvas, canvas, canvas};
  strips[0].x1 = std::max(canvas.x0, over->x0);  // left of it
  strips[1].x0 = std::min(canvas.x1, over->x1);  // right of it
  strips[2].y1 = std::max(canvas.y0, over->y0);  // above it
  strips[3].y0 = std::min(canvas.y1, over->y1);  // below it
  const Rect* best = nullptr;
  for (const Rect& s : strips)
    if (!best || s.width() * s.height() > best->width() * best->height()) best = &s;
  return best->width() * best->height() * 3.0f >= canvas.width() * canvas.height() ? *best : canvas;
}

View fit(std::optional<std::pair<sim::Vec2, sim::Vec2>> box, const Rect& area) {
  const auto [lo, hi] = box.value_or(std::pair{sim::Vec2{-5, -3}, sim::Vec2{5, 3}});
  const double uw = std::max(static_cast<double>(area.width()) - 2 * fit_margin, 10.0);
  const double uh = std::max(static_cast<double>(area.height()) - 2 * fit_margin, 10.0);
  const double bw = std::max(hi.x - lo.x, 0.001), bh = std::max(hi.y - lo.y, 0.001);
  View v;
  v.ppm = std::clamp(std::min(uw / bw, uh / bh), min_ppm, max_ppm);
  const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
  v.ox = (area.x0 + area.x1) / 2.0 - cx * v.ppm;
  v.oy = (area.y0 + area.y1) / 2.0 + cy * v.ppm;
  return v;
}

double grid_step(double editor_step, double ppm) {
  double step = std::max(editor_step, 0.000001);
  for (int i = 0; i < 64 && step * ppm < 8.0; ++i) step *= i % 2 == 0 ? 2.0 : 5.0;
  return step;
}

}  // namespace view

namespace {

// Where the Help window stood last frame, while it is open.
std::optional<Rect> help_rect(bool open) {
  const ImGuiWindow* help = open ? ImGui::FindWindowByName("Help") : nullptr;
  if (!help || !(help->Active || help->WasActive) || help->Hidden) return std::nullopt;
  return Rect{help->Pos.x, help->Pos.y, help->Pos.x + help->Size.x, help->Pos.y + help->Size.y};
}

using painter::Rgba;

using paint::point;

void draw_grid(ImDrawList& draw, const Rect& r, const View& v, double editor_step) {
  const double step = view::grid_step(editor_step, v.ppm);
  auto colour = [](std::int64_t i) {
    if (i == 0) return Rgba::opaque(70, 76, 88).to_imgui();
    if (i % 10 == 0) return Rgba::opaque(44, 48, 56).to_imgui();
    return Rgba::opaque(30, 33, 39).to_imgui();
  };
  const double spacing = step * v.ppm;
  const auto first_x = static_cast<std::int64_t>(std::ceil((std::ceil(r.x0) - v.ox) / spacing));
  const auto last_x = static_cast<std::int64_t>(std::floor((std::floor(r.x1) - v.ox) / spacing));
  for (std::int64_t i = first_x; i <= last_x; ++i) {
    const float x = static_cast<float>(v.ox + static_cast<double>(i) * spacing);
    draw.AddLine(ImVec2(x, r.y0), ImVec2(x, r.y1), colour(i), 1.0f);
  }
  // Screen y grows downward, world y upward: line j stands at oy - j * spacing.
  const auto first_y = static_cast<std::int64_t>(std::ceil((v.oy - std::floor(r.y1)) / spacing));
  const auto last_y = static_cast<std::int64_t>(std::floor((v.oy - std::ceil(r.y0)) / spacing));
  for (std::int64_t j = first_y; j <= last_y; ++j) {
    const float y = static_cast<float>(v.oy - static_cast<double>(j) * spacing);
    draw.AddLine(ImVec2(r.x0, y), ImVec2(r.x1, y), colour(j), 1.0f);
  }
}

}  // namespace

void TavroselApp::canvas(Shell& shell) {
  const ImVec2 size = ImGui::GetContentRegionAvail();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##canvas", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const Rect was = canvas_rect;
  canvas_rect = Rect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
  // A design fitted to the canvas and not moved since is fitted again to a
  // canvas of another size: kept as it was, it stood off centre or under
  // the windows of the new size.
  if (fitted_view && *fitted_view == view && was.proper() &&
      (was.width() != canvas_rect.width() || was.height() != canvas_rect.height()))
    fit_view_requested = true;
  if (fitted_view && !(*fitted_view == view)) fitted_view.reset();
  designer.windows.canvas = canvas_rect;
  const Rect& r = canvas_rect;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Where the pointer rests for the labels: a picture run's at its scene's
  // pointer, never at the display's.
  label_pointer.reset();
  if (screenshot) {
    if (scene_pointer) {
      const sim::Vec2 s = view::to_screen(view, *scene_pointer);
      label_pointer = painter::Point{static_cast<float>(s.x), static_cast<float>(s.y)};
    }
  } else if (hovered && ImGui::IsMousePosValid()) {
    label_pointer = painter::Point{ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y};
  }
  // The drive has a canvas of its own; without a drive there is nothing to drive.
  if (mode == Mode::Drive) {
    if (!drive) {
      mode = Mode::Design;
      return;
    }
    draw.PushClipRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
    drive_canvas(shell, r, hovered);
    draw.PopClipRect();
    return;
  }
  draw.PushClipRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
  // The labels gather while the canvas is drawn and are set apart at its
  // end, off the rulers and the windows standing over the canvas.
  const float ruler = mode == Mode::Design && designer.view_aids.rulers ? view::ruler_thickness : 0.0f;
  // Within what is shown: the window clips a few points inside the canvas's
  // rectangle, and a label pulled in only as far as the rectangle is cut.
  const ImVec2 shown_min = draw.GetClipRectMin(), shown_max = draw.GetClipRectMax();
  labels::Board board({std::max(r.x0, shown_min.x) + ruler, std::max(r.y0, shown_min.y) + ruler,
                       std::min(r.x1, shown_max.x), std::min(r.y1, shown_max.y)});
  for (const labels::Box& b : paint::windows_over(r)) board.keep_clear(b);
  canvas_labels = &board;
  struct Detach {
    labels::Board*& board;
    ~Detach() { board = nullptr; }
  } detach{canvas_labels};

  if (fit_view_requested && r.width() > 20 && r.height() > 20) {
    view = view::fit(scene_fit_box ? *scene_fit_box : fit_box(),
                     view::clear_of(view::available_area(r, designer.windows, mode == Mode::Design),
                                    help_rect(tutorial.open)));
    // The box is the compile's (its armour, mounts, engines, tracks): while
    // the design's is still to come, the view is fitted again once it is.
    fit_view_requested = editor.compile_pending();
    fitted_view = view;
  }
  // A tool change drops the tools' half-done input, and a scale drag puts
  // the design back as it began.
  if (tool != last_tool) {
    workplace::cancel_scale_drag(editor, tools);
    tools.clear_pending();
    last_tool = tool;
  }

  const ImGuiIO& io = ImGui::GetIO();
  if (active && (io.MouseDown[2] || io.MouseDown[1])) {
    view.ox += io.MouseDelta.x;
    view.oy += io.MouseDelta.y;
    if (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f) ++tutorial.pans;
  }
  const bool pointer_known = ImGui::IsMousePosValid();
  const sim::Vec2 mouse{io.MousePos.x, io.MousePos.y};
  // Over a wall the door tool's wheel sets the width of new doors; Ctrl zooms.
  const bool door_wheel = tool == Tool::Door && designer.fitting_tools.door_preview_shown &&
                          !shell.input().current_modifiers().ctrl && !shell.input().current_modifiers().command;
  if (hovered && pointer_known && io.MouseWheel != 0.0f && !door_wheel) {
    view = view::zoom_at(view, mouse, std::exp(0.003 * view::points_per_notch * io.MouseWheel));
    ++tutorial.zooms;
  }
  const std::optional<sim::Vec2> pointer_was = pointer;
  pointer = hovered && pointer_known ? std::optional(view::to_world(view, mouse)) : std::nullopt;
  // The status bar, drawn before the canvas, reads the point of the frame
  // before: one frame more shows this one's, where a window waiting for
  // input kept the reading one pointer move behind.
  if (pointer != pointer_was) shell.request_repaint();
  if (mode == Mode::Design) {
    sketch_frame(hovered);
    canvas_input(shell, hovered);
  } else if (mode == Mode::Range) {
    range_pointer(hovered);
  }
  // Mounts with an aim turn toward it at their traverse speed.
  if (workplace::turn_mounts(editor, std::min(io.DeltaTime, 0.1f))) shell.request_repaint();
  refresh_floor_view(shell);

  draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), Rgba::opaque(18, 20, 24).to_imgui());
  draw_grid(draw, r, view, editor.grid_step);

  const View v = view;
  auto screen = [&v](sim::Vec2 p) { return view::to_screen(v, p); };
  // The design, layer by layer.
  painter::ImGuiPainter parts(draw);
  parts.set_board(&board);
  draw_design_layers(draw, parts, r);

  if (mode == Mode::Design) {
    draw_motion_overlay(parts);
    draw_sketch_overlay(parts);
    draw_tool_overlays(draw, r);
    if (tools.price_label) paint::price_label(parts, tools.price_label->first, point(screen(tools.price_label->second)));
    draw_view_aids(draw, r);
  } else {
    if (mode == Mode::Range) draw_range_layers(parts, r);
    paint::scale_bar(draw, r.x0, r.y1, v.ppm, &board);
  }
  board.paint(parts, label_pointer);
  draw.PopClipRect();
  if (mode == Mode::Design) {
    size_box();
    dimension_box();
  }
}

}  // namespace client::app
