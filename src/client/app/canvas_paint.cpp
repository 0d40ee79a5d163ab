/*
 * Draws dashed strokes and text on the canvas by two routes. Dashed lines, dashed paths and
 * anchored text go straight into an ImGui draw list at the position given; dashed_line and
 * dashed_path both hand their segments to dashes, which keeps the pattern's phase in the caller's
 * variable. The note and price boxes are put as labels on a painter instead, each with a plate and
 * a priority, and empty text puts none.
 */
#include "client/app/canvas_paint.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "client/app/canvas.hpp"
#include "client/platform/text_wrap.hpp"

namespace client::app::paint {

namespace {

// Walks the dash pattern along one segment, carrying the phase on.
void dashes(ImDrawList& draw, ImVec2 a, ImVec2 b, ImU32 colour, float width, float dash, float gap, float& phase) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Written as negated comparisons so that a NaN length or dash returns here as well as zero; the
  // divisions by length below rely on it.
  if (!(length > 0.0f) || !(dash > 0.0f)) return;
  // A negative gap counts as none, so the period is never below the dash and fmod never gets a
  // zero divisor.
  const float period = dash + std::max(gap, 0.0f);
  // Far beyond the screen a dash pattern is not worth its thousands of pieces.
  if (length / period > 4000.0f) {
    draw.AddLine(a, b, colour, width);
    return;
  }
  float at = 0.0f;
  while (at < length) {
    // With dash 6 and gap 4, an 8-long segment draws 0 to 6, skips 2 and leaves phase at 8, so the
    // next segment opens with the last 2 of the gap.
    const float in_period = std::fmod(phase, period);
    float step;
    if (in_period < dash) {
      step = std::min(dash - in_period, length - at);
      const float t0 = at / length, t1 = (at + step) / length;
      draw.AddLine(ImVec2(a.x + dx * t0, a.y + dy * t0), ImVec2(a.x + dx * t1, a.y + dy * t1), colour, width);
    } else {
      step = std::min(period - in_period, length - at);
    }
    at += step;
    phase += step;
  }
}

}  // namespace

painter::Rgba rgba(ImU32 c) {
  // The shifts come from ImGui's macros, so the channels stay right in a build that packs them in
  // another order.
  const auto channel = [c](int shift) { return static_cast<std::uint8_t>((c >> shift) & 0xFF); };
  return painter::Rgba::from_straight(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT),
                                      channel(IM_COL32_A_SHIFT));
}

void dashed_line(ImDrawList& draw, ImVec2 a, ImVec2 b, ImU32 colour, float width, float dash, float gap) {
  float phase = 0.0f;
  dashes(draw, a, b, colour, width, dash, gap, phase);
}

void dashed_path(ImDrawList& draw, std::span<const ImVec2> points, bool closed, ImU32 colour, float width, float dash,
                 float gap) {
  float phase = 0.0f;
  // Testing i + 1 keeps an empty span from wrapping the unsigned size. Closing needs three points,
  // since with two it would only retrace the one segment.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) dashes(draw, points[i], points[i + 1], colour, width, dash, gap, phase);
  if (closed && points.size() > 2) dashes(draw, points.back(), points.front(), colour, width, dash, gap, phase);
}

void label(ImDrawList& draw, ImVec2 at, std::string_view text, ImU32 colour, float size, Anchor anchor) {
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  ImVec2 p = at;
  // Screen y grows downwards, so subtracting the extent lifts the text: a 40 by 12 box with
  // CentreBottom at (100, 50) starts at (80, 38).
  switch (anchor) {
    case Anchor::LeftTop: break;
    case Anchor::LeftBottom: p.y -= extent.y; break;
    case Anchor::CentreTop: p.x -= extent.x / 2; break;
    case Anchor::CentreBottom: p = ImVec2(at.x - extent.x / 2, at.y - extent.y); break;
    case Anchor::CentreMiddle: p = ImVec2(at.x - extent.x / 2, at.y - extent.y / 2); break;
    case Anchor::RightMiddle: p = ImVec2(at.x - extent.x, at.y - extent.y / 2); break;
  }
  draw.AddText(font, size, p, colour, begin, end);
}

void drag_note(painter::Painter& p, std::string_view text, ImVec2 pointer, painter::Rgba colour) {
  if (text.empty()) return;
  labels::put(p, {.text = text_wrap::wrapped(*ImGui::GetFont(), 13.0f, text, 340.0f),
                  .size = 13.0f,
                  .colour = colour,
                  .anchor = {pointer.x, pointer.y},
                  .at = {pointer.x + 14.0f, pointer.y - 12.0f},
                  .side = {painter::Across::Left, painter::Down::Bottom},
                  .priority = labels::priority::note,
                  .plate = labels::Plate{.fill = painter::Rgba::from_straight(0, 0, 0, 235),
                                         .edge = painter::Stroke{1.0f, colour},
                                         .margin = 5.0f,
                                         .rounding = 4.0f}});
}

void price_label(painter::Painter& p, std::string_view text, ImVec2 at) {
  if (text.empty()) return;
  labels::put(p, {.text = std::string(text),
                  .size = 13.0f,
                  .colour = painter::Rgba::opaque(240, 230, 190),
                  .anchor = {at.x, at.y},
                  .at = {at.x + 16.0f, at.y + 14.0f},
                  .side = {},
                  .priority = labels::priority::note,
                  .plate = labels::Plate{.fill = painter::Rgba::from_straight(18, 20, 24, 230),
                                         .edge = painter::Stroke{1.0f, painter::Rgba::opaque(90, 90, 90)},
                                         .margin = 4.0f,
                                         .rounding = 4.0f}});
}

}  // namespace client::app::paint
