#include "client/app/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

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

using painter::Rgba;

using paint::point;

// Moves a colour two thirds of the way toward the canvas's background: what
// is drawn as out of the scope being edited.
Rgba toward_background(Rgba c) {
  // Premultiplied: the background is taken at the colour's own alpha.
  auto mix = [&](std::uint8_t v, int bg) {
    const double target = bg * c.a / 255.0;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v + (target - v) * 2.0 / 3.0), 0L, 255L));
  };
  return {mix(c.r, 18), mix(c.g, 20), mix(c.b, 24), c.a};
}

sim::Vec2 rotated(sim::Vec2 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// One mesh for many fills: two triangles per quad.
void add_fills(ImDrawList& draw, const std::vector<Fill>& fills, const sim::MaterialTable& table, auto place,
               bool greyed) {
  if (fills.empty() || table.materials.empty()) return;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw.PrimReserve(static_cast<int>(fills.size() * 6), static_cast<int>(fills.size() * 4));
  for (const Fill& f : fills) {
    const std::size_t m = f.material.value < table.materials.size() ? f.material.value : 0;
    const auto& rgb = table.materials[m].color;
    Rgba colour = Rgba::opaque(rgb[0], rgb[1], rgb[2]);
    if (greyed) colour = toward_background(colour);
    const ImU32 c = colour.to_imgui();
    const auto base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
    for (const sim::Vec2& corner : f.quad) draw.PrimWriteVtx(point(place(corner)), uv, c);
    draw.PrimWriteIdx(base);
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    draw.PrimWriteIdx(base);
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + 3));
  }
}

bool within(const Rect& r, sim::Vec2 p) {
  return p.x >= r.x0 - 4 && p.x <= r.x1 + 4 && p.y >= r.y0 - 4 && p.y <= r.y1 + 4;
}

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

// An arc of a drawing as its tessellation, through `place` to the screen.
void draw_arc(ImDrawList& draw, const sim::StructArc& arc, auto place, ImU32 colour, float width) {
  const std::vector<sim::Vec2> points = arc.points();
  std::vector<ImVec2> screen;
  screen.reserve(points.size());
  for (const sim::Vec2& p : points) screen.push_back(point(place(p)));
  if (screen.size() >= 2)
    draw.AddPolyline(screen.data(), static_cast<int>(screen.size()), colour,
                     arc.sweep >= sim::whole_circle_from ? ImDrawFlags_Closed : ImDrawFlags_None, width);
}

