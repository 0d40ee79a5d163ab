/*
 * Draws a column of icon buttons for the drawing tools and view switches, and a line of text that
 * explains the active tool. One constant table gives the strip its order, labels and keys, while a
 * tool's enumerator value doubles as the number of its icon. Each frame the strip works out one
 * button side from the height it has, then draws every icon button with it; a click picks a tool
 * or flips a flag kept by the editor, the tools or the designer. The hint line reads the same
 * table and help texts, unless a pending placement replaces them.
 */
#include "client/app/tool_strip.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/widgets.hpp"
#include "client/windows/crew.hpp"
#include "sim/core/format.hpp"

namespace client::app {

namespace tool_strip {

namespace {

// The order here is the order on screen and nothing else: the icon follows from the Tool value, so
// moving a row does not change its picture. Select has to stay first, because row_of() falls back
// on the first row. Another row also means another square to count in fitting_side().
constexpr std::array<ToolRow, 14> rows{{
    {"Select", Tool::Select, "V"},
    {"Line", Tool::Line, ""},
    {"Rectangle", Tool::Rectangle, "B"},
    {"Arc", Tool::Arc, ""},
    {"Circle", Tool::Circle, "C"},
    {"Dimension", Tool::Dimension, "D"},
    {"Scale", Tool::Scale, "Shift+S"},
    {"Erase", Tool::Erase, ""},
    {"Paint", Tool::Paint, ""},
    {"Track", Tool::Track, ""},
    {"Wheel", Tool::Wheel, "W"},
    {"Door", Tool::Door, "N"},
    {"Med bay", Tool::MedBay, "U"},
    {"Test traverse", Tool::Traverse, ""},
}};

}  // namespace

const std::array<ToolRow, 14>& tools() { return rows; }

// A plain search through the table. The reference points into the constant table, so it stays
// valid for as long as the program runs.
const ToolRow& row_of(Tool tool) {
  for (const ToolRow& r : rows)
    if (r.tool == tool) return r;
  return rows[0];
}

// The views point at string literals, so a caller such as hint_line() may keep one without copying
// it.
std::string_view help(Tool tool) {
  switch (tool) {
    case Tool::Select:
      return "Click or drag a corner, line, arc or part; drag on empty canvas to box-select (Shift adds). R turns, "
             "Delete removes, Ctrl+C / V copy and paste.";
    case Tool::Line: return "Press, drag and release to draw a line. Esc cancels.";
    case Tool::Rectangle:
      return "Drag out a rectangle (or click two corners). Shift at the second corner: a turned one, its depth from a "
             "third click. Type a size like 3 x 1.5 and press Enter.";
    case Tool::Arc:
      return "Three clicks: the centre, where it starts, where it ends. Click the start again for a full circle. Esc "
             "or right-click steps back.";
    case Tool::Circle: return "Press at the centre, drag out the radius and release. Esc cancels.";
    case Tool::Dimension:
      return "Click a line, an arc or two corners or lines, then where the number goes, and type the value.";
    case Tool::Scale:
      return "Drag a handle of the selection's box: corners scale both ways, sides one way. Ctrl keeps proportions, "
             "Alt scales about the centre, Shift does not snap. Esc cancels.";
    case Tool::Erase:
      return "Click a line or an arc to remove it (or an engine, track, tank, rack, crew station, loader arm or rail).";
    case Tool::Paint: return "Click a closed region to fill it with the material picked in Materials and paint.";
    case Tool::Track: return "Press, drag and release to lay a track run from rear to front. Esc cancels.";
    case Tool::Wheel:
      return "Click to place a wheel (with symmetry, a pair). Its size is set in Engines and running gear; drag its "
             "handles once placed.";
    case Tool::Door:
      return "Point at a straight painted wall: the door fits itself into it. Over a wall the mouse wheel changes its "
             "width (Ctrl+wheel zooms); click to place it.";
    case Tool::MedBay:
      return "Click to place a med bay (with symmetry, a pair). The crew treat their wounded and bring back their dead "
             "there; size and turn it in Fuel and ammunition.";
    case Tool::Traverse: return "Move the cursor over the canvas: every gun turns towards it, as far as it can.";
  }
  // Reached only by a value that matches none of the cases above; the switch has no default, which
  // lets a compiler warn about a tool left without help.
  return "";
}

// Circle gives "Circle (C)" and Line, which has no key, gives "Line", each with the help on the
// next line.
std::string tooltip(const ToolRow& row) {
  if (row.key.empty()) return fmt::format("{}\n{}", row.label, help(row.tool));
  return fmt::format("{} ({})\n{}", row.label, row.key, help(row.tool));
}

namespace {

// Draws one icon's pieces in the square's own units.
class Icon {
 public:
  // Positions are given as fractions of the square and scale with it, but line widths, dash
  // lengths, text sizes and the offsets of moved() are in points and do not. A radius scales only
  // where the caller multiplies it by the size. The draw list is held by reference, so an Icon
  // must not outlive it.
  Icon(ImDrawList& draw, ImVec2 min, float size, painter::Rgba ink, ImFont* font)
      : draw_(draw), min_(min), size_(size), ink_(ink), font_(font) {}

