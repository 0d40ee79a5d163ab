/*
 * Measures and paints the text of the display: plates of rows, loose lines on dark backings,
 * banners with shorter forms, and stacked alarm plates. Sizes are worked out with the painter's
 * own text measurement before drawing, so the measuring functions and their drawing counterparts
 * must agree on margins, offsets and font sizes: rows_width() and plate_height() with
 * draw_plate(), Lines::height() with Lines::draw(), alarms_size() with draw_alarms(). Where a text
 * may overrun its room, clip_text() cuts it and ends it with an ellipsis. No state is kept here
 * between calls.
 */
#include "client/ui/hud_plate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "client/platform/text_wrap.hpp"
#include "sim/core/utf8.hpp"

namespace client::hud_plate {

using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Point;
using painter::Rgba;

namespace {

constexpr std::string_view ellipsis = "…";

// A text fits a room it overruns by less than this. Rooms are sums and
// differences of measured widths and of a rectangle's edges (a plate as
// wide as its text plus its margins, its right edge its left plus its
// width), and their float rounding leaves a room a few ten-thousandths of
// a point short of the very text it was made for.
constexpr float fit_slack = 0.01f;

// The byte offset where each character starts, and the text's end.
std::vector<std::size_t> char_starts(std::string_view text) {
  // Holds one entry more than there are characters, so starts[n] is also the end of the first n;
  // an empty text gives just {0}.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const auto cp = sim::utf8::next_code_point(text, i);
    i += cp ? cp->second : 1;
  }
  starts.push_back(text.size());
  return starts;
}

// The first `n` characters without trailing white space, then "…".
std::string cut(std::string_view text, const std::vector<std::size_t>& starts, std::size_t n) {
  // `n` may be at most the character count. Undecodable bytes are not trimmed, and a text of white
  // space alone comes out as the bare ellipsis.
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

void plate_bar(Painter& p, float x0, float y0, float length, float height, double fraction, Rgba colour) {
  p.fill_rect({x0, y0}, {x0 + length, y0 + height}, 2.0f, bar_ground);
  // NaN is turned to 0 first, since std::clamp would let it through. A fraction above 1 fills the
  // bar, and one at or below 0 leaves only the ground.
  const float fill = static_cast<float>(std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0)) * length;
  if (fill > 0.0f) p.fill_rect({x0, y0}, {x0 + fill, y0 + height}, 2.0f, colour);
}

// Paints one row with its top left corner at x, y in the inner width w. The caller moves y down
// between rows; the offsets and font sizes here are those RowNeed adds up.
struct RowPainter {
  Painter& p;
  float x, y, w;
  void operator()(const Row::Title& r) const { p.text({x, y}, {}, 13.0f, muted, clip_text(p, r.text, w, 13.0f)); }
  void operator()(const Row::Text& r) const { p.text({x, y}, {}, 13.0f, r.colour, clip_text(p, r.text, w, 13.0f)); }
  void operator()(const Row::Detail& r) const {
    p.text({x + 10, y + 1}, {}, 12.0f, r.colour, clip_text(p, r.text, w - 10, 12.0f));
  }
  void operator()(const Row::Bar& r) const {
    p.text({x, y + 1}, {}, 12.0f, muted, clip_text(p, r.label, r.label_width - 4, 12.0f));
    const float x0 = x + r.label_width, length = std::max(w - r.label_width, 0.0f);
    plate_bar(p, x0, y, length, 14.0f, r.fraction, scaled(r.colour, 0.8f));
    // The text is held to its bar, not to the plate: cut to the bar's length
    // it keeps 3 points off either end, and the ellipsis of a bar too short
    // for any of it stops at the bar's ends instead of running on over the
    // plate, so a text that does not fit its bar shows as cut there.
    const painter::ClipScope on_bar(p, {x0, y}, {x0 + length, y + 14.0f});
    p.text({x0 + length / 2, y + 7}, {Across::Centre, Down::Centre}, 11.0f, r.text_colour,
           clip_text(p, r.text, length - 6, 11.0f));
  }
  void operator()(const Row::Meter& r) const {
    p.text({x, y}, {}, 12.0f, muted, clip_text(p, r.label, r.label_width - 4, 12.0f));
    plate_bar(p, x + r.label_width, y + 5, 60.0f, 6.0f, r.fraction, r.colour);
    const float tx = x + r.label_width + 68;
    p.text({tx, y}, {}, 12.0f, light, clip_text(p, r.text, x + w - tx, 12.0f));
  }
  void operator()(const Row::Gauge& r) const { plate_bar(p, x, y + 1, w, 6.0f, r.fraction, r.colour); }
  void operator()(const Row::Counts& r) const {
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
      const Row::Count& c = r.cells[i];
      const float col = x + static_cast<float>(i) * w / 2;
      p.fill_rect({col, y + 4}, {col + 8, y + 12}, 2.0f, c.colour);
      const std::string count = fmt::format("{}", c.count);
      // Of the half row, 12 points go to the square and its gap, 8 to the margin right of the
      // number and 4 between name and number. At w = 184 the name gets 68 points less the number's
      // width.
      const float room = (w / 2 - 24) - text_width(p, count, 12.0f);
      p.text({col + 12, y}, {}, 12.0f, muted, clip_text(p, c.name, room, 12.0f));
      p.text({col + w / 2 - 8, y}, {Across::Right, Down::Top}, 12.0f, c.count == 0 ? red : light, count);
    }
  }
  void operator()(const Row::Dots& r) const {
    p.text({x, y}, {}, 13.0f, muted, r.label);
    const float lw = text_width(p, r.label, 13.0f);
    for (std::size_t i = 0; i < r.dots.size(); ++i) {
      const Row::Dot& d = r.dots[i];
      const Point c{x + lw + 13 + 13 * static_cast<float>(i), y + 8.5f};
      if (d.crossed) {
        p.disc(c, 4.5f, Rgba{80, 80, 80, 255});
        p.line({c.x - 3.5f, c.y - 3.5f}, {c.x + 3.5f, c.y + 3.5f}, {1.5f, red});
        p.line({c.x - 3.5f, c.y + 3.5f}, {c.x + 3.5f, c.y - 3.5f}, {1.5f, red});
      } else {
        p.disc(c, 4.5f, d.colour);
        if (d.ringed) p.circle(c, 5.5f, {1.8f, red});
      }
    }
    const float tx = x + lw + 13 + 13 * static_cast<float>(r.dots.size()) + 2;
    p.text({tx, y + 1}, {}, 12.0f, r.colour, clip_text(p, r.text, x + w - tx, 12.0f));
  }
};

