/*
 * Draws annotation marks (ellipses, boxes, arrows, pen strokes and labels) on a picture, twice
 * over: as ImGui shapes while the user works, and as pixels written into an image. The mouse
 * handling in `picture` turns a press, a drag and a release into `drag_start`, `drag_to` and
 * `drag_end`, and a short press into `click`; a mark under way waits in `drawing` and joins
 * `marks` once it proves large enough. Marks are held in the picture's own pixels, so `picture`
 * scales them to the screen while `rasterise` uses them as they are. Both paths take their shapes
 * from `label_cells`, `ellipse_points` and `arrow_head`, which keeps the preview and the written
 * image alike.
 */
#include "client/bugreport/annotate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/platform/shell.hpp"
#include "client/platform/spots.hpp"
#include "client/ui/widgets.hpp"
#include "sim/core/utf8.hpp"

namespace client::annotate {

namespace {

// Rows of the 5 x 7 glyphs of the characters 32 (space) to 95 (underscore),
// top row first, bit 0x10 the left column. Characters without a glyph of
// their own use that of '?'.
constexpr std::array<std::array<std::uint8_t, 7>, 64> glyph_rows = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // space
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // !
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00},  // "
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // #
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // $ (as ?)
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // %
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // & (as ?)
    {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},  // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},  // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // )
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // * (as ?)
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},  // ,
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // :
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ; (as ?)
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},  // <
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},  // >
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ?
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // @ (as ?)
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},  // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // [ (as ?)
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // backslash (as ?)
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ] (as ?)
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ^ (as ?)
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // _
}};

// The glyph row index of a code point: accented capitals and small letters
// use their base capital; anything outside the table is '?'.
std::size_t glyph_of(char32_t c) {
  // The accents are folded before the small letters are raised and the range is tested, since
  // these code points lie far above 95 and would otherwise end as '?'. For example 'é' becomes 'E'
  // (69), which gives index 37.
  switch (c) {
    case U'À': case U'Â': case U'Ä': case U'à': case U'â': case U'ä': c = U'A'; break;
    case U'Ç': case U'ç': c = U'C'; break;
    case U'È': case U'É': case U'Ê': case U'Ë': case U'è': case U'é': case U'ê': case U'ë': c = U'E'; break;
    case U'Î': case U'Ï': case U'î': case U'ï': c = U'I'; break;
    case U'Ô': case U'Ö': case U'ô': case U'ö': c = U'O'; break;
    case U'Ù': case U'Û': case U'Ü': case U'ù': case U'û': case U'ü': c = U'U'; break;
    default: break;
  }
  if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
  // The table covers 32 to 95, so this test keeps the index within 0 to 63. A line feed or a tab
  // is below 32 and shows as '?': a label has no second line.
  if (c < 32 || c > 95) c = U'?';
  return static_cast<std::size_t>(c - 32);
}

// The code points of a UTF-8 text; a broken sequence counts as one '?'.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The length of the sequence, read from its first byte; 0 marks a byte that cannot begin one,
    // such as a stray continuation byte.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // The length is tested before the continuation bytes are read, so a sequence cut off by the
    // end of the text never reads past it.
    if (n == 0 || i + n > s.size()) {
      out.push_back(U'?');
      ++i;
      continue;
    }
    // Keeps the payload bits of the first byte; each continuation byte then adds six. C3 A9 gives
    // 3, then 3 * 64 + 41 = 233, which is 'é'.
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (c & 0x3F);
    }
    out.push_back(ok ? cp : U'?');
    // After a bad sequence the reading resumes one byte on, so a good character behind it is not
    // swallowed: E2 82 41 gives '?', '?' and 'A'.
    i += ok ? n : 1;
  }
  return out;
}