  // With the corner at (100, 50) and a size of 22, at(0.5, 0.5) is (111, 61). v grows downwards,
  // as on the screen.
  ImVec2 at(float u, float v) const { return ImVec2(min_.x + u * size_, min_.y + v * size_); }
  ImU32 ink(float tint = 1.0f) const { return ink_.faded(tint).to_imgui(); }

  void line(ImVec2 a, ImVec2 b, float width = 1.6f, float tint = 1.0f) { draw_.AddLine(a, b, ink(tint), width); }
  void dot(ImVec2 c, float r) { draw_.AddCircleFilled(c, r, ink(), 16); }
  void ring(ImVec2 c, float r, float width = 1.6f) { draw_.AddCircle(c, r, ink(), 24, width); }
  void outline(const std::vector<ImVec2>& p, float width = 1.6f, float fill = 0.0f) {
    // The fill goes first so that the outline lies on top of it. It has to cope with concave
    // shapes, such as the notched pointer arrow.
    if (fill > 0.0f) painter::concave_fill(draw_, p, ink_.faded(fill));
    draw_.AddPolyline(p.data(), static_cast<int>(p.size()), ink(), ImDrawFlags_Closed, width);
  }
  void open_path(const std::vector<ImVec2>& p, float width) {
    draw_.AddPolyline(p.data(), static_cast<int>(p.size()), ink(), ImDrawFlags_None, width);
  }
  void filled(const std::vector<ImVec2>& p, float tint = 1.0f) { painter::concave_fill(draw_, p, ink_.faded(tint)); }
  void box(ImVec2 a, ImVec2 b, float radius, float width = 1.6f) { draw_.AddRect(a, b, ink(), radius, 0, width); }
  void filled_box(ImVec2 a, ImVec2 b, float radius) { draw_.AddRectFilled(a, b, ink(), radius); }
  // Draws a separate dashed line for each pair of neighbouring points and does not close the path:
  // a closed shape must repeat its first point at the end.
  void dashed(const std::vector<ImVec2>& p, float width, float dash, float gap) {
    // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty
    // path.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) painter::dashed_line(draw_, p[i], p[i + 1], ink_, width, dash, gap);
  }
  void text(std::string_view s, float size, ImVec2 centre) {
    // Without a font of its own the icon uses ImGui's current one. The text is measured at the
    // size it is drawn at, or it would sit off centre.
    ImFont* f = font_ ? font_ : ImGui::GetFont();
    const ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size());
    draw_.AddText(f, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), ink(), s.data(),
                  s.data() + s.size());
  }
  ImVec2 moved(ImVec2 p, float dx, float dy) const { return ImVec2(p.x + dx, p.y + dy); }
  float size() const { return size_; }

 private:
  ImDrawList& draw_;
  ImVec2 min_;
  float size_;
  painter::Rgba ink_;
  ImFont* font_;
};

}  // namespace

