#pragma once
// What the heads-up display's pieces put text on the screen with: a text's
// width, a text cut to a width with an ellipsis, a text broken into lines,
// a plate of typed rows with the heights the layout relies on, fading line
// lists, and the alarm plates.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/ui/hud_layout.hpp"
#include "client/platform/painter.hpp"

namespace client::hud_plate {

// The colours every plate shares.
inline constexpr painter::Rgba muted{150, 156, 166, 255};
inline constexpr painter::Rgba light{230, 233, 238, 255};
inline constexpr painter::Rgba red{255, 100, 90, 255};
inline constexpr painter::Rgba amber{255, 200, 80, 255};
inline constexpr painter::Rgba orange{255, 130, 40, 255};
inline constexpr painter::Rgba green{110, 220, 130, 255};
inline constexpr painter::Rgba bar_ground{52, 52, 52, 255};
// Dark enough that the world under a plate does not read through it: at
// alpha 150 a bright line of the map (its border, a steel plate, an aim
// line) crossing a plate read as drawn over the plate's text.
inline constexpr painter::Rgba plate_fill{0, 0, 0, 225};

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
  // Smaller and indented under the row above.
  struct Detail {
    std::string text;
    painter::Rgba colour = muted;
    bool operator==(const Detail&) const = default;
  };
  // A label, then a 14-point bar filled to the fraction with the text on it.
  struct Bar {
    std::string label;
    std::string text;
    double fraction = 0.0;
    painter::Rgba colour = green;
    float label_width = 100.0f;
    painter::Rgba text_colour = light;
    bool operator==(const Bar&) const = default;
  };
  // A label, a short thin bar and the text after it.
  struct Meter {
    std::string label;
    std::string text;
    double fraction = 0.0;
    float label_width = 52.0f;
    painter::Rgba colour = green;
    bool operator==(const Meter&) const = default;
  };
  // A thin bar across the plate.
  struct Gauge {
    double fraction = 0.0;
    painter::Rgba colour = green;
    bool operator==(const Gauge&) const = default;
  };
  struct Count {
    std::string name;
    painter::Rgba colour = muted;
    std::uint32_t count = 0;
    bool operator==(const Count&) const = default;
  };
  // Two counted cells on one line.
  struct Counts {
    std::vector<Count> cells;
    bool operator==(const Counts&) const = default;
  };
  struct Dot {
    painter::Rgba colour = muted;
    bool crossed = false;
    bool ringed = false;
    bool operator==(const Dot&) const = default;
  };
  // A label, a dot each, then a text.
  struct Dots {
    std::string label;
    std::vector<Dot> dots;
    std::string text;
    painter::Rgba colour = muted;
    bool operator==(const Dots&) const = default;
  };
  std::variant<Title, Text, Detail, Bar, Meter, Gauge, Counts, Dots> value;
  bool operator==(const Row&) const = default;
};

// The height of a row, the same in every form: 19, 17, 17, 18, 17, 10, 17, 18 by kind.
float row_height(const Row& row);
// A plate of these rows: 12 points more than the rows.
float plate_height(std::span<const Row> rows);

// The width of the text on one line at that font size.
float text_width(painter::Painter& painter, std::string_view text, float size);
// The text when it fits the width (overrunning it by less than a hundredth
// of a point: the rounding of the sums that made the room); else its
// longest start that fits with "…" after it (trailing white space dropped),
// or "…" alone. O(log n) measurements.
std::string clip_text(painter::Painter& painter, std::string_view text, float max_width, float size);
// The text broken at single spaces into lines that fit the width, never at
// a space whose break would split a figure (`text_wrap::bad_break`: "30" /
// "km/h"); a word wider than the width stands alone, uncut. Never empty.
std::vector<std::string> wrap_text(painter::Painter& painter, std::string_view text, float max_width, float size);

// The plate width the rows need: the widest row, at least `minimum`, plus
// 18, rounded up to a whole point.
float rows_width(painter::Painter& painter, std::span<const Row> rows, float minimum);
// The plate: a dark rounded box with the rows from 6 points below its top,
// each cut to the inner width, all clipped to the box.
void draw_plate(painter::Painter& painter, const hud_layout::Rect& rect, std::span<const Row> rows);

