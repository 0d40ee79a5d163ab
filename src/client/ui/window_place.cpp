/*
 * Fits windows into a room and shares a column's height among stacked ones. place_window moves
 * each offer into the room with `inside`, measures with `covered` what it would hide of each clear
 * list, and compares those areas list by list. stack_column works apart from these, on heights
 * alone. Nothing is stored between calls.
 */
#include "client/ui/window_place.hpp"

#include <algorithm>

namespace client::ui {

Corner inside(const Rect& room, float width, float height, Corner at) {
  // The outer std::max wins when the window is larger than the room: in a room from 0 to 100, a
  // width of 120 gives min(30, -20), and the result is 0.
  return {std::max(room.x0, std::min(at.x, room.x1 - width)), std::max(room.y0, std::min(at.y, room.y1 - height))};
}

double covered(const std::vector<Rect>& rects, Corner at, float width, float height) {
  double area = 0;
  for (const Rect& r : rects) {
    const double w = std::min(at.x + width, r.x1) - std::max(at.x, r.x0);
    const double h = std::min(at.y + height, r.y1) - std::max(at.y, r.y0);
    if (w > 0 && h > 0) area += w * h;
  }
  return area;
}

std::vector<Stacked> stack_column(const std::vector<Stacking>& column, float title, float top, float foot) {
  constexpr float gap = 6.0f;
  std::vector<Stacked> out(column.size(), Stacked{0, title, true});
  // No gap follows the last window, so one is added back: from 0 to 300 with two titles of 20, 306
  // - 52 leaves 254.
  float left = foot - top + gap;
  for (std::size_t i = 0; i < column.size(); ++i) left -= title + gap;
  std::vector<std::size_t> by_use;
  for (std::size_t i = 0; i < column.size(); ++i)
    if (!column[i].kept_folded) by_use.push_back(i);
  // The latest used first; of equal ones the lower first (opened later).
  std::ranges::stable_sort(by_use, [&](std::size_t a, std::size_t b) { return column[a].used > column[b].used; });
  bool first = true;
  for (const std::size_t i : by_use) {
    const float more = std::max(0.0f, column[i].readable - title);
    // The first window opens even when `left` is short or negative, with what there is.
    if (more <= left || first) {
      const float given = std::min(more, std::max(0.0f, left));
      out[i] = {0, title + given, false};
      left -= given;
    }
    first = false;
  }
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (out[i].folded) continue;
    const float more = std::clamp(column[i].want - out[i].height, 0.0f, std::max(0.0f, left));
    out[i].height += more;
    left -= more;
  }
  float y = top;
  for (Stacked& s : out) {
    s.top = y;
    y += s.height + gap;
  }
  return out;
}

Corner place_window(const Placing& p) {
  if (p.offers.empty()) return inside(p.room, p.width, p.height, {p.room.x0, p.room.y0});
  Corner best{};
  std::vector<double> best_cover;
  std::vector<double> cover(p.clear.size());
  for (const Corner& offer : p.offers) {
    const Corner at = inside(p.room, p.width, p.height, offer);
    for (std::size_t k = 0; k < p.clear.size(); ++k)
      cover[k] = covered(p.clear[k].rects, at, p.width, std::min(p.height, p.clear[k].reach.value_or(p.height)));
    // Half a square point is rounding, not cover: an equal offer comes later.
    bool better = best_cover.empty();
    for (std::size_t k = 0; !better && k < cover.size(); ++k) {
      if (cover[k] < best_cover[k] - 0.5) better = true;
      else if (cover[k] > best_cover[k] + 0.5) break;
    }
    if (better) {
      best = at;
      best_cover = cover;
    }
  }
  return best;
}

}  // namespace client::ui
