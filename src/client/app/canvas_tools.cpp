// The Design workplace's canvas: the frame's pointer gathered from the
// toolkit and the input layer and handed to the tools, and what the tools,
// the selection and its handles show; the typed size box.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/ui/widgets.hpp"
#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/app/canvas_paint.hpp"
#include "client/workplace/overlays.hpp"
#include "client/windows/crew.hpp"
#include "client/windows/motion.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/core/angles.hpp"

namespace client::app {

using paint::point;
using paint::rgba;
using sim::Vec2;

namespace {

constexpr ImU32 preview_colour = IM_COL32(110, 200, 255, 255);
constexpr ImU32 hot_colour = IM_COL32(255, 235, 100, 255);
constexpr ImU32 light = IM_COL32(235, 235, 235, 255);

ImU32 faded(ImU32 c, float opacity) {
  const auto a = static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF);
  const auto next = static_cast<ImU32>(std::clamp(std::lround(a * opacity), 0L, 255L));
  return (c & ~IM_COL32_A_MASK) | (next << IM_COL32_A_SHIFT);
}

constexpr int circle_steps = 96;

// The points of a circle or arc of a drawing (scope frame), mirrored about
// the scope's x axis when asked.
std::vector<Vec2> arc_points(Vec2 centre, double radius, double start, double sweep, bool mirrored) {
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / two_pi * circle_steps)));
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(steps) + 1);
  for (int k = 0; k <= steps; ++k) {
    const double a = start + sweep * k / steps;
    Vec2 p = centre + Vec2{std::cos(a), std::sin(a)} * radius;
    if (mirrored) p.y = -p.y;
    out.push_back(p);
  }
  return out;
}

Vec2 mirror(Vec2 p) { return {p.x, -p.y}; }

ImGuiMouseCursor resize_cursor(workplace::ResizeCursor c) {
  switch (c) {
    case workplace::ResizeCursor::Horizontal: return ImGuiMouseCursor_ResizeEW;
    case workplace::ResizeCursor::Vertical: return ImGuiMouseCursor_ResizeNS;
    case workplace::ResizeCursor::DiagonalDown: return ImGuiMouseCursor_ResizeNWSE;
    case workplace::ResizeCursor::DiagonalUp: return ImGuiMouseCursor_ResizeNESW;
  }
  return ImGuiMouseCursor_Arrow;
}

std::string length_pair(const EditorState& e, double a, double b) {
  if (e.scope.is_hull()) return fmt::format("{:.3f} m x {:.3f} m", a, b);
  return fmt::format("{:.0f} mm x {:.0f} mm", a * 1000.0, b * 1000.0);
}

// The designer windows' handlers at their places in the canvas's dispatch.
class DesignerInput final : public workplace::WindowInput {
 public:
  DesignerInput(windows::Context& c, sim::FunctionRef<bool()> labels) : c_(c), labels_(labels) {}

  bool placements(const workplace::Pointer& p, const workplace::Typing& typing) override {
    namespace w = ::client::windows;
    w::FittingTools& ft = c_.own.fitting_tools;
    const windows::AutomationPanel& ap = c_.own.automation_panel;
    if (c_.tools.placing_station) c_.own.station_preview = w::crew::place_station_input(c_, p);
    else if (ap.placing_arm) ft.arm_preview = w::place_arm_input(c_, p);
    else if (ap.rail_points) ft.rail_next = w::draw_rail_input(c_, p, typing);
    else return false;
    return true;
  }
  bool labels(const workplace::Pointer&) override { return labels_(); }
  bool handles(const workplace::Pointer& p) override {
    return ::client::windows::machine_handle_input(c_, p) || ::client::windows::part_handle_input(c_, p);
  }
  bool motion_handles(const workplace::Pointer& p) override { return ::client::windows::motion::handle_input(c_, p); }
  void door_tool(const workplace::Pointer& p) override {
    c_.own.fitting_tools.door_preview = ::client::windows::door_tool_input(c_, p);
  }
  bool erase(Vec2 at, double radius) override {
    return ::client::windows::crew::erase_station_at(c_.editor, c_.status, at, radius) ||
           ::client::windows::erase_machine_at(c_, at, radius);
  }
  bool ghost_station(Vec2 at, double radius) override {
    return c_.tool == Tool::Select && !c_.editor.dragging() && ::client::windows::crew::take_ghost_station(c_, at, radius);
  }

 private:
  windows::Context& c_;
  sim::FunctionRef<bool()> labels_;
};

}  // namespace