// A list of lines in boxes of their own, each faded.
struct Line {
  std::string text;
  painter::Rgba colour = light;
  float fade = 1.0f;
  // The rest of the line above, broken to fit: its box stands right under
  // the one above, with no gap, so that the two read as one entry.
  bool follows = false;
  bool operator==(const Line&) const = default;
};
struct Lines {
  std::vector<Line> lines;
  float size = 13.0f;
  std::uint8_t align = 0;  // 0 left, 1 centre, 2 right
  // Only the last n entries (a line and the lines that follow it).
  Lines last(std::size_t n) const;
  // Each line broken at spaces into lines whose boxes fit the width (a
  // word wider than it stands alone), the rest following its first.
  Lines wrapped(painter::Painter& painter, float width) const;
  // n × (size + 9) − 5 for n entries of one line; 5 less for each line
  // that follows another.
  float height() const;
  void draw(painter::Painter& painter, const hud_layout::Rect& rect) const;
  bool operator==(const Lines&) const = default;
};

// One part of a banner (a score line: the scores, the limits, the clock,
// the result) and how long it stays as the banner shrinks: the parts of
// rank 0 stay in every form; of the others the highest rank goes first,
// the later of equal ranks first.
struct BannerPart {
  std::string text;
  std::uint8_t rank = 0;
  bool operator==(const BannerPart&) const = default;
};
// A banner: its parts joined by "   ·   " on one line on a dark plate, in
// up to three forms, so that it shrinks rather than goes: `Full` all the
// parts; `Medium` without the parts that matter least, as few dropped as
// let it fit the widest room it may have (at least one); `Small` only the
// parts of rank 0 (else the one that stays longest), on as many lines as
// that room needs. A form no smaller than the one above is not offered.
struct Banner {
  struct Shown {
    hud_layout::Form form = hud_layout::Form::Full;
    std::vector<std::string> lines;
    hud_layout::Size size;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> forms;  // largest first
  float size = 17.0f;
  painter::Rgba colour = light;
  // The form's lines, or none when it is not offered.
  const Shown* form(hud_layout::Form form) const;
  // The dark plate and the form's lines centred on it.
  void draw(painter::Painter& painter, const hud_layout::Rect& rect, hud_layout::Form form) const;
  bool operator==(const Banner&) const = default;
};
// `widest`: the width of the zone the banner stands in.
Banner banner(painter::Painter& painter, std::span<const BannerPart> parts, float size, painter::Rgba colour,
              float widest);
// The parts joined by "   ·   ": the banner's full text.
std::string banner_text(std::span<const BannerPart> parts);

// How urgent an alarm is; lists of alarms are shown lowest level first, a
// stable sort keeping the order of equal levels.
enum class AlarmLevel : std::uint8_t { Fire, Critical, Notice };

// One alarm line of the heads-up display.
struct Alarm {
  std::string title;
  std::string text;
  AlarmLevel level = AlarmLevel::Notice;
  bool operator==(const Alarm&) const = default;
};

// Fire first, Notice last; equal levels keep their order.
void sort_alarms(std::vector<Alarm>& alarms);

struct AlarmPlate {
  std::string title;
  // The detail lines (style 0); the side text (styles 1, 2), one line beside
  // the title or, when `under`, broken into lines under it.
  std::vector<std::string> lines;
  bool under = false;
  hud_layout::Rect rect;
  bool operator==(const AlarmPlate&) const = default;
};
struct AlarmPlates {
  std::vector<AlarmPlate> plates;
  std::optional<hud_layout::Rect> more;  // the "+{} more" plate
};
// Alarm plates centred in [x, x + width] from y down: style 0 full (three at
// most), 1 compact (three), 2 single (one, "+{} more" at its side). No
// sentence is cut: the full style keeps every line of its text, and a side
// text that does not fit beside its title goes under it, on as many lines
// as it needs.
AlarmPlates alarm_plates(painter::Painter& painter, std::span<const Alarm> alarms, int style, float x, float y,
                         float width);
// The box the plates of that style take.
hud_layout::Size alarms_size(painter::Painter& painter, std::span<const Alarm> alarms, int style, float width);
// The plates of the form's style, centred in the rectangle, pulsing fires by
// the time `t` (s).
void draw_alarms(painter::Painter& painter, const hud_layout::Rect& rect, hud_layout::Form form,
                 std::span<const Alarm> alarms, float wrap_width, double t);

// A colour with every channel, alpha included, times a factor (rounded, clamped).
painter::Rgba scaled(painter::Rgba c, float factor);

}  // namespace client::hud_plate
