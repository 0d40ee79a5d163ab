/*
 * Draws a vehicle's tanks, scrap bins and racks, its fires, the flash of a burst and the turret
 * badge, all from the arguments of the call, with no state kept between frames. The three store
 * painters share one path: the store's own pose is chained onto the given pose, then body,
 * contents, edge with any cross, and label are painted in that order, each over the last.
 * StoreLook steers the colours on that path. Animation comes from the time passed in and from
 * hashes of indices, so the same arguments give the same picture.
 */
#include "client/drawings/stores_draw.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <numbers>

#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/shell/shell.hpp"
#include "sim/core/angles.hpp"
#include "client/editor/units.hpp"
#include "sim/core/format.hpp"

namespace client::stores_draw {

using draw::fade;
using draw::greyed_if;
using draw::place_all;
using draw::times;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

Rgba faded(Rgb c, float f) { return fade(c[0], c[1], c[2], f); }

struct Common {
  Rgb body;
  Rgb destroyed_body{96, 34, 28};
  Rgb edge;
  double inset;
};

// The store's own pose on the plane.
sim::Pose own_pose(const sim::Pose& pose, sim::Vec2 pos, double angle) { return pose.then(sim::Pose{pos, angle}); }

// The corners run round the outline in order. Both the convex fill and the closed polyline rely on
// that; swapping two would make a bow tie.
std::array<sim::Vec2, 4> rect(double x0, double x1, double y0, double y1) {
  return {sim::Vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The body, and the pose of the box for what follows.
void body(Painter& painter, const ScreenMap& map, const sim::Pose& at, double hl, double hw, Rgba colour) {
  painter.fill_convex(place_all(map, at, rect(-hl, hl, -hw, hw)), colour);
}

// Fills from the -x end, d inside the walls, with f as the filled fraction of the inner length.
// With hl = 1, d = 0.03 and f = 0.5 the bar runs from -0.97 to 0, the middle of the box. Callers
// keep f within 0 to 1; a larger value would spill over the far wall.
void contents(Painter& painter, const ScreenMap& map, const sim::Pose& at, double hl, double hw, double d, double f,
              Rgba colour) {
  // Written as a negation so that a NaN is turned away along with zero and negative values.
  if (!(f > 0)) return;
  const double x0 = -hl + d;
  painter.fill_convex(place_all(map, at, rect(x0, x0 + f * 2 * (hl - d), -hw + d, hw - d)), colour);
}

// Comes after the contents so that the outline and the cross of a destroyed store are not covered
// by them.
void edge_and_cross(Painter& painter, const ScreenMap& map, const sim::Pose& at, double hl, double hw,
                    const StoreLook& look, Rgb base, double time) {
  painter.polyline(place_all(map, at, rect(-hl, hl, -hw, hw)), true, look.edge(base, time));
  if (look.destroyed) cross(painter, map, at, hl, hw, look.fade, look.greyed);
}

// Text needs room on the screen: a store 2 long at a map scale of 25 measures 50 and passes a
// min_length of 40, but at a scale of 15 it measures 30 and stays blank. Stores faded to 0.3 or
// less lose their text too.
bool labelled(const StoreLook& look, const ScreenMap& map, double length, double width, float min_length,
              float min_width) {
  return look.fade > 0.3f && look.labelled && static_cast<float>(length * map.scale) >= min_length &&
         static_cast<float>(width * map.scale) >= min_width;
}

constexpr draw::Anchor centred{painter::Across::Centre, painter::Down::Centre};

// A store's figure written in its middle, kept within the store's box.
void in_part(Painter& painter, const ScreenMap& map, const sim::Pose& at, double hl, double hw, std::string text,
             Rgba colour, std::optional<labels::Plate> plate = std::nullopt) {
  const Point c = draw::place(map, at, {0, 0});
  labels::put(painter, {.text = std::move(text),
                        .size = 10.0f,
                        .colour = colour,
                        .anchor = c,
                        .at = c,
                        .side = centred,
                        .priority = labels::priority::in_part,
                        .plate = plate,
                        .room = labels::bounds(place_all(map, at, rect(-hl, hl, -hw, hw)))});
}

}  // namespace

// The first state that applies wins: flagged, selected, warning, then the store's base colour. The
// first three ignore fade and greyed, so they stand out even on a dimmed store.
Stroke StoreLook::edge(std::array<std::uint8_t, 3> base, double time) const {
  if (flagged) return draw::flagged_edge;
  if (selected) return draw::selected_edge;
  if (warning) {
    // Swings between 0.55 and 1.0, never fully dark. The absolute value gives two pulses per sine
    // period, about seven a second.
    const float b = std::fabs(static_cast<float>(std::sin(23.0 * time))) * 0.45f + 0.55f;
    return {2.5f, draw::fade(255, 210, 120, b)};
  }
  return {1.2f, greyed_if(faded(base, this->fade), greyed)};
}

void cross(Painter& painter, const ScreenMap& map, const sim::Pose& pose, double hl, double hw, float fade_by,
           bool grey) {
  const Stroke s{1.5f, greyed_if(fade(230, 90, 70, fade_by), grey)};
  painter.line(draw::place(map, pose, {-hl, -hw}), draw::place(map, pose, {hl, hw}), s);
  painter.line(draw::place(map, pose, {-hl, hw}), draw::place(map, pose, {hl, -hw}), s);
}

// fill sets the level of the bar and litres only the label; neither is derived from the other
// here, so the caller must keep them in step.
void draw_tank(Painter& painter, const ScreenMap& map, const sim::FuelTank& tank, const sim::Pose& pose, double fill,
               double litres, const StoreLook& look, double time) {
  const sim::Pose at = own_pose(pose, tank.pos, tank.angle);
  const double hl = tank.length / 2, hw = tank.width / 2;
  body(painter, map, at, hl, hw, greyed_if(look.destroyed ? fade(96, 34, 28, look.fade) : fade(52, 47, 30, look.fade), look.greyed));
  const Rgba inside = look.destroyed ? times(Rgba{118, 92, 26, 140}, look.fade) : times(Rgba{214, 168, 48, 255}, look.fade);
  // The inset is a quarter of the half width but at most 0.03, so a narrow tank keeps a visible
  // bar: hw = 0.08 gives 0.02. A NaN fill counts as empty, since clamp would let it through.
  contents(painter, map, at, hl, hw, std::min(0.25 * hw, 0.03), fill == fill ? std::clamp(fill, 0.0, 1.0) : 0.0,
           greyed_if(inside, look.greyed));
  if (look.leaking) {
    // Pulses between 0.2 and 1.0, once in about 1.6 s.
    const float p = 0.4f * static_cast<float>(std::sin(4.0 * time)) + 0.6f;
    // The glow reaches a quarter past the longer half side, and is at least 6 screen units in
    // radius so that a leak shows on a tiny tank.
    const float r = std::max(static_cast<float>(1.25 * std::max(hl, hw) * map.scale), 6.0f);
    painter.disc(draw::place(map, at, {0, 0}), r, fade(214, 168, 48, 0.12f * p * look.fade));
    painter.dashed(place_all(map, at, rect(-hl, hl, -hw, hw)), true, {1.5f, fade(214, 168, 48, p)}, {4, 3});
  }
  edge_and_cross(painter, map, at, hl, hw, look, {170, 135, 55}, time);
  if (labelled(look, map, tank.length, tank.width, 40, 11))
    in_part(painter, map, at, hl, hw, units::whole_litres(litres) + " L",
            greyed_if(fade(28, 22, 6, look.fade), look.greyed));
}

void draw_scrap_bin(Painter& painter, const ScreenMap& map, const sim::ScrapBin& bin, const sim::Pose& pose, double kg,
                    const StoreLook& look, double time) {
  const sim::Pose at = own_pose(pose, bin.pos, bin.angle);
  const double hl = bin.length / 2, hw = bin.width / 2;
  body(painter, map, at, hl, hw, greyed_if(look.destroyed ? fade(96, 34, 28, look.fade) : fade(52, 50, 48, look.fade), look.greyed));
  const double capacity = bin.scrap_capacity();
  // Guards the division below. A bin without capacity still gets its body, edge and label.
  if (capacity > 0) {
    const Rgba inside = look.destroyed ? times(Rgba{77, 58, 41, 140}, look.fade) : times(Rgba{140, 105, 75, 255}, look.fade);
    const double f = kg / capacity;
    // 30 kg in a bin for 40 gives 0.75. An overfull bin is drawn full, while the label still tells
    // the real kilograms.
    contents(painter, map, at, hl, hw, std::min(0.25 * hw, 0.03), f == f ? std::clamp(f, 0.0, 1.0) : 0.0,
             greyed_if(inside, look.greyed));
  }
  edge_and_cross(painter, map, at, hl, hw, look, {150, 140, 125}, time);
  if (labelled(look, map, bin.length, bin.width, 34, 11))
    in_part(painter, map, at, hl, hw, fmt::format("{} kg", sim::fixed(std::max(kg, 0.0), 0)),
            greyed_if(fade(235, 225, 205, look.fade), look.greyed));
}

// Tries the rounds lying along the rack and across it, and keeps the layout with more slots; a tie
// goes to along. For a 2.0 by 1.0 rack, rounds 0.9 long and 0.1 thick take 0.13 each side by side:
// along gives 2 * 7 = 14, crosswise 1 * 15 = 15, so crosswise wins. In both layouts columns count
// rounds end to end and rows count them side by side.
RackSlots rack_slots(double length, double width, double round_length, double diameter) {
  const double len = std::max(round_length, 0.0), across = 1.3 * std::max(diameter, 0.0);
  auto count = [](double extent, double size) -> std::size_t {
    // A zero, negative or NaN size gives no slots instead of a division by zero.
    if (!(size > 0) || !(extent > 0)) return 0;
    const double n = std::floor(extent / size);
    // Capped before the cast, because converting a double too large for the integer type is
    // undefined. Two capped counts multiply to 1e12, which fits a 64-bit size.
    return n >= 1e6 ? 1000000 : static_cast<std::size_t>(n);
  };
  const RackSlots along{count(length, len), count(width, across), true};
  const RackSlots crosswise{count(width, len), count(length, across), false};
  return crosswise.count() > along.count() ? crosswise : along;
}

// Symbols show how the rack's room is shared out, not the number of rounds; that number appears
// only in the label, from rounds. The order of shares matters, since it sets the order of the
// coloured runs and the colour of the fallback bar.
void draw_rack(Painter& painter, const ScreenMap& map, const sim::AmmoRack& rack, const sim::Pose& pose,
               std::span<const RackShare> shares, std::uint32_t rounds, const StoreLook& look, double time) {
  const sim::Pose at = own_pose(pose, rack.pos, rack.angle);
  const double hl = rack.length / 2, hw = rack.width / 2;
  body(painter, map, at, hl, hw, greyed_if(look.destroyed ? fade(96, 34, 28, look.fade) : fade(46, 54, 48, look.fade), look.greyed));

  double total = 0;
  const RackShare* reference = nullptr;
  const RackShare* first = nullptr;
  for (const RackShare& s : shares) {
    total += std::max(s.share, 0.0);
    if (!(s.share > 0) || s.shell == nullptr) continue;
    if (first == nullptr) first = &s;
    // The longest round present sets the slot size for the whole rack, so every other kind fits
    // its slots lengthwise. Of equally long rounds the later one is taken, and its diameter
    // counts.
    if (reference == nullptr || s.shell->round.stowed.length >= reference->shell->round.stowed.length) reference = &s;
  }
  const double o = std::min(total, 1.0);
  // With no drawable share both sizes are 0, which gives zero slots and leads to the bar below.
  const double len = reference ? std::max(reference->shell->round.stowed.length, 0.0) : 0.0;
  const double dia = reference ? std::max(reference->shell->diameter, 0.0) : 0.0;
  const RackSlots slots = rack_slots(rack.length, rack.width, len, dia);
  const std::size_t n_slots = slots.count();
  // Symbols need slots at least 2.5 wide and rounds at least 5 long on the screen. The test for
  // zero slots also protects the cell divisions further down.
  const bool symbols = static_cast<float>(map.scale * 1.3 * dia) >= 2.5f && n_slots > 0 &&
                       static_cast<float>(map.scale * len) >= 5.0f && n_slots <= max_symbols;
  if (symbols) {
    // Runs of slots, one per share in order, in its warhead's colour.
    std::vector<std::pair<std::size_t, const sim::Shell*>> runs;
    std::size_t given = 0;
    for (const RackShare& s : shares) {
      if (s.shell == nullptr) continue;
      const double wanted = std::round(std::max(s.share, 0.0) * static_cast<double>(n_slots));
      // Limited to the slots still free, because rounding can ask for too many: two shares of 0.5
      // on 15 slots each want 8 and get 8 and 7. This also keeps n_slots - given from wrapping
      // below zero.
      const std::size_t n = std::min(n_slots - given, static_cast<std::size_t>(std::min(wanted, 1e9)));
      if (n > 0) runs.emplace_back(n, s.shell);
      given += n;
    }
    // When every share rounds to nothing, such as 0.02 of 15 slots = 0.3, one round is still shown
    // so that the rack does not look empty.
    if (o > 0 && given == 0 && first != nullptr) runs.emplace_back(1, first->shell);
    // Cells divide the whole rack evenly, so leftover room is spread between the rounds. Crosswise
    // with 1 column and 15 rows, a 2.0 by 1.0 rack has cells of 0.133 by 1.0.
    const double cell_l = rack.length / static_cast<double>(slots.along ? slots.columns : slots.rows);
    const double cell_w = rack.width / static_cast<double>(slots.along ? slots.rows : slots.columns);
    const sim::Vec2 axis = slots.along ? sim::Vec2{1, 0} : sim::Vec2{0, 1};
    // 0.975 is three quarters of the 1.3 diameters each slot allows, which leaves a gap between
    // neighbours. All symbols share this width, whatever their own calibre.
    const float width = std::max(static_cast<float>(0.975 * dia * map.scale), 1.5f);
    const Stroke case_stroke{width, greyed_if(fade(196, 166, 92, look.fade), look.greyed)};
    std::size_t k = 0;
    for (const auto& [n, shell] : runs) {
      const Rgba head = draw::warhead_colour(*shell);
      const Stroke head_stroke{width, greyed_if(fade(head.r, head.g, head.b, look.fade), look.greyed)};
      // k carries on from run to run, so each kind starts in the slot after the last one. A row is
      // filled before the next begins: with 2 columns, k = 5 is column 1, row 2.
      for (std::size_t i = 0; i < n; ++i, ++k) {
        const std::size_t col = k % slots.columns, row = k / slots.columns;
        const std::size_t ix = slots.along ? col : row, iy = slots.along ? row : col;
        const sim::Vec2 c{-hl + (static_cast<double>(ix) + 0.5) * cell_l, -hw + (static_cast<double>(iy) + 0.5) * cell_w};
        // The case spans -0.45 to 0.1 of the length and the head 0.1 to 0.45, so 90 % of the round
        // is drawn and the ends of neighbours stay apart.
        const Point back = draw::place(map, at, c - axis * (0.45 * len));
        const Point mid = draw::place(map, at, c + axis * (0.1 * len));
        const Point tip = draw::place(map, at, c + axis * (0.45 * len));
        painter.line(back, mid, case_stroke);
        painter.line(mid, tip, head_stroke);
      }
    }
  } else if (o > 0) {
    const Rgba base = first ? draw::warhead_colour(*first->shell) : draw::brass;
    // Each channel times 0.7 (the alpha becoming 179), then faded.
    const Rgba colour = times(times(base, 0.7f), look.fade);
    contents(painter, map, at, hl, hw, std::min(0.25 * hw, 0.02), o, greyed_if(colour, look.greyed));
  }
  edge_and_cross(painter, map, at, hl, hw, look, {150, 165, 135}, time);
  if (labelled(look, map, rack.length, rack.width, 40, 14)) {
    const auto alpha = static_cast<std::uint8_t>(std::clamp(150.0f * look.fade, 0.0f, 255.0f));
    in_part(painter, map, at, hl, hw, fmt::format("{} rds", rounds),
            greyed_if(fade(235, 228, 205, look.fade), look.greyed),
            labels::Plate{.fill = Rgba{0, 0, 0, alpha}, .margin = 1.5f, .rounding = 2.0f});
  }
}

namespace {

// A hash of the seed to a number from 0 to 1, both included. It stands in for a random generator:
// the same seed gives the same value in each frame, so puffs and flames move smoothly instead of
// flickering.
float fraction(std::uint32_t seed) {
  std::uint32_t x = seed ^ 0x85ebca6bu;
  x ^= x >> 15;
  x *= 0x2c1b3c6du;
  x ^= x >> 12;
  return static_cast<float>(x & 0xffffu) / 65535.0f;
}

// Clamps first, because casting a float outside the byte's range is undefined.
std::uint8_t alpha_of(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

// Each fire's look is seeded by its index in the span, so a fire that moves to another index
// changes its flame pattern at once. Smoke, glow, flames and core are painted in that order, from
// back to front.
void draw_fires(Painter& painter, const ScreenMap& map, std::span<const sim::Fire> fires, const sim::Pose& pose,
                double time) {
  const float t = static_cast<float>(time);
  const float scale = static_cast<float>(map.scale);
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  for (std::size_t k = 0; k < fires.size(); ++k) {
    const float s = static_cast<float>(std::min(fires[k].strength, 1.0));
    // Also skips a NaN strength, which min passes through.
    if (!(s > 0)) continue;
    const Point c = draw::place(map, pose, fires[k].pos);
    const auto kk = static_cast<std::uint32_t>(k);
    const std::uint32_t smoke_seed = 0xdaa66d2bu + kk * 0x5384540fu;
    const std::uint32_t flame_seed = 0x7a273835u + kk * 0x1d062dd1u;
    for (std::uint32_t j = 0; j < 5; ++j) {
      const float r = fraction(smoke_seed + j * 0x9e3779b9u);
      const float phase = r * 0.2f + 0.35f * t + static_cast<float>(j) / 5.0f;
      // The fractional part is the puff's age from 0 to 1, about 2.9 s per round, with the five
      // puffs spread by fifths. With r = 0.5, t = 3 and j = 1 the phase is 0.1 + 1.05 + 0.2 = 1.35
      // and f is 0.35.
      const float f = phase - std::trunc(phase);
      const float rise = (2 * s + 1.2f) * f * scale;
      // Works in screen axes, where smaller y is higher, so smoke rises up the screen whichever
      // way the vehicle faces.
      const Point at{c.x + 0.8f * rise + 0.15f * std::sin(static_cast<float>(j) + 1.3f * t) * scale, c.y - rise};
      // The puff widens with age while its alpha falls to 0 at f = 1, which hides the jump back to
      // the start.
      painter.disc(at, std::max((0.6f * f + 0.25f + 0.3f * s) * scale, 3.0f),
                   Rgba::from_straight(70, 68, 66, alpha_of((1 - f) * (0.35f * s + 0.25f) * 160.0f)));
    }
    const float big = std::max((0.8f * s + 0.3f) * scale, 7.0f);
    const float q = 0.92f + 0.08f * std::sin(static_cast<float>(k) + 17.0f * t);
    // Discs shrink from 1.25 to about 0.42 of the size, so the faint layers add up towards the
    // centre as a soft glow.
    for (int i = 0; i < 8; ++i) {
      const float v = static_cast<float>(i) / 8.0f;
      painter.disc(c, (1.25f - 0.95f * v) * q * big,
                   Rgba::from_straight(255, static_cast<std::uint8_t>(150 * v + 60), static_cast<std::uint8_t>(60 * v + 20),
                                       alpha_of((0.1f * v + 0.05f) * 255.0f * (0.6f * s + 0.4f))));
    }
    static constexpr Rgba flame[3] = {{200, 86, 20, 200}, {210, 132, 33, 210}, {220, 177, 69, 220}};
    for (std::uint32_t i = 0; i < 11; ++i) {
      const float r = fraction(flame_seed + i * 0x9e3779b9u);
      const float fi = static_cast<float>(i);
      const float a = two_pi * fi / 11.0f + 0.5f * r + 0.25f * std::sin(1.7f * t + fi);
      // Ranges from 0.45 to 1.15 of big; r gives each tongue its own length, pace and starting
      // point.
      const float l = (0.25f * r + 0.45f + 0.45f * (0.5f + 0.5f * std::sin(6 * r + (3 * r + 6) * t))) * big;
      const float w = (0.08f * r + 0.1f) * big;
      const float sway = std::sin(fi + 9 * t);
      const float dx = std::cos(a), dy = std::sin(a);
      const float nx = -dy * w, ny = dx * w;
      const Point b{c.x + 0.15f * big * dx, c.y + 0.15f * big * dy};
      const Point m{c.x + 0.55f * l * dx + 0.3f * sway * nx, c.y + 0.55f * l * dy + 0.3f * sway * ny};
      // Runs up one side, over the tip and down the other. At full sway one side of the middle is
      // only 0.3 of the base half width out, which bends the outline inward, hence the concave
      // fill.
      const std::array<Point, 5> tongue{Point{b.x - nx, b.y - ny}, {m.x - 0.6f * nx, m.y - 0.6f * ny},
                                        {c.x + l * dx, c.y + l * dy}, {m.x + 0.6f * nx, m.y + 0.6f * ny},
                                        {b.x + nx, b.y + ny}};
      painter.fill_concave(tongue, flame[i % 3]);
    }
    painter.disc(c, 0.32f * q * big, Rgba{220, 173, 78, 220});
    painter.disc(c, 0.16f * q * big, Rgba{235, 229, 198, 235});
  }
}

void draw_flash(Painter& painter, const ScreenMap& map, sim::Vec2 pos, double age) {
  // h runs from 0 to 1 over the flash. At 0.35 s it is 0.5: the radius is 1.75 times the map scale
  // and the alphas are halved. A negative age is drawn as the first instant.
  const double h = std::clamp(age / 0.7, 0.0, 1.0);
  const float l = static_cast<float>(1.0 - h);
  const float r = std::max(static_cast<float>(map.scale * (0.5 + 2.5 * h)), 8.0f);
  const Point c = map.to_screen(pos);
  painter.disc(c, r, Rgba::from_straight(255, 120, 30, alpha_of(110 * l)));
  painter.disc(c, 0.65f * r, Rgba::from_straight(255, 200, 90, alpha_of(170 * l)));
  painter.disc(c, 0.3f * r, Rgba::from_straight(255, 255, 230, alpha_of(230 * l)));
  painter.circle(c, 1.15f * r, {2.0f, Rgba::from_straight(255, 240, 200, alpha_of(200 * l))});
}

void turret_mark(Painter& painter, std::optional<std::size_t> store_mount, std::optional<std::size_t> picked_mount,
                 const std::array<Point, 4>& corners) {
  if (!store_mount) return;
  Point centre{0, 0};
  for (const Point& p : corners) centre = {centre.x + p.x / 4, centre.y + p.y / 4};
  // Moves a point by a screen distance; a negative one moves it away from the target. Coinciding
  // points return unchanged, avoiding a division by zero.
  auto toward = [](Point from, Point to, float by) {
    const float dx = to.x - from.x, dy = to.y - from.y, d = std::hypot(dx, dy);
    return d > 0 ? Point{from.x + dx / d * by, from.y + dy / d * by} : from;
  };
  // store_mount holds a value here, so an empty picked_mount never matches.
  if (picked_mount == store_mount) {
    std::array<Point, 4> ring;
    for (std::size_t i = 0; i < 4; ++i) ring[i] = toward(corners[i], centre, -4.0f);
    painter.dashed(ring, true, {2.0f, Rgba{120, 205, 255, 255}}, {6, 4});
  }
  std::size_t top = 0;
  for (std::size_t i = 1; i < 4; ++i)
    if (corners[i].y < corners[top].y) top = i;
  // Sits 9.9 inward from the highest corner, the earlier one on a tie: corner (100, 50) with
  // centre (100, 90) puts it at (100, 59.9).
  const Point badge = toward(corners[top], centre, 9.9f);
  constexpr Rgba dark{12, 14, 12, 255};
  painter.disc(badge, 4.5f, Rgba{150, 125, 235, 255});
  painter.circle(badge, 4.5f, {1.0f, dark});
  painter.line(badge, {badge.x + 7.2f, badge.y}, {2.025f, dark});
}

}  // namespace client::stores_draw