void TavroselApp::canvas_input(Shell& shell, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  InputLayer& input = shell.input();
  const bool known = ImGui::IsMousePosValid();
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};

  workplace::Pointer p;
  if (known) {
    p.world = view::to_world(view, mouse);
    p.screen = mouse;
  }
  if (scene_pointer) {
    p.world = *scene_pointer;
    p.screen = view::to_screen(view, *scene_pointer);
  }
  p.scene_pointer = scene_pointer.has_value();
  p.scene_holds_drag = scene_holds_drag;
  // A picture run hovers where its scene put the pointer, not wherever the
  // display's pointer happens to stand (the Traverse tool aims at it).
  p.hover = screenshot ? scene_pointer : pointer;
  p.hovered = hovered;
  p.clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  p.double_clicked = p.clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  p.wheel = hovered ? io.MouseWheel * view::points_per_notch : 0.0;
  p.secondary_clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  for (const InputEvent& e : input.events())
    if (const auto* b = std::get_if<ButtonEvent>(&e); b && b->button == Button::Primary) (b->down ? p.pressed : p.released) = true;
  p.down = io.MouseDown[0];
  p.ppm = view.ppm;
  const Modifiers held = input.current_modifiers();
  p.alt = held.alt;
  p.shift = held.shift;
  p.command = held.ctrl || held.command;
  p.dialog_open = bug_dialog_open();

  // The size labels of the selected part, laid out before any handler asks
  // which one the pointer is on.
  chips.clear();
  std::optional<SizeDim> label;
  if (tool == Tool::Select && !tools.placing()) {
    if (const auto handles = editor.size_handles(view.ppm)) {
      ImFont* font = ImGui::GetFont();
      std::vector<labels::Want> wants;
      for (const SizeHandles::Label& l : handles->labels) {
        auto text = workplace::size_label_text(editor, l);
        if (!text) continue;
        const ImVec2 extent = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, text->c_str());
        const double w = extent.x + 10.0, h = extent.y + 4.0;
        const Vec2 at = view::to_screen(view, l.at);
        const Vec2 c = workplace::label_centre(at, view::to_screen(view, l.at + l.direction) - at, w, h);
        const labels::Box asked{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2),
                                static_cast<float>(c.x + w / 2), static_cast<float>(c.y + h / 2)};
        wants.push_back({{static_cast<float>(at.x), static_cast<float>(at.y)}, asked, labels::priority::note, {}});
        chips.push_back({l.dim, std::move(*text), std::string(l.name), Rect{asked.x0, asked.y0, asked.x1, asked.y1}, at});
      }
      // Set apart from each other and from what the canvas showed under
      // them last frame; one with no room stays where it was asked, as it
      // is a handle to type into.
      if (canvas_labels) {
        std::vector<labels::Box> clear = drawn_marks;
        clear.insert(clear.end(), canvas_labels->kept_clear().begin(), canvas_labels->kept_clear().end());
        const std::vector<labels::Placed> placed = labels::place(wants, canvas_labels->area(), clear);
        for (std::size_t i = 0; i < chips.size(); ++i) {
          if (placed[i].fate == labels::Fate::Hidden) continue;
          const labels::Box& b = placed[i].box;
          chips[i].box = Rect{b.x0, b.y0, b.x1, b.y1};
          chips[i].moved = placed[i].fate == labels::Fate::Moved;
        }
      }
      for (const SizeChip& chip : chips)
        if (hovered && known && mouse.x >= chip.box.x0 && mouse.x <= chip.box.x1 && mouse.y >= chip.box.y0 &&
            mouse.y <= chip.box.y1)
          label = chip.dim;
    }
  }

  // Typing belongs to a text field while one has the keyboard.
  const bool keys_free = !io.WantTextInput;
  const auto consume = [&](Key k) { return keys_free && input.consume_key(k, Modifiers{}); };
  const workplace::Typing typing{keys_free ? input.events() : std::span<const InputEvent>{}, consume};
  // The windows' placements, handles and tools take their turns in the
  // workplace's dispatch; what they leave for the drawing is this frame's.
  windows::Asked asked;
  windows::Context context = designer_context(asked);
  designer.station_preview.reset();
  designer.fitting_tools.clear_frame();
  if (tool != Tool::Traverse) tools.motion_end.reset();
  const auto value_boxes = [&] { return sketch_label_input(hovered); };
  DesignerInput windows_input(context, value_boxes);
  workplace::design_pointer({editor, status, tool, tools}, p, typing, label, &windows_input);
  if (tools.drawn_arc) designer.inspector.arc = ::client::windows::numbers_of(*std::exchange(tools.drawn_arc, std::nullopt));
  // The price of what lies under the pointer, or under a prepared scene's
  // (a picture run never follows the display's own pointer).
  tools.price_label.reset();
  if (const std::optional<Vec2> at = pointer && !screenshot ? pointer : scene_pointer)
    if (auto text = workplace::price_label(editor, tool, tools, price, *at, p.pick_radius()))
      tools.price_label = std::pair{std::move(*text), *at};

  if (tools.text_cursor) {
    shell.set_cursor(ImGuiMouseCursor_TextInput);
  } else {
    std::optional<SizeHandle> h = tools.resize_cursor;
    if (!h && editor.resize_drag) h = editor.resize_drag->handle;
    if (h)
      if (const auto handles = editor.size_handles(view.ppm))
        shell.set_cursor(resize_cursor(workplace::cursor_of(*handles, *h)));
  }
  if (tools.tooltip && hovered && !editor.dragging()) ImGui::SetTooltip("%s", tools.tooltip->c_str());
}

