/*
 * Lays out and paints the hit panel, keeping no state between calls: everything comes from the
 * arguments, and the painter also serves to measure text. A caller first gets the chips from
 * `strip_items` and the caption pieces from `wrapped`, then hands both to `draw_panel`. The chips
 * carry finished rectangles, so both calls need the same `rect` and `height`, or the chips come
 * apart from the picture box.
 */
#include "client/range/hit_panel.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "client/drawings/draw.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/platform/text_wrap.hpp"

namespace client::hit_preview {

namespace {

using painter::Point;
using painter::Rgba;

// Unmultiplied (r, g, b) with alpha 255·k, truncated.
Rgba straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, float k) {
  // Clamped first, since casting a float outside 0..255 to a byte is undefined; k = 0.5 gives
  // 127.5, stored as 127.
  const float a = std::clamp(255.0f * k, 0.0f, 255.0f);
  return Rgba::from_straight(r, g, b, static_cast<std::uint8_t>(a));
}

// `back()` on an empty vector is undefined, so a picture without hits takes the fragments' colour.
Rgba newest_colour(const Picture& p) {
  return outcome_colour(p.hits.empty() ? sim::hit_report::Outcome::Fragments : p.hits.back().report.outcome);
}

// The words of a text broken into lines no wider than `width` at that size,
// never where a break would split a figure; a word wider than the width
// stands on a line of its own.
std::vector<std::string> wrap_words(painter::Painter& painter, const std::string& text, float width, float size) {
  return text_wrap::word_lines(text, width, [&](std::string_view line) { return painter.text_size(size, line).x; });
}

}  // namespace

std::vector<StripItem> strip_items(painter::Painter& painter, Rect rect, float height, const Picture& picture,
                                   std::span<const std::shared_ptr<Picture>> others) {
  std::vector<StripItem> chips;
  const std::size_t n = picture.hits.size();
  // A single hit gets no chip of its own, but the other pictures still get theirs.
  if (n < 2 && others.empty()) return chips;
  float x = rect.min.x + 7;
  // The chips stand 4 points under the box and are 15 tall, so they end 19 points below it;
  // `draw_panel` starts its captions with that in mind.
  const float y = rect.min.y + 20 + height + 4;
  const auto chip = [&](std::string label, StripKey key, Rgba colour) {
    const float w = painter.text_size(11.5f, label).x + 8;
    // A chip that does not fit leaves `x` where it was, so a narrower one after it may still take
    // the place.
    if (x + w > rect.max.x - 4) return;
    chips.push_back({std::move(label), key, {{x, y}, {x + w, y + 15}}, colour});
    x += w + 3;
  };
  // With 6 hits held and `earlier` at 3 this is 2 + 3 = 5. The test on n keeps the unsigned
  // subtraction from wrapping round.
  const std::size_t dropped = (n > 4 ? n - 4 : 0) + picture.earlier;
  if (dropped > 0) chip(fmt::format("+{} earlier", dropped), {StripKey::Earlier{}}, Rgba::opaque(150, 156, 166));
  if (n >= 2)
    for (std::size_t i = n - std::min<std::size_t>(n, 4); i < n; ++i)
      chip(std::to_string(picture.hits[i].number), {StripKey::Hit{picture.hits[i].number}},
           outcome_colour(picture.hits[i].report.outcome));
  // The key is an index into `others`, so it holds only while that list keeps its order.
  for (std::size_t i = 0; i < others.size(); ++i)
    chip(fmt::format("{} ({})", others[i]->target, others[i]->hits.size() + others[i]->earlier),
         {StripKey::Other{i}}, Rgba::opaque(230, 233, 238));
  return chips;
}

std::vector<CaptionLine> wrapped(painter::Painter& painter, std::span<const CaptionLine> lines, float width,
                                 std::size_t max) {
  std::vector<CaptionLine> out;
  for (const CaptionLine& line : lines) {
    const std::vector<std::string> pieces = wrap_words(painter, line.text, width - 12, 12.0f);
    for (std::size_t k = 0; k < pieces.size(); ++k)
      out.push_back({k == 0 ? pieces[k] : "    " + pieces[k], line.colour});
  }
  if (out.size() > max) {
    // The lines left out are marked: the last one kept ends in "…".
    out.resize(max);
    // A `max` of 0 leaves nothing to mark, hence the test before `back()`.
    if (!out.empty()) out.back().text = hud_plate::clip_text(painter, out.back().text + "\u2026", width - 12, 12.0f);
  }
  return out;
}

