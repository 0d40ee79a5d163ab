// The text-fit check's judgement of a recorded frame (text_fit.hpp).
#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/text_wrap.hpp"
#include "tests/client/text_fit/text_fit.hpp"

namespace client::text_fit {
namespace {

// Ink within this much of an edge is the glyph's anti-aliased fringe.
constexpr float slack = 1.0f;
// The least lie of two texts' ink on each other that hides a part of a
// letter: two points across and three down.
constexpr float overlap_width = 2.0f;
constexpr float overlap_height = 3.0f;

ImVec4 meet(const ImVec4& a, const ImVec4& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}
ImVec4 join(const ImVec4& a, const ImVec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}
bool shows(const ImVec4& r) { return r.z - r.x > 0.5f && r.w - r.y > 0.5f; }

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string ellipted(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    unsigned int c = 0;
    const int len = ImTextCharFromUtf8(&c, text.data() + i, text.data() + text.size());
    if (len <= 0 || c == 0) break;
    if (n == most) {
      out += "…";
      break;
    }
    if (c == '\n') out += "⏎";
    else out.append(text.substr(i, static_cast<std::size_t>(len)));
    i += static_cast<std::size_t>(len);
    ++n;
  }
  return out;
}
// The last `most` characters.
std::string tail(std::string_view text, std::size_t most) {
  const auto points = text_wrap::code_points(text);
  if (points.size() <= most) return ellipted(text, most);
  std::size_t skip = points.size() - most, i = 0;
  while (skip > 0 && i < text.size()) {
    unsigned int c = 0;
    i += static_cast<std::size_t>(std::max(1, ImTextCharFromUtf8(&c, text.data() + i, text.data() + text.size())));
    --skip;
  }
  return "…" + ellipted(text.substr(i), most);
}

std::string box(const ImVec4& r) { return fmt::format("({:.0f},{:.0f})-({:.0f},{:.0f})", r.x, r.y, r.z, r.w); }

const Layer* layer_of(const Frame& frame, const ImDrawList* list) {
  for (const Layer& l : frame.layers)
    if (l.list == list) return &l;
  return nullptr;
}

// One side of a rectangle: its left, right, top or bottom coordinate.
float side_of(const ImVec4& r, std::string_view side) {
  return side == "left" ? r.x : side == "right" ? r.z : side == "top" ? r.y : r.w;
}

// Whether every edge the ink crosses is the edge of a window that scrolls
// along it. Where a window the player can move reaches the display's edge,
// the player sees the display cut it there, not a list scrolled in its frame.
bool all_scrolling(const std::vector<std::string_view>& sides, const ImVec4& clip, const Layer* layer,
                   const ImVec4& display) {
  if (!layer) return false;
  for (const std::string_view side : sides) {
    const float at = side_of(clip, side);
    const auto on = [&](const ImVec4& r) { return std::abs(side_of(r, side) - at) <= 1.0f; };
    bool scrolls = false;
    for (const Edge& e : layer->edges) {
      if (!on(e.clip)) continue;
      if (e.movable && on(display)) return false;
      scrolls = side == "left" || side == "right" ? e.scroll_x : e.scroll_y;
      if (scrolls) break;
    }
    if (!scrolls) return false;
  }
  return true;
}

// The display's edge that a text wholly past it lies beyond, when its own
// window is one the player can move and reaches that edge: the rest of a
// dialog taller than the display, not a row scrolled out of a list.
std::optional<std::string_view> beyond_display(const ImVec4& ink, const Layer* layer, const ImVec4& display) {
  if (!layer || layer->edges.empty() || !layer->edges.front().movable) return std::nullopt;
  const ImVec4& w = layer->edges.front().clip;
  for (const std::string_view side : {"left", "right", "top", "bottom"}) {
    const float edge = side_of(display, side);
    if (std::abs(side_of(w, side) - edge) > 1.0f) continue;
    const bool past = side == "left" ? ink.z <= edge : side == "right" ? ink.x >= edge
                      : side == "top"  ? ink.w <= edge
                                       : ink.y >= edge;
    if (past) return side;
  }
  return std::nullopt;
}

// A run as the check sees it.
struct Seen {
  const Run* run = nullptr;
  const Layer* layer = nullptr;
  std::vector<Line> lines;
  ImVec4 clip{};              // what it was held to
  ImVec4 ink{};               // all its lines' ink
  std::vector<ImVec4> shown;  // each line's ink within the clip
  std::string where;
};

// A finding of that kind about the run seen: its text, where it stands, its
// ink and what it was held to.
Finding finding(const Seen& s, Kind kind, std::string side = {}) {
  Finding f;
  f.kind = kind;
  f.text = s.run->text;
  f.where = s.where;
  f.rect = s.ink;
  f.clip = s.clip;
  f.side = std::move(side);
  return f;
}

// Whether the vertices the call drew lie where the font put the glyphs:
// not where a text was turned or moved after it was drawn.
bool drawn_in_place(const Run& run, const ImVec4& ink) {
  if (!run.list || run.end_vertex <= run.first_vertex || run.end_vertex > run.list->VtxBuffer.Size) return true;
  ImVec4 drawn{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = run.first_vertex; i < run.end_vertex; ++i) {
    const ImVec2 p = run.list->VtxBuffer[i].pos;
    drawn = join(drawn, {p.x, p.y, p.x, p.y});
  }
  return drawn.x >= ink.x - 1.5f && drawn.y >= ink.y - 1.5f && drawn.z <= ink.z + 1.5f && drawn.w <= ink.w + 1.5f;
}

}  // namespace

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Cut: return "cut";
    case Kind::Broken: return "broken";
    case Kind::Covered: return "covered";
    case Kind::Scrolled: return "scrolled";
    case Kind::Overlap: return "overlap";
    case Kind::Shortened: return "shortened";
    case Kind::Number: return "number";
  }
  return "?";
}

