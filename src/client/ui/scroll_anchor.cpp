#include "client/ui/scroll_anchor.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include <imgui_internal.h>

namespace client::ui {

namespace {

// FNV-1a over 32-bit words.
std::uint64_t mix(std::uint64_t h, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) {
    h ^= (word >> (8 * i)) & 0xFFu;
    h *= 1099511628211ull;
  }
  return h;
}

std::uint32_t rounded(float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v))); }

}  // namespace

std::vector<TextRun> text_runs(const ImDrawList& list, ImVec2 origin) {
  std::vector<TextRun> out;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  // The open run: its start across, its glyphs' band and the last glyph's right edge.
  bool open = false;
  float start = 0, top = 0, foot = 0, right = 0;
  std::uint64_t key = 0;
  const auto close = [&] {
    if (open) out.push_back({top - origin.y, mix(key, rounded(start - origin.x))});
    open = false;
  };
  for (int i = 0; i + 3 < v.Size; ++i) {
    const ImDrawVert &a = v[i], &b = v[i + 1], &c = v[i + 2], &d = v[i + 3];
    // A glyph: a quad, top left, top right, bottom right, bottom left, that
    // takes a rectangle of the font's atlas (a filled box takes one texel).
    const bool quad = a.pos.y == b.pos.y && b.pos.x == c.pos.x && c.pos.y == d.pos.y && d.pos.x == a.pos.x &&
                      a.pos.x < b.pos.x && a.pos.y < d.pos.y;
    const bool glyph = quad && a.uv.y == b.uv.y && b.uv.x == c.uv.x && c.uv.y == d.uv.y && d.uv.x == a.uv.x &&
                       a.uv.x != b.uv.x && a.uv.y != d.uv.y;
    if (!glyph) continue;
    const float height = d.pos.y - a.pos.y;
    const bool same = open && a.pos.x >= right - 1.0f && a.pos.x - right <= 3.0f * std::max(height, 4.0f) &&
                      a.pos.y < foot && d.pos.y > top;
    if (!same) {
      close();
      open = true;
      start = a.pos.x;
      top = a.pos.y;
      foot = d.pos.y;
      key = 1469598103934665603ull;
    }
    key = mix(mix(mix(key, std::bit_cast<std::uint32_t>(a.uv.x)), std::bit_cast<std::uint32_t>(a.uv.y)),
              rounded(a.pos.x - start));
    top = std::min(top, a.pos.y);
    foot = std::max(foot, d.pos.y);
    right = b.pos.x;
    i += 3;
  }
  close();
  return out;
}

std::optional<float> moved_by(std::span<const TextRun> before, std::span<const TextRun> now, float at) {
  std::map<std::uint64_t, std::pair<int, float>> was, is;
  for (const TextRun& r : before) {
    auto& e = was[r.key];
    ++e.first;
    e.second = r.y;
  }
  for (const TextRun& r : now) {
    auto& e = is[r.key];
    ++e.first;
    e.second = r.y;
  }
  std::vector<const TextRun*> nearest;
  for (const TextRun& r : before) nearest.push_back(&r);
  std::ranges::stable_sort(nearest, {}, [&](const TextRun* r) { return std::abs(r->y - at); });
  for (const TextRun* r : nearest) {
    const auto then = was.find(r->key);
    const auto found = is.find(r->key);
    if (then->second.first == 1 && found != is.end() && found->second.first == 1) return found->second.second - r->y;
  }
  return std::nullopt;
}

std::optional<float> hold_row(ScrollAnchor& anchor, const ImGuiWindow& window, float content,
                              std::optional<float> pointer) {
  const ImVec2 origin = window.Pos;
  std::vector<TextRun> runs = text_runs(*window.DrawList, origin);
  const float scroll = window.Scroll.y;
  std::optional<float> asked;
  // Only while the player did not scroll it since (the wheel, the bar):
  // then the rows moved because what the area holds did.
  const float shown = window.InnerRect.Max.y - window.InnerRect.Min.y;
  const float width = window.Size.x;
  if (anchor.held && std::abs(scroll - anchor.scroll) <= 0.5f && std::abs(width - anchor.width) <= 0.5f) {
    std::optional<float> moved = moved_by(anchor.runs, runs, anchor.at);
    // None found again: where what came or went is taller than half the
    // view, the rows in sight went out of it; a smaller change would have
    // left some in sight, so those rows read otherwise now, and stay.
    const float grown = content - anchor.content;
    if (!moved && !anchor.runs.empty() && std::abs(grown) >= shown / 2.0f) moved = grown;
    if (moved && std::abs(*moved) > 0.5f) {
      const float to = std::max(0.0f, scroll + *moved);
      if (std::abs(to - scroll) > 0.5f) asked = to;
    }
  }
  // The row to hold next, in a scrolled view: the one under the pointer,
  // or the top row. An area at its top shows what comes in above, as an
  // area with room for all it holds does.
  anchor.held = scroll > 0.5f;
  anchor.at = pointer ? std::clamp(*pointer - origin.y, 0.0f, shown) : 0.0f;
  anchor.scroll = asked.value_or(scroll);
  anchor.content = content;
  anchor.width = width;
  // The runs as they will stand once the scroll asked for is taken.
  if (asked)
    for (TextRun& r : runs) r.y -= *asked - scroll;
  anchor.runs = std::move(runs);
  return asked;
}

}  // namespace client::ui
