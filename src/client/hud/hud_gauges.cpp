// The gun bar, the part row, the activity dial and the key legend.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/drawings/stores_ui.hpp"
#include "client/drive/drive_status.hpp"
#include "client/hud/hud_frame.hpp"
#include "sim/core/utf8.hpp"
#include "sim/core/format.hpp"

namespace client::hud {

using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Point;
using painter::Rgba;

namespace {

// Both bounds are strict: exactly 0.6 is amber and exactly 0.25 is red.
Rgba health_colour(double health) {
  return health > 0.6 ? hud_plate::green : health > 0.25 ? hud_plate::amber : hud_plate::red;
}

// As dark as every plate of the display (`hud_plate::plate_fill`).
constexpr Rgba gauge_plate = hud_plate::plate_fill;

}  // namespace

Row gun_bar(const GunStatus& gun, const std::optional<stores_ui::GunRounds>& rounds, float label_width, bool detail) {
  // A clip of 3 out of 5 reads "3/5  " before the state; a clip size below 2 gets no prefix.
  const std::string prefix = gun.clip >= 2 ? fmt::format("{}/{}  ", gun.rounds, gun.clip) : std::string();
  std::string text;
  Rgba colour;
  // The first match wins, so lasting reasons not to fire come before the reload. Without rounds
  // data the ammunition test is skipped.
  if (!gun.working) {
    text = "BROKEN", colour = hud_plate::red;
  } else if (rounds && rounds->of_calibre == 0) {
    text = "NO ROUND", colour = hud_plate::red;
  } else if (gun.crewless) {
    text = "no crew", colour = hud_plate::red;
  } else if (gun.out_of_fight) {
    text = "out of the fight", colour = hud_plate::red;
  } else if (gun.reload_left_s <= 0 && gun.unmanned) {
    text = prefix + "no gunner", colour = hud_plate::red;
  } else if (gun.reload_left_s <= 0 && gun.parked) {
    text = prefix + "parked", colour = hud_plate::amber;
  } else if (gun.reload_left_s <= 0) {
    // Ready does not mean green: a gun at health 0.5 reads ready in amber.
    text = prefix + "ready", colour = health_colour(gun.health);
  } else {
    text = fmt::format("{}{} s", prefix, sim::fixed(gun.reload_left_s, 1)), colour = hud_plate::amber;
  }
  // A gun that fires no more reads only why: its rounds are no matter now.
  if (rounds && rounds->of_calibre != 0 && gun.working && !gun.crewless && !gun.out_of_fight) {
    // With 12 of the named round and 30 of the calibre, detail gives "12 left (30 in all)   ready"
    // and the short way "12 left   ready". When the two counts are equal the bracket is dropped.
    if (detail) {
      const std::string count = rounds->of_name < rounds->of_calibre
                                    ? fmt::format("{} left ({} in all)", rounds->of_name, rounds->of_calibre)
                                    : fmt::format("{} left", rounds->of_name);
      text = fmt::format("{}   {}", count, text);
    } else {
      text = fmt::format("{} left   {}", rounds->of_name, text);
    }
  }
  // A gun that is broken, crewless or out of the fight shows an empty bar whatever its ready
  // value. One without rounds keeps its reload fill, under the red text.
  return {Row::Bar{fmt::format("{} {}", gun.main ? "L" : "R", gun.round), std::move(text),
                   gun.working && !gun.crewless && !gun.out_of_fight ? gun.ready : 0.0, colour, label_width, hud_plate::light}};
}

// Being broken overrides the health value: the bar is empty and red even if some health remains.
Row part_row(const PartStatus& part) {
  return {Row::Bar{part.name, part.text(), part.broken ? 0.0 : part.health,
                   part.broken ? hud_plate::red : health_colour(part.health), 100.0f, hud_plate::light}};
}

std::vector<Point> dial_arc(double u, int n, Point centre, float radius) {
  std::vector<Point> points;
  // A negative n is raised to 0 before the cast, which would otherwise ask for a huge reserve.
  points.reserve(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int i = 0; i <= n; ++i) {
    // Screen y grows downward, so starting at minus a quarter turn puts the first point at the top
    // and a rising angle runs clockwise. With u = 0.25 and n = 1 the points are the top and the
    // right of the circle.
    const double angle = u * 2.0 * std::numbers::pi * i / n - std::numbers::pi / 2.0;
    points.push_back({centre.x + radius * static_cast<float>(std::cos(angle)),
                      centre.y + radius * static_cast<float>(std::sin(angle))});
  }
  return points;
}

Piece dial_piece(Painter& painter, std::string value, std::string caption, double fraction, Rgba colour) {
  // A value such as "1:30" or a lone "-" goes without the "s"; "12.5" gets it.
  const bool unit = value.find(':') == std::string::npos && value != "-";
  std::string short_text = fmt::format("{}{}  {}", value, unit ? " s" : "", caption);
  Piece piece;
  piece.want.name = "dial";
  piece.want.anchor = Anchor::Bottom;
  piece.want.priority = 65;
  piece.order = 10;
  // The height 118 holds the disc of 90, a gap of 5 and the caption box of 23. The least width,
  // 90, is the disc's diameter.
  piece.want.offer(Form::Full, {std::max(hud_plate::text_width(painter, caption, 13) + 20, 90.0f), 118});
  // Here 84 is a disc of 60, a gap of 2 and a caption box of 22.
  piece.want.offer(Form::Medium, {std::max(hud_plate::text_width(painter, caption, 12) + 20, 60.0f), 84});
  piece.want.offer(Form::Small, {hud_plate::text_width(painter, short_text, 13) + 20, 23});
  // The strings are moved only now, after the offers above have measured them.
  piece.paint = [value = std::move(value), caption = std::move(caption), short_text = std::move(short_text),
                 fraction, colour, unit](Painter& p, const Rect& r, Form form) {
    const float cx = (r.left + r.right) / 2;
    if (form == Form::Small) {
      p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5, gauge_plate);
      p.text({cx, (r.top + r.bottom) / 2}, {Across::Centre, Down::Centre}, 13, colour,
             hud_plate::clip_text(p, short_text, r.width() - 16, 13));
      return;
    }
    const bool full = form == Form::Full;
    const float R = full ? 45 : 30, g = full ? 7 : 5, caption_size = full ? 13 : 12;
    float value_size = full ? 28 : 19;
    const float cy = r.top + R;
    p.disc({cx, cy}, R, gauge_plate);
    // Half the stroke and 2 more are taken off, so the ring stays inside the disc: 45 - 3.5 - 2 =
    // 39.5 in Full, with its outer edge at 43.
    const float ring = R - g / 2 - 2;
    p.circle({cx, cy}, ring, {g, Rgba{58, 58, 58, 255}});
    // At zero or below just the grey track shows; above 1 the arc stops at one full turn.
    if (fraction > 0) {
      const double u = std::min(fraction, 1.0);
      // At most 1/96 of a turn per segment, so half a turn takes 48. The floor of 1 matters
      // because dial_arc divides by n.
      const int n = std::max(static_cast<int>(std::ceil(96 * u)), 1);
      const std::vector<Point> arc = dial_arc(u, n, {cx, cy}, ring);
      p.polyline(arc, false, {g, colour});
    }
    // Counts characters, not bytes: "12.5" has four, so in Full its size drops from 28 to 23.8.
    if (sim::utf8::count(value) > 3) value_size *= 0.85f;
    if (unit) {
      // The number moves up 3 to make room for the unit below it, 17.1 under the centre in Full.
      p.text({cx, cy - 3}, {Across::Centre, Down::Centre}, value_size, hud_plate::light, value);
      p.text({cx, cy + 0.38f * R}, {Across::Centre, Down::Centre}, 11, hud_plate::muted, "s");
    } else {
      p.text({cx, cy}, {Across::Centre, Down::Centre}, value_size, hud_plate::light, value);
    }
    // Measured again because the rectangle may be wider than the caption needs: a caption 30 wide
    // gets a box of 50 centred under a disc of 90.
    const float pw = hud_plate::text_width(p, caption, caption_size) + 20;
    const float top = r.bottom - (caption_size + 10);
    p.fill_rect({cx - pw / 2, top}, {cx + pw / 2, r.bottom}, 5, gauge_plate);
    p.text({cx, (top + r.bottom) / 2}, {Across::Centre, Down::Centre}, caption_size, colour,
           hud_plate::clip_text(p, caption, pw - 16, caption_size));
  };
  return piece;
}