// Numbers 0 to 13 are values of Tool, which is why their order differs from the strip's; the
// switches' constants follow. Renumbering Tool without moving these cases would put the wrong
// pictures on the buttons. An unknown number paints nothing.
void paint_icon(ImDrawList& draw, ImVec2 min, float size, std::uint8_t icon, painter::Rgba ink, ImFont* font) {
  Icon i(draw, min, size, ink, font);
  auto P = [&](float u, float v) { return i.at(u, v); };
  switch (icon) {
    case 0:  // Select: a pointer arrow
      i.outline({P(0.30f, 0.15f), P(0.30f, 0.80f), P(0.45f, 0.65f), P(0.58f, 0.88f), P(0.68f, 0.83f), P(0.56f, 0.60f),
                 P(0.76f, 0.60f)},
                1.6f, 0.25f);
      break;
    case 1:  // Line
      i.line(P(0.2f, 0.8f), P(0.8f, 0.2f));
      i.dot(P(0.2f, 0.8f), 2);
      i.dot(P(0.8f, 0.2f), 2);
      break;
    case 2: {  // Arc: a quarter circle from the right of its centre up to above it
      std::vector<ImVec2> arc;
      const ImVec2 c = P(0.25f, 0.75f);
      for (int k = 0; k <= 12; ++k) {
        // The angle runs from 0 to minus a quarter turn, which is upwards because y grows
        // downwards: thirteen points from (0.77, 0.75) to (0.25, 0.23) in the square's units.
        const float t = -(static_cast<float>(k) / 12.0f) * (std::numbers::pi_v<float> / 2.0f);
        arc.push_back(ImVec2(c.x + 0.52f * size * std::cos(t), c.y + 0.52f * size * std::sin(t)));
      }
      i.open_path(arc, 1.6f);
      i.dot(arc.front(), 2);
      i.dot(arc.back(), 2);
      i.dot(c, 1.5f);
      break;
    }
    case 3:  // Circle
      i.ring(P(0.5f, 0.5f), 0.3f * size);
      i.dot(P(0.5f, 0.5f), 1.6f);
      break;
    case 4: {  // Dimension
      i.line(P(0.18f, 0.62f), P(0.82f, 0.62f), 1.0f);
      i.line(P(0.18f, 0.40f), P(0.18f, 0.80f), 1.0f);
      i.line(P(0.82f, 0.40f), P(0.82f, 0.80f), 1.0f);
      const ImVec2 l = P(0.18f, 0.62f), r = P(0.82f, 0.62f);
      // The arrowheads have their tips on the two upright lines and reach 6 points inwards,
      // whatever the size of the icon.
      i.filled({l, i.moved(l, 6, -3), i.moved(l, 6, 3)});
      i.filled({r, i.moved(r, -6, -3), i.moved(r, -6, 3)});
      i.text("1.2", 9, P(0.5f, 0.36f));
      break;
    }
    case 5:  // Erase
      i.outline({P(0.2f, 0.6f), P(0.5f, 0.3f), P(0.8f, 0.6f), P(0.55f, 0.85f), P(0.35f, 0.85f)});
      // The shaded part shares the outline's lower left corners; its two other points, (0.35,
      // 0.45) and (0.65, 0.75), lie on the outline's upper left and lower right edges, so the
      // shading does not stick out.
      i.filled({P(0.2f, 0.6f), P(0.35f, 0.45f), P(0.65f, 0.75f), P(0.55f, 0.85f), P(0.35f, 0.85f)}, 0.6f);
      break;
    case 6:  // Paint
      i.outline({P(0.25f, 0.45f), P(0.55f, 0.20f), P(0.80f, 0.50f), P(0.50f, 0.78f)}, 1.6f, 0.35f);
      i.dot(P(0.78f, 0.78f), 3);
      i.line(P(0.8f, 0.5f), P(0.8f, 0.7f));
      break;
    case 7: {  // Track: two rows of links
      constexpr std::array<std::pair<float, float>, 4> columns{{{0.14f, 0.29f}, {0.33f, 0.48f}, {0.52f, 0.67f},
                                                                {0.71f, 0.86f}}};
      for (const auto& [top, bottom] : {std::pair{0.2f, 0.4f}, std::pair{0.6f, 0.8f}})
        for (const auto& [left, right] : columns) i.box(P(left, top), P(right, bottom), 1, 1.0f);
      break;
    }
    case 8: {  // Test traverse
      const ImVec2 c = P(0.4f, 0.6f);
      i.ring(c, 0.17f * size);
      i.line(c, P(0.85f, 0.30f), 2.2f);
      std::vector<ImVec2> sweep;
      for (int k = 0; k <= 8; ++k) {
        // Nine points from -2.6 to -0.84 radians. The barrel points at about -0.59, so the sweep
        // ends just short of it.
        const float t = -2.6f + 0.22f * static_cast<float>(k);
        sweep.push_back(ImVec2(c.x + 0.36f * size * std::cos(t), c.y + 0.36f * size * std::sin(t)));
      }
      i.open_path(sweep, 1.0f);
      break;
    }
    case 9:  // Rectangle
      i.box(P(0.2f, 0.3f), P(0.8f, 0.72f), 0);
      for (const ImVec2 c : {P(0.2f, 0.3f), P(0.8f, 0.3f), P(0.8f, 0.72f), P(0.2f, 0.72f)}) i.dot(c, 2);
      break;
    case 10: {  // Scale
      i.box(P(0.18f, 0.50f), P(0.48f, 0.82f), 0);
      // The first corner comes again at the end, since dashed() leaves a path open.
      i.dashed({P(0.18f, 0.18f), P(0.82f, 0.18f), P(0.82f, 0.82f), P(0.18f, 0.82f), P(0.18f, 0.18f)}, 1.0f, 3, 2);
      i.line(P(0.42f, 0.58f), P(0.75f, 0.25f));
      const ImVec2 tip = P(0.75f, 0.25f);
      i.filled({tip, i.moved(tip, -6, 1), i.moved(tip, -1, 6)});
      break;
    }
    case 11:  // Door
      i.line(P(0.08f, 0.5f), P(0.30f, 0.5f), 4.0f);
      i.line(P(0.55f, 0.5f), P(0.92f, 0.5f), 4.0f, 0.5f);
      i.filled_box(P(0.5f, 0.43f), P(0.8f, 0.57f), 1);
      i.line(P(0.30f, 0.30f), P(0.50f, 0.30f), 1.0f);
      i.filled({P(0.56f, 0.30f), P(0.48f, 0.24f), P(0.48f, 0.36f)});
      break;
    case 12:  // Wheel
      i.box(P(0.2f, 0.3f), P(0.8f, 0.7f), 4);
      for (const float u : {0.32f, 0.44f, 0.56f, 0.68f}) i.line(P(u, 0.3f), P(u, 0.7f), 1.0f);
      break;
    case 13:  // Med bay
      i.box(P(0.15f, 0.32f), P(0.85f, 0.68f), 2);
      i.line(P(0.5f, 0.38f), P(0.5f, 0.62f), 2.4f);
      i.line(P(0.4f, 0.5f), P(0.6f, 0.5f), 2.4f);
      break;
    case symmetry_icon:
      i.dashed({P(0.1f, 0.5f), P(0.9f, 0.5f)}, 1.0f, 3, 2);
      // The two triangles mirror each other across the dashed axis at 0.5 (0.42 against 0.58, 0.15
      // against 0.85); the filled one and the hollow one tell the sides apart.
      i.outline({P(0.30f, 0.42f), P(0.70f, 0.42f), P(0.50f, 0.15f)}, 1.6f, 0.5f);
      i.outline({P(0.30f, 0.58f), P(0.50f, 0.85f), P(0.70f, 0.58f)});
      break;
    case snap_icon:
      for (const float u : {0.22f, 0.5f, 0.78f})
        for (const float v : {0.22f, 0.5f, 0.78f}) i.dot(P(u, v), 1.6f);
      i.ring(P(0.5f, 0.5f), 4.5f);
      break;
    case crew_floor_icon:
      i.outline({P(0.12f, 0.62f), P(0.88f, 0.62f), P(0.88f, 0.88f), P(0.12f, 0.88f)}, 1.0f, 0.3f);
      i.dot(P(0.5f, 0.22f), 3.2f);
      i.line(P(0.5f, 0.30f), P(0.5f, 0.55f));
      i.line(P(0.32f, 0.40f), P(0.68f, 0.40f));
      break;
    case figures_icon:  // a person and a car
      i.dot(P(0.24f, 0.24f), 2.6f);
      i.line(P(0.24f, 0.30f), P(0.24f, 0.60f));
      i.line(P(0.24f, 0.60f), P(0.16f, 0.85f));
      i.line(P(0.24f, 0.60f), P(0.32f, 0.85f));
      i.line(P(0.12f, 0.42f), P(0.36f, 0.42f));
      i.box(P(0.46f, 0.52f), P(0.90f, 0.78f), 3);
      i.dot(P(0.56f, 0.80f), 2);
      i.dot(P(0.80f, 0.80f), 2);
      break;
    case size_limit_icon:
      i.dashed({P(0.15f, 0.15f), P(0.85f, 0.15f), P(0.85f, 0.85f), P(0.15f, 0.85f), P(0.15f, 0.15f)}, 1.6f, 3, 2.5f);
      i.text("20", 10, P(0.5f, 0.5f));
      break;
    default: break;
  }
}