// The width a row asks for, following the offsets in RowPainter. Bar and Meter count the fixed
// label column, not the label's text, and Gauge and Counts ask for nothing: they take whatever
// width the other rows or the minimum give.
struct RowNeed {
  Painter& p;
  float operator()(const Row::Title& r) const { return text_width(p, r.text, 13.0f); }
  float operator()(const Row::Text& r) const { return text_width(p, r.text, 13.0f); }
  float operator()(const Row::Detail& r) const { return text_width(p, r.text, 12.0f) + 10; }
  float operator()(const Row::Bar& r) const { return text_width(p, r.text, 11.0f) + r.label_width + 16; }
  float operator()(const Row::Meter& r) const { return r.label_width + 60 + 8 + text_width(p, r.text, 12.0f); }
  float operator()(const Row::Gauge&) const { return 0.0f; }
  float operator()(const Row::Counts&) const { return 0.0f; }
  float operator()(const Row::Dots& r) const {
    return text_width(p, r.label, 13.0f) + 16 + 13 * static_cast<float>(r.dots.size()) + text_width(p, r.text, 12.0f);
  }
};

float title_size(int style) { return style == 0 ? 20.0f : 15.0f; }

}  // namespace

// All four channels are scaled, alpha too, so a factor below 1 also makes the colour more
// transparent. Halves round up: 101 × 0.5 gives 51.
Rgba scaled(Rgba c, float factor) {
  const auto ch = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(static_cast<float>(v) * factor + 0.5f), 0.0f, 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

float row_height(const Row& row) {
  // Indexed by the position of the row's type in the variant: a type added or moved there needs
  // the same change here, or rows get the wrong height or read past the table.
  constexpr float heights[] = {19, 17, 17, 18, 17, 10, 17, 18};
  return heights[row.value.index()];
}

float plate_height(std::span<const Row> rows) {
  // The 12 points are the 6 above the first row in draw_plate() and as many below the last. A
  // single 17-point row makes a plate of 29.
  float h = 12.0f;
  for (const Row& row : rows) h += row_height(row);
  return h;
}

float text_width(Painter& painter, std::string_view text, float size) {
  return text.empty() ? 0.0f : painter.text_size(size, text).x;
}

std::string clip_text(Painter& painter, std::string_view text, float max_width, float size) {
  max_width += fit_slack;
  if (text_width(painter, text, size) <= max_width) return std::string(text);
  const std::vector<std::size_t> starts = char_starts(text);
  const std::size_t chars = starts.size() - 1;
  if (chars <= 1) return std::string(ellipsis);
  // Binary search for the most characters that fit: `lo` fits or is 0, `hi` is too wide. With 10
  // characters of which 6 fit it tries 5, 7 and 6 and ends with lo = 6. It relies on a longer cut
  // being no narrower.
  std::size_t lo = 0, hi = chars;
  while (lo + 1 < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (text_width(painter, cut(text, starts, mid), size) <= max_width) lo = mid;
    else hi = mid;
  }
  return lo > 0 ? cut(text, starts, lo) : std::string(ellipsis);
}

// Fills the lines greedily. The result has at least one line, an empty one for an empty text, and
// banner_lines() counts on that. A word wider than the room gets a line to itself uncut, and the
// space at a break is dropped.
std::vector<std::string> wrap_text(Painter& painter, std::string_view text, float max_width, float size) {
  // The words as [begin, end) of the text; a word whose break before it
  // would split a figure ("30" / "km/h") stays glued by its space to the
  // word before it.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t from = 0;;) {
    const std::size_t space = text.find(' ', from);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    if (!spans.empty() && text_wrap::bad_break(text.substr(0, from - 1), " ", text.substr(from)))
      spans.back().second = end;
    else
      spans.emplace_back(from, end);
    if (space == std::string_view::npos) break;
    from = space + 1;
  }
  std::vector<std::string_view> words;
  for (const auto& [b, e] : spans) words.push_back(text.substr(b, e - b));
  std::vector<std::string> out;
  std::string line;
  // A flag rather than line.empty(), because a text that begins with a space has an empty first
  // word.
  bool started = false;
  for (const std::string_view word : words) {
    if (!started) {
      line = std::string(word);
      started = true;
      continue;
    }
    std::string candidate = fmt::format("{} {}", line, word);
    if (text_width(painter, candidate, size) <= max_width) {
      line = std::move(candidate);
    } else {
      out.push_back(std::move(line));
      line = std::string(word);
    }
  }
  out.push_back(std::move(line));
  return out;
}