bool names_mount(const sim::Issue& issue, std::size_t mount) {
  const auto* m = std::get_if<sim::Subject::Mount>(&issue.subject.value);
  return m && m->index == mount;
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
  canvas_rect = Rect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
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
  labels::Board board({r.x0 + ruler, r.y0 + ruler, r.x1, r.y1});
  for (const labels::Box& b : paint::windows_over(r)) board.keep_clear(b);
  canvas_labels = &board;
  struct Detach {
    labels::Board*& board;
    ~Detach() { board = nullptr; }
  } detach{canvas_labels};

  if (fit_view_requested && r.width() > 20 && r.height() > 20) {
    view = view::fit(scene_fit_box ? scene_fit_box : editor.bounds(),
                     view::available_area(r, designer.windows, mode == Mode::Design));
    fit_view_requested = false;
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
  }
  const bool pointer_known = ImGui::IsMousePosValid();
  const sim::Vec2 mouse{io.MousePos.x, io.MousePos.y};
  // Over a wall the door tool's wheel sets the width of new doors; Ctrl zooms.
  const bool door_wheel = tool == Tool::Door && designer.fitting_tools.door_preview_shown &&
                          !shell.input().current_modifiers().ctrl && !shell.input().current_modifiers().command;
  if (hovered && pointer_known && io.MouseWheel != 0.0f && !door_wheel)
    view = view::zoom_at(view, mouse, std::exp(0.003 * view::points_per_notch * io.MouseWheel));
  pointer = hovered && pointer_known ? std::optional(view::to_world(view, mouse)) : std::nullopt;
  if (mode == Mode::Design && !sketch_frame(hovered)) canvas_input(shell, hovered);
  else if (mode == Mode::Range) range_pointer(hovered);
  // Mounts with an aim turn toward it at their traverse speed.
  if (workplace::turn_mounts(editor, std::min(io.DeltaTime, 0.1f))) shell.request_repaint();
  refresh_floor_view(shell);

  draw.AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), Rgba::opaque(18, 20, 24).to_imgui());
  draw_grid(draw, r, view, editor.grid_step);

  const View v = view;
  auto screen = [&v](sim::Vec2 p) { return view::to_screen(v, p); };
  const sim::Vehicle& vehicle = editor.compiled.vehicle;
  const sim::MaterialTable& table = vehicle.hull.table;
  const bool turret_scope = !editor.scope.is_hull();
  add_fills(draw, editor.compiled.hull_fills, table, screen, turret_scope);

  // Tracks, engines, stores and med bays, then each mount with its guns.
  painter::ImGuiPainter parts(draw);
  parts.set_board(&board);
  const PartsFrame frame = parts_frame();
  draw_parts(parts, frame);
  const std::vector<double> rest = vehicle.rest_angles();
  auto angle_of = [&](std::size_t i) {
    if ((tool == Tool::Traverse || mode == Mode::Range) && i < editor.mount_states.size())
      return editor.mount_states[i].angle;
    return i < rest.size() ? rest[i] : 0.0;
  };
  auto other_scope = [&](std::size_t i) {
    return turret_scope && vehicle.mounts[i].turret != *editor.scope.turret;
  };
  for (std::size_t i = 0; i < vehicle.mounts.size() && i < editor.compiled.mount_fills.size(); ++i) {
    const sim::CompiledMount& m = vehicle.mounts[i];
    const double a = angle_of(i);
    add_fills(draw, editor.compiled.mount_fills[i], table,
              [&](sim::Vec2 p) { return screen(m.pivot + rotated(p, a)); }, other_scope(i));
    draw_part(parts, frame, PartLayer::Guns, i);
  }
  if (mode == Mode::Range) draw_range_damage(parts);

  // The hull's lines (its arcs come with the arc painter) and snap points.
  const ImU32 hull_line =
      (turret_scope ? Rgba::opaque(87, 90, 95) : Rgba::opaque(225, 230, 238)).to_imgui();
  for (const sim::StructLine& l : editor.design.lines)
    draw.AddLine(point(screen(l.a)), point(screen(l.b)), hull_line, 1.5f);
  for (const sim::StructArc& a : editor.design.arcs) draw_arc(draw, a, screen, hull_line, 1.5f);
  const ImU32 snap_colour = (turret_scope ? Rgba::opaque(97, 98, 101) : Rgba::opaque(255, 255, 255)).to_imgui();
  for (const sim::Vec2& p : editor.compiled.hull_snaps) {
    const sim::Vec2 s = screen(p);
    if (within(r, s)) draw.AddCircleFilled(point(s), 2.5f, snap_colour, 12);
  }

  // Each mount: its turret's outline and snap points, its ring, its pivot,
  // its name and its field of fire.
  for (std::size_t i = 0; i < editor.design.mounts.size() && i < vehicle.mounts.size(); ++i) {
    const sim::Mount& dm = editor.design.mounts[i];
    if (dm.turret >= editor.design.turrets.size()) continue;
    const sim::CompiledMount& m = vehicle.mounts[i];
    const double a = angle_of(i);
    const bool edited = turret_scope && editor.mount == i;
    const bool other = other_scope(i);
    auto place = [&](sim::Vec2 p) {
      if (dm.mirrored) p.y = -p.y;
      return screen(m.pivot + rotated(p, a));
    };
    const sim::Turret& turret = editor.design.turrets[dm.turret];
    const Rgba stroke = edited ? Rgba::opaque(255, 235, 120) : other ? Rgba::opaque(90, 85, 69) : Rgba::opaque(235, 215, 160);
    const float width = edited ? 2.0f : 1.5f;
    for (const sim::StructLine& l : turret.lines)
      draw.AddLine(point(place(l.a)), point(place(l.b)), stroke.to_imgui(), width);
    for (const sim::StructArc& arc : turret.arcs) draw_arc(draw, arc, place, stroke.to_imgui(), width);
    if (dm.turret < editor.compiled.turret_snaps.size()) {
      const ImU32 dot = (other ? Rgba::opaque(97, 98, 101) : Rgba::opaque(255, 255, 255)).to_imgui();
      for (const sim::Vec2& p : editor.compiled.turret_snaps[dm.turret]) {
        const sim::Vec2 s = place(p);
        if (within(r, s)) draw.AddCircleFilled(point(s), edited ? 3.0f : 2.0f, dot, 12);
      }
    }
    const sim::Vec2 pivot = screen(m.pivot);
    const bool flagged = std::ranges::any_of(vehicle.issues, [&](const sim::Issue& e) { return names_mount(e, i); });
    Rgba ring = flagged ? Rgba::opaque(255, 70, 70) : edited ? Rgba::opaque(120, 210, 255) : Rgba::opaque(110, 150, 200);
    if (other) ring = toward_background(ring);
    const float radius = static_cast<float>(m.radius * v.ppm);
    draw.AddCircle(point(pivot), radius, ring.faded(edited ? 0.8f : 0.35f).to_imgui(), 64, edited ? 1.8f : 1.0f);
    const ImU32 cross = (other ? Rgba::opaque(52, 83, 101) : Rgba::opaque(120, 210, 255)).faded(0.8f).to_imgui();
    draw.AddLine(ImVec2(point(pivot).x - 5, point(pivot).y), ImVec2(point(pivot).x + 5, point(pivot).y), cross, 1.0f);
    draw.AddLine(ImVec2(point(pivot).x, point(pivot).y - 5), ImVec2(point(pivot).x, point(pivot).y + 5), cross, 1.0f);
    {
      // Over its ring, or moved off the other names and marks; on a faint
      // plate, to be read over the parts.
      const painter::Point top{point(pivot).x, point(pivot).y - radius};
      labels::put(parts, {.text = m.name,
                          .size = 12.0f,
                          .colour = other ? Rgba::opaque(49, 63, 83) : Rgba::opaque(110, 150, 200),
                          .anchor = top,
                          .at = {top.x, top.y - 4},
                          .side = {painter::Across::Centre, painter::Down::Bottom},
                          .priority = labels::priority::name,
                          .plate = labels::Plate{.fill = {0, 0, 0, 150}, .margin = 2.0f, .rounding = 2.0f}});
      labels::keep_clear(parts, {top.x - 5, point(pivot).y - 5, top.x + 5, point(pivot).y + 5});
    }
    double longest = 0.0;
    for (const std::size_t g : m.guns)
      if (g < vehicle.guns.size()) longest = std::max(longest, vehicle.guns[g].gun.barrel_length);
    if (longest > 0.0) {
      const ImU32 fire = (other ? Rgba::opaque(42, 87, 56) : Rgba::opaque(90, 220, 120)).to_imgui();
      const double c = m.traverse.centre;
      auto at = [&](double angle, double scale) {
        return point(screen(m.pivot + sim::Vec2{std::cos(angle), std::sin(angle)} * (longest * scale)));
      };
      if (m.traverse.blocked) {
        const ImVec2 p = at(c, 1.0);
        const ImU32 red = Rgba::opaque(255, 60, 60).to_imgui();
        draw.AddLine(ImVec2(p.x - 5, p.y - 5), ImVec2(p.x + 5, p.y + 5), red, 2.0f);
        draw.AddLine(ImVec2(p.x - 5, p.y + 5), ImVec2(p.x + 5, p.y - 5), red, 2.0f);
      } else if (m.traverse.full_circle) {
        draw.AddCircle(point(pivot), static_cast<float>(longest * v.ppm), fire, 180, 1.0f);
      } else {
        const double from = c - m.traverse.room_neg, to = c + m.traverse.room_pos;
        constexpr double two_degrees = 2.0 * 3.14159265358979323846 / 180.0;
        const int segments = std::max(2, static_cast<int>(std::ceil((to - from) / two_degrees)));
        std::vector<ImVec2> arc;
        for (int k = 0; k <= segments; ++k) arc.push_back(at(from + (to - from) * k / segments, 1.0));
        draw.AddPolyline(arc.data(), static_cast<int>(arc.size()), fire, ImDrawFlags_None, 1.0f);
        draw.AddLine(at(from, 0.94), at(from, 1.06), fire, 1.5f);
        draw.AddLine(at(to, 0.94), at(to, 1.06), fire, 1.5f);
      }
    }
  }

  if (mode == Mode::Design) {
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