namespace {

painter::Rgba premultiplied(const ImVec4& c) {
  // The clamp comes before the cast because a style colour outside 0 to 1 would not fit a byte.
  // 0.5 becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return painter::Rgba::from_straight(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

}  // namespace

float fitting_side(float height, float spacing, float frame_height) {
  // The fourteen tools and five switches, the grid step's button and the
  // separator between them, each but the last followed by the spacing.
  constexpr float squares = 19.0f;
  // Nineteen squares, the grid step's button and the separator are 21 items with 20 gaps between
  // them; the 1 is the separator's own thickness. With a spacing of 4 and a frame height of 20, a
  // strip 700 high leaves 599, or 31 for each square, and the full 34 needs a height of 747. Below
  // 481 the lower limit of 20 holds and the column is taller than the strip. Adding or removing a
  // button means changing the count of squares.
  const float rest = height - frame_height - 1.0f - (squares + 1.0f) * spacing;
  return std::clamp(std::floor(rest / squares), 20.0f, button_size);
}

bool icon_button(std::uint8_t icon, bool lit, std::string_view label, std::string_view tip, float side) {
  // The invisible buttons share one label, so the icon's number is what gives each its own ID. Two
  // buttons with the same icon in one window would clash.
  ImGui::PushID(icon);
  // A smaller button moves right by half of what it lacks: at a side of 30 that is 2 points.
  if (side < button_size) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((button_size - side) / 2.0f));
  const bool clicked = ImGui::InvisibleButton("##icon", ImVec2(side, side));
  // Hover and rectangle belong to the last item submitted, so they are read before anything else
  // is submitted. The background and icon go straight to the draw list and take no room in the
  // layout.
  const bool hovered = ImGui::IsItemHovered();
  ImGui::PopID();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  painter::Rgba ink = premultiplied(style.Colors[ImGuiCol_Text]);
  // The lit look wins over the hover look, so a lit button does not change its background under
  // the pointer.
  if (lit) {
    draw.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_Header), 4.0f);
    ink = painter::Rgba::opaque(255, 255, 255);
  } else if (hovered) {
    draw.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_ButtonHovered), 4.0f);
  }
  // The margin shrinks along with the button: 6 points at a side of 34 leave a picture 22 wide,
  // and about 3.5 at a side of 20 leave one about 13 wide.
  const float inset = icon_inset * side / button_size;
  paint_icon(draw, ImVec2(min.x + inset, min.y + inset), side - 2 * inset, icon, ink, nullptr);
  if (hovered) ui::widgets::show_tooltip(tip);
  // The toolkit has no accessibility layer to name the button to; a test
  // finds it by its name.
  spots::note(label);
  return clicked;
}

}  // namespace tool_strip