float rows_width(Painter& painter, std::span<const Row> rows, float minimum) {
  float widest = minimum;
  for (const Row& row : rows) widest = std::max(widest, std::visit(RowNeed{painter}, row.value));
  return std::ceil(widest + 18.0f);
}

void draw_plate(Painter& painter, const hud_layout::Rect& rect, std::span<const Row> rows) {
  painter.fill_rect({rect.left, rect.top}, {rect.right, rect.bottom}, 4.0f, plate_fill);
  // What runs out of the rectangle is cut, so a plate given less than plate_height() loses its
  // lower rows rather than painting over its neighbours.
  const painter::ClipScope clip(painter, {rect.left, rect.top}, {rect.right, rect.bottom});
  RowPainter draw{painter, rect.left + 8.0f, rect.top + 6.0f, rect.width() - 16.0f};
  for (const Row& row : rows) {
    std::visit(draw, row.value);
    draw.y += row_height(row);
  }
}

// Counts entries, not lines: a line with `follows` set belongs to the entry above it. With entries
// of 2 and 3 lines, last(1) walks back over three lines and returns them; n = 0 returns none.
Lines Lines::last(std::size_t n) const {
  Lines out{{}, size, align};
  std::size_t from = lines.size();
  for (std::size_t entries = 0; from > 0 && entries < n;) {
    --from;
    if (!lines[from].follows) ++entries;
  }
  // A first line that follows nothing kept starts an entry of its own.
  out.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
  if (!out.lines.empty()) out.lines.front().follows = false;
  return out;
}

