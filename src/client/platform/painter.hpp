#pragma once
// The painter the drawings take (`Painter`: lines, dashed strokes, fills,
// circles, boxes, text, clipping and textured boxes, in screen points), its
// ImGui form over a draw list, the textures a painter draws from, and the
// drawing helpers ImGui 1.86 lacks: dashed lines, filled concave polygons,
// rotated text, and colours held premultiplied.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace client::labels {
class Board;
}

namespace client::painter {

// A colour with its channels already multiplied by its alpha, as the game's
// colours are given. ImGui blends straight alpha, so a colour is converted
// once, where it enters ImGui (`to_imgui`).
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  static constexpr Rgba opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
  // A straight colour at this alpha, premultiplied (rounded to nearest).
  static Rgba from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  // The same colour at a fraction of its opacity (0 to 1).
  Rgba faded(float factor) const;
  // Straight alpha, packed as ImGui's IM_COL32.
  ImU32 to_imgui() const;
  bool operator==(const Rgba&) const = default;
};

// A point on the screen, in points, y growing downward.
struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// A line's look: its width in points and its colour. A stroke of width 0
// or less, or of a fully transparent colour, paints nothing.
struct Stroke {
  float width = 1;
  Rgba colour;
  bool visible() const { return width > 0 && colour.a > 0; }
  bool operator==(const Stroke&) const = default;
};

// Dashes `on` points long with `off` points between them, the pattern
// running on across a path's corners.
struct Dash {
  float on = 4, off = 3;
  bool operator==(const Dash&) const = default;
};

// Where a text's anchor point sits on the text's box, across and down.
enum class Across : std::uint8_t { Left, Centre, Right };
enum class Down : std::uint8_t { Top, Centre, Bottom };
struct Anchor {
  Across across = Across::Left;
  Down down = Down::Top;
  bool operator==(const Anchor&) const = default;
};

// A picture handed to the GPU: rows from the top, four bytes a pixel (red,
// green, blue, alpha), straight alpha as the renderer blends it.
struct Image {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
};

// The textures of one toolkit context: made once, overwritten in place and
// released by whoever made them. Every object has a serial of its own for
// the run, so a cache can tell a new context from an old one at the same
// address; a copy (of counted textures) takes a new one, and assigning keeps
// the serial there was.
class Textures {
 public:
  Textures();
  virtual ~Textures() = default;

  // A new texture with linear filtering, clamped edges and no mip maps.
  virtual ImTextureID load(std::string_view name, const Image& image) = 0;
  // The texture's whole image, of any size.
  virtual void replace(ImTextureID texture, const Image& image) = 0;
  virtual void release(ImTextureID texture) = 0;

  std::uint64_t serial() const { return serial_; }

 protected:
  Textures(const Textures&) : Textures() {}
  Textures& operator=(const Textures&) { return *this; }

 private:
  std::uint64_t serial_;
};

// Textures that are only counted and kept in memory: the headless shell's
// and the tests'. Ids run 1, 2, ...
class CountedTextures final : public Textures {
 public:
  ImTextureID load(std::string_view name, const Image& image) override;
  void replace(ImTextureID texture, const Image& image) override;
  void release(ImTextureID texture) override;

  std::size_t loads = 0, replaces = 0, releases = 0;
  std::vector<std::string> names;  // of the loads, in order
  // The last image given, whichever texture it went to.
  std::uint32_t last_width = 0, last_height = 0;
  std::vector<std::uint8_t> last_rgba;

 private:
  void keep(const Image& image);
  std::uintptr_t next_ = 1;
};

// What every drawing paints through. Points and sizes are screen points;
// colours are premultiplied. A fill of a fully transparent colour and a
// stroke that is not visible paint nothing. Fills take either winding.
class Painter {
 public:
  virtual ~Painter() = default;

