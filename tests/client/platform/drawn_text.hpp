#pragma once
// Reads back the text a frame drew, from its draw data: each glyph quad is
// found by its place in the font atlas, and the quads drawn one after the
// other on one baseline in one font become a run of text, the spaces put
// back from the gaps between them. What the player would read, where it
// stands: a glyph clipped by its box (its texture corners cut) is not read,
// so a cut text does not read whole. `runs` gives the texts as lines;
// `glyphs` each letter with its box.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <imgui.h>

namespace drawn_text {

struct Run {
  std::string text;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the glyphs' extent, screen points
  const ImFont* font = nullptr;          // the face it is drawn in
  ImU32 colour = 0;                      // its first glyph's colour
  float size = 0;                        // the height of the font as drawn, points

  float centre_x() const { return (x0 + x1) / 2; }
};

namespace detail {

inline void append_utf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Found {
  const ImFont* font;
  const ImFontGlyph* glyph;
};
using Corners = std::tuple<float, float, float, float>;

// Made anew for each reading: every headless shell has an atlas of its own,
// and a new one may stand where a freed one stood.
inline std::map<Corners, Found> glyphs_by_corners() {
  std::map<Corners, Found> by;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
    for (const ImFontGlyph& g : font->Glyphs)
      if (g.Visible) by.emplace(Corners{g.U0, g.V0, g.U1, g.V1}, Found{font, &g});
  return by;
}

}  // namespace detail

// The runs of text of one draw list, in the order drawn.
inline std::vector<Run> runs(const ImDrawList& list, const std::map<detail::Corners, detail::Found>& by) {
  std::vector<Run> out;
  const ImFont* font = nullptr;
  float pen = 0, baseline = 0, scale = 1;  // after the last glyph of the open run
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size; ++i) {
    const ImDrawVert &a = v[i], &b = v[i + 1], &c = v[i + 2], &d = v[i + 3];
    // A glyph quad: top left, top right, bottom right, bottom left.
    if (!(a.uv.y == b.uv.y && b.uv.x == c.uv.x && c.uv.y == d.uv.y && d.uv.x == a.uv.x)) continue;
    const auto it = by.find(detail::Corners{a.uv.x, a.uv.y, c.uv.x, c.uv.y});
    if (it == by.end()) continue;
    const ImFontGlyph& g = *it->second.glyph;
    if (g.X1 <= g.X0) continue;
    const float s = (b.pos.x - a.pos.x) / (g.X1 - g.X0);
    const float left = a.pos.x - g.X0 * s, top = a.pos.y - g.Y0 * s;
    const bool same_run = !out.empty() && it->second.font == font && std::abs(s - scale) < 1e-3f &&
                          std::abs(top - baseline) < 0.5f && left > pen - 0.5f;
    if (same_run) {
      const float space = font->GetCharAdvance(' ') * s;
      const float gap = left - pen;
      if (space > 0 && gap > space / 2) out.back().text.append(static_cast<std::size_t>(std::lround(gap / space)), ' ');
    } else {
      font = it->second.font;
      out.push_back(Run{{}, a.pos.x, a.pos.y, c.pos.x, c.pos.y, font, a.col, font->FontSize * s});
      scale = s;
      baseline = top;
    }
    Run& r = out.back();
    detail::append_utf8(r.text, g.Codepoint);
    r.x0 = std::min(r.x0, a.pos.x);
    r.y0 = std::min(r.y0, a.pos.y);
    r.x1 = std::max(r.x1, c.pos.x);
    r.y1 = std::max(r.y1, c.pos.y);
    pen = left + g.AdvanceX * s;
    i += 3;
  }
  return out;
}

inline std::vector<Run> runs(const ImDrawList& list) { return runs(list, detail::glyphs_by_corners()); }

// Every run of the frame, window by window from the back.
inline std::vector<Run> runs(const ImDrawData& data) {
  const auto by = detail::glyphs_by_corners();
  std::vector<Run> out;
  for (int i = 0; i < data.CmdListsCount; ++i)
    for (Run& r : runs(*data.CmdLists[i], by)) out.push_back(std::move(r));
  return out;
}

// The runs of the frame drawn last.
inline std::vector<Run> runs() {
  const ImDrawData* data = ImGui::GetDrawData();
  return data ? runs(*data) : std::vector<Run>{};
}

// The first run that holds the text, if any.
inline std::optional<Run> find(const std::vector<Run>& all, std::string_view text) {
  for (const Run& r : all)
    if (r.text.find(text) != std::string::npos) return r;
  return std::nullopt;
}
inline std::optional<Run> find(std::string_view text) { return find(runs(), text); }

// ---- Glyph by glyph ----
// One glyph as drawn, for a test that needs where each letter of a text
// stands (a column that must line up) or a text over several lines.
struct Glyph {
  char32_t c = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The visible glyphs of the list in the order they were drawn (spaces draw nothing).
inline std::vector<Glyph> glyphs(const ImDrawList& list) {
  const auto by = detail::glyphs_by_corners();
  std::vector<Glyph> out;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size;) {
    const auto it = by.find(detail::Corners{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    if (it != by.end() && v[i + 1].uv.x == v[i + 2].uv.x && v[i + 1].uv.y == v[i].uv.y) {
      out.push_back({static_cast<char32_t>(it->second.glyph->Codepoint), v[i].pos.x, v[i].pos.y, v[i + 2].pos.x,
                     v[i + 2].pos.y});
      i += 4;
    } else {
      ++i;
    }
  }
  return out;
}

// The size a drawn glyph's font stood at: the font's size times the scale
// its quad was drawn with; none when the glyph is not one of the list's.
inline std::optional<float> size_of(const ImDrawList& list, const Glyph& glyph) {
  const auto by = detail::glyphs_by_corners();
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size; ++i) {
    if (v[i].pos.x != glyph.x0 || v[i].pos.y != glyph.y0) continue;
    const auto it = by.find(detail::Corners{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    if (it == by.end() || !(it->second.glyph->X1 > it->second.glyph->X0)) continue;
    const ImFontGlyph& g = *it->second.glyph;
    return it->second.font->FontSize * (v[i + 2].pos.x - v[i].pos.x) / (g.X1 - g.X0);
  }
  return std::nullopt;
}

// The glyphs of every list the last frame drew.
inline std::vector<Glyph> frame_glyphs() {
  std::vector<Glyph> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; data && i < data->CmdListsCount; ++i) {
    const std::vector<Glyph> part = glyphs(*data->CmdLists[i]);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// The text's code points (UTF-8 decoded) without its spaces and line breaks,
// as its glyphs spell it.
inline std::u32string letters(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (c != U' ' && c != U'\n') out += c;
  }
  return out;
}

// Where the text (spaces and line breaks left out) stands as consecutive
// glyphs: the glyphs of its letters, or none when it was never drawn whole.
inline std::optional<std::vector<Glyph>> find_glyphs(const std::vector<Glyph>& all, std::string_view text) {
  const std::u32string want = letters(text);
  if (want.empty()) return std::nullopt;
  for (std::size_t i = 0; i + want.size() <= all.size(); ++i) {
    std::size_t k = 0;
    while (k < want.size() && all[i + k].c == want[k]) ++k;
    if (k == want.size())
      return std::vector<Glyph>(all.begin() + static_cast<std::ptrdiff_t>(i),
                                all.begin() + static_cast<std::ptrdiff_t>(i + k));
  }
  return std::nullopt;
}

}  // namespace drawn_text