void draw_panel(painter::Painter& painter, Rect rect, const Picture& picture, float height,
                std::span<const CaptionLine> lines, float alpha, const PlayClock& clock,
                std::span<const StripItem> chips) {
  // 1, 2. Background and border (the stroke inside the rectangle).
  painter.fill_rect(rect.min, rect.max, 6, straight(12, 14, 16, 225.0f / 255.0f * alpha));
  painter.rect({rect.min.x + 0.5f, rect.min.y + 0.5f}, {rect.max.x - 0.5f, rect.max.y - 0.5f}, 6,
               {1.0f, draw::times(newest_colour(picture), 0.6f * alpha)});
  // 3. Title.
  const std::size_t total = picture.hits.size() + picture.earlier;
  // `total` includes the hits counted in `earlier`, and a picture with none at all still reads
  // "Hit on ...".
  const std::string title = picture.pinned ? fmt::format("Hit {} of {} on {}", *picture.pinned, total, picture.target)
                            : total > 1    ? fmt::format("{} hits on {}", total, picture.target)
                                           : fmt::format("Hit on {}", picture.target);
  painter.text({rect.min.x + 8, rect.min.y + 4}, {}, 13.0f, draw::times(Rgba::opaque(230, 233, 238), alpha),
               hud_plate::clip_text(painter, title, rect.max.x - rect.min.x - 16, 13.0f));
  // 4. The picture box, the picture cut to it.
  const Rect box{{rect.min.x + 6, rect.min.y + 20}, {rect.max.x - 6, rect.min.y + 20 + height}};
  painter.fill_rect(box.min, box.max, 3, straight(26, 31, 28, alpha));
  {
    // The clip lasts to the end of this block. The picture draws shell paths from well outside the
    // box, while the chips and captions below must not be cut.
    const painter::ClipScope clip(painter, box.min, box.max);
    draw_picture(painter, box, picture, alpha, clock);
  }
  // 5. Chips.
  for (const StripItem& c : chips) {
    // Null for the "earlier" chip and the other pictures' chips, so neither is ever filled as
    // pinned.
    const auto* hit = std::get_if<StripKey::Hit>(&c.key.value);
    const bool pinned = hit && picture.pinned && hit->number == *picture.pinned;
    const auto trunc = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
    const float k = 18.0f / 255.0f * alpha;
    // White, premultiplied: the colour channels are scaled along with the opacity, so all four are
    // equal.
    const Rgba unpicked{trunc(255 * k), trunc(255 * k), trunc(255 * k), trunc(255 * k)};
    painter.fill_rect(c.rect.min, c.rect.max, 3, pinned ? draw::times(c.colour, 0.45f * alpha) : unpicked);
    painter.rect({c.rect.min.x + 0.5f, c.rect.min.y + 0.5f}, {c.rect.max.x - 0.5f, c.rect.max.y - 0.5f}, 3,
                 {1.0f, draw::times(c.colour, 0.7f * alpha)});
    // The font size has to match the one `strip_items` measured with; its 8 extra points then
    // leave 4 on each side of the label.
    painter.text({(c.rect.min.x + c.rect.max.x) / 2, (c.rect.min.y + c.rect.max.y) / 2},
                 {painter::Across::Centre, painter::Down::Centre}, 11.5f, draw::times(c.colour, alpha), c.label);
  }
  // 6. Caption lines.
  float y = box.max.y + 5 + (chips.empty() ? 0.0f : 18.0f);
  // The first line starts 5 points under the box, or 23 with chips, which is 4 below their lower
  // edge. Nothing here stops at the panel's bottom, so `rect` must be tall enough for 15 points a
  // line.
  for (const CaptionLine& line : lines) {
    painter.text({rect.min.x + 7, y}, {}, 12.0f, draw::times(line.colour, alpha),
                 hud_plate::clip_text(painter, line.text, rect.max.x - rect.min.x - 14, 12.0f));
    y += 15;
  }
}

}  // namespace client::hit_preview