Lines Lines::wrapped(Painter& painter, float width) const {
  // The 12 points taken off the width below are the 6 on either side of the text in draw(). Later
  // parts of a broken line are marked `follows`, so they sit close and last() still counts them
  // with the first.
  Lines out{{}, size, align};
  for (const Line& line : lines) {
    bool first = true;
    for (std::string& part : wrap_text(painter, line.text, width - 12, size)) {
      out.lines.push_back({std::move(part), line.colour, line.fade, line.follows || !first});
      first = false;
    }
  }
  return out;
}

float Lines::height() const {
  // Must match the steps in draw(): size + 4 within an entry, size + 9 to the next. At size 13
  // with three lines, the second following the first, that is 17 + 17 + 22 = 56.
  float h = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) h += (i > 0 && !lines[i].follows ? 5 : 0) + size + 4;
  return h;
}

void Lines::draw(Painter& painter, const hud_layout::Rect& rect) const {
  float y = rect.top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i > 0) y += lines[i].follows ? size + 4 : size + 9;
    const std::string text = clip_text(painter, line.text, rect.width() - 12, size);
    const float bw = text_width(painter, text, size) + 12;
    const float left = align == 0 ? rect.left : align == 1 ? (rect.left + rect.right - bw) / 2 : rect.right - bw;
    const float fade = std::clamp(line.fade, 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint8_t>(std::floor(fade * 150.0f + 0.5f));
    painter.fill_rect({left, y}, {left + bw, y + size + 4}, 3.0f, Rgba{0, 0, 0, alpha});
    painter.text({left + 6, y + 2}, {}, size, scaled(line.colour, fade), text);
  }
}

namespace {

constexpr std::string_view banner_gap = "   \u00b7   ";

// The parts' texts joined into lines no wider than `room` where they can
// be: whole parts side by side while they fit, a part wider than the room
// broken at its spaces.
std::vector<std::string> banner_lines(Painter& painter, const std::vector<const BannerPart*>& parts, float size,
                                      float room) {
  std::vector<std::string> out;
  std::string line;
  for (const BannerPart* part : parts) {
    if (!line.empty()) {
      std::string joined = fmt::format("{}{}{}", line, banner_gap, part->text);
      if (text_width(painter, joined, size) <= room + fit_slack) {
        line = std::move(joined);
        continue;
      }
      out.push_back(std::move(line));
      line.clear();
    }
    std::vector<std::string> pieces = wrap_text(painter, part->text, room, size);
    // wrap_text() returns at least one piece, so back() is valid. The last piece stays open for
    // the next part to join; the ones before it are finished lines.
    line = std::move(pieces.back());
    pieces.pop_back();
    for (std::string& piece : pieces) out.push_back(std::move(piece));
  }
  out.push_back(std::move(line));
  return out;
}

std::string joined(const std::vector<const BannerPart*>& parts) {
  std::string out;
  for (const BannerPart* part : parts) {
    if (!out.empty()) out += banner_gap;
    out += part->text;
  }
  return out;
}

}  // namespace