// Moves a channel from `old` towards `to` by the share `k`: 0 leaves it, 1 replaces it. From 200
// to 0 at 0.8 gives 40. The clamp comes before the cast because converting a float outside the
// range of the byte is undefined.
std::uint8_t blend(std::uint8_t old, std::uint8_t to, float k) {
  const float v = std::round((static_cast<float>(to) - old) * k + old);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Fills one cell of a label. Without a colour it darkens what is there by 80 %, which makes the
// shadow; with one it overwrites the pixels.
void fill_cell(picture::Picture& image, const Cell& c, const Colour* colour) {
  // Both edges are rounded in the same way and the far one is left out, so cells that share an
  // edge neither overlap nor leave a gap. An overlap would darken shadow pixels twice. Clipping to
  // the image leaves the loops empty for a cell wholly outside.
  const long x0 = std::max(0L, std::lround(c[0])), x1 = std::min<long>(image.width, std::lround(c[2]));
  const long y0 = std::max(0L, std::lround(c[1])), y1 = std::min<long>(image.height, std::lround(c[3]));
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) {
      std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
      for (int i = 0; i < 3; ++i) px[i] = colour ? (*colour)[i] : blend(px[i], 0, 0.8f);
      px[3] = 255;
    }
}

}  // namespace

// Turns a text into the squares of its lit glyph dots, as left, top, right and bottom in picture
// pixels, with `at` the top left corner of the first character.
std::vector<Cell> label_cells(std::string_view text, Point at, float size, bool shadow) {
  // The side of one dot: an eighth of the letter size, in whole pixels and at least one, so that
  // the dots of a glyph come out equally large. A size of 16 gives 2.
  const float c = std::round(std::max(size * 0.125f, 1.0f));
  // The shadow is the same text shifted right and down by half a dot, but by no less than a pixel,
  // so that it still shows at the smallest size.
  const float s = shadow ? std::max(0.5f * c, 1.0f) : 0.0f;
  std::vector<Cell> out;
  const std::vector<char32_t> chars = code_points(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto& rows = glyph_rows[glyph_of(chars[i])];
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 5; ++k) {
        if (!(rows[r] & (0x10 >> k))) continue;
        // A character takes six dots of width, five for the glyph and one blank. With dots of 2
        // pixels the third character starts 24 pixels to the right of the first.
        const float x0 = at[0] + s + 6.0f * c * static_cast<float>(i) + static_cast<float>(k) * c;
        const float y0 = at[1] + s + static_cast<float>(r) * c;
        out.push_back({x0, y0, x0 + c, y0 + c});
      }
  }
  return out;
}

// Draws a line with round ends and soft edges by measuring how far each nearby pixel's centre lies
// from the segment. Equal end points give a round dot.
void segment(picture::Picture& image, Point a, Point b, float width, Colour colour) {
  const float half = width / 2.0f;
  const long w = image.width, h = image.height;
  if (w == 0 || h == 0) return;
  // The box searched reaches half the width and one pixel more beyond the end points, to take in
  // the faded rim. It is then cut to the image, so a segment wholly outside leaves an empty range
  // and touches no pixel.
  const long row0 = std::max(0L, static_cast<long>(std::floor(std::min(a[1], b[1]) - half - 1.0f)));
  const long row1 = std::min(h - 1, static_cast<long>(std::ceil(std::max(a[1], b[1]) + half + 1.0f)));
  const long col0 = std::max(0L, static_cast<long>(std::floor(std::min(a[0], b[0]) - half - 1.0f)));
  const long col1 = std::min(w - 1, static_cast<long>(std::ceil(std::max(a[0], b[0]) + half + 1.0f)));
  const float vx = b[0] - a[0], vy = b[1] - a[1];
  const float vv = vx * vx + vy * vy;
  for (long y = row0; y <= row1; ++y)
    for (long x = col0; x <= col1; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // The place of the nearest point along the segment, from 0 at `a` to 1 at `b`. The clamp is
      // what rounds the ends; the test of `vv` avoids a division by zero when both ends meet.
      const float t = vv > 0.0f ? std::clamp(((px - a[0]) * vx + (py - a[1]) * vy) / vv, 0.0f, 1.0f) : 0.0f;
      const float dx = px - (a[0] + t * vx), dy = py - (a[1] + t * vy);
      // The pixel's coverage, fading over one pixel across the edge. At a width of 4 a centre 1.5
      // away is fully covered, one 2 away is half covered and one 2.5 away is untouched.
      float k = half + 0.5f - std::sqrt(dx * dx + dy * dy);
      if (k <= 0.0f) continue;
      k = std::min(k, 1.0f);
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
      for (int i = 0; i < 3; ++i) p[i] = blend(p[i], colour[i], k);
      p[3] = 255;
    }
}

