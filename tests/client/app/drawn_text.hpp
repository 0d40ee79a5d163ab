#pragma once
// The text a frame drew, read back from a draw list: each glyph's quad is
// known by the corners it takes from the font atlas, so a test sees the
// letters the player reads and where they stand. A glyph that a clip
// rectangle cut gets other corners and is not read at all, so cut text
// reads short.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <imgui.h>

namespace drawn {

struct Glyph {
  char32_t c = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The visible glyphs of the list in the order they were drawn (spaces draw nothing).
inline std::vector<Glyph> glyphs(const ImDrawList& list) {
  std::map<std::tuple<float, float, float, float>, char32_t> by_corners;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
    for (const ImFontGlyph& g : font->Glyphs)
      if (g.Visible) by_corners.emplace(std::tuple{g.U0, g.V0, g.U1, g.V1}, static_cast<char32_t>(g.Codepoint));
  std::vector<Glyph> out;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size;) {
    const auto it = by_corners.find(std::tuple{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    if (it != by_corners.end() && v[i + 1].uv.x == v[i + 2].uv.x && v[i + 1].uv.y == v[i].uv.y) {
      out.push_back({it->second, v[i].pos.x, v[i].pos.y, v[i + 2].pos.x, v[i + 2].pos.y});
      i += 4;
    } else {
      ++i;
    }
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

// Where the text (spaces left out) stands as consecutive glyphs: the glyphs
// of its letters, or none when the list never drew it whole.
inline std::optional<std::vector<Glyph>> find(const std::vector<Glyph>& all, std::string_view text) {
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

}  // namespace drawn