std::string banner_text(std::span<const BannerPart> parts) {
  std::vector<const BannerPart*> all;
  for (const BannerPart& part : parts) all.push_back(&part);
  return joined(all);
}

const Banner::Shown* Banner::form(hud_layout::Form f) const {
  for (const Shown& s : forms)
    if (s.form == f) return &s;
  return nullptr;
}

// Builds up to three forms: Full with the whole text on one line, Medium on one line with parts
// dropped until it fits `widest` or none is left to drop, Small with only the parts that must
// stay, broken into several lines if need be. Full is added unconditionally, and Banner::draw()
// falls back on it.
Banner banner(Painter& painter, std::span<const BannerPart> parts, float size, Rgba colour, float widest) {
  Banner out;
  out.size = size;
  out.colour = colour;
  const auto shown = [&](hud_layout::Form form, std::vector<std::string> lines) {
    float w = 0;
    for (const std::string& l : lines) w = std::max(w, text_width(painter, l, size));
    const float h = static_cast<float>(lines.size()) * (size + 4) + 6;
    return Banner::Shown{form, std::move(lines), {w + 20, h}};
  };
  std::vector<const BannerPart*> kept;
  for (const BannerPart& part : parts) kept.push_back(&part);
  out.forms.push_back(shown(hud_layout::Form::Full, {joined(kept)}));
  // The parts that may go, the first to go first; with no part of rank 0
  // the one that stays longest never goes.
  std::vector<const BannerPart*> going;
  // Walking backwards before the stable sort lets the later of two equal ranks go first: parts A,
  // B, C, D with ranks 0, 2, 1, 2 go in the order D, B, C.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    if (it->rank > 0) going.push_back(&*it);
  std::stable_sort(going.begin(), going.end(), [](const BannerPart* a, const BannerPart* b) { return a->rank > b->rank; });
  std::vector<const BannerPart*> least;
  for (const BannerPart& part : parts)
    if (part.rank == 0) least.push_back(&part);
  if (least.empty() && !going.empty()) {
    least.push_back(going.back());
    going.pop_back();
  }
  for (const BannerPart* part : going) {
    // Removal precedes the test, so Medium lacks at least one part even where the full text would
    // fit.
    std::erase(kept, part);
    if (text_width(painter, joined(kept), size) + 20 <= widest + fit_slack) break;
  }
  const auto add = [&](Banner::Shown s) {
    const Banner::Shown& above = out.forms.back();
    if (s.lines != above.lines && s.size.w < above.size.w) out.forms.push_back(std::move(s));
  };
  if (!going.empty()) add(shown(hud_layout::Form::Medium, {joined(kept)}));
  if (!least.empty()) add(shown(hud_layout::Form::Small, banner_lines(painter, least, size, widest - 20)));
  return out;
}

void Banner::draw(Painter& painter, const hud_layout::Rect& r, hud_layout::Form f) const {
  const Shown* s = form(f);
  if (!s) s = &forms.front();
  painter.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, plate_fill);
  const float step = size + 4;
  const float top = (r.top + r.bottom) / 2 - step * static_cast<float>(s->lines.size()) / 2;
  for (std::size_t i = 0; i < s->lines.size(); ++i)
    painter.text({(r.left + r.right) / 2, top + step * (static_cast<float>(i) + 0.5f)}, {Across::Centre, Down::Centre},
                 size, colour, clip_text(painter, s->lines[i], r.width() - 16, size));
}

// The smallest level value comes first and equal levels keep their order. alarm_plates() shows
// only the first few alarms, so this order decides which ones are seen.
void sort_alarms(std::vector<Alarm>& alarms) {
  std::stable_sort(alarms.begin(), alarms.end(), [](const Alarm& a, const Alarm& b) { return a.level < b.level; });
}

namespace {
// The height of a side text's line under its title in the compact styles.
constexpr float under_line = 15.0f;
}  // namespace

