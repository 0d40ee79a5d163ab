#pragma once
// A painter that keeps what it was asked to paint, for tests and counts: one
// record per call, with its points, stroke, dashes, fill colour, text, font
// size and anchor. Text is measured without a font: 0.6 of the size per
// character (a code point) across and the size down. Clips and textured
// boxes are records too; its textures are counted ones.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/painter.hpp"

namespace client::painter {

enum class Shape : std::uint8_t {
  Line,
  Polyline,
  Dashed,
  FillConvex,
  FillConcave,
  FillMesh,
  Disc,
  Circle,
  FillRect,
  Rect,
  Text,
  Clip,    // push_clip: points min and max
  Unclip,  // pop_clip
  Image,   // points min and max, and the texture
};

std::string_view shape_name(Shape shape);

struct Primitive {
  Shape shape = Shape::Line;
  // Line: its two ends; paths, fills and meshes: their points; discs and
  // circles: the centre; boxes: min and max; text: the anchor point.
  std::vector<Point> points;
  std::vector<std::uint32_t> indices;  // of a mesh
  bool closed = false;
  float width = 0;  // of a stroke; 0 for fills and text
  Rgba colour;
  Dash dash{0, 0};  // of a dashed stroke
  float radius = 0;  // of a disc or circle; a box's corner rounding
  float size = 0;  // of a text's font
  Anchor anchor;
  std::string text;
  std::uintptr_t texture = 0;  // of an image

  // Whether the call paints anything at all (a visible stroke, a colour
  // that is not fully transparent).
  bool visible() const;
  bool operator==(const Primitive&) const = default;
};

class RecordingPainter final : public Painter {
 public:
  std::vector<Primitive> primitives;

  void line(Point a, Point b, Stroke stroke) override;
  void polyline(std::span<const Point> points, bool closed, Stroke stroke) override;
  void dashed(std::span<const Point> points, bool closed, Stroke stroke, Dash dash) override;
  void fill_convex(std::span<const Point> points, Rgba colour) override;
  void fill_concave(std::span<const Point> points, Rgba colour) override;
  void fill_mesh(std::span<const Point> vertices, std::span<const std::uint32_t> indices, Rgba colour) override;
  void disc(Point centre, float radius, Rgba colour) override;
  void circle(Point centre, float radius, Stroke stroke) override;
  void fill_rect(Point min, Point max, float rounding, Rgba colour) override;
  void rect(Point min, Point max, float rounding, Stroke stroke) override;
  Point text_size(float size, std::string_view text) override;
  void text(Point at, Anchor anchor, float size, Rgba colour, std::string_view text) override;
  void push_clip(Point min, Point max) override;
  void pop_clip() override;
  void image(ImTextureID texture, Point min, Point max) override;
  Textures* textures() override { return &counted; }

  CountedTextures counted;

  std::size_t count(Shape shape) const;
  // The records of one shape, in order.
  std::vector<const Primitive*> of(Shape shape) const;
  // The texts painted, in order.
  std::vector<std::string> texts() const;
  void clear() { primitives.clear(); }
};

}  // namespace client::painter