Piece legend_piece(Painter& painter, std::string legend, std::string short_text) {
  std::vector<std::string> parts;
  // Splits at runs of three spaces. The last part is stored before the loop ends, so parts is
  // never empty, even for an empty legend.
  for (std::size_t from = 0;;) {
    const std::size_t at = legend.find("   ", from);
    parts.push_back(legend.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 3;
  }
  // Rounded up, so five parts split into three and two, and a single part leaves the second line
  // empty.
  const std::size_t first = (parts.size() + 1) / 2;
  std::string line1, line2;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string& line = i < first ? line1 : line2;
    // Puts the three spaces back before a part unless it opens its line, which holds for the
    // indexes 0 and first.
    if (!line.empty() || (i != 0 && i != first)) line += "   ";
    line += parts[i];
  }
  Piece piece;
  piece.want.name = "legend";
  piece.want.anchor = Anchor::Bottom;
  piece.want.priority = 20;
  piece.order = 0;
  const auto w = [&](const std::string& t) { return hud_plate::text_width(painter, t, 12) + 16; };
  piece.want.offer(Form::Full, {w(legend), 20});
  // As wide as the longer line; the height of 36 holds two rows of 16 below a top margin of 3.
  piece.want.offer(Form::Medium, {std::max(w(line1), w(line2)), 36});
  piece.want.offer(Form::Small, {w(short_text), 20});
  piece.paint = [legend = std::move(legend), line1 = std::move(line1), line2 = std::move(line2),
                 short_text = std::move(short_text)](Painter& p, const Rect& r, Form form) {
    p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 4, Rgba{0, 0, 0, 110});
    const float cx = (r.left + r.right) / 2;
    const auto line = [&](const std::string& t, int i) {
      // Rows start 3 and 19 below the top. The text is not clipped here, so it relies on the width
      // offered above.
      p.text({cx, r.top + 3 + 16.0f * static_cast<float>(i)}, {Across::Centre, Down::Top}, 12, hud_plate::muted, t);
    };
    if (form == Form::Full) line(legend, 0);
    else if (form == Form::Medium) line(line1, 0), line(line2, 1);
    else line(short_text, 0);
  };
  return piece;
}

}  // namespace client::hud