void TavroselApp::draw_tool_overlays(ImDrawList& draw, const Rect& area) {
  const View v = view;
  const EditorState& e = editor;
  const workplace::Tools& t = tools;
  auto screen = [&](Vec2 hull) { return point(view::to_screen(v, hull)); };
  auto scoped = [&](Vec2 p) { return screen(e.scope_to_hull(p)); };
  auto path = [&](const std::vector<Vec2>& points, bool in_scope) {
    std::vector<ImVec2> out;
    out.reserve(points.size());
    for (const Vec2& p : points) out.push_back(in_scope ? scoped(p) : screen(p));
    return out;
  };
  auto polyline = [&](const std::vector<Vec2>& points, bool closed, ImU32 colour, float width) {
    const std::vector<ImVec2> s = path(points, true);
    if (s.size() >= 2)
      draw.AddPolyline(s.data(), static_cast<int>(s.size()), colour, closed ? ImDrawFlags_Closed : ImDrawFlags_None,
                       width);
  };
  const bool placing = t.placing_store || t.placing_engine || t.placing_mount;
  const bool mirrored = e.symmetry;
  // The labels go to the canvas's board, to be set apart at its end.
  painter::ImGuiPainter lp(draw);
  lp.set_board(canvas_labels);
  // A tool's figures beside the point it is at.
  const auto note_at = [&](ImVec2 s, std::string text) {
    labels::put(lp, {.text = std::move(text),
                     .size = 13.0f,
                     .colour = rgba(preview_colour),
                     .anchor = {s.x, s.y},
                     .at = {s.x + 14, s.y - 14},
                     .side = {painter::Across::Left, painter::Down::Bottom},
                     .priority = labels::priority::note});
  };

  // The Circle tool's preview.
  if (tool == Tool::Circle && !placing && t.snapped) {
    const Vec2 at = *t.snapped;
    draw.AddCircle(scoped(at), 5.0f, preview_colour, 24, 1.5f);
    if (t.circle_centre) {
      const double r = sim::geom::length(at - *t.circle_centre);
      if (r > 1e-9) {
        polyline(arc_points(*t.circle_centre, r, 0.0, two_pi, false), true, preview_colour, 2.0f);
        if (mirrored) polyline(arc_points(*t.circle_centre, r, 0.0, two_pi, true), true, faded(preview_colour, 0.6f), 1.5f);
        paint::dashed_line(draw, scoped(*t.circle_centre), scoped(at), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
        draw.AddCircleFilled(scoped(*t.circle_centre), 3.5f, preview_colour, 16);
        note_at(scoped(at), workplace::radius_text(e, r));
      }
    }
  }

  // The symmetry axis: the scope's x axis across the whole canvas.
  if (mirrored) {
    const Vec2 origin = e.scope_to_hull({0.0, 0.0});
    const Vec2 centre = view::to_world(v, {(area.x0 + area.x1) / 2.0, (area.y0 + area.y1) / 2.0});
    const double reach = sim::geom::length(centre - origin) + 2.0 * (area.width() + area.height()) / v.ppm;
    paint::dashed_line(draw, scoped({-reach, 0.0}), scoped({reach, 0.0}), IM_COL32(255, 200, 90, 115), 1.2f, 10.0f,
                       6.0f);
  }

  // The centre of mass of the hull's armour.
  if (e.compiled.centre) {
    const ImU32 c = e.scope.is_hull() ? IM_COL32(255, 200, 60, 255) : IM_COL32(97, 80, 36, 255);
    const ImVec2 s = screen(*e.compiled.centre);
    draw.AddCircle(s, 7.0f, c, 24, 1.5f);
    draw.AddLine(ImVec2(s.x - 11, s.y), ImVec2(s.x + 11, s.y), c, 1.5f);
    draw.AddLine(ImVec2(s.x, s.y - 11), ImVec2(s.x, s.y + 11), c, 1.5f);
    labels::keep_clear(lp, {s.x - 11, s.y - 11, s.x + 11, s.y + 11});
    labels::put(lp, {.text = "CoM",
                     .size = 11.0f,
                     .colour = rgba(c),
                     .anchor = {s.x, s.y},
                     .at = {s.x + 10, s.y + 8},
                     .side = {},
                     .priority = labels::priority::mark});
  }

  // The crew, automation, wheel and door overlays.
  {
    painter::ImGuiPainter fittings(draw);
    fittings.set_board(canvas_labels);
    draw_fitting_overlays(fittings, parts_frame());
    windows::Asked asked;
    windows::Context context = designer_context(asked);
    ::client::windows::draw_fitting_tools(context, fittings);
  }

  // The drawing tools' previews, mirrored at 60 % with symmetry on.
  const auto label_at = [&](Vec2 scope_point, std::string text) { note_at(scoped(scope_point), std::move(text)); };
  if (!placing && t.snapped && tool == Tool::Line) {
    const Vec2 at = *t.snapped;
    draw.AddCircle(scoped(at), 5.0f, preview_colour, 24, 1.5f);
    if (t.line_start) {
      draw.AddLine(scoped(*t.line_start), scoped(at), preview_colour, 2.0f);
      if (mirrored) draw.AddLine(scoped(mirror(*t.line_start)), scoped(mirror(at)), faded(preview_colour, 0.6f), 2.0f);
      draw.AddCircleFilled(scoped(*t.line_start), 3.5f, preview_colour, 16);
      const Vec2 d = at - *t.line_start;
      const double length = sim::geom::length(d);
      if (length > 0.0) {
        double bearing = std::atan2(d.y, d.x) * 180.0 / pi;
        if (bearing < 0.0) bearing += 360.0;
        label_at(at, fmt::format("{:.3f} m  ({:.0f} mm)   {:.1f}\u00B0", length, length * 1000.0, bearing));
      }
    }
  }
  if (!placing && tool == Tool::Arc && t.snapped) {
    const Vec2 at = *t.snapped;
    draw.AddCircle(scoped(at), 5.0f, preview_colour, 24, 1.5f);
    if (const auto* c = std::get_if<ArcSketch::Centre>(&t.arc_sketch.state)) {
      const double r = sim::geom::length(at - c->centre);
      if (r > 1e-9) {
        polyline(arc_points(c->centre, r, 0.0, two_pi, false), true, faded(preview_colour, 0.45f), 1.5f);
        paint::dashed_line(draw, scoped(c->centre), scoped(at), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
        label_at(at, fmt::format("r {:.3f} m  ({:.0f} mm)", r, r * 1000.0));
      }
      draw.AddCircleFilled(scoped(c->centre), 3.5f, preview_colour, 16);
    } else if (const auto* s = std::get_if<ArcSketch::Sweeping>(&t.arc_sketch.state)) {
      if (const auto arc = t.arc_sketch.preview()) {
        polyline(arc_points(arc->center, arc->radius, arc->start, arc->sweep, false), false, preview_colour, 2.0f);
        if (mirrored)
          polyline(arc_points(arc->center, arc->radius, arc->start, arc->sweep, true), false,
                   faded(preview_colour, 0.6f), 1.5f);
      }
      if (const auto start = t.arc_sketch.start_point())
        paint::dashed_line(draw, scoped(s->centre), scoped(*start), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
      draw.AddCircleFilled(scoped(s->centre), 3.5f, preview_colour, 16);
      const double sweep = std::clamp(s->wound, -two_pi, two_pi);
      if (std::fabs(sweep) >= two_pi - 1e-9)
        label_at(at, fmt::format("r {:.3f} m   full circle", s->radius));
      else
        label_at(at, fmt::format("r {:.3f} m   {:.1f}\u00B0{}", s->radius, std::fabs(sweep) * 180.0 / pi,
                                 sweep < 0.0 ? " clockwise" : ""));
    }
  }
  if (!placing && tool == Tool::Track && t.snapped) {
    // Tracks are drawn in the hull frame.
    const Vec2 at = *t.snapped;
    draw.AddCircle(screen(at), 5.0f, preview_colour, 24, 1.5f);
    if (t.track_start) {
      const auto draw_track = [&](Vec2 a, Vec2 b, float opacity) {
        const sim::Track track{a, b, e.track_width};
        const auto corners = track.outline();
        ImVec2 s[4];
        for (int k = 0; k < 4; ++k) s[k] = screen(corners[static_cast<std::size_t>(k)]);
        draw.AddConvexPolyFilled(s, 4, faded(preview_colour, 0.18f * opacity));
        draw.AddPolyline(s, 4, faded(preview_colour, opacity), ImDrawFlags_Closed, 1.5f);
        draw.AddLine(screen(a), screen(b), faded(preview_colour, opacity), 1.0f);
      };
      const double length = sim::geom::length(at - *t.track_start);
      if (length > 0.0) {
        draw_track(*t.track_start, at, 1.0f);
        if (mirrored) draw_track(mirror(*t.track_start), mirror(at), 0.6f);
      }
      draw.AddCircleFilled(screen(*t.track_start), 3.5f, preview_colour, 16);
      if (length > 0.0) {
        note_at(screen(at),
                fmt::format("{:.2f} m x {:.2f} m   {:.2f} m\u00B2", length, e.track_width, length * e.track_width));
      }
    }
  }
  if (!placing && tool == Tool::Rectangle && t.snapped) {
    const Vec2 at = *t.snapped;
    draw.AddCircle(scoped(at), 5.0f, preview_colour, 24, 1.5f);
    if (const auto& first = t.rect.first) {
      std::array<Vec2, 4> corners{*first, {at.x, first->y}, at, {first->x, at.y}};
      if (t.rect.side_end) {
        const Vec2 side = *t.rect.side_end - *first;
        const double length = sim::geom::length(side);
        if (length > 1e-9) {
          const Vec2 n{-side.y / length, side.x / length};
          const double depth = sim::geom::dot(at - *first, n);
          corners = {*first, *t.rect.side_end, *t.rect.side_end + n * depth, *first + n * depth};
        }
      } else if (!t.rect.text.empty()) {
        if (const auto sizes = rectangle::split_size(t.rect.text)) {
          const auto w = e.typed_length(sizes->first), h = e.typed_length(sizes->second);
          if (w && h) {
            const double sx = at.x < first->x ? -*w : *w, sy = at.y < first->y ? -*h : *h;
            corners = {*first, *first + Vec2{sx, 0.0}, *first + Vec2{sx, sy}, *first + Vec2{0.0, sy}};
          }
        }
      }
      const std::vector<Vec2> outline(corners.begin(), corners.end());
      polyline(outline, true, preview_colour, 2.0f);
      if (mirrored) {
        std::vector<Vec2> flipped;
        for (const Vec2& c : outline) flipped.push_back(mirror(c));
        polyline(flipped, true, faded(preview_colour, 0.6f), 1.5f);
      }
      draw.AddCircleFilled(scoped(*first), 3.5f, preview_colour, 16);
      std::string text;
      if (!t.rect.text.empty()) {
        text = fmt::format("size: {}_   (Enter)", t.rect.text);
      } else {
        text = length_pair(e, sim::geom::length(corners[1] - corners[0]), sim::geom::length(corners[3] - corners[0]));
        text = fmt::format("{}", text);
        if (!t.rect.side_end) text += "   type a size: 3 x 1.5";
      }
      label_at(at, text);
    }
  }
  if (t.ghost) {
    const auto draw_ghost = [&](Vec2 at, float opacity) {
      const ImU32 c = faded(preview_colour, opacity);
      const auto box = [&](double l, double w) {
        const ImVec2 a = screen(at + Vec2{-l / 2, w / 2}), b = screen(at + Vec2{l / 2, -w / 2});
        draw.AddRect(a, b, c, 0.0f, 0, 1.5f);
      };
      switch (t.ghost->kind) {
        case workplace::Ghost::Kind::Tank: box(0.9, 0.3); return;
        case workplace::Ghost::Kind::Rack: box(0.7, 0.6); return;
        case workplace::Ghost::Kind::MedBay: box(1.8, 0.6); return;
        case workplace::Ghost::Kind::Wheel: return;  // the wheel itself, with the fittings
        case workplace::Ghost::Kind::ScrapBin: box(0.5, 0.5); return;
        case workplace::Ghost::Kind::Engine: {
          const sim::Engine engine{"", at, 0.0, 150000.0};
          const auto corners = engine.outline();
          ImVec2 s[4];
          for (int k = 0; k < 4; ++k) s[k] = screen(corners[static_cast<std::size_t>(k)]);
          draw.AddPolyline(s, 4, c, ImDrawFlags_Closed, 1.5f);
          return;
        }
        case workplace::Ghost::Kind::Mount: {
          const ImVec2 s = screen(at);
          draw.AddCircle(s, 7.0f, c, 24, 1.5f);
          draw.AddLine(ImVec2(s.x - 7, s.y), ImVec2(s.x + 7, s.y), c, 1.0f);
          draw.AddLine(ImVec2(s.x, s.y - 7), ImVec2(s.x, s.y + 7), c, 1.0f);
          return;
        }
      }
    };
    draw_ghost(t.ghost->at, 1.0f);
    if (mirrored && std::fabs(t.ghost->at.y) >= axis_tolerance) draw_ghost(mirror(t.ghost->at), 0.6f);
  }

  // The scope's drawing, for the pieces the pointer and the selection name.
  const sim::Turret* turret =
      e.scope.turret && *e.scope.turret < e.design.turrets.size() ? &e.design.turrets[*e.scope.turret] : nullptr;
  const std::vector<sim::StructLine>& lines = turret ? turret->lines : e.design.lines;
  const std::vector<sim::StructArc>& arcs = turret ? turret->arcs : e.design.arcs;
  const auto draw_arc = [&](const sim::StructArc& a, ImU32 colour, float width) {
    polyline(arc_points(a.center, a.radius, a.start, a.sweep, false), a.sweep >= full_turn, colour, width);
  };

  if ((tool != Tool::Select && tool != Tool::Scale) || placing) return;

  // The sketch piece under the pointer.
  if (const auto& piece = t.hover_armour) {
    switch (piece->kind) {
      case ArmourPick::Kind::Node: draw.AddCircle(scoped(piece->at), 6.5f, IM_COL32(255, 255, 255, 255), 24, 2.0f); break;
      case ArmourPick::Kind::Line:
        if (piece->index < lines.size())
          draw.AddLine(scoped(lines[piece->index].a), scoped(lines[piece->index].b), IM_COL32(255, 255, 255, 204), 3.0f);
        break;
      case ArmourPick::Kind::Arc:
        if (piece->index < arcs.size()) draw_arc(arcs[piece->index], IM_COL32(255, 255, 255, 204), 3.0f);
        break;
    }
  }

  // The selection, the part under the pointer, a box selection's band and the scale box.
  {
    painter::ImGuiPainter overlays(draw);
    overlays.set_board(canvas_labels);
    draw_selection_overlays(overlays);
  }

  if (tool != Tool::Select) return;
  const std::optional<Handle> hot = t.hot_handle;
  const bool resizing = e.resize_drag.has_value();

  // The gizmo.
  if (const auto g = e.gizmo(v.ppm)) {
    const ImVec2 o = screen(g->origin);
    if (g->turns) {
      draw.AddCircle(o, static_cast<float>(g->ring_radius * v.ppm), IM_COL32(255, 255, 255, 69), 48, 1.0f);
      const bool knob_hot = hot && hot->kind == Handle::Kind::Ring;
      const ImVec2 k = screen(g->knob);
      const float kr = static_cast<float>(g->knob_radius * v.ppm);
      draw.AddCircleFilled(k, kr, knob_hot ? hot_colour : IM_COL32(90, 190, 255, 255), 24);
      draw.AddCircle(k, kr, IM_COL32(255, 255, 255, 255), 24, 1.5f);
    }
    const auto arrow = [&](Vec2 axis, ImU32 colour, bool is_hot) {
      const ImU32 c = is_hot ? hot_colour : colour;
      const Vec2 tip_world = g->origin + axis * g->arrow_length;
      const ImVec2 tip = screen(tip_world);
      Vec2 d{tip.x - o.x, tip.y - o.y};
      const double n = sim::geom::length(d);
      if (n > 0.0) d = d * (1.0 / n);
      const ImVec2 shaft(static_cast<float>(tip.x - d.x * 8.0), static_cast<float>(tip.y - d.y * 8.0));
      draw.AddLine(o, shaft, c, 2.5f);
      const ImVec2 back(static_cast<float>(tip.x - d.x * 12.0), static_cast<float>(tip.y - d.y * 12.0));
      const ImVec2 side(static_cast<float>(-d.y * 5.0), static_cast<float>(d.x * 5.0));
      draw.AddTriangleFilled(tip, ImVec2(back.x + side.x, back.y + side.y), ImVec2(back.x - side.x, back.y - side.y), c);
    };
    arrow(g->x_axis, IM_COL32(235, 70, 70, 255), hot && hot->kind == Handle::Kind::AxisX);
    arrow(g->y_axis, IM_COL32(90, 210, 90, 255), hot && hot->kind == Handle::Kind::AxisY);
    const float half = static_cast<float>(g->half_size * v.ppm);
    const bool centre_hot = hot && hot->kind == Handle::Kind::Centre;
    // The labels keep off the gizmo's square, its arrows and its knob.
    labels::keep_clear(lp, {o.x - half - 2, o.y - half - 2, o.x + half + 2, o.y + half + 2});
    for (const Vec2 axis : {g->x_axis, g->y_axis}) {
      const ImVec2 tip = screen(g->origin + axis * g->arrow_length);
      labels::keep_clear(lp, labels::Box{std::min(o.x, tip.x), std::min(o.y, tip.y), std::max(o.x, tip.x),
                                         std::max(o.y, tip.y)}.grown(6));
    }
    if (g->turns) {
      const ImVec2 k = screen(g->knob);
      const float kr = static_cast<float>(g->knob_radius * v.ppm) + 2;
      labels::keep_clear(lp, {k.x - kr, k.y - kr, k.x + kr, k.y + kr});
    }
    draw.AddRectFilled(ImVec2(o.x - half, o.y - half), ImVec2(o.x + half, o.y + half), IM_COL32(235, 235, 235, 140));
    draw.AddRect(ImVec2(o.x - half, o.y - half), ImVec2(o.x + half, o.y + half), centre_hot ? hot_colour : light, 0.0f,
                 0, 1.5f);
    // The note beside the gizmo.
    std::optional<std::string> note;
    if (resizing) {
      if (const auto rv = e.resize_view()) {
        std::vector<std::string> now;
        for (const ResizeView::Line& l : rv->lines) now.push_back(l.now);
        note = fmt::format("{}", fmt::join(now, " x "));
      }
    } else {
      note = workplace::selection_note(e);
    }
    if (note && !note->empty())
      labels::put(lp, {.text = std::move(*note),
                       .size = 13.0f,
                       .colour = rgba(light),
                       .anchor = {o.x, o.y},
                       .at = {o.x + 10, o.y + 12},
                       .side = {},
                       .priority = labels::priority::selection,
                       .plate = labels::Plate{.fill = {0, 0, 0, 150}, .margin = 2.0f, .rounding = 2.0f}});
  }

  // The size handles, their labels and the resize's stop mark and note.
  const auto handles = e.size_handles(v.ppm);
  if (!handles) return;
  const auto on_screen_axis = [&](Vec2 axis) {
    Vec2 s{axis.x, -axis.y};
    const double n = sim::geom::length(s);
    return n > 0.0 ? s * (1.0 / n) : s;
  };
  const Vec2 su = on_screen_axis(handles->axis_u), sv = on_screen_axis(handles->axis_v);
  if (handles->enlarged && handles->shown_box) {
    const SizeBox& b = *handles->shown_box;
    const auto [u, w] = SizeBox::axes(b.angle);
    std::vector<ImVec2> corners;
    for (const auto& [a, c] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
      corners.push_back(screen(b.centre + u * (a * b.length / 2) + w * (c * b.width / 2)));
    paint::dashed_path(draw, corners, true, IM_COL32(150, 200, 255, 153), 1.0f, 5.0f, 4.0f);
  }
  const ImU32 outline = IM_COL32(0, 0, 0, 199);
  std::optional<ImVec2> grabbed;
  for (const auto& [h, at] : handles->handles) {
    const bool is_hot = hot && *hot == handle_of(h);
    if (resizing && e.resize_drag->handle == h) grabbed = screen(at);
    const ImVec2 s = screen(at);
    if (h.kind == SizeHandle::Kind::Box) {
      const auto corner = [&](double a, double b) {
        const Vec2 p = Vec2{s.x, s.y} + su * (a * 5.0) + sv * (b * 5.0);
        return point(p);
      };
      ImVec2 q[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
      draw.AddConvexPolyFilled(q, 4, is_hot ? hot_colour : light);
      draw.AddPolyline(q, 4, is_hot ? hot_colour : outline, ImDrawFlags_Closed, 1.5f);
    } else {
      ImVec2 q[4] = {ImVec2(s.x, s.y - 6), ImVec2(s.x + 6, s.y), ImVec2(s.x, s.y + 6), ImVec2(s.x - 6, s.y)};
      draw.AddConvexPolyFilled(q, 4, is_hot ? hot_colour : IM_COL32(150, 200, 255, 255));
      draw.AddPolyline(q, 4, is_hot ? hot_colour : outline, ImDrawFlags_Closed, 1.5f);
    }
  }
  // The figure being typed is drawn by its field, not as a chip.
  const SizeDim* typed = t.size_ui.edit ? &t.size_ui.edit->dim : nullptr;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  ImFont* font = ImGui::GetFont();
  // What the drawing keeps clear before the size labels, for their layout
  // next frame.
  if (canvas_labels) drawn_marks.assign(canvas_labels->kept_clear().begin(), canvas_labels->kept_clear().end());
  for (const SizeChip& chip : chips) {
    labels::keep_clear(lp, {chip.box.x0, chip.box.y0, chip.box.x1, chip.box.y1});
    if (chip.moved) {
      const ImVec2 h = point(chip.handle);
      const ImVec2 near(std::clamp(h.x, chip.box.x0, chip.box.x1), std::clamp(h.y, chip.box.y0, chip.box.y1));
      draw.AddLine(h, near, faded(light, 0.55f), 1.0f);
    }
    if (typed && *typed == chip.dim) continue;
    draw.AddRectFilled(ImVec2(chip.box.x0, chip.box.y0), ImVec2(chip.box.x1, chip.box.y1), IM_COL32(0, 0, 0, 171), 3.0f);
    const ImVec2 extent = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, chip.text.c_str());
    draw.AddText(font, 13.0f,
                 ImVec2((chip.box.x0 + chip.box.x1 - extent.x) / 2, (chip.box.y0 + chip.box.y1 - extent.y) / 2), light,
                 chip.text.c_str());
    if (ImGui::IsMousePosValid() && mouse.x >= chip.box.x0 && mouse.x <= chip.box.x1 && mouse.y >= chip.box.y0 &&
        mouse.y <= chip.box.y1)
      draw.AddLine(ImVec2(chip.box.x0 + 5, chip.box.y1 - 2), ImVec2(chip.box.x1 - 5, chip.box.y1 - 2), light, 1.0f);
  }
  if (!resizing) return;
  const auto rv = e.resize_view();
  if (!rv) return;
  const ImVec2 at = grabbed.value_or(ImGui::IsMousePosValid() ? mouse : ImVec2(area.x0, area.y0));
  if (rv->stop_note && grabbed) {
    // A bar across the handle's way of motion.
    const SizeHandle& h = rv->handle;
    Vec2 way = h.kind == SizeHandle::Kind::Box ? su * h.sx + sv * h.sy : (h.k == 5 ? sv : su);
    const double n = sim::geom::length(way);
    way = n > 0.0 ? way * (1.0 / n) : Vec2{1.0, 0.0};
    const Vec2 across{-way.y * 12.0, way.x * 12.0};
    draw.AddLine(ImVec2(at.x - static_cast<float>(across.x), at.y - static_cast<float>(across.y)),
                 ImVec2(at.x + static_cast<float>(across.x), at.y + static_cast<float>(across.y)),
                 rv->stopped ? IM_COL32(255, 110, 110, 255) : IM_COL32(235, 190, 90, 255), 3.0f);
  }
  const ImU32 note_colour = rv->stopped                          ? IM_COL32(255, 110, 110, 255)
                            : (rv->stop_note || rv->past_note) ? IM_COL32(235, 190, 90, 255)
                                                               : light;
  paint::drag_note(lp, workplace::note_text(*rv), at, rgba(note_colour));
}

void TavroselApp::size_box() {
  workplace::SizeUi& ui = tools.size_ui;
  std::vector<SizeDim> dims;
  for (const SizeChip& c : chips) dims.push_back(c.dim);
  if (!ui.edit) return;
  if (!workplace::size_box_current(editor, ui, dims)) {
    ui.edit.reset();
    return;
  }
  const auto chip = std::ranges::find_if(chips, [&](const SizeChip& c) { return c.dim == ui.edit->dim; });
  workplace::BoxOutcome outcome = workplace::BoxOutcome::Nothing;
  if (ui::widgets::begin_typed_box("##size_box", chip->box.x0, chip->box.y1 + 3.0f)) {
    workplace::SizeUi::Edit& edit = *ui.edit;
    const auto [lost, enter, tab, set] =
        ui::widgets::typed_row(workplace::size_box_caption(chip->name), "##size_text", edit.text, edit.focus);
    outcome = workplace::box_outcome(lost, enter, tab, set, ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
    if (edit.error) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 110.0f / 255.0f, 110.0f / 255.0f, 1.0f));
      ui::widgets::typed_line(*edit.error);
      ImGui::PopStyleColor();
    }
    ui::widgets::typed_line(workplace::size_box_hint(edit.dim));
  }
  ImGui::End();
  workplace::size_box_outcome(editor, status, ui, outcome, dims);
}

}  // namespace client::app
