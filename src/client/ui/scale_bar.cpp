#include "client/ui/scale_bar.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "sim/core/format.hpp"

namespace client::ui {

double scale_bar_length(double ppm) {
  const double target = 140.0 / ppm;
  const double p = std::pow(10.0, std::floor(std::log10(target)));
  if (5 * p <= target) return 5 * p;
  if (2 * p <= target) return 2 * p;
  return p;
}

std::string scale_bar_label(double length) {
  if (length < 0.9995) return fmt::format("{} mm", std::llround(1000.0 * length));
  // The bar's length is always 1, 2 or 5 times a power of ten, so its
  // decimals past the point are only zeros: "5 m", not "5.000 m", which
  // reads as five thousand.
  return fmt::format("{} m", sim::up_to(length, 3));
}

void scale_bar(ImDrawList& draw, float left, float bottom, double ppm, labels::Board* board) {
  const double length = scale_bar_length(ppm);
  const float w = static_cast<float>(length * ppm);
  const float x0 = left + 16, y = bottom - 16;
  const ImU32 c = IM_COL32(220, 220, 220, 255);
  draw.AddLine(ImVec2(x0, y), ImVec2(x0 + w, y), c, 2.0f);
  draw.AddLine(ImVec2(x0, y - 5), ImVec2(x0, y + 1), c, 2.0f);
  draw.AddLine(ImVec2(x0 + w, y - 5), ImVec2(x0 + w, y + 1), c, 2.0f);
  const std::string text = scale_bar_label(length);
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(12.0f, FLT_MAX, 0.0f, text.c_str());
  // Centred on the bar, its bottom 7 points above it.
  draw.AddText(font, 12.0f, ImVec2(x0 + w / 2 - extent.x / 2, y - 7 - extent.y), c, text.c_str());
  if (board) {
    const float half = std::max(w, extent.x) / 2;
    board->keep_clear({x0 + w / 2 - half - 2, y - 7 - extent.y - 2, x0 + w / 2 + half + 2, y + 3});
  }
}

}  // namespace client::ui
