#include "client/app/canvas_paint.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "client/app/canvas.hpp"

namespace client::app::paint {

namespace {

// Walks the dash pattern along one segment, carrying the phase on.
void dashes(ImDrawList& draw, ImVec2 a, ImVec2 b, ImU32 colour, float width, float dash, float gap, float& phase) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f) || !(dash > 0.0f)) return;
  const float period = dash + std::max(gap, 0.0f);
  // Far beyond the screen a dash pattern is not worth its thousands of pieces.
  if (length / period > 4000.0f) {
    draw.AddLine(a, b, colour, width);
    return;
  }
  float at = 0.0f;
  while (at < length) {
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

void dashed_line(ImDrawList& draw, ImVec2 a, ImVec2 b, ImU32 colour, float width, float dash, float gap) {
  float phase = 0.0f;
  dashes(draw, a, b, colour, width, dash, gap, phase);
}

void dashed_path(ImDrawList& draw, std::span<const ImVec2> points, bool closed, ImU32 colour, float width, float dash,
                 float gap) {
  float phase = 0.0f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) dashes(draw, points[i], points[i + 1], colour, width, dash, gap, phase);
  if (closed && points.size() > 2) dashes(draw, points.back(), points.front(), colour, width, dash, gap, phase);
}

void label(ImDrawList& draw, ImVec2 at, std::string_view text, ImU32 colour, float size, Anchor anchor) {
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
  ImVec2 p = at;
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

void scale_bar(ImDrawList& draw, float left, float bottom, double ppm) {
  const double length = view::scale_bar_length(ppm);
  const float w = static_cast<float>(length * ppm);
  const float x0 = left + 16, y = bottom - 16;
  const ImU32 c = IM_COL32(220, 220, 220, 255);
  draw.AddLine(ImVec2(x0, y), ImVec2(x0 + w, y), c, 2.0f);
  draw.AddLine(ImVec2(x0, y - 5), ImVec2(x0, y + 1), c, 2.0f);
  draw.AddLine(ImVec2(x0 + w, y - 5), ImVec2(x0 + w, y + 1), c, 2.0f);
  const std::string text = view::scale_bar_label(length);
  label(draw, ImVec2(x0 + w / 2, y - 7), text, c, 12.0f, Anchor::CentreBottom);
}

void drag_note(ImDrawList& draw, std::string_view text, ImVec2 pointer, ImU32 colour, const Rect& area) {
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 extent = font->CalcTextSizeA(13.0f, FLT_MAX, 340.0f, begin, end);
  float x = pointer.x + 14.0f, y = pointer.y - 12.0f - extent.y;
  x = std::min(x, area.x1 - 10.0f - extent.x);
  x = std::max(x, area.x0 + 6.0f);
  y = std::max(y, area.y0 + 4.0f);
  draw.AddRectFilled(ImVec2(x - 5, y - 5), ImVec2(x + extent.x + 5, y + extent.y + 5), IM_COL32(0, 0, 0, 235), 4.0f);
  draw.AddRect(ImVec2(x - 5, y - 5), ImVec2(x + extent.x + 5, y + extent.y + 5), colour, 4.0f, 0, 1.0f);
  draw.AddText(font, 13.0f, ImVec2(x, y), colour, begin, end, 340.0f);
}

void price_label(ImDrawList& draw, std::string_view text, ImVec2 at) {
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const ImVec2 extent = font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, begin, end);
  const ImVec2 corner(at.x + 16.0f, at.y + 14.0f);
  const ImVec2 lo(corner.x - 4.0f, corner.y - 4.0f), hi(corner.x + extent.x + 4.0f, corner.y + extent.y + 4.0f);
  draw.AddRectFilled(lo, hi, IM_COL32(18, 20, 24, 230), 4.0f);
  draw.AddRect(lo, hi, IM_COL32(90, 90, 90, 255), 4.0f, 0, 1.0f);
  draw.AddText(font, 13.0f, corner, IM_COL32(240, 230, 190, 255), begin, end);
}

}  // namespace client::app::paint