bool fails(Kind kind) {
  return kind == Kind::Cut || kind == Kind::Broken || kind == Kind::Covered || kind == Kind::Number;
}

std::optional<std::string> raw_number(std::string_view t) {
  const auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  const auto word = [&](std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    return std::isalnum(c) || c == '.' || c == '_';
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A run of decimals.
    if (t[i] == '.' && i > 0 && digit(i - 1)) {
      std::size_t j = i + 1;
      while (digit(j)) ++j;
      if (j - i - 1 >= 7) {
        std::size_t b = i;
        while (b > 0 && (digit(b - 1) || t[b - 1] == '-')) --b;
        return std::string(t.substr(b, j - b));
      }
    }
    // A signed zero.
    const std::size_t minus = t.compare(i, 3, "\u2212") == 0 ? 3 : t[i] == '-' ? 1 : 0;
    if (minus == 0 || (i > 0 && word(i - 1)) || !(i + minus < t.size() && t[i + minus] == '0')) continue;
    std::size_t j = i + minus + 1;
    if (j < t.size() && t[j] == '.') {
      std::size_t k = j + 1;
      while (k < t.size() && t[k] == '0') ++k;
      if (k > j + 1) j = k;
    }
    if (!digit(j) && !(j < t.size() && t[j] == '.')) return std::string(t.substr(i, j - i));
  }
  return std::nullopt;
}

std::vector<Line> lay_out(const Run& run) {
  // ImFont::RenderText's own walk: the same start on whole points, the same
  // wrap positions, blanks after a wrap skipped, the same glyph boxes.
  std::vector<Line> lines;
  const ImFont* font = run.font;
  if (!font || !(font->FontSize > 0) || !(run.size > 0)) return lines;
  const float scale = run.size / font->FontSize;
  const float line_height = font->FontSize * scale;
  const float x0 = IM_FLOOR(run.pos.x);
  float x = x0, y = IM_FLOOR(run.pos.y);
  const char* const b = run.text.data();
  const char* const e = b + run.text.size();
  const char* s = b;
  const char* eol = nullptr;
  const bool wrap = run.wrap_width > 0.0f;
  Line line;
  auto close = [&](const char* end, const char* next, bool wrapped) {
    line.end = static_cast<std::size_t>(end - b);
    line.next = static_cast<std::size_t>(next - b);
    line.wrapped = wrapped;
    lines.push_back(line);
    line = Line{};
    line.begin = static_cast<std::size_t>(next - b);
  };
  while (s < e) {
    if (wrap) {
      if (!eol) {
        eol = font->CalcWordWrapPositionA(scale, s, e, run.wrap_width - (x - x0));
        if (eol == s) ++eol;  // nothing fits: one character all the same
      }
      if (s >= eol) {
        const char* const end = s;
        x = x0;
        y += line_height;
        eol = nullptr;
        while (s < e) {
          if (blank(*s)) {
            ++s;
          } else if (*s == '\n') {
            ++s;
            break;
          } else {
            break;
          }
        }
        close(end, s, true);
        continue;
      }
    }
    unsigned int c = static_cast<unsigned char>(*s);
    const char* const at = s;
    if (c < 0x80) {
      s += 1;
    } else {
      s += ImTextCharFromUtf8(&c, s, e);
      if (c == 0) break;
    }
    if (c < 32) {
      if (c == '\n') {
        close(at, s, false);
        x = x0;
        y += line_height;
        continue;
      }
      if (c == '\r') continue;
    }
    const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
    if (!glyph) continue;
    if (glyph->Visible) {
      const ImVec4 g{x + glyph->X0 * scale, y + glyph->Y0 * scale, x + glyph->X1 * scale, y + glyph->Y1 * scale};
      line.ink = line.inked ? join(line.ink, g) : g;
      line.inked = true;
    }
    x += glyph->AdvanceX * scale;
  }
  close(s, e, false);
  return lines;
}