  virtual void line(Point a, Point b, Stroke stroke) = 0;
  // An open path, or a closed one (back to the first point).
  virtual void polyline(std::span<const Point> points, bool closed, Stroke stroke) = 0;
  virtual void dashed(std::span<const Point> points, bool closed, Stroke stroke, Dash dash) = 0;
  virtual void fill_convex(std::span<const Point> points, Rgba colour) = 0;
  // A simple polygon, convex or not.
  virtual void fill_concave(std::span<const Point> points, Rgba colour) = 0;
  // Triangles: index triples into `vertices`, painted as one shape.
  virtual void fill_mesh(std::span<const Point> vertices, std::span<const std::uint32_t> indices, Rgba colour) = 0;
  virtual void disc(Point centre, float radius, Rgba colour) = 0;
  virtual void circle(Point centre, float radius, Stroke stroke) = 0;
  // Boxes from `min` to `max` with corners rounded by `rounding` points.
  virtual void fill_rect(Point min, Point max, float rounding, Rgba colour) = 0;
  virtual void rect(Point min, Point max, float rounding, Stroke stroke) = 0;
  // The box one line of text takes in the proportional font at `size`.
  virtual Point text_size(float size, std::string_view text) = 0;
  // One line of text whose box has its `anchor` point at `at`. The text is
  // painted as it stands: it is never a format string.
  virtual void text(Point at, Anchor anchor, float size, Rgba colour, std::string_view text) = 0;
  // Later shapes are cut to the box from `min` to `max`, within the clip in
  // force, until the matching `pop_clip`.
  virtual void push_clip(Point min, Point max) = 0;
  virtual void pop_clip() = 0;
  // A texture over the box from `min` to `max`, its corner (0, 0) at `min`
  // and (1, 1) at `max`, untinted.
  virtual void image(ImTextureID texture, Point min, Point max) = 0;
  // Where this painter's textures are made; none when it draws none.
  virtual Textures* textures() = 0;

  // A closed polygon filled, then edged.
  void polygon(std::span<const Point> points, Rgba fill, Stroke edge) {
    fill_convex(points, fill);
    polyline(points, true, edge);
  }

  // The board the labels painted through this painter gather on, to be set
  // apart once the canvas is drawn (client/platform/labels.hpp); none: each
  // label is painted at once. With a board, a text painted at once keeps
  // the board's labels off its box.
  labels::Board* board() const { return board_; }
  void set_board(labels::Board* board) { board_ = board; }

 private:
  labels::Board* board_ = nullptr;
};

// A clip for the length of a scope.
class ClipScope {
 public:
  ClipScope(Painter& painter, Point min, Point max) : painter_(painter) { painter_.push_clip(min, max); }
  ~ClipScope() { painter_.pop_clip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Painter& painter_;
};

// The top-left corner of a box of `size` whose `anchor` point is at `at`.
Point anchored(Point at, Anchor anchor, Point size);

// The dashes along a path (closed back to its first point when asked): run
// k is points[starts[k]] up to the next run's start. The pattern starts at
// the first point and runs on across the corners. At most `limit` dashes:
// past that the pattern is stretched evenly, so that a huge path with tiny
// dashes stays cheap. A dash length that is not positive gives the path
// whole, as one solid run.
struct DashRuns {
  std::vector<Point> points;
  std::vector<std::uint32_t> starts;
  std::size_t count() const { return starts.size(); }
  std::span<const Point> run(std::size_t k) const;
};
void dash_runs(std::span<const Point> points, bool closed, Dash dash, DashRuns& out, std::size_t limit = 4096);

// The painter over an ImGui draw list. Colours are converted to ImGui's
// straight alpha once per shape; convex fills are turned clockwise on the
// screen (ImGui's anti-aliased fringe needs that winding, and the y flip of
// the plane reverses every polygon); concave fills and meshes are written as
// plain triangles without fringes. Text is in `font` (the current font when
// none is given) at the size asked; textures come from `textures` (none
// drawn without it).
class ImGuiPainter final : public Painter {
 public:
  explicit ImGuiPainter(ImDrawList& draw, ImFont* font = nullptr, Textures* textures = nullptr);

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
  Textures* textures() override { return textures_; }

  ImDrawList& draw_list() { return draw_; }

 private:
  ImDrawList& draw_;
  ImFont* font_;
  Textures* textures_;
  std::vector<ImVec2> scratch_;
  DashRuns runs_;
};

// Dashes of `dash` points with `gap` points between them, from a to b; the
// last dash is cut at b. Lengths that are not positive draw a solid line.
void dashed_line(ImDrawList& draw, ImVec2 a, ImVec2 b, Rgba colour, float thickness, float dash, float gap);

// Triangles that fill a simple polygon (convex or not, either winding), as
// index triples into `points`; fewer than three points, or a polygon that
// crosses itself where no ear can be cut, gives what could be cut.
std::vector<std::uint32_t> triangulate(std::span<const ImVec2> points);
// Fills a simple polygon, convex or not, without anti-aliased fringes.
void concave_fill(ImDrawList& draw, std::span<const ImVec2> points, Rgba colour);

// Text turned by `angle` radians about its top-left corner `pos`
// (clockwise on screen, where y grows downward).
void rotated_text(ImDrawList& draw, ImFont* font, float size, ImVec2 pos, Rgba colour, std::string_view text,
                  float angle);

}  // namespace client::painter
