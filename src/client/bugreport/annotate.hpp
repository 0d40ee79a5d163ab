#pragma once
// The marks on a bug report's screenshot: burnt into a copy of its pixels
// for annotated.png (`rasterise`, with the line, ellipse and label helpers
// the on-screen picture shares), and the annotator the report window hosts:
// its tool row and the picture that turns drags and clicks into marks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/picture.hpp"
#include "net/report/report.hpp"

namespace client::annotate {

using net::report::Colour;
using net::report::Mark;
using net::report::Point;

// One filled square of a label: x0, y0, x1, y1.
using Cell = std::array<float, 4>;

// The filled squares of a label in the built-in 5 x 7 font, character by
// character, row by row; with `shadow` moved down and right by the shadow's
// offset.
std::vector<Cell> label_cells(std::string_view text, Point at, float size, bool shadow);
// An anti-aliased line of the width from a to b.
void segment(picture::Picture& image, Point a, Point b, float width, Colour colour);
// The 73 points of an axis-aligned ellipse's outline, the last the first.
std::vector<Point> ellipse_points(Point centre, Point radii);
// The ends of the two strokes of an arrow's head (both start at `to`).
std::array<Point, 2> arrow_head(Point from, Point to, float width);
// Every mark drawn onto the picture, in order.
void rasterise(picture::Picture& image, const std::vector<Mark>& marks);

enum class AnnotateTool : std::uint8_t { Circle, Box, Arrow, Pen, Text };

struct Swatch {
  std::string_view name;
  Colour colour;
};
inline constexpr std::array<Swatch, 4> swatches{{
    {"red", {235, 45, 45}},
    {"yellow", {255, 210, 30}},
    {"green", {60, 210, 90}},
    {"white", {255, 255, 255}},
}};

// Line width of a new stroke and letter size of a new label, in pixels of
// a screenshot of w x h.
float line_width(std::uint32_t w);
float letter_size(std::uint32_t h);

struct Annotator {
  std::vector<Mark> marks;
  std::string text;  // the label the Text tool places
  std::optional<Mark> drawing;
  bool enlarged = false;
  AnnotateTool tool = AnnotateTool::Circle;
  Colour colour = swatches[0].colour;
  // Where the picture was drawn last (left, top, right, bottom in points).
  std::array<float, 4> shown{};

  // The pointer's work on the picture, in screenshot pixels: a drag begun,
  // moved, ended; a click (with any tool but Text it asks for enlarging,
  // which the result says).
  void drag_start(Point p, std::array<std::uint32_t, 2> size);
  void drag_to(Point p);
  void drag_end();
  bool click(Point p, std::array<std::uint32_t, 2> size);
  void undo();
  void clear();

  // The tool row (and the label row under it for the Text tool); true when
  // "Enlarge" was pressed.
  bool toolbar(bool show_enlarge);
  // The screenshot with its marks at the largest size within the limits;
  // true when it was clicked to be enlarged (only when `clickable`).
  bool picture(void* texture, std::array<std::uint32_t, 2> size, float max_width, float max_height, bool clickable);
};

}  // namespace client::annotate