// Lays the plates out downward from y, centred in `width`. Style 0 is a large title with its text
// wrapped below, style 1 a compact plate, style 2 the first alarm alone. alarms_size() and
// draw_alarms() both call this, so that what was measured is what gets painted.
AlarmPlates alarm_plates(Painter& painter, std::span<const Alarm> alarms, int style, float x, float y, float width) {
  AlarmPlates out;
  const std::size_t most = style == 2 ? 1 : 3;
  const float ts = title_size(style), ds = style == 0 ? 13.0f : 12.0f;
  for (std::size_t i = 0; i < alarms.size() && i < most; ++i) {
    const Alarm& a = alarms[i];
    AlarmPlate plate;
    float w = 0, h = 0;
    if (style == 0) {
      plate.title = clip_text(painter, a.title, width - 36, ts);
      if (!a.text.empty()) plate.lines = wrap_text(painter, a.text, width - 36, ds);
      float widest = text_width(painter, plate.title, ts);
      for (const std::string& l : plate.lines) widest = std::max(widest, text_width(painter, l, ds));
      w = std::min(widest + 36, width);
      h = 38 + 16 * static_cast<float>(plate.lines.size());
    } else {
      plate.title = a.title;
      // In style 2 the count of the others replaces the alarm's own text: four alarms show "+3
      // more".
      const std::string side =
          style == 2 && alarms.size() >= 2 ? fmt::format("+{} more", alarms.size() - 1) : a.text;
      const float title_w = text_width(painter, a.title, ts);
      const float side_w = side.empty() ? 0.0f : text_width(painter, side, ds) + 10;
      h = 27;
      // The 24 points are the two side margins, the 10 in side_w the gap before the side text. A
      // title of 90 and a side text of 60 need 184; at a width of 180 the text moves under the
      // title and, on one line, makes the plate 42 high.
      if (title_w + side_w + 24 <= width) {
        if (!side.empty()) plate.lines.push_back(side);
        w = title_w + side_w + 24;
      } else {
        // Too long for one row: the side text under the title, broken to
        // the plate's inner width, rather than cut at its end.
        plate.under = !side.empty();
        if (plate.under) plate.lines = wrap_text(painter, side, width - 24, ds);
        float widest = title_w;
        for (const std::string& l : plate.lines) widest = std::max(widest, text_width(painter, l, ds));
        w = std::min(widest + 24, width);
        h += under_line * static_cast<float>(plate.lines.size());
      }
    }
    const float left = x + (width - w) / 2;
    plate.rect = {left, y, left + w, y + h};
    y += h + 4;
    out.plates.push_back(std::move(plate));
  }
  // Three plates are shown at most in these styles, so five alarms give "+2 more" on a small plate
  // below the last.
  if (style != 2 && alarms.size() >= 4) {
    const float w = text_width(painter, fmt::format("+{} more", alarms.size() - 3), 12.0f) + 16;
    const float left = x + (width - w) / 2;
    out.more = hud_layout::Rect{left, y, left + w, y + 18};
  }
  return out;
}

hud_layout::Size alarms_size(Painter& painter, std::span<const Alarm> alarms, int style, float width) {
  const AlarmPlates laid = alarm_plates(painter, alarms, style, 0, 0, width);
  if (laid.plates.empty()) return {0, 0};
  float left = laid.plates[0].rect.left, right = laid.plates[0].rect.right;
  float top = laid.plates[0].rect.top, bottom = laid.plates[0].rect.bottom;
  const auto grow = [&](const hud_layout::Rect& r) {
    left = std::min(left, r.left), right = std::max(right, r.right);
    top = std::min(top, r.top), bottom = std::max(bottom, r.bottom);
  };
  for (const AlarmPlate& p : laid.plates) grow(p.rect);
  if (laid.more) grow(*laid.more);
  return {right - left, bottom - top};
}

