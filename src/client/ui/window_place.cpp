#include "client/ui/window_place.hpp"

#include <algorithm>

namespace client::ui {

Corner inside(const Rect& room, float width, float height, Corner at) {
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

float make_room(const Rect& asked, float wanted, const std::vector<Rect>& under, float title, const Rect& room,
                std::vector<std::optional<float>>& tops) {
  constexpr float gap = 6.0f;
  // Those it reaches stand one title under another from its foot, and so
  // reach the next ones down; where the stack would run past the room's
  // foot, the asked window stands shorter.
  const auto stack = [&](float height) {
    tops.assign(under.size(), std::nullopt);
    float y = asked.y0 + height + gap;
    for (std::size_t i = 0; i < under.size(); ++i)
      if (under[i].y0 < y) {
        tops[i] = y;
        y += title + gap;
      }
    return y - gap;
  };
  float height = wanted;
  const float foot = stack(height);
  if (foot > room.y1) {
    height = std::max(0.0f, height - (foot - room.y1));
    stack(height);
  }
  return height;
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
