#pragma once
// Drawing helpers ImGui 1.86 lacks: dashed lines, filled concave polygons,
// rotated text, and colours held premultiplied.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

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
