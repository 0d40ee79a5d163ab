/*
 * Answers each query on a laid-out frame by walking one of its lists from the front, without
 * changing the frame; the first match wins, except for handles, where distance decides.
 */
#include "client/shellboard/screen.hpp"

#include <algorithm>
#include <cmath>

namespace client::shellboard {

std::optional<std::size_t> Screen::small_rose_at(float x, float y) const {
  for (const Rose& r : roses) {
    if (r.radius > 36.5f) continue;
    if (std::hypot(x - r.centre.x, y - r.centre.y) > r.radius + 6.0f) continue;
    // A Throw handle for the same batch disqualifies the rose but does not end the search, so a
    // later rose overlapping the point can still answer.
    const bool large = std::ranges::any_of(handles, [&](const Handle& h) {
      return h.value.kind == Value::Kind::Throw && h.value.batch == r.batch;
    });
    if (!large) return r.batch;
  }
  return std::nullopt;
}

const Label* Screen::label(const Key& key) const {
  const auto it = std::ranges::find_if(labels, [&](const Label& l) { return l.key == key; });
  // Points into `labels`, so it dangles once that vector is changed or the Screen is gone.
  return it == labels.end() ? nullptr : &*it;
}

std::optional<std::size_t> Screen::block_at(float x, float y) const {
  for (const auto& [batch, rect] : blocks)
    if (rect.contains({x, y})) return batch;
  return std::nullopt;
}

std::optional<Handle> Screen::handle_at(float x, float y) const {
  std::optional<Handle> best;
  float nearest = 0;
  for (const Handle& h : handles) {
    const float d = std::hypot(x - h.at.x, y - h.at.y);
    if (d > h.radius) continue;
    if (!best || d < nearest) {
      best = h;
      nearest = d;
    }
  }
  return best;
}

std::optional<Point> Screen::anchor(const Anchor& a) const {
  for (const auto& [anchor, at] : anchors)
    if (anchor == a) return at;
  return std::nullopt;
}

}  // namespace client::shellboard
