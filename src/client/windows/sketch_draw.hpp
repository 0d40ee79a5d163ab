#pragma once
// The sketch on the canvas: which pieces the analysis colours (fixed green,
// conflicting red), pieces and points lit up, one dimension with its value
// box. Everything is painted
// through the view and, in a turret, the turret's placement on the hull.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/platform/labels.hpp"
#include "client/platform/painter.hpp"
#include "client/sketch/editing.hpp"
#include "client/sketch/view.hpp"
#include "client/workplace/view.hpp"

namespace client {
class EditorState;
struct SketchUi;
}

namespace client::windows::sketch_draw {

inline constexpr painter::Rgba conflict_colour = painter::Rgba::opaque(255, 90, 90);
inline constexpr painter::Rgba defined_colour = painter::Rgba::opaque(110, 225, 140);
inline constexpr painter::Rgba dimension_colour = painter::Rgba::opaque(120, 200, 255);
inline constexpr painter::Rgba pick_colour = painter::Rgba::opaque(255, 120, 230);
inline constexpr painter::Rgba pointed_colour{179, 179, 179, 179};  // white at 70 %

// One drawn dimension: its text, its shape (scope frame), its index and its
// value box on the screen.
struct Label {
  std::string text;
  sketch::view::DimShape shape;
  std::size_t index = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Set apart from where the shape puts it (off a window over the canvas):
  // the point a leader runs back to.
  std::optional<painter::Point> leader_from{};
};

// One optional colour per line and per arc of the scope; none when the
// sketch is empty.
struct PieceColours {
  std::vector<std::optional<painter::Rgba>> lines, arcs;
};
std::optional<PieceColours> piece_colors(const EditorState& editor);

// A scope point on the screen.
painter::Point on_screen(const workplace::View& view, const EditorState& editor, sim::Vec2 p);

// The lines and arcs of those ids 3 points wide, and a ring round each point.
void light_up(painter::Painter& p, const workplace::View& view, const EditorState& editor,
              std::span<const std::uint32_t> pieces, std::span<const sim::PointRef> points, painter::Rgba colour);

// The label of dimension `index` laid out: its box centred on the shape's
// label point, 8 points wider and 4 taller than its 13-point text.
Label layout_label(painter::Painter& p, const workplace::View& view, const EditorState& editor, std::string text,
                   sketch::view::DimShape shape, std::size_t index);
void draw_dimension(painter::Painter& p, const workplace::View& view, const EditorState& editor, const Label& label,
                    painter::Rgba colour);

// A constraint's marker: its box centre on the screen and its glyph (0 to
// 12: horizontal, vertical, parallel, perpendicular, equal, coincident, on
// a line, on a circle, midpoint, tangent, concentric, fixed, symmetric).
struct Marker {
  std::size_t index = 0;
  painter::Point centre;
  std::uint8_t glyph = 0;
};

// The scope's dimension labels and constraint markers as this frame lays
// them out, and the ones under the pointer.
struct SketchLayout {
  std::vector<Label> labels;
  std::vector<Marker> markers;
  std::optional<std::size_t> label_under, marker_under;
};
// Where the scope's dimension labels stand at that zoom (hull frame): what
// fitting the view keeps in sight.
std::vector<sim::Vec2> label_anchors(const EditorState& editor, double ppm);
// With an area, the value boxes are set apart by the canvas's label rule:
// inside it, off each other and off the boxes kept clear (the windows over
// the canvas); one with no room stays where its shape puts it.
SketchLayout layout_sketch(painter::Painter& p, const workplace::View& view, const EditorState& editor,
                           std::optional<painter::Point> pointer, std::optional<labels::Box> area = std::nullopt,
                           std::span<const labels::Box> clear = {});
void draw_marker(painter::Painter& p, const Marker& marker, painter::Rgba colour);

// What the overlay shows besides the layout: the sketch panel's state, the
// Dimension tool's hover and proposal (with the point it stands at).
struct OverlayInput {
  const SketchUi* ui = nullptr;
  bool marks = true;  // dimensions and constraint markers shown
  bool dimension_tool = false;
  std::optional<SketchPick> hover;
  std::optional<sim::Measure> proposal;
  std::optional<sim::Vec2> point;  // hull frame
};
void draw_overlay(painter::Painter& p, const workplace::View& view, const EditorState& editor,
                  const SketchLayout& layout, const OverlayInput& in);
// The text of a proposed measure: "?", "{}°", "{} mm" or "{} m".
std::string proposal_text(const EditorState& editor, const sim::Measure& measure);

}  // namespace client::windows::sketch_draw
