/*
 * Measures, shortens and paints rows of text for plates. A caller sizes a plate with plate_height
 * and rows_width, then hands draw_plate a rectangle and the same rows. Sizing and painting share
 * row_height and the 13-point font, so a change to either must reach both. Nothing is kept between
 * calls.
 */
#include "client/hud/hud_plate.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/core/utf8.hpp"

namespace client::hud_plate {

using painter::Painter;

namespace {

constexpr std::string_view ellipsis = "…";

// The byte offset where each character starts, and the text's end.
std::vector<std::size_t> char_starts(std::string_view text) {
  // Holds one entry more than there are characters, so an empty text gives just {0}.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const auto cp = sim::utf8::next_code_point(text, i);
    // A byte that doesn't decode counts as one character, which keeps the loop moving.
    i += cp ? cp->second : 1;
  }
  starts.push_back(text.size());
  return starts;
}

// The first `n` characters without trailing white space, then "…".
std::string cut(std::string_view text, const std::vector<std::size_t>& starts, std::size_t n) {
  // Needs n below starts.size(); a start made only of white space shrinks to the bare ellipsis.
  std::size_t end = n;
  while (end > 0) {
    const auto cp = sim::utf8::next_code_point(text, starts[end - 1]);
    if (!cp || !sim::utf8::is_white_space(cp->first)) break;
    --end;
  }
  std::string out(text.substr(0, starts[end]));
  out += ellipsis;
  return out;
}

}  // namespace

float row_height(const Row& row) { return std::holds_alternative<Row::Title>(row.value) ? 19.0f : 17.0f; }

float plate_height(std::span<const Row> rows) {
  float h = 12.0f;
  for (const Row& row : rows) h += row_height(row);
  return h;
}

float text_width(Painter& painter, std::string_view text, float size) {
  return text.empty() ? 0.0f : painter.text_size(size, text).x;
}

std::string clip_text(Painter& painter, std::string_view text, float max_width, float size) {
  if (text_width(painter, text, size) <= max_width) return std::string(text);
  const std::vector<std::size_t> starts = char_starts(text);
  const std::size_t chars = starts.size() - 1;
  if (chars <= 1) return std::string(ellipsis);
  // Halving over the number of characters kept: O(log n) measurements.
  std::size_t lo = 0, hi = chars;
  // lo is 0 or a count that fitted. With 8 characters and room for 5, mid goes 4, 6, 5 and lo ends
  // at 5. Zero is never measured, so the lone ellipsis may exceed max_width.
  while (lo + 1 < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (text_width(painter, cut(text, starts, mid), size) <= max_width) lo = mid;
    else hi = mid;
  }
  return lo > 0 ? cut(text, starts, lo) : std::string(ellipsis);
}

float rows_width(Painter& painter, std::span<const Row> rows, float minimum) {
  float widest = minimum;
  for (const Row& row : rows) {
    const std::string& text = std::visit([](const auto& r) -> const std::string& { return r.text; }, row.value);
    widest = std::max(widest, text_width(painter, text, 13.0f));
  }
  // draw_plate takes 16 of the 18 for its side insets, leaving 2 spare: a widest row of 100.3
  // gives 119, hence 103 inside.
  return std::ceil(widest + 18.0f);
}

void draw_plate(Painter& painter, const hud_layout::Rect& rect, std::span<const Row> rows) {
  painter.fill_rect({rect.left, rect.top}, {rect.right, rect.bottom}, 4.0f, plate_fill);
  const float x = rect.left + 8.0f;
  const float w = rect.width() - 16.0f;
  float y = rect.top + 6.0f;
  for (const Row& row : rows) {
    if (const auto* title = std::get_if<Row::Title>(&row.value))
      painter.text({x, y}, {}, 13.0f, muted, clip_text(painter, title->text, w, 13.0f));
    else if (const auto* text = std::get_if<Row::Text>(&row.value))
      painter.text({x, y}, {}, 13.0f, text->colour, clip_text(painter, text->text, w, 13.0f));
    y += row_height(row);
  }
}

}  // namespace client::hud_plate
