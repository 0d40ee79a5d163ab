#include "client/platform/painter.hpp"

#include <cmath>

#include "sim/core/maths.hpp"

namespace client::painter {

Rgba Rgba::from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto mul = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
  return {mul(r), mul(g), mul(b), a};
}

Rgba Rgba::faded(float factor) const {
  const float f = factor < 0 ? 0 : factor > 1 ? 1 : factor;
  auto mul = [f](std::uint8_t c) { return static_cast<std::uint8_t>(std::round(c * f)); };
  return {mul(r), mul(g), mul(b), mul(a)};
}

ImU32 Rgba::to_imgui() const {
  if (a == 0) return IM_COL32(0, 0, 0, 0);
  auto un = [this](std::uint8_t c) {
    const unsigned v = (c * 255u + a / 2u) / a;
    return v > 255u ? 255u : v;
  };
  return IM_COL32(un(r), un(g), un(b), a);
}

void dashed_line(ImDrawList& draw, ImVec2 a, ImVec2 b, Rgba colour, float thickness, float dash, float gap) {
  const ImU32 c = colour.to_imgui();
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(dash > 0) || !(gap >= 0) || !(length > 0) || !std::isfinite(length)) {
    draw.AddLine(a, b, c, thickness);
    return;
  }
  const float ux = dx / length, uy = dy / length;
  // A bound on the dashes keeps a huge line with tiny dashes cheap.
  const float step = dash + gap;
  const float count = std::ceil(length / step);
  const float use_step = count > 4096 ? length / 4096 : step;
  const float use_dash = count > 4096 ? use_step * dash / step : dash;
  for (float s = 0; s < length; s += use_step) {
    const float e = s + use_dash < length ? s + use_dash : length;
    draw.AddLine(ImVec2(a.x + ux * s, a.y + uy * s), ImVec2(a.x + ux * e, a.y + uy * e), c, thickness);
  }
}

namespace {

float cross(ImVec2 o, ImVec2 a, ImVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool inside(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::uint32_t> triangulate(std::span<const ImVec2> points) {
  std::vector<std::uint32_t> out;
  const std::size_t n = points.size();
  if (n < 3) return out;
  // Ear clipping on a counter-clockwise copy of the indices (in y-up terms).
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ImVec2 p = points[i], q = points[(i + 1) % n];
    area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  std::vector<std::uint32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(area >= 0 ? i : n - 1 - i);
  out.reserve((n - 2) * 3);
  std::size_t guard = 0;
  std::size_t i = 0;
  while (v.size() > 3 && guard < v.size()) {
    const std::size_t m = v.size();
    const std::uint32_t ia = v[(i + m - 1) % m], ib = v[i % m], ic = v[(i + 1) % m];
    const ImVec2 a = points[ia], b = points[ib], c = points[ic];
    bool ear = cross(a, b, c) > 0;
    for (std::size_t k = 0; ear && k < m; ++k) {
      const std::uint32_t j = v[k];
      if (j == ia || j == ib || j == ic) continue;
      if (inside(points[j], a, b, c)) ear = false;
    }
    if (ear) {
      out.insert(out.end(), {ia, ib, ic});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i % m));
      guard = 0;
      if (i >= v.size()) i = 0;
    } else {
      i = (i + 1) % m;
      ++guard;
    }
  }
  if (v.size() == 3 && cross(points[v[0]], points[v[1]], points[v[2]]) != 0) out.insert(out.end(), {v[0], v[1], v[2]});
  return out;
}

void concave_fill(ImDrawList& draw, std::span<const ImVec2> points, Rgba colour) {
  const std::vector<std::uint32_t> tris = triangulate(points);
  if (tris.empty() || points.size() > 65535) return;
  const ImU32 c = colour.to_imgui();
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw.PrimReserve(static_cast<int>(tris.size()), static_cast<int>(points.size()));
  const auto base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
  for (const ImVec2& p : points) draw.PrimWriteVtx(p, uv, c);
  for (std::uint32_t t : tris) draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + t));
}

void rotated_text(ImDrawList& draw, ImFont* font, float size, ImVec2 pos, Rgba colour, std::string_view text,
                  float angle) {
  const int first = draw.VtxBuffer.Size;
  draw.AddText(font, size, pos, colour.to_imgui(), text.data(), text.data() + text.size());
  const float s = static_cast<float>(sim::maths::sin(angle)), c = static_cast<float>(sim::maths::cos(angle));
  for (int i = first; i < draw.VtxBuffer.Size; ++i) {
    ImVec2& p = draw.VtxBuffer[i].pos;
    const float x = p.x - pos.x, y = p.y - pos.y;
    p = ImVec2(pos.x + x * c - y * s, pos.y + x * s + y * c);
  }
}

}  // namespace client::painter