std::vector<Point> ellipse_points(Point centre, Point radii) {
  std::vector<Point> out;
  out.reserve(73);
  // Steps of 5 degrees, with both 0 and 72 included: the last point falls on the first again, so
  // joining neighbours closes the outline without a special case.
  for (int i = 0; i <= 72; ++i) {
    const float a = static_cast<float>(i) / 72.0f * 2.0f * std::numbers::pi_v<float>;
    out.push_back({centre[0] + radii[0] * std::cos(a), centre[1] + radii[1] * std::sin(a)});
  }
  return out;
}

// The outer ends of the two strokes of an arrow's head; both strokes start at `to` and lean back
// towards `from`.
std::array<Point, 2> arrow_head(Point from, Point to, float width) {
  const float dx = to[0] - from[0], dy = to[1] - from[1];
  // The lower bound avoids dividing by zero for an arrow without length, whose direction is then
  // zero and whose head shrinks to the point `to`.
  const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  const float ux = dx / len, uy = dy / len;
  // The head grows with the line's width from a minimum of 14 pixels, but takes at most 0.6 of the
  // arrow. A width of 3 gives 14 on a long arrow and 6 on one 10 pixels long.
  const float l = std::min(std::max(width * 4.5f, 14.0f), 0.6f * len);
  // The cosine and sine of 0.45 radians, about 26 degrees: the angle by which the arrow's
  // direction is turned, once to either side.
  constexpr float cs = 0.90044713f, sn = 0.43496552f;
  return {{{to[0] - l * (ux * cs - uy * sn), to[1] - l * (uy * cs + ux * sn)},
           {to[0] - l * (ux * cs + uy * sn), to[1] - l * (uy * cs - ux * sn)}}};
}

namespace {

Point mid_of(Point a, Point b) { return {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f}; }
// While a drag is under way `max` may lie left of or above `min`; the absolute values keep the
// radii positive until `drag_end` sorts the corners.
Point radii_of(Point a, Point b) { return {std::fabs(b[0] - a[0]) / 2.0f, std::fabs(b[1] - a[1]) / 2.0f}; }

}  // namespace

// Writes the marks into the image itself, in list order, so a later mark covers an earlier one.
void rasterise(picture::Picture& image, const std::vector<Mark>& marks) {
  for (const Mark& m : marks) {
    if (const auto* pen = std::get_if<Mark::Pen>(&m.value)) {
      // The loop below joins pairs of points and would draw nothing for a single one; a segment of
      // no length makes it a dot.
      if (pen->points.size() == 1) segment(image, pen->points[0], pen->points[0], pen->width, pen->colour);
      for (std::size_t i = 1; i < pen->points.size(); ++i)
        segment(image, pen->points[i - 1], pen->points[i], pen->width, pen->colour);
    } else if (const auto* arrow = std::get_if<Mark::Arrow>(&m.value)) {
      segment(image, arrow->from, arrow->to, arrow->width, arrow->colour);
      for (const Point& p : arrow_head(arrow->from, arrow->to, arrow->width))
        segment(image, arrow->to, p, arrow->width, arrow->colour);
    } else if (const auto* rect = std::get_if<Mark::Rect>(&m.value)) {
      const Point a = rect->min, c = rect->max, b{c[0], a[1]}, d{a[0], c[1]};
      segment(image, a, b, rect->width, rect->colour);
      segment(image, b, c, rect->width, rect->colour);
      segment(image, c, d, rect->width, rect->colour);
      segment(image, d, a, rect->width, rect->colour);
    } else if (const auto* ell = std::get_if<Mark::Ellipse>(&m.value)) {
      const auto pts = ellipse_points(mid_of(ell->min, ell->max), radii_of(ell->min, ell->max));
      for (std::size_t i = 1; i < pts.size(); ++i) segment(image, pts[i - 1], pts[i], ell->width, ell->colour);
    } else if (const auto* text = std::get_if<Mark::Text>(&m.value)) {
      // The whole shadow goes down before the letters. Drawn character by character, the shadow of
      // one could darken a neighbour already coloured.
      for (const Cell& c : label_cells(text->text, text->at, text->size, true)) fill_cell(image, c, nullptr);
      for (const Cell& c : label_cells(text->text, text->at, text->size, false)) fill_cell(image, c, &text->colour);
    }
  }
}