bool needed(const Run& run) {
  if (((run.colour >> IM_COL32_A_SHIFT) & 0xFF) < 128) return false;
  for (const unsigned int c : text_wrap::code_points(run.text))
    if (text_wrap::letter(c) || text_wrap::digit(c)) return true;
  return false;
}

Frame capture(std::vector<Run> runs) {
  Frame frame;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const ImDrawData* data = ImGui::GetDrawData();
  if (!g || !data || !data->Valid) return frame;
  frame.display = {data->DisplayPos.x, data->DisplayPos.y, data->DisplayPos.x + data->DisplaySize.x,
                   data->DisplayPos.y + data->DisplaySize.y};
  frame.foreground = ImGui::GetForegroundDrawList();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    Layer layer;
    layer.list = data->CmdLists[i];
    layer.name = layer.list->_OwnerName ? layer.list->_OwnerName : "";
    for (int w = 0; w < g->Windows.Size; ++w) {
      if (g->Windows[w]->DrawList != layer.list) continue;
      for (const ImGuiWindow* at = g->Windows[w]; at;
           at = (at->Flags & ImGuiWindowFlags_ChildWindow) ? at->ParentWindow : nullptr) {
        const ImRect& c = at->InnerClipRect;
        layer.edges.push_back({ImVec4(c.Min.x, c.Min.y, c.Max.x, c.Max.y), at->ScrollbarX, at->ScrollbarY,
                               !(at->Flags & (ImGuiWindowFlags_NoMove | ImGuiWindowFlags_ChildWindow))});
      }
      break;
    }
    frame.layers.push_back(std::move(layer));
  }
  for (Run& run : runs)
    if (layer_of(frame, run.list)) frame.runs.push_back(std::move(run));
  return frame;
}

