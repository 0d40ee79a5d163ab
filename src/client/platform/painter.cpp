#include "client/platform/painter.hpp"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "client/platform/labels.hpp"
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


Point anchored(Point at, Anchor anchor, Point size) {
  const float x = anchor.across == Across::Left ? at.x : anchor.across == Across::Centre ? at.x - size.x / 2 : at.x - size.x;
  const float y = anchor.down == Down::Top ? at.y : anchor.down == Down::Centre ? at.y - size.y / 2 : at.y - size.y;
  return {x, y};
}

std::span<const Point> DashRuns::run(std::size_t k) const {
  const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : points.size();
  return std::span<const Point>(points).subspan(starts[k], end - starts[k]);
}

void dash_runs(std::span<const Point> path, bool closed, Dash dash, DashRuns& out, std::size_t limit) {
  out.points.clear();
  out.starts.clear();
  if (path.empty()) return;
  const std::size_t n = path.size();
  const std::size_t segments = closed && n > 1 ? n : n - 1;
  auto at = [&](std::size_t i) { return path[i % n]; };
  auto length_of = [&](std::size_t i) {
    const double dx = static_cast<double>(at(i + 1).x) - at(i).x, dy = static_cast<double>(at(i + 1).y) - at(i).y;
    return std::sqrt(dx * dx + dy * dy);
  };
  double total = 0;
  for (std::size_t i = 0; i < segments; ++i) total += length_of(i);
  if (!(dash.on > 0) || !(dash.off > 0) || !std::isfinite(total) || !std::isfinite(dash.on + dash.off)) {
    out.starts.push_back(0);
    for (std::size_t i = 0; i <= segments; ++i) out.points.push_back(at(i));
    return;
  }
  double on_len = dash.on, off_len = dash.off;
  const double wanted = std::ceil(total / (on_len + off_len));
  if (limit > 0 && wanted > static_cast<double>(limit)) {
    const double stretch = total / (static_cast<double>(limit) * (on_len + off_len));
    on_len *= stretch;
    off_len *= stretch;
  }
  bool on = true, open = false;
  double left = on_len;
  for (std::size_t i = 0; i < segments; ++i) {
    const Point a = at(i), b = at(i + 1);
    const double len = length_of(i);
    if (!(len > 0)) continue;
    auto point = [&](double t) {
      const double f = t / len;
      return Point{static_cast<float>(a.x + (b.x - a.x) * f), static_cast<float>(a.y + (b.y - a.y) * f)};
    };
    double t = 0;
    while (true) {
      if (!(left > 0)) {
        on = !on;
        left = on ? on_len : off_len;
        open = false;
        continue;
      }
      const double rest = len - t;
      if (left >= rest) {  // the phase runs on into the next segment
        if (on) {
          if (!open) {
            out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
            out.points.push_back(point(t));
            open = true;
          }
          out.points.push_back(b);
        }
        left -= rest;
        break;
      }
      if (on) {
        if (!open) {
          out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
          out.points.push_back(point(t));
        }
        out.points.push_back(point(t + left));
        open = false;
      }
      t += left;
      left = 0;
    }
  }
}