// Width and letter size follow the picture's own size, so marks look alike on small and large
// pictures. A width of 2100 gives lines of 5 pixels, and anything up to 1260 gives the minimum of
// 3.
float line_width(std::uint32_t w) { return std::max(static_cast<float>(w) / 420.0f, 3.0f); }
float letter_size(std::uint32_t h) { return std::max(static_cast<float>(h) / 34.0f, 16.0f); }

// ---- The annotator ----------------------------------------------------------------

void Annotator::drag_start(Point p, std::array<std::uint32_t, 2> size) {
  // `size` is the picture's size in its own pixels, and `p` is in the same pixels. Both ends of a
  // shape start at `p`, and `drag_to` moves the second one.
  const float w = line_width(size[0]);
  switch (tool) {
    case AnnotateTool::Circle: drawing = Mark{Mark::Ellipse{colour, w, p, p}}; break;
    case AnnotateTool::Box: drawing = Mark{Mark::Rect{colour, w, p, p}}; break;
    case AnnotateTool::Arrow: drawing = Mark{Mark::Arrow{colour, w, p, p}}; break;
    case AnnotateTool::Pen: drawing = Mark{Mark::Pen{colour, w, {p}}}; break;
    // A label is placed by `click`, so a drag with this tool leaves nothing to draw and the later
    // drag calls return at once.
    case AnnotateTool::Text: drawing.reset(); break;
  }
}

void Annotator::drag_to(Point p) {
  if (!drawing) return;
  if (auto* e = std::get_if<Mark::Ellipse>(&drawing->value)) e->max = p;
  else if (auto* r = std::get_if<Mark::Rect>(&drawing->value)) r->max = p;
  else if (auto* a = std::get_if<Mark::Arrow>(&drawing->value)) a->to = p;
  else if (auto* pen = std::get_if<Mark::Pen>(&drawing->value)) {
    // `drag_start` gives a pen stroke its first point, so there is a last one to read. The
    // reference must not be used after `push_back`, which may move the points.
    const Point& last = pen->points.back();
    const float dx = p[0] - last[0], dy = p[1] - last[1];
    // Compares squares: a point is kept once it is at least 2 pixels from the last one kept, so
    // that a slow hand does not pile up points.
    if (dx * dx + dy * dy >= 4.0f) pen->points.push_back(p);
  }
}

namespace {

// Sorts two corners into the top-left and bottom-right; false when the box
// is under 3 pixels on either axis.
bool settle_box(Point& min, Point& max) {
  // Both corners are copied first, since `min` is overwritten before `max` is worked out.
  const Point a = min, b = max;
  min = {std::min(a[0], b[0]), std::min(a[1], b[1])};
  max = {std::max(a[0], b[0]), std::max(a[1], b[1])};
  return max[0] - min[0] >= 3.0f && max[1] - min[1] >= 3.0f;
}

}  // namespace