std::vector<Finding> check(const Frame& frame) {
  std::vector<Finding> out;
  std::vector<Seen> seen;
  for (const Run& run : frame.runs) {
    Seen s;
    s.run = &run;
    s.layer = layer_of(frame, run.list);
    s.where = s.layer ? s.layer->name : std::string("a draw list");
    if (s.where.empty()) s.where = "a draw list";
    if (run.column >= 0) s.where += fmt::format(" column {}", run.column);
    s.clip = meet(run.clip, frame.display);
    if (run.fine_clip) s.clip = meet(s.clip, *run.fine_clip);
    s.lines = lay_out(run);
    bool any = false;
    for (const Line& l : s.lines) {
      if (!l.inked) continue;
      s.ink = any ? join(s.ink, l.ink) : l.ink;
      any = true;
      const ImVec4 v = meet(l.ink, s.clip);
      if (shows(v)) s.shown.push_back(v);
    }
    if (any && s.shown.empty() && !run.editing && drawn_in_place(run, s.ink))
      if (const auto side = beyond_display(s.ink, s.layer, frame.display))
        out.push_back(finding(s, Kind::Cut, std::string(*side)));
    // Texts that do not show at all, and texts turned after drawing.
    if (!any || s.shown.empty() || !drawn_in_place(run, s.ink)) continue;

    if (!run.editing) {
      std::vector<std::string_view> sides;
      if (s.ink.x < s.clip.x - slack) sides.push_back("left");
      if (s.ink.z > s.clip.z + slack) sides.push_back("right");
      if (s.ink.y < s.clip.y - slack) sides.push_back("top");
      if (s.ink.w > s.clip.w + slack) sides.push_back("bottom");
      if (!sides.empty()) {
        Finding f = finding(s, all_scrolling(sides, s.clip, s.layer, frame.display) ? Kind::Scrolled : Kind::Cut);
        for (const std::string_view side : sides) f.side += (f.side.empty() ? "" : " ") + std::string(side);
        out.push_back(std::move(f));
      }
    }
    const std::string_view text = run.text;
    if (!s.shown.empty() && !run.editing)
      if (std::optional<std::string> figure = raw_number(text))
        out.push_back(finding(s, Kind::Number, std::move(*figure)));
    if (std::string_view shown = text.substr(0, text.find_last_not_of(" \t") + 1); shown.ends_with("…"))
      out.push_back(finding(s, Kind::Shortened));
    // One finding a text: its first bad break, and how many more it has
    // (a text wrapped in a column a letter wide breaks at every letter).
    std::optional<Finding> broken;
    int more = 0;
    for (const Line& l : s.lines) {
      if (!l.wrapped) continue;
      const auto split = text_wrap::bad_break(text.substr(0, l.end), text.substr(l.end, l.next - l.end), text.substr(l.next));
      if (!split) continue;
      if (broken) {
        ++more;
        continue;
      }
      broken = finding(s, Kind::Broken, *split);
      const std::string_view rest = text.substr(l.next);
      broken->text = tail(text.substr(l.begin, l.end - l.begin), 40) + "\" / \"" +
                     ellipted(rest.substr(0, rest.find('\n')), 40);
    }
    if (broken) {
      if (more > 0) broken->side += fmt::format(", and {} more bad break{}", more, more > 1 ? "s" : "");
      out.push_back(std::move(*broken));
    }
    seen.push_back(std::move(s));
  }
  // Overlaps: two texts of one draw list whose shown ink lies on each
  // other, or a text of the foreground list over one of a window.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const Seen& a = seen[i];
      const Seen& b = seen[j];
      const bool over = frame.foreground && (a.run->list == frame.foreground) != (b.run->list == frame.foreground);
      if (a.run->list != b.run->list && !over) continue;
      // The same text drawn twice within two points is a shadow or a bold.
      if (a.run->text == b.run->text && std::abs(a.run->pos.x - b.run->pos.x) <= 2.0f &&
          std::abs(a.run->pos.y - b.run->pos.y) <= 2.0f)
        continue;
      bool lies = false;
      for (const ImVec4& p : a.shown) {
        for (const ImVec4& q : b.shown) {
          const ImVec4 m = meet(p, q);
          if (m.z - m.x >= overlap_width && m.w - m.y >= overlap_height) lies = true;
        }
      }
      if (!lies) continue;
      Finding f;
      f.kind = needed(*a.run) && needed(*b.run) ? Kind::Covered : Kind::Overlap;
      f.text = a.run->text;
      f.other = b.run->text;
      f.where = a.where;
      f.rect = a.ink;
      f.clip = b.ink;
      out.push_back(std::move(f));
    }
  }
  return out;
}

std::string describe(std::string_view scene, const Finding& f) {
  const std::string_view kind = kind_name(f.kind);
  switch (f.kind) {
    case Kind::Broken:
      return fmt::format("text-fit {}: {} \"{}\" in {} at {}: a break inside {}", scene, kind, f.text, f.where,
                         box(f.rect), f.side);
    case Kind::Covered:
    case Kind::Overlap:
      return fmt::format("text-fit {}: {} \"{}\" and \"{}\" in {} at {} and {}", scene, kind, ellipted(f.text, 60),
                         ellipted(f.other, 60), f.where, box(f.rect), box(f.clip));
    case Kind::Shortened:
      return fmt::format("text-fit {}: {} \"{}\" in {} at {}", scene, kind, ellipted(f.text, 80), f.where, box(f.rect));
    case Kind::Number:
      return fmt::format("text-fit {}: {} \"{}\" in {} at {}: \"{}\" is no number text", scene, kind,
                         ellipted(f.text, 80), f.where, box(f.rect), f.side);
    case Kind::Cut:
    case Kind::Scrolled: break;
  }
  return fmt::format("text-fit {}: {} \"{}\" in {} at {}, clip {}, past the {}", scene, kind, ellipted(f.text, 80),
                     f.where, box(f.rect), box(f.clip), f.side);
}

}  // namespace client::text_fit
