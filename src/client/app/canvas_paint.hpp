#pragma once
// The canvas's small drawing pieces shared by its parts: dashed lines,
// labels anchored at a corner and the floating note.

#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "client/platform/labels.hpp"
#include "client/ui/rect.hpp"
#include "client/ui/scale_bar.hpp"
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

// The scale bar and the windows over an area are every screen's
// (ui/scale_bar.hpp, ui/rect.hpp).
using ui::scale_bar;
using ui::windows_over;

// A note beside the pointer: 13-point text wrapped at 340 points, 14 points
// right of the pointer with its bottom 12 above it, on a dark rounded box
// outlined in the note's colour; a label of the canvas, kept inside it and
// off the others.
void drag_note(painter::Painter& p, std::string_view text, ImVec2 pointer, painter::Rgba colour);

// The price of what lies under the pointer: 13-point text on a dark
// rounded box, 16 points right of and 14 below the point.
void price_label(painter::Painter& p, std::string_view text, ImVec2 at);

}  // namespace client::app::paint
