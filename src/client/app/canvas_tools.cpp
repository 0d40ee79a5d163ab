// The Design workplace's canvas: the frame's pointer gathered from the
// toolkit and the input layer and handed to the tools, and what the tools,
// the selection and its handles show; the typed size box.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <span>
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
#include "sim/core/format.hpp"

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
  if (e.scope.is_hull()) return fmt::format("{} m x {} m", sim::fixed(a, 3), sim::fixed(b, 3));
  return fmt::format("{} mm x {} mm", sim::fixed(a * 1000.0, 0), sim::fixed(b * 1000.0, 0));
}

// The designer windows' handlers at their places in the canvas's dispatch.
class DesignerInput final : public workplace::WindowInput {
 public:
  DesignerInput(windows::Context& c, sim::FunctionRef<bool()> labels, bool automatic_stations)
      : c_(c), labels_(labels), automatic_stations_(automatic_stations) {}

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
    return automatic_stations_ && c_.tool == Tool::Select && !c_.editor.dragging() &&
           ::client::windows::crew::take_ghost_station(c_, at, radius);
  }

 private:
  windows::Context& c_;
  sim::FunctionRef<bool()> labels_;
  bool automatic_stations_;  // drawn on the canvas this frame, so a press may take one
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
  DesignerInput windows_input(context, value_boxes, automatic_stations_shown());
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
  if (tools.tooltip && hovered && !editor.dragging()) ui::widgets::show_tooltip(*tools.tooltip);
}

namespace {

// What the tools' overlay steps draw with: the canvas's draw list, the view
// and the editor as the frame stands, and the painter whose labels go to
// the canvas's board, to be set apart at its end.
struct Overlay {
  ImDrawList& draw;
  const View& v;
  const EditorState& e;
  const workplace::Tools& t;
  painter::ImGuiPainter& lp;
  bool mirrored;  // symmetry is on: the previews are mirrored at 60 %