void Annotator::drag_end() {
  if (!drawing) return;
  // The mark leaves `drawing` whether it is kept or not, so a mark too small to keep does not
  // linger on the picture.
  Mark m = std::move(*drawing);
  drawing.reset();
  bool keep = false;
  if (auto* e = std::get_if<Mark::Ellipse>(&m.value)) keep = settle_box(e->min, e->max);
  else if (auto* r = std::get_if<Mark::Rect>(&m.value)) keep = settle_box(r->min, r->max);
  else if (auto* a = std::get_if<Mark::Arrow>(&m.value)) {
    const float dx = a->to[0] - a->from[0], dy = a->to[1] - a->from[1];
    keep = std::sqrt(dx * dx + dy * dy) >= 4.0f;
  } else if (auto* pen = std::get_if<Mark::Pen>(&m.value)) keep = pen->points.size() >= 2;
  // Kept are boxes and ellipses of at least 3 pixels on both axes, arrows at least 4 long and
  // strokes of two points or more; 2 by 50 is dropped.
  if (keep) marks.push_back(std::move(m));
}

// Handles a press that did not become a drag. True means the click was not meant for a label and
// the caller may use it to enlarge; with the text tool it is false even when there is no label to
// place.
bool Annotator::click(Point p, std::array<std::uint32_t, 2> size) {
  if (tool != AnnotateTool::Text) return true;
  const std::string_view label = sim::utf8::trim(text);
  if (label.empty()) return false;
  // The first 60 characters, counted as code points.
  std::size_t cut = 0, count = 0;
  // Steps over a first byte and then its continuation bytes, so the cut never falls inside a
  // character: 'é' moves `cut` by 2 and `count` by 1.
  while (cut < label.size() && count < 60) {
    ++cut;
    while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) ++cut;
    ++count;
  }
  // The mark gets its own copy of the text, and the typed label stays as it was, so further clicks
  // place it again.
  marks.push_back(Mark{Mark::Text{colour, letter_size(size[1]), p, std::string(label.substr(0, cut))}});
  return false;
}

void Annotator::undo() {
  // Drops the mark under way as well as the last finished one.
  drawing.reset();
  if (!marks.empty()) marks.pop_back();
}

void Annotator::clear() {
  drawing.reset();
  marks.clear();
}

namespace {

ImU32 im_colour(Colour c, int alpha = 255) { return IM_COL32(c[0], c[1], c[2], alpha); }

// Opaque, over the screenshot.
void annotate_tip(const char* text) {
  // Asks about the item submitted last, so it has to be called right after the widget it
  // describes.
  if (!ImGui::IsItemHovered()) return;
  ImGui::SetNextWindowBgAlpha(1.0f);
  ui::widgets::show_tooltip(text);
}

}  // namespace