namespace {

ImVec2 im(Point p) { return ImVec2(p.x, p.y); }

// Twice the signed area on the screen: positive when the points run
// clockwise as seen (y grows downward).
double screen_area(std::span<const ImVec2> p) {
  double sum = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const ImVec2 a = p[i], b = p[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

// ImGui's indices are 16 bits: one shape writes fewer vertices than that.
constexpr std::size_t max_vertices = 60000;

}  // namespace

ImGuiPainter::ImGuiPainter(ImDrawList& draw, ImFont* font, Textures* textures)
    : draw_(draw), font_(font ? font : ImGui::GetFont()), textures_(textures) {}

void ImGuiPainter::line(Point a, Point b, Stroke stroke) {
  if (!stroke.visible()) return;
  draw_.AddLine(im(a), im(b), stroke.colour.to_imgui(), stroke.width);
}

void ImGuiPainter::polyline(std::span<const Point> points, bool closed, Stroke stroke) {
  if (!stroke.visible() || points.size() < 2) return;
  scratch_.clear();
  for (const Point& p : points) scratch_.push_back(im(p));
  draw_.AddPolyline(scratch_.data(), static_cast<int>(scratch_.size()), stroke.colour.to_imgui(),
                    closed ? ImDrawFlags_Closed : ImDrawFlags_None, stroke.width);
}

void ImGuiPainter::dashed(std::span<const Point> points, bool closed, Stroke stroke, Dash dash) {
  if (!stroke.visible() || points.size() < 2) return;
  dash_runs(points, closed, dash, runs_);
  const ImU32 c = stroke.colour.to_imgui();
  for (std::size_t k = 0; k < runs_.count(); ++k) {
    const std::span<const Point> run = runs_.run(k);
    if (run.size() < 2) continue;
    scratch_.clear();
    for (const Point& p : run) scratch_.push_back(im(p));
    draw_.AddPolyline(scratch_.data(), static_cast<int>(scratch_.size()), c, ImDrawFlags_None, stroke.width);
  }
}

void ImGuiPainter::fill_convex(std::span<const Point> points, Rgba colour) {
  if (colour.a == 0 || points.size() < 3 || points.size() > max_vertices / 2) return;
  scratch_.clear();
  for (const Point& p : points) scratch_.push_back(im(p));
  if (screen_area(scratch_) < 0) std::reverse(scratch_.begin(), scratch_.end());
  draw_.AddConvexPolyFilled(scratch_.data(), static_cast<int>(scratch_.size()), colour.to_imgui());
}

void ImGuiPainter::fill_concave(std::span<const Point> points, Rgba colour) {
  if (colour.a == 0 || points.size() < 3 || points.size() > max_vertices) return;
  scratch_.clear();
  for (const Point& p : points) scratch_.push_back(im(p));
  concave_fill(draw_, scratch_, colour);
}

void ImGuiPainter::fill_mesh(std::span<const Point> vertices, std::span<const std::uint32_t> indices, Rgba colour) {
  if (colour.a == 0 || vertices.empty()) return;
  const std::size_t triangles = indices.size() / 3;
  bool valid = true;
  for (std::size_t i = 0; i < triangles * 3 && valid; ++i) valid = indices[i] < vertices.size();
  const ImU32 c = colour.to_imgui();
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  if (valid && vertices.size() <= max_vertices) {
    draw_.PrimReserve(static_cast<int>(triangles * 3), static_cast<int>(vertices.size()));
    const auto base = static_cast<ImDrawIdx>(draw_._VtxCurrentIdx);
    for (const Point& p : vertices) draw_.PrimWriteVtx(im(p), uv, c);
    for (std::size_t i = 0; i < triangles * 3; ++i) draw_.PrimWriteIdx(static_cast<ImDrawIdx>(base + indices[i]));
    return;
  }
  // A large mesh (or one naming missing vertices, whose triangles are left
  // out) goes triangle by triangle, in batches that fit the indices.
  std::size_t t = 0;
  while (t < triangles) {
    const std::size_t batch = std::min(triangles - t, max_vertices / 3);
    std::size_t kept = 0;
    for (std::size_t k = t; k < t + batch; ++k)
      kept += indices[3 * k] < vertices.size() && indices[3 * k + 1] < vertices.size() &&
              indices[3 * k + 2] < vertices.size();
    if (kept > 0) {
      draw_.PrimReserve(static_cast<int>(kept * 3), static_cast<int>(kept * 3));
      for (std::size_t k = t; k < t + batch; ++k) {
        const std::uint32_t a = indices[3 * k], b = indices[3 * k + 1], d = indices[3 * k + 2];
        if (a >= vertices.size() || b >= vertices.size() || d >= vertices.size()) continue;
        const auto base = static_cast<ImDrawIdx>(draw_._VtxCurrentIdx);
        draw_.PrimWriteVtx(im(vertices[a]), uv, c);
        draw_.PrimWriteVtx(im(vertices[b]), uv, c);
        draw_.PrimWriteVtx(im(vertices[d]), uv, c);
        draw_.PrimWriteIdx(base);
        draw_.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
        draw_.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
      }
    }
    t += batch;
  }
}

void ImGuiPainter::disc(Point centre, float radius, Rgba colour) {
  if (colour.a == 0 || !(radius > 0)) return;
  draw_.AddCircleFilled(im(centre), radius, colour.to_imgui(), 0);
}

void ImGuiPainter::circle(Point centre, float radius, Stroke stroke) {
  if (!stroke.visible() || !(radius > 0)) return;
  draw_.AddCircle(im(centre), radius, stroke.colour.to_imgui(), 0, stroke.width);
}

void ImGuiPainter::fill_rect(Point min, Point max, float rounding, Rgba colour) {
  if (colour.a == 0) return;
  draw_.AddRectFilled(im(min), im(max), colour.to_imgui(), rounding > 0 ? rounding : 0.0f);
}

void ImGuiPainter::rect(Point min, Point max, float rounding, Stroke stroke) {
  if (!stroke.visible()) return;
  draw_.AddRect(im(min), im(max), stroke.colour.to_imgui(), rounding > 0 ? rounding : 0.0f, 0, stroke.width);
}

Point ImGuiPainter::text_size(float size, std::string_view text) {
  if (!(size > 0) || font_ == nullptr) return {0, 0};
  const ImVec2 s = font_->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

void ImGuiPainter::text(Point at, Anchor anchor, float size, Rgba colour, std::string_view text) {
  if (colour.a == 0 || !(size > 0) || font_ == nullptr || text.empty()) return;
  const Point extent = text_size(size, text);
  const Point corner = anchored(at, anchor, extent);
  draw_.AddText(font_, size, im(corner), colour.to_imgui(), text.data(), text.data() + text.size());
  if (board() != nullptr) labels::keep_clear(*this, {corner.x, corner.y, corner.x + extent.x, corner.y + extent.y});
}

void ImGuiPainter::push_clip(Point min, Point max) { draw_.PushClipRect(im(min), im(max), true); }

void ImGuiPainter::pop_clip() { draw_.PopClipRect(); }

void ImGuiPainter::image(ImTextureID texture, Point min, Point max) {
  if (texture == ImTextureID{}) return;
  draw_.AddImage(texture, im(min), im(max), ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE);
}

// ---- Textures ----------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> next_serial{1};
}

Textures::Textures() : serial_(next_serial.fetch_add(1, std::memory_order_relaxed)) {}

ImTextureID CountedTextures::load(std::string_view name, const Image& image) {
  ++loads;
  names.emplace_back(name);
  keep(image);
  return reinterpret_cast<ImTextureID>(next_++);
}

void CountedTextures::replace(ImTextureID, const Image& image) {
  ++replaces;
  keep(image);
}

void CountedTextures::release(ImTextureID) { ++releases; }

void CountedTextures::keep(const Image& image) {
  last_width = image.width;
  last_height = image.height;
  last_rgba.assign(image.rgba.begin(), image.rgba.end());
}

}  // namespace client::painter