void TavroselApp::tool_strip() {
  using namespace tool_strip;
  // A strip too short for every button at full size shows them smaller:
  // the last must be reachable too.
  const float side =
      fitting_side(ImGui::GetContentRegionAvail().y, ImGui::GetStyle().ItemSpacing.y, ImGui::GetFrameHeight());
  // The namespace is spelled out because plain `tools` here means the app's own member, the one
  // that holds figures_shown further down.
  for (const ToolRow& row : tool_strip::tools()) {
    if (icon_button(static_cast<std::uint8_t>(row.tool), tool == row.tool, row.label, tooltip(row), side))
      pick_tool(row.tool);
  }
  ImGui::Separator();
  const std::string symmetry_tip =
      fmt::format("Symmetry (M): everything you add, move or erase is mirrored across {}",
                  editor.scope.is_hull() ? "the hull's X axis" : "the turret's own X axis");
  if (icon_button(symmetry_icon, editor.symmetry, "Symmetry", symmetry_tip, side)) editor.symmetry = !editor.symmetry;
  // Taken before the menu below can change the step, so a newly chosen step shows on the button
  // from the next frame.
  const std::string step = sim::shortest(editor.grid_step);
  const std::string snap_tip = fmt::format(
      "Snap to the grid ({} m). Existing corners and centres always snap. Alt while dragging: no snapping.", step);
  if (icon_button(snap_icon, editor.grid_snap, "Snap to the grid", snap_tip, side)) editor.grid_snap = !editor.grid_snap;
  // The grid step: its number on a menu button.
  if (ImGui::Button(fmt::format("{}##grid_step", step).c_str(), ImVec2(button_size, 0)))
    ImGui::OpenPopup("grid_step_menu");
  // This asks about the button just above, so it has to stay ahead of the popup, whose contents
  // would become the last item.
  if (ImGui::IsItemHovered()) ui::widgets::show_tooltip("The grid step, metres");
  if (ImGui::BeginPopup("grid_step_menu")) {
    ImGui::TextUnformatted("Grid step");
    for (const double s : {1.0, 0.5, 0.1, 0.05, 0.01}) {
      // The exact comparison of doubles works because the menu stores the very values it compares
      // with. A step that is none of these five leaves every row unmarked.
      if (ImGui::Selectable(fmt::format("{} m", sim::shortest(s)).c_str(), editor.grid_step == s)) {
        editor.grid_step = s;
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }
  if (icon_button(crew_floor_icon, crew_floor_shown(), "Crew floor",
                  "Where the crew can walk (G): the floor shaded on the canvas", side)) {
    // The designer's context is built only on a click. Unlike its neighbours, this switch flips no
    // flag here but leaves the change to the crew window's toggle_floor().
    windows::Asked asked;
    windows::Context context = designer_context(asked);
    ::client::windows::crew::toggle_floor(context);
  }
  if (icon_button(figures_icon, tools.figures_shown, "Scale figures",
                  "Scale figures: a person, a small car and a medium tank at true size beside the design", side))
    tools.figures_shown = !tools.figures_shown;
  if (icon_button(size_limit_icon, designer.view_aids.limit_box, "Size limit",
                  "The largest design a multiplayer server accepts (20 m either way), and the design's overall size", side))
    designer.view_aids.limit_box = !designer.view_aids.limit_box;
}

void TavroselApp::hint_line() {
  ImGui::AlignTextToFramePadding();
  if (const auto turret = editor.scope.turret) {
    // The turret's index is checked against the list before use; an index past its end shows "?"
    // in place of a name, as does a missing mount.
    const std::string design = *turret < editor.design.turrets.size() ? editor.design.turrets[*turret].name : "?";
    const std::string mount = editor.mount ? editor.mount_label(*editor.mount) : "?";
    const std::string notice = fmt::format("Editing turret design '{}' through {}", design, mount);
    ImGui::PushStyleColor(ImGuiCol_Text, painter::Rgba::opaque(255, 235, 120).to_imgui());
    ImGui::TextUnformatted(notice.c_str());
    ImGui::PopStyleColor();
    // The hover test has to come before the separator, or it would ask about that instead of the
    // notice.
    if (ImGui::IsItemHovered())
      ui::widgets::show_tooltip(
          "Drawing in the turret's own frame. Click Hull in Mounts and guns, or click the hull, to edit the hull "
          "again.");
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
  }
  // A placement waiting for its click takes the next click, whatever the
  // tool: the line says what that click does.
  std::string_view label = tool_strip::row_of(tool).label;
  std::string_view h = tool_strip::help(tool);
  // The first flag set wins, in the order engine, mount, station, store. The texts are literals,
  // so the views remain valid until they are drawn.
  if (tools.placing_engine) {
    label = "Place engine";
    h = "Click the canvas where the engine goes. Esc cancels.";
  } else if (tools.placing_mount) {
    label = "Place mount";
    h = "Click the canvas where the mount's pivot goes. Esc cancels.";
  } else if (tools.placing_station) {
    label = "Place station";
    h = "Click the canvas where the station goes. Esc cancels.";
  } else if (tools.placing_store) {
    label = "Place store";
    h = "Click the canvas where it goes. Esc cancels.";
  }
  if (faces.strong) ImGui::PushFont(faces.strong);
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  if (faces.strong) ImGui::PopFont();
  ImGui::SameLine();
  // The help, cut at the end of the row.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The right edge of the text is the window's edge less its padding, in screen coordinates like
  // the cursor position it is paired with.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x;
  const float height = ImGui::GetTextLineHeight();
  // The ellipsis text is drawn in the current text colour, so greying it means replacing that
  // colour for the one call.
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, ImVec2(right, at.y + height), right, right, h.data(),
                            h.data() + h.size(), nullptr);
  ImGui::PopStyleColor();
  // Text drawn straight into the draw list takes no room in the layout, so an empty item of the
  // same size claims it. The lower limit of zero covers a label that already reaches past the
  // right edge, where the width would come out negative.
  ImGui::Dummy(ImVec2(std::max(0.0f, right - at.x), height));
}

}  // namespace client::app