// Draws the row of tools and applies its choices at once; returns whether "Enlarge" was pressed in
// this frame.
bool Annotator::toolbar(bool show_enlarge) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  // A name's place in this list is cast to `AnnotateTool`, so the order must match that of the
  // enumerators.
  static constexpr std::array<const char*, 5> tool_names{"Circle", "Box", "Arrow", "Pen", "Text"};
  for (std::size_t i = 0; i < tool_names.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool on = tool == static_cast<AnnotateTool>(i);
    // The explicit size keeps the item as wide as its text; without it a selectable would take the
    // rest of the row.
    if (ImGui::Selectable(tool_names[i], on, 0, ImGui::CalcTextSize(tool_names[i]))) tool = static_cast<AnnotateTool>(i);
    spots::note(tool_names[i]);
  }
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    ImGui::SameLine();
    // All the swatches use one button label, so the index is pushed to give them distinct ids.
    ImGui::PushID(static_cast<int>(i));
    // Taken before the button, which moves the cursor on; the square is painted by hand at this
    // place.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton("##swatch", ImVec2(18, 18))) colour = swatches[i].colour;
    spots::note(swatches[i].name);
    annotate_tip(swatches[i].name.data());
    // Compared after the button was handled, so a click shows in the same frame. The chosen swatch
    // is painted 16 pixels wide inside a frame, the others 12.
    const bool current = colour == swatches[i].colour;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float inset = current ? 1.0f : 3.0f;
    draw->AddRectFilled(ImVec2(at.x + inset, at.y + inset), ImVec2(at.x + 18 - inset, at.y + 18 - inset),
                        im_colour(swatches[i].colour), 3.0f);
    if (current) draw->AddRect(at, ImVec2(at.x + 18, at.y + 18), ImGui::GetColorU32(ImGuiCol_Text), 3.0f, 0, 2.0f);
    ImGui::PopID();
  }
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  ImGui::BeginDisabled(marks.empty());
  if (ImGui::SmallButton("Undo")) undo();
  spots::note("Undo");
  ImGui::SameLine();
  if (ImGui::SmallButton("Clear")) clear();
  spots::note("Clear");
  ImGui::EndDisabled();
  bool enlarge = false;
  if (show_enlarge) {
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    enlarge = ImGui::SmallButton("Enlarge");
    spots::note("Enlarge");
    annotate_tip("Show the picture large (or click it)");
  }
  if (tool == AnnotateTool::Text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Label:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220);
    ImGui::InputTextWithHint("##annotate_label", "type it, then click the picture", &text);
  }
  ImGui::PopStyleVar();
  return enlarge;
}

