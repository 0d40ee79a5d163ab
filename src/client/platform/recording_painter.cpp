/*
 * Turns each paint call into one Primitive appended to a public list, so the order of the list is
 * the order of painting. Calls with a stroke start from stroked, fills and text from filled, while
 * clips and images fill a blank record themselves; a field that a call leaves alone keeps its
 * default. The queries scan the whole list, which grows until it is cleared. Text also reaches
 * outside the list: when there is a board, its box goes to the label code.
 */
#include "client/platform/recording_painter.hpp"

#include <array>

#include "client/platform/labels.hpp"

namespace client::painter {

std::string_view shape_name(Shape shape) {
  // Indexed by the enum's value, so the names must stand in the order of Shape: Shape::Disc is 6
  // and gives "disc". A new shape needs its name at the same place and a larger array.
  static constexpr std::array<std::string_view, 14> names{
      "line", "polyline", "dashed", "fill_convex", "fill_concave", "fill_mesh", "disc",
      "circle", "fill_rect", "rect", "text", "clip", "unclip", "image"};
  return names[static_cast<std::size_t>(shape)];
}

bool Primitive::visible() const {
  switch (shape) {
    case Shape::Line:
    case Shape::Polyline:
    case Shape::Dashed:
    case Shape::Circle:
    case Shape::Rect:
      // Geometry is not looked at: a circle of radius 0 with a wide, opaque stroke still counts as
      // visible.
      return width > 0 && colour.a > 0;
    case Shape::Text:
      return colour.a > 0 && size > 0 && !text.empty();
    case Shape::Clip:
    case Shape::Unclip:
      return false;
    case Shape::Image:
      // An image records no colour of its own, so only a zero texture handle makes it invisible.
      return texture != 0;
    default:
      return colour.a > 0;
  }
}

namespace {

Primitive stroked(Shape shape, std::span<const Point> points, Stroke stroke) {
  Primitive p;
  p.shape = shape;
  // The points are copied because the span may view a caller's local array, such as the two ends
  // in line, which is gone once the call returns.
  p.points.assign(points.begin(), points.end());
  p.width = stroke.width;
  p.colour = stroke.colour;
  return p;
}

Primitive filled(Shape shape, std::span<const Point> points, Rgba colour) {
  Primitive p;
  p.shape = shape;
  p.points.assign(points.begin(), points.end());
  p.colour = colour;
  return p;
}

}  // namespace

void RecordingPainter::line(Point a, Point b, Stroke stroke) {
  const Point ends[2]{a, b};
  primitives.push_back(stroked(Shape::Line, ends, stroke));
}

void RecordingPainter::polyline(std::span<const Point> points, bool closed, Stroke stroke) {
  Primitive p = stroked(Shape::Polyline, points, stroke);
  p.closed = closed;
  primitives.push_back(std::move(p));
}

void RecordingPainter::dashed(std::span<const Point> points, bool closed, Stroke stroke, Dash dash) {
  Primitive p = stroked(Shape::Dashed, points, stroke);
  p.closed = closed;
  p.dash = dash;
  primitives.push_back(std::move(p));
}

void RecordingPainter::fill_convex(std::span<const Point> points, Rgba colour) {
  primitives.push_back(filled(Shape::FillConvex, points, colour));
}

void RecordingPainter::fill_concave(std::span<const Point> points, Rgba colour) {
  primitives.push_back(filled(Shape::FillConcave, points, colour));
}

void RecordingPainter::fill_mesh(std::span<const Point> vertices, std::span<const std::uint32_t> indices,
                                 Rgba colour) {
  Primitive p = filled(Shape::FillMesh, vertices, colour);
  p.indices.assign(indices.begin(), indices.end());
  primitives.push_back(std::move(p));
}

void RecordingPainter::disc(Point centre, float radius, Rgba colour) {
  const Point c[1]{centre};
  Primitive p = filled(Shape::Disc, c, colour);
  p.radius = radius;
  primitives.push_back(std::move(p));
}

void RecordingPainter::circle(Point centre, float radius, Stroke stroke) {
  const Point c[1]{centre};
  Primitive p = stroked(Shape::Circle, c, stroke);
  p.radius = radius;
  primitives.push_back(std::move(p));
}

void RecordingPainter::fill_rect(Point min, Point max, float rounding, Rgba colour) {
  const Point box[2]{min, max};
  Primitive p = filled(Shape::FillRect, box, colour);
  p.radius = rounding;
  primitives.push_back(std::move(p));
}

void RecordingPainter::rect(Point min, Point max, float rounding, Stroke stroke) {
  const Point box[2]{min, max};
  Primitive p = stroked(Shape::Rect, box, stroke);
  p.radius = rounding;
  primitives.push_back(std::move(p));
}

Point RecordingPainter::text_size(float size, std::string_view text) {
  std::size_t chars = 0;
  // Counts the bytes that do not continue a UTF-8 sequence (those of the form 10xxxxxx), which
  // gives code points: "m²" is three bytes but two characters, so at size 10 it measures 12 by 10.
  // A line feed counts as a character and adds no height.
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return {0.6f * size * static_cast<float>(chars), size};
}

void RecordingPainter::text(Point at, Anchor anchor, float size, Rgba colour, std::string_view text) {
  const Point a[1]{at};
  Primitive p = filled(Shape::Text, a, colour);
  p.anchor = anchor;
  p.size = size;
  p.text = std::string(text);
  primitives.push_back(std::move(p));
  // The box comes from the same estimate that text_size gives callers, so the label code and the
  // layout agree on the text's extent.
  if (board() != nullptr) labels::keep_clear(*this, labels::box_at(at, anchor, text_size(size, text)));
}

void RecordingPainter::push_clip(Point min, Point max) {
  Primitive p;
  p.shape = Shape::Clip;
  p.points = {min, max};
  primitives.push_back(std::move(p));
}

void RecordingPainter::pop_clip() {
  Primitive p;
  p.shape = Shape::Unclip;
  primitives.push_back(std::move(p));
}

void RecordingPainter::image(ImTextureID texture, Point min, Point max) {
  Primitive p;
  p.shape = Shape::Image;
  p.points = {min, max};
  p.texture = reinterpret_cast<std::uintptr_t>(texture);
  primitives.push_back(std::move(p));
}

std::size_t RecordingPainter::count(Shape shape) const {
  std::size_t n = 0;
  for (const Primitive& p : primitives) n += p.shape == shape;
  return n;
}

// The pointers lead into primitives itself: another paint call may reallocate the list and clear
// empties it, so use them before either happens.
std::vector<const Primitive*> RecordingPainter::of(Shape shape) const {
  std::vector<const Primitive*> out;
  for (const Primitive& p : primitives)
    if (p.shape == shape) out.push_back(&p);
  return out;
}

std::vector<std::string> RecordingPainter::texts() const {
  std::vector<std::string> out;
  for (const Primitive& p : primitives)
    if (p.shape == Shape::Text) out.push_back(p.text);
  return out;
}

}  // namespace client::painter