  ImVec2 screen(Vec2 hull) const { return point(view::to_screen(v, hull)); }
  ImVec2 scoped(Vec2 p) const { return screen(e.scope_to_hull(p)); }
  // A path of scope points.
  void polyline(const std::vector<Vec2>& points, bool closed, ImU32 colour, float width) const {
    std::vector<ImVec2> s;
    s.reserve(points.size());
    for (const Vec2& p : points) s.push_back(scoped(p));
    if (s.size() >= 2)
      draw.AddPolyline(s.data(), static_cast<int>(s.size()), colour, closed ? ImDrawFlags_Closed : ImDrawFlags_None,
                       width);
  }
  // A tool's figures beside the point it is at.
  void note_at(ImVec2 s, std::string text) const {
    labels::put(lp, {.text = std::move(text),
                     .size = 13.0f,
                     .colour = rgba(preview_colour),
                     .anchor = {s.x, s.y},
                     .at = {s.x + 14, s.y - 14},
                     .side = {painter::Across::Left, painter::Down::Bottom},
                     .priority = labels::priority::note});
  }
  void label_at(Vec2 scope_point, std::string text) const { note_at(scoped(scope_point), std::move(text)); }
};

// ---- The drawing tools' previews --------------------------------------------------

// The Circle tool: the snapped point and, once a centre is down, the circle.
void draw_circle_preview(const Overlay& o) {
  const Vec2 at = *o.t.snapped;
  o.draw.AddCircle(o.scoped(at), 5.0f, preview_colour, 24, 1.5f);
  if (!o.t.circle_centre) return;
  const Vec2 centre = *o.t.circle_centre;
  const double r = sim::geom::length(at - centre);
  if (!(r > 1e-9)) return;
  o.polyline(arc_points(centre, r, 0.0, two_pi, false), true, preview_colour, 2.0f);
  if (o.mirrored) o.polyline(arc_points(centre, r, 0.0, two_pi, true), true, faded(preview_colour, 0.6f), 1.5f);
  paint::dashed_line(o.draw, o.scoped(centre), o.scoped(at), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
  o.draw.AddCircleFilled(o.scoped(centre), 3.5f, preview_colour, 16);
  o.note_at(o.scoped(at), workplace::radius_text(o.e, r));
}

// The Line tool: the line from its start, its length and bearing.
void draw_line_preview(const Overlay& o) {
  const Vec2 at = *o.t.snapped;
  o.draw.AddCircle(o.scoped(at), 5.0f, preview_colour, 24, 1.5f);
  if (!o.t.line_start) return;
  const Vec2 start = *o.t.line_start;
  o.draw.AddLine(o.scoped(start), o.scoped(at), preview_colour, 2.0f);
  if (o.mirrored) o.draw.AddLine(o.scoped(mirror(start)), o.scoped(mirror(at)), faded(preview_colour, 0.6f), 2.0f);
  o.draw.AddCircleFilled(o.scoped(start), 3.5f, preview_colour, 16);
  const Vec2 d = at - start;
  const double length = sim::geom::length(d);
  if (length > 0.0) {
    double bearing = std::atan2(d.y, d.x) * 180.0 / pi;
    if (bearing < 0.0) bearing += 360.0;
    o.label_at(at,
               fmt::format("{} m  ({} mm)   {}\u00B0", sim::fixed(length, 3), sim::fixed(length * 1000.0, 0),
                           sim::fixed(bearing, 1)));
  }
}

// The Arc tool: the circle its centre and radius make, then the arc as it
// is swept.
void draw_arc_preview(const Overlay& o) {
  const workplace::Tools& t = o.t;
  const Vec2 at = *t.snapped;
  o.draw.AddCircle(o.scoped(at), 5.0f, preview_colour, 24, 1.5f);
  if (const auto* c = std::get_if<ArcSketch::Centre>(&t.arc_sketch.state)) {
    const double r = sim::geom::length(at - c->centre);
    if (r > 1e-9) {
      o.polyline(arc_points(c->centre, r, 0.0, two_pi, false), true, faded(preview_colour, 0.45f), 1.5f);
      paint::dashed_line(o.draw, o.scoped(c->centre), o.scoped(at), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
      o.label_at(at, fmt::format("r {} m  ({} mm)", sim::fixed(r, 3), sim::fixed(r * 1000.0, 0)));
    }
    o.draw.AddCircleFilled(o.scoped(c->centre), 3.5f, preview_colour, 16);
  } else if (const auto* s = std::get_if<ArcSketch::Sweeping>(&t.arc_sketch.state)) {
    if (const auto arc = t.arc_sketch.preview()) {
      o.polyline(arc_points(arc->center, arc->radius, arc->start, arc->sweep, false), false, preview_colour, 2.0f);
      if (o.mirrored)
        o.polyline(arc_points(arc->center, arc->radius, arc->start, arc->sweep, true), false,
                   faded(preview_colour, 0.6f), 1.5f);
    }
    if (const auto start = t.arc_sketch.start_point())
      paint::dashed_line(o.draw, o.scoped(s->centre), o.scoped(*start), faded(preview_colour, 0.7f), 1.0f, 6.0f, 4.0f);
    o.draw.AddCircleFilled(o.scoped(s->centre), 3.5f, preview_colour, 16);
    const double sweep = std::clamp(s->wound, -two_pi, two_pi);
    if (std::fabs(sweep) >= two_pi - 1e-9)
      o.label_at(at, fmt::format("r {} m   full circle", sim::fixed(s->radius, 3)));
    else
      o.label_at(at,
                 fmt::format("r {} m   {}\u00B0{}", sim::fixed(s->radius, 3),
                             sim::fixed(std::fabs(sweep) * 180.0 / pi, 1),
                                 sweep < 0.0 ? " clockwise" : ""));
  }
}

// One track run from a to b at `opacity`: its band, outline and centre line.
void draw_track_run(const Overlay& o, Vec2 a, Vec2 b, float opacity) {
  const sim::Track track{a, b, o.e.track_width};
  const auto corners = track.outline();
  ImVec2 s[4];
  for (int k = 0; k < 4; ++k) s[k] = o.screen(corners[static_cast<std::size_t>(k)]);
  o.draw.AddConvexPolyFilled(s, 4, faded(preview_colour, 0.18f * opacity));
  o.draw.AddPolyline(s, 4, faded(preview_colour, opacity), ImDrawFlags_Closed, 1.5f);
  o.draw.AddLine(o.screen(a), o.screen(b), faded(preview_colour, opacity), 1.0f);
}

// The Track tool: the run from its start, its length, width and area.
// Tracks are drawn in the hull frame.
void draw_track_preview(const Overlay& o) {
  const Vec2 at = *o.t.snapped;
  o.draw.AddCircle(o.screen(at), 5.0f, preview_colour, 24, 1.5f);
  if (!o.t.track_start) return;
  const Vec2 start = *o.t.track_start;
  const double length = sim::geom::length(at - start);
  if (length > 0.0) {
    draw_track_run(o, start, at, 1.0f);
    if (o.mirrored) draw_track_run(o, mirror(start), mirror(at), 0.6f);
  }
  o.draw.AddCircleFilled(o.screen(start), 3.5f, preview_colour, 16);
  if (length > 0.0) {
    o.note_at(o.screen(at),
              fmt::format("{} m x {} m   {} m\u00B2", sim::fixed(length, 2), sim::fixed(o.e.track_width, 2),
                          sim::fixed(length * o.e.track_width, 2)));
  }
}

// The Rectangle tool's corners: on its axes from the first corner to the
// pointer, on a drawn side, or at a typed size towards the pointer.
std::array<Vec2, 4> rectangle_corners(const EditorState& e, const workplace::Tools& t, Vec2 first, Vec2 at) {
  std::array<Vec2, 4> corners{first, {at.x, first.y}, at, {first.x, at.y}};
  if (t.rect.side_end) {
    const Vec2 side = *t.rect.side_end - first;
    const double length = sim::geom::length(side);
    if (length > 1e-9) {
      const Vec2 n{-side.y / length, side.x / length};
      const double depth = sim::geom::dot(at - first, n);
      corners = {first, *t.rect.side_end, *t.rect.side_end + n * depth, first + n * depth};
    }
  } else if (!t.rect.text.empty()) {
    if (const auto sizes = rectangle::split_size(t.rect.text)) {
      const auto w = e.typed_length(sizes->first), h = e.typed_length(sizes->second);
      if (w && h) {
        const double sx = at.x < first.x ? -*w : *w, sy = at.y < first.y ? -*h : *h;
        corners = {first, first + Vec2{sx, 0.0}, first + Vec2{sx, sy}, first + Vec2{0.0, sy}};
      }
    }
  }
  return corners;
}

// The Rectangle tool: its outline from the first corner, and its size or
// the size being typed.
void draw_rectangle_preview(const Overlay& o) {
  const workplace::Tools& t = o.t;
  const Vec2 at = *t.snapped;
  o.draw.AddCircle(o.scoped(at), 5.0f, preview_colour, 24, 1.5f);
  const auto& first = t.rect.first;
  if (!first) return;
  const std::array<Vec2, 4> corners = rectangle_corners(o.e, t, *first, at);
  const std::vector<Vec2> outline(corners.begin(), corners.end());
  o.polyline(outline, true, preview_colour, 2.0f);
  if (o.mirrored) {
    std::vector<Vec2> flipped;
    for (const Vec2& c : outline) flipped.push_back(mirror(c));
    o.polyline(flipped, true, faded(preview_colour, 0.6f), 1.5f);
  }
  o.draw.AddCircleFilled(o.scoped(*first), 3.5f, preview_colour, 16);
  std::string text;
  if (!t.rect.text.empty()) {
    text = fmt::format("size: {}_   (Enter)", t.rect.text);
  } else {
    text = length_pair(o.e, sim::geom::length(corners[1] - corners[0]), sim::geom::length(corners[3] - corners[0]));
    text = fmt::format("{}", text);
    if (!t.rect.side_end) text += "   type a size: 3 x 1.5";
  }
  o.label_at(at, text);
}

// The line, arc, track and rectangle tools' previews at the snapped point
// (the Circle tool's is drawn under the symmetry axis, before these).
void draw_drawing_preview(const Overlay& o, Tool tool) {
  switch (tool) {
    case Tool::Line: draw_line_preview(o); return;
    case Tool::Arc: draw_arc_preview(o); return;
    case Tool::Track: draw_track_preview(o); return;
    case Tool::Rectangle: draw_rectangle_preview(o); return;
    default: return;
  }
}

// ---- The marks on the design --------------------------------------------------------

// The symmetry axis: the scope's x axis across the whole canvas.
void draw_symmetry_axis(const Overlay& o, const Rect& area) {
  const Vec2 origin = o.e.scope_to_hull({0.0, 0.0});
  const Vec2 centre = view::to_world(o.v, {(area.x0 + area.x1) / 2.0, (area.y0 + area.y1) / 2.0});
  const double reach = sim::geom::length(centre - origin) + 2.0 * (area.width() + area.height()) / o.v.ppm;
  paint::dashed_line(o.draw, o.scoped({-reach, 0.0}), o.scoped({reach, 0.0}), IM_COL32(255, 200, 90, 115), 1.2f, 10.0f,
                     6.0f);
}

// The centre of mass of the hull's armour: a ringed cross, kept clear of labels.
void draw_centre_of_mass(const Overlay& o, Vec2 centre) {
  const ImU32 c = o.e.scope.is_hull() ? IM_COL32(255, 200, 60, 255) : IM_COL32(97, 80, 36, 255);
  const ImVec2 s = o.screen(centre);
  o.draw.AddCircle(s, 7.0f, c, 24, 1.5f);
  o.draw.AddLine(ImVec2(s.x - 11, s.y), ImVec2(s.x + 11, s.y), c, 1.5f);
  o.draw.AddLine(ImVec2(s.x, s.y - 11), ImVec2(s.x, s.y + 11), c, 1.5f);
  labels::keep_clear(o.lp, {s.x - 11, s.y - 11, s.x + 11, s.y + 11});
  labels::put(o.lp, {.text = "CoM",
                     .size = 11.0f,
                     .colour = rgba(c),
                     .anchor = {s.x, s.y},
                     .at = {s.x + 10, s.y + 8},
                     .side = {},
                     .priority = labels::priority::mark});
}

// The outline of a fitting being placed, at `opacity`: a box of each kind's
// size, an engine's outline, a mount's ringed cross (a wheel's is drawn
// with the fittings).
void draw_ghost(const Overlay& o, workplace::Ghost::Kind kind, Vec2 at, float opacity) {
  const ImU32 c = faded(preview_colour, opacity);
  const auto box = [&](double l, double w) {
    const ImVec2 a = o.screen(at + Vec2{-l / 2, w / 2}), b = o.screen(at + Vec2{l / 2, -w / 2});
    o.draw.AddRect(a, b, c, 0.0f, 0, 1.5f);
  };
  switch (kind) {
    case workplace::Ghost::Kind::Tank: box(0.9, 0.3); return;
    case workplace::Ghost::Kind::Rack: box(0.7, 0.6); return;
    case workplace::Ghost::Kind::MedBay: box(1.8, 0.6); return;
    case workplace::Ghost::Kind::Wheel: return;  // the wheel itself, with the fittings
    case workplace::Ghost::Kind::ScrapBin: box(0.5, 0.5); return;
    case workplace::Ghost::Kind::Engine: {
      const sim::Engine engine{"", at, 0.0, 150000.0};
      const auto corners = engine.outline();
      ImVec2 s[4];
      for (int k = 0; k < 4; ++k) s[k] = o.screen(corners[static_cast<std::size_t>(k)]);
      o.draw.AddPolyline(s, 4, c, ImDrawFlags_Closed, 1.5f);
      return;
    }
    case workplace::Ghost::Kind::Mount: {
      const ImVec2 s = o.screen(at);
      o.draw.AddCircle(s, 7.0f, c, 24, 1.5f);
      o.draw.AddLine(ImVec2(s.x - 7, s.y), ImVec2(s.x + 7, s.y), c, 1.0f);
      o.draw.AddLine(ImVec2(s.x, s.y - 7), ImVec2(s.x, s.y + 7), c, 1.0f);
      return;
    }
  }
}

// The scope's sketch piece under the pointer, in white.
void draw_hovered_piece(const Overlay& o, const ArmourPick& piece) {
  const EditorState& e = o.e;
  const sim::Turret* turret =
      e.scope.turret && *e.scope.turret < e.design.turrets.size() ? &e.design.turrets[*e.scope.turret] : nullptr;
  const std::vector<sim::StructLine>& lines = turret ? turret->lines : e.design.lines;
  const std::vector<sim::StructArc>& arcs = turret ? turret->arcs : e.design.arcs;
  switch (piece.kind) {
    case ArmourPick::Kind::Node: o.draw.AddCircle(o.scoped(piece.at), 6.5f, IM_COL32(255, 255, 255, 255), 24, 2.0f); break;
    case ArmourPick::Kind::Line:
      if (piece.index < lines.size())
        o.draw.AddLine(o.scoped(lines[piece.index].a), o.scoped(lines[piece.index].b), IM_COL32(255, 255, 255, 204), 3.0f);
      break;
    case ArmourPick::Kind::Arc:
      if (piece.index < arcs.size()) {
        const sim::StructArc& a = arcs[piece.index];
        o.polyline(arc_points(a.center, a.radius, a.start, a.sweep, false), a.sweep >= full_turn,
                   IM_COL32(255, 255, 255, 204), 3.0f);
      }
      break;
  }
}

// ---- The gizmo ------------------------------------------------------------------------

// The turning knob on its ring.
void draw_gizmo_ring(const Overlay& o, const Gizmo& g, bool knob_hot) {
  const ImVec2 origin = o.screen(g.origin);
  o.draw.AddCircle(origin, static_cast<float>(g.ring_radius * o.v.ppm), IM_COL32(255, 255, 255, 69), 48, 1.0f);
  const ImVec2 k = o.screen(g.knob);
  const float kr = static_cast<float>(g.knob_radius * o.v.ppm);
  o.draw.AddCircleFilled(k, kr, knob_hot ? hot_colour : IM_COL32(90, 190, 255, 255), 24);
  o.draw.AddCircle(k, kr, IM_COL32(255, 255, 255, 255), 24, 1.5f);
}

// One of the gizmo's arrows along `axis`: a shaft and a head.
void draw_gizmo_arrow(const Overlay& o, const Gizmo& g, Vec2 axis, ImU32 colour, bool is_hot) {
  const ImVec2 origin = o.screen(g.origin);
  const ImU32 c = is_hot ? hot_colour : colour;
  const Vec2 tip_world = g.origin + axis * g.arrow_length;
  const ImVec2 tip = o.screen(tip_world);
  Vec2 d{tip.x - origin.x, tip.y - origin.y};
  const double n = sim::geom::length(d);
  if (n > 0.0) d = d * (1.0 / n);
  const ImVec2 shaft(static_cast<float>(tip.x - d.x * 8.0), static_cast<float>(tip.y - d.y * 8.0));
  o.draw.AddLine(origin, shaft, c, 2.5f);
  const ImVec2 back(static_cast<float>(tip.x - d.x * 12.0), static_cast<float>(tip.y - d.y * 12.0));
  const ImVec2 side(static_cast<float>(-d.y * 5.0), static_cast<float>(d.x * 5.0));
  o.draw.AddTriangleFilled(tip, ImVec2(back.x + side.x, back.y + side.y), ImVec2(back.x - side.x, back.y - side.y), c);
}

// The labels keep off the gizmo's square, its arrows and its knob.
void keep_labels_off_gizmo(const Overlay& o, const Gizmo& g) {
  const ImVec2 origin = o.screen(g.origin);
  const float half = static_cast<float>(g.half_size * o.v.ppm);
  labels::keep_clear(o.lp, {origin.x - half - 2, origin.y - half - 2, origin.x + half + 2, origin.y + half + 2});
  for (const Vec2 axis : {g.x_axis, g.y_axis}) {
    const ImVec2 tip = o.screen(g.origin + axis * g.arrow_length);
    labels::keep_clear(o.lp, labels::Box{std::min(origin.x, tip.x), std::min(origin.y, tip.y), std::max(origin.x, tip.x),
                                         std::max(origin.y, tip.y)}.grown(6));
  }
  if (g.turns) {
    const ImVec2 k = o.screen(g.knob);
    const float kr = static_cast<float>(g.knob_radius * o.v.ppm) + 2;
    labels::keep_clear(o.lp, {k.x - kr, k.y - kr, k.x + kr, k.y + kr});
  }
}

// The note beside the gizmo: the sizes a resize has reached, else what the
// selection is.
void draw_gizmo_note(const Overlay& o, const Gizmo& g, bool resizing) {
  const ImVec2 origin = o.screen(g.origin);
  std::optional<std::string> note;
  if (resizing) {
    if (const auto rv = o.e.resize_view()) {
      std::vector<std::string> now;
      for (const ResizeView::Line& l : rv->lines) now.push_back(l.now);
      note = fmt::format("{}", fmt::join(now, " x "));
    }
  } else {
    note = workplace::selection_note(o.e);
  }
  if (note && !note->empty())
    labels::put(o.lp, {.text = std::move(*note),
                       .size = 13.0f,
                       .colour = rgba(light),
                       .anchor = {origin.x, origin.y},
                       .at = {origin.x + 10, origin.y + 12},
                       .side = {},
                       .priority = labels::priority::selection,
                       .plate = labels::Plate{.fill = {0, 0, 0, 150}, .margin = 2.0f, .rounding = 2.0f}});
}

// The move gizmo: its ring and knob when it turns, its two arrows, its
// centre square and its note; the hot handle in the hot colour.
void draw_gizmo(const Overlay& o, const Gizmo& g, const std::optional<Handle>& hot, bool resizing) {
  const auto is_hot = [&](Handle::Kind kind) { return hot && hot->kind == kind; };
  if (g.turns) draw_gizmo_ring(o, g, is_hot(Handle::Kind::Ring));
  draw_gizmo_arrow(o, g, g.x_axis, IM_COL32(235, 70, 70, 255), is_hot(Handle::Kind::AxisX));
  draw_gizmo_arrow(o, g, g.y_axis, IM_COL32(90, 210, 90, 255), is_hot(Handle::Kind::AxisY));
  keep_labels_off_gizmo(o, g);
  const ImVec2 origin = o.screen(g.origin);
  const float half = static_cast<float>(g.half_size * o.v.ppm);
  const ImVec2 a(origin.x - half, origin.y - half), b(origin.x + half, origin.y + half);
  o.draw.AddRectFilled(a, b, IM_COL32(235, 235, 235, 140));
  o.draw.AddRect(a, b, is_hot(Handle::Kind::Centre) ? hot_colour : light, 0.0f, 0, 1.5f);
  draw_gizmo_note(o, g, resizing);
}

// ---- The size handles -------------------------------------------------------------

// The screen's unit direction of a part's axis (the screen's y runs down).
Vec2 on_screen_axis(Vec2 axis) {
  Vec2 s{axis.x, -axis.y};
  const double n = sim::geom::length(s);
  return n > 0.0 ? s * (1.0 / n) : s;
}

// The box the handles stand on when they stand farther out than the part.
void draw_enlarged_box(const Overlay& o, const SizeHandles& handles) {
  if (!handles.enlarged || !handles.shown_box) return;
  const SizeBox& b = *handles.shown_box;
  const auto [u, w] = SizeBox::axes(b.angle);
  std::vector<ImVec2> corners;
  for (const auto& [a, c] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
    corners.push_back(o.screen(b.centre + u * (a * b.length / 2) + w * (c * b.width / 2)));
  paint::dashed_path(o.draw, corners, true, IM_COL32(150, 200, 255, 153), 1.0f, 5.0f, 4.0f);
}

// The handles: a box's as squares along the part's axes, the others as
// diamonds; the hot one in the hot colour. Where the one a resize holds
// stands on the screen.
std::optional<ImVec2> draw_size_handles(const Overlay& o, const SizeHandles& handles, const std::optional<Handle>& hot,
                                        Vec2 su, Vec2 sv) {
  const bool resizing = o.e.resize_drag.has_value();
  const ImU32 outline = IM_COL32(0, 0, 0, 199);
  std::optional<ImVec2> grabbed;
  for (const auto& [h, at] : handles.handles) {
    const bool is_hot = hot && *hot == handle_of(h);
    if (resizing && o.e.resize_drag->handle == h) grabbed = o.screen(at);
    const ImVec2 s = o.screen(at);
    if (h.kind == SizeHandle::Kind::Box) {
      const auto corner = [&](double a, double b) {
        const Vec2 p = Vec2{s.x, s.y} + su * (a * 5.0) + sv * (b * 5.0);
        return point(p);
      };
      ImVec2 q[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
      o.draw.AddConvexPolyFilled(q, 4, is_hot ? hot_colour : light);
      o.draw.AddPolyline(q, 4, is_hot ? hot_colour : outline, ImDrawFlags_Closed, 1.5f);
    } else {
      ImVec2 q[4] = {ImVec2(s.x, s.y - 6), ImVec2(s.x + 6, s.y), ImVec2(s.x, s.y + 6), ImVec2(s.x - 6, s.y)};
      o.draw.AddConvexPolyFilled(q, 4, is_hot ? hot_colour : IM_COL32(150, 200, 255, 255));
      o.draw.AddPolyline(q, 4, is_hot ? hot_colour : outline, ImDrawFlags_Closed, 1.5f);
    }
  }
  return grabbed;
}

// The size labels as chips, kept clear of other labels, tied to their
// handles when moved off them, underlined under the pointer; the figure
// being typed (`typed`) is drawn by its field, not as a chip.
void draw_size_chips(const Overlay& o, std::span<const SizeChip> chips, const SizeDim* typed) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 mouse = io.MousePos;
  ImFont* font = ImGui::GetFont();
  for (const SizeChip& chip : chips) {
    labels::keep_clear(o.lp, {chip.box.x0, chip.box.y0, chip.box.x1, chip.box.y1});
    if (chip.moved) {
      const ImVec2 h = point(chip.handle);
      const ImVec2 near(std::clamp(h.x, chip.box.x0, chip.box.x1), std::clamp(h.y, chip.box.y0, chip.box.y1));
      o.draw.AddLine(h, near, faded(light, 0.55f), 1.0f);
    }
    if (typed && *typed == chip.dim) continue;
    o.draw.AddRectFilled(ImVec2(chip.box.x0, chip.box.y0), ImVec2(chip.box.x1, chip.box.y1), IM_COL32(0, 0, 0, 171),
                         3.0f);
    const ImVec2 extent = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, chip.text.c_str());
    o.draw.AddText(font, 13.0f,
                   ImVec2((chip.box.x0 + chip.box.x1 - extent.x) / 2, (chip.box.y0 + chip.box.y1 - extent.y) / 2),
                   light, chip.text.c_str());
    if (ImGui::IsMousePosValid() && mouse.x >= chip.box.x0 && mouse.x <= chip.box.x1 && mouse.y >= chip.box.y0 &&
        mouse.y <= chip.box.y1)
      o.draw.AddLine(ImVec2(chip.box.x0 + 5, chip.box.y1 - 2), ImVec2(chip.box.x1 - 5, chip.box.y1 - 2), light, 1.0f);
  }
}

// A resize's stop mark across the grabbed handle's way of motion, and its
// note at the handle (or the pointer).
void draw_resize_note(const Overlay& o, const Rect& area, std::optional<ImVec2> grabbed, Vec2 su, Vec2 sv) {
  const auto rv = o.e.resize_view();
  if (!rv) return;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const ImVec2 at = grabbed.value_or(ImGui::IsMousePosValid() ? mouse : ImVec2(area.x0, area.y0));
  if (rv->stop_note && grabbed) {
    // A bar across the handle's way of motion.
    const SizeHandle& h = rv->handle;
    Vec2 way = h.kind == SizeHandle::Kind::Box ? su * h.sx + sv * h.sy : (h.k == 5 ? sv : su);
    const double n = sim::geom::length(way);
    way = n > 0.0 ? way * (1.0 / n) : Vec2{1.0, 0.0};
    const Vec2 across{-way.y * 12.0, way.x * 12.0};
    o.draw.AddLine(ImVec2(at.x - static_cast<float>(across.x), at.y - static_cast<float>(across.y)),
                   ImVec2(at.x + static_cast<float>(across.x), at.y + static_cast<float>(across.y)),
                   rv->stopped ? IM_COL32(255, 110, 110, 255) : IM_COL32(235, 190, 90, 255), 3.0f);
  }
  const ImU32 note_colour = rv->stopped                          ? IM_COL32(255, 110, 110, 255)
                            : (rv->stop_note || rv->past_note) ? IM_COL32(235, 190, 90, 255)
                                                               : light;
  paint::drag_note(o.lp, workplace::note_text(*rv), at, rgba(note_colour));
}

}  // namespace

// The tools' overlays over the design, in the order they are drawn: what
// each later step draws lies on the earlier ones'.
void TavroselApp::draw_tool_overlays(ImDrawList& draw, const Rect& area) {
  const View v = view;
  const workplace::Tools& t = tools;
  const bool placing = t.placing_store || t.placing_engine || t.placing_mount;
  // The labels go to the canvas's board, to be set apart at its end.
  painter::ImGuiPainter lp(draw);
  lp.set_board(canvas_labels);
  const Overlay o{draw, v, editor, t, lp, editor.symmetry};

  if (tool == Tool::Circle && !placing && t.snapped) draw_circle_preview(o);
  if (o.mirrored) draw_symmetry_axis(o, area);
  if (editor.compiled.centre) draw_centre_of_mass(o, *editor.compiled.centre);
  // The crew, automation, wheel and door overlays.
  {
    painter::ImGuiPainter fittings(draw);
    fittings.set_board(canvas_labels);
    draw_fitting_overlays(fittings, parts_frame());
    windows::Asked asked;
    windows::Context context = designer_context(asked);
    ::client::windows::draw_fitting_tools(context, fittings);
  }
  if (!placing && t.snapped) draw_drawing_preview(o, tool);
  if (t.ghost) {
    draw_ghost(o, t.ghost->kind, t.ghost->at, 1.0f);
    if (o.mirrored && std::fabs(t.ghost->at.y) >= axis_tolerance) draw_ghost(o, t.ghost->kind, mirror(t.ghost->at), 0.6f);
  }

  if ((tool != Tool::Select && tool != Tool::Scale) || placing) return;
  if (t.hover_armour) draw_hovered_piece(o, *t.hover_armour);
  // The selection, the part under the pointer, a box selection's band and the scale box.
  {
    painter::ImGuiPainter overlays(draw);
    overlays.set_board(canvas_labels);
    draw_selection_overlays(overlays);
  }

  if (tool != Tool::Select) return;
  const bool resizing = editor.resize_drag.has_value();
  if (const auto g = editor.gizmo(v.ppm)) draw_gizmo(o, *g, t.hot_handle, resizing);

  // The size handles, their labels and the resize's stop mark and note.
  const auto handles = editor.size_handles(v.ppm);
  if (!handles) return;
  const Vec2 su = on_screen_axis(handles->axis_u), sv = on_screen_axis(handles->axis_v);
  draw_enlarged_box(o, *handles);
  const std::optional<ImVec2> grabbed = draw_size_handles(o, *handles, t.hot_handle, su, sv);
  // What the drawing keeps clear before the size labels, for their layout
  // next frame.
  if (canvas_labels) drawn_marks.assign(canvas_labels->kept_clear().begin(), canvas_labels->kept_clear().end());
  draw_size_chips(o, chips, t.size_ui.edit ? &t.size_ui.edit->dim : nullptr);
  if (resizing) draw_resize_note(o, area, grabbed, su, sv);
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