// Shows the picture with its marks and handles the mouse on it, once a frame; returns whether the
// user clicked to enlarge it.
bool Annotator::picture(void* texture, std::array<std::uint32_t, 2> size, float max_width, float max_height,
                        bool clickable) {
  const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
  const float aspect = w / std::max(h, 1.0f);
  // The largest extent of the picture's shape that fits both limits. For 1600 by 800 within 600 by
  // 200, the full width would need a height of 300, so the height decides and the result is 400 by
  // 200.
  const ImVec2 extent = max_height < max_width / aspect ? ImVec2(aspect * max_height, max_height)
                                                         : ImVec2(max_width, max_width / aspect);
  const ImVec2 r0 = ImGui::GetCursorScreenPos();
  const ImVec2 r1(r0.x + extent.x, r0.y + extent.y);
  shown = {r0.x, r0.y, r1.x, r1.y};
  // ImGui does not accept an invisible button of zero size, hence the minimum of one pixel.
  ImGui::InvisibleButton("##annotate_picture", ImVec2(std::max(extent.x, 1.0f), std::max(extent.y, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  // Turns a screen position into picture pixels. The clamp holds a drag that leaves the picture at
  // its edge; `std::clamp` would let a NaN through, so that is set to 0 first.
  const auto to_pixels = [&](ImVec2 p) -> Point {
    float x = (p.x - r0.x) / std::max(extent.x, 1e-3f) * w, y = (p.y - r0.y) / std::max(extent.y, 1e-3f) * h;
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    return {std::clamp(x, 0.0f, w), std::clamp(y, 0.0f, h)};
  };
  bool wants_enlarge = false;
  const ImGuiIO& io = ImGui::GetIO();
  // The mark begins on the press, before it is known whether this is a drag, so a shape starts
  // exactly where the button went down.
  if (ImGui::IsItemActivated()) drag_start(to_pixels(io.MouseClickedPos[0]), size);
  const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f);
  if (dragging) drag_to(to_pixels(io.MousePos));
  if (ImGui::IsItemDeactivated()) {
    const ImVec2 moved(io.MousePos.x - io.MouseClickedPos[0].x, io.MousePos.y - io.MouseClickedPos[0].y);
    // Measured in screen pixels from press to release. A pointer that wandered off and came back
    // to within 2 pixels therefore counts as a click, and its mark is dropped below.
    const bool was_drag = moved.x * moved.x + moved.y * moved.y >= 4.0f;
    if (was_drag) {
      // The button is no longer active in the frame of the release, so the final position has to
      // be passed on here.
      drag_to(to_pixels(io.MousePos));
      drag_end();
    } else {
      drawing.reset();
      // `click` must stand before `clickable`, because it also places labels: the other way round,
      // a picture that cannot be enlarged would take none.
      if (ImGui::IsMousePosValid() && click(to_pixels(io.MousePos), size) && clickable) wants_enlarge = true;
    }
  }
  if (hovered) {
    ImGui::SetMouseCursor(cursor_crosshair);
    const char* hint = tool == AnnotateTool::Text ? "Click where the label goes" : "Drag to draw on the picture";
    ImGui::SetNextWindowBgAlpha(1.0f);
    ui::widgets::show_tooltip(clickable ? fmt::format("{}; click to enlarge", hint) : std::string(hint));
  }

  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Keeps wide strokes and labels near the border from spilling over the widgets around the
  // picture; it needs the matching pop at the end.
  draw->PushClipRect(r0, r1, true);
  if (texture) draw->AddImage(texture, r0, r1);
  draw->AddRect(r0, r1, ImGui::GetColorU32(ImGuiCol_TextDisabled), 0.0f, 0, 1.0f);
  const float sx = extent.x / std::max(w, 1.0f), sy = extent.y / std::max(h, 1.0f);
  const auto on_screen = [&](Point p) { return ImVec2(r0.x + p[0] * sx, r0.y + p[1] * sy); };
  // Line widths shrink with the picture but stay at 1.5 screen pixels or more, so marks remain
  // visible in a small preview.
  const auto stroke = [&](float width) { return std::max(width * sx, 1.5f); };
  const auto polyline = [&](const std::vector<Point>& pts, ImU32 col, float width) {
    std::vector<ImVec2> screen;
    screen.reserve(pts.size());
    for (const Point& p : pts) screen.push_back(on_screen(p));
    if (screen.size() == 1) draw->AddCircleFilled(screen[0], width / 2.0f, col);
    else draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), col, 0, width);
  };
  // The screen's counterpart of `rasterise`: a new kind of mark has to be added to both, or it
  // would show in one and be absent from the other.
  const auto paint = [&](const Mark& m) {
    if (const auto* pen = std::get_if<Mark::Pen>(&m.value)) {
      polyline(pen->points, im_colour(pen->colour), stroke(pen->width));
    } else if (const auto* a = std::get_if<Mark::Arrow>(&m.value)) {
      const ImU32 col = im_colour(a->colour);
      draw->AddLine(on_screen(a->from), on_screen(a->to), col, stroke(a->width));
      for (const Point& p : arrow_head(a->from, a->to, a->width))
        draw->AddLine(on_screen(a->to), on_screen(p), col, stroke(a->width));
    } else if (const auto* r = std::get_if<Mark::Rect>(&m.value)) {
      draw->AddRect(on_screen(r->min), on_screen(r->max), im_colour(r->colour), 0.0f, 0, stroke(r->width));
    } else if (const auto* e = std::get_if<Mark::Ellipse>(&m.value)) {
      polyline(ellipse_points(mid_of(e->min, e->max), radii_of(e->min, e->max)), im_colour(e->colour),
               stroke(e->width));
    } else if (const auto* t = std::get_if<Mark::Text>(&m.value)) {
      for (const Cell& c : label_cells(t->text, t->at, t->size, true))
        draw->AddRectFilled(on_screen({c[0], c[1]}), on_screen({c[2], c[3]}), IM_COL32(0, 0, 0, 200));
      for (const Cell& c : label_cells(t->text, t->at, t->size, false))
        draw->AddRectFilled(on_screen({c[0], c[1]}), on_screen({c[2], c[3]}), im_colour(t->colour));
    }
  };
  for (const Mark& m : marks) paint(m);
  // The mark under way goes on top of the finished ones. The mouse was handled above, so it
  // already follows this frame's position.
  if (drawing) paint(*drawing);
  draw->PopClipRect();
  return wants_enlarge;
}

}  // namespace client::annotate
