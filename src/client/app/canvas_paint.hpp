#pragma once
// The canvas's small drawing pieces shared by its parts: dashed lines,
// labels anchored at a corner, the scale bar and the floating note.

#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "client/platform/labels.hpp"
#include "client/ui/rect.hpp"
#include "sim/geom/geom.hpp"

namespace client::app {
using ui::Rect;
}  // namespace client::app

namespace client::app::paint {

inline ImVec2 point(sim::Vec2 p) { return ImVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }
// A straight-alpha colour of the draw list as the painter takes it.
painter::Rgba rgba(ImU32 c);

// A dashed line: dashes and gaps in points, the pattern starting at `a`.
void dashed_line(ImDrawList& draw, ImVec2 a, ImVec2 b, ImU32 colour, float width, float dash, float gap);
// A dashed path through the points, closed back to the first when asked;
// the pattern runs on across the corners.
void dashed_path(ImDrawList& draw, std::span<const ImVec2> points, bool closed, ImU32 colour, float width, float dash,
                 float gap);

// Where a label's anchor point sits on its text box.
enum class Anchor { LeftTop, LeftBottom, CentreTop, CentreBottom, CentreMiddle, RightMiddle };
// The text (proportional font at `size`) placed with its anchor at `at`.
void label(ImDrawList& draw, ImVec2 at, std::string_view text, ImU32 colour, float size, Anchor anchor);

// The scale bar in the lower left corner: `left` and `bottom` are the
// canvas's edges in points. With a board, the canvas's labels keep off it.
void scale_bar(ImDrawList& draw, float left, float bottom, double ppm, labels::Board* board = nullptr);

// The windows standing over the area as they were last drawn (the
// designer's windows, the ammunition window, a tooltip), which the
// canvas's labels keep off; not the fixed panels behind them.
std::vector<labels::Box> windows_over(const Rect& area);

// A note beside the pointer: 13-point text wrapped at 340 points, 14 points
// right of the pointer with its bottom 12 above it, on a dark rounded box
// outlined in the note's colour; a label of the canvas, kept inside it and
// off the others.
void drag_note(painter::Painter& p, std::string_view text, ImVec2 pointer, painter::Rgba colour);

// The price of what lies under the pointer: 13-point text on a dark
// rounded box, 16 points right of and 14 below the point.
void price_label(painter::Painter& p, std::string_view text, ImVec2 at);

}  // namespace client::app::paint
