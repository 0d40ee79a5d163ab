#pragma once
// What the heads-up display's pieces put text on the screen with: a text's
// width, a text cut to a width with an ellipsis, and a plate of rows with
// the heights the layout relies on.
//
// So far the plate has the two kinds of row the turret plate uses, the
// title and the coloured text; the bars, meters, gauges, counts and dots of
// the other plates join them with those plates.

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "client/hud/hud_layout.hpp"
#include "client/platform/painter.hpp"

namespace client::hud_plate {

// The colours every plate shares.
inline constexpr painter::Rgba muted{150, 156, 166, 255};
inline constexpr painter::Rgba light{230, 233, 238, 255};
inline constexpr painter::Rgba plate_fill{0, 0, 0, 150};

// One row of a plate.
struct Row {
  struct Title {
    std::string text;
    bool operator==(const Title&) const = default;
  };
  struct Text {
    std::string text;
    painter::Rgba colour = light;
    bool operator==(const Text&) const = default;
  };
  std::variant<Title, Text> value;
  bool operator==(const Row&) const = default;
};

// 19 points for a title, 17 for a text; the same in every form.
float row_height(const Row& row);
// A plate of these rows: 12 points more than the rows.
float plate_height(std::span<const Row> rows);

// The width of the text on one line at that font size.
float text_width(painter::Painter& painter, std::string_view text, float size);
// The text when it fits the width; else its longest start that fits with
// "…" after it (trailing white space dropped), or "…" alone.
std::string clip_text(painter::Painter& painter, std::string_view text, float max_width, float size);

// The plate width the rows need: the widest row, at least `minimum`, plus
// 18, rounded up to a whole point.
float rows_width(painter::Painter& painter, std::span<const Row> rows, float minimum);
// The plate: a dark rounded box with the rows from 6 points below its top,
// each cut to the inner width.
void draw_plate(painter::Painter& painter, const hud_layout::Rect& rect, std::span<const Row> rows);

}  // namespace client::hud_plate