void draw_alarms(Painter& painter, const hud_layout::Rect& rect, hud_layout::Form form, std::span<const Alarm> alarms,
                 float wrap_width, double t) {
  const int style = form == hud_layout::Form::Full ? 0 : form == hud_layout::Form::Medium ? 1 : 2;
  const float centre = (rect.left + rect.right) / 2;
  // `wrap_width` should be the width given to alarms_size(): a rectangle of the measured size is
  // only as wide as the plates came out, and wrapping to that could break the texts differently.
  const AlarmPlates laid = alarm_plates(painter, alarms, style, centre - wrap_width / 2, rect.top, wrap_width);
  const painter::ClipScope clip(painter, {rect.left - 1, rect.top - 1}, {rect.right + 1, rect.bottom + 1});
  const float ts = title_size(style);
  for (std::size_t i = 0; i < laid.plates.size(); ++i) {
    const AlarmPlate& plate = laid.plates[i];
    const hud_layout::Rect& r = plate.rect;
    Rgba fill{}, edge{}, title_colour{};
    // Plate i belongs to alarm i, because alarm_plates() takes the alarms from the front in the
    // order given.
    switch (alarms[i].level) {
      case AlarmLevel::Fire: {
        // The edge pulses between 0.55 and full strength, so it does not go dark; at t = 0 it is
        // at 0.55.
        const float k = static_cast<float>(std::abs(std::sin(6.0 * t)) * 0.45 + 0.55);
        fill = {62, 19, 4, 225};
        edge = scaled(orange, k);
        title_colour = orange;
        break;
      }
      case AlarmLevel::Critical: fill = {46, 7, 7, 225}, edge = red, title_colour = red; break;
      case AlarmLevel::Notice: fill = {40, 30, 5, 215}, edge = amber, title_colour = amber; break;
    }
    painter.fill_rect({r.left, r.top}, {r.right, r.bottom}, 6.0f, fill);
    painter.rect({r.left, r.top}, {r.right, r.bottom}, 6.0f, {style == 0 ? 2.5f : 1.5f, edge});
    if (style == 0) {
      painter.text({(r.left + r.right) / 2, r.top + 7}, {Across::Centre, Down::Top}, ts, title_colour, plate.title);
      for (std::size_t l = 0; l < plate.lines.size(); ++l)
        painter.text({(r.left + r.right) / 2, r.top + 31 + 16 * static_cast<float>(l)}, {Across::Centre, Down::Top},
                     13.0f, light, plate.lines[l]);
    } else {
      const std::string title = clip_text(painter, plate.title, r.width() - 24, ts);
      // With the text below, the title sits in the middle of the first 27 points, the height of a
      // one-row plate.
      const float cy = plate.under ? r.top + 13.5f : (r.top + r.bottom) / 2;
      painter.text({r.left + 12, cy}, {Across::Left, Down::Centre}, ts, title_colour, title);
      if (plate.under) {
        for (std::size_t l = 0; l < plate.lines.size(); ++l)
          painter.text({r.left + 12, r.top + 23 + under_line * static_cast<float>(l)}, {Across::Left, Down::Top}, 12.0f,
                       light, plate.lines[l]);
      } else if (!plate.lines.empty()) {
        const float sx = r.left + 12 + text_width(painter, title, ts) + 10;
        painter.text({sx, cy + 1}, {Across::Left, Down::Centre}, 12.0f, light,
                     clip_text(painter, plate.lines[0], r.right - 12 - sx, 12.0f));
      }
    }
  }
  if (laid.more && alarms.size() >= 4) {
    const hud_layout::Rect& m = *laid.more;
    painter.fill_rect({m.left, m.top}, {m.right, m.bottom}, 4.0f, plate_fill);
    painter.text({(m.left + m.right) / 2, (m.top + m.bottom) / 2}, {Across::Centre, Down::Centre}, 12.0f, light,
                 fmt::format("+{} more", alarms.size() - 3));
  }
}

}  // namespace client::hud_plate
