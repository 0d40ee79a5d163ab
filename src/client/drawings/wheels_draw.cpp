/*
 * Paints wheels from above through one shared routine, `draw_tyre`, which turns pressure, damage
 * and selection into fill, edge, tread and hub. `draw_unit_wheels` calls it with each wheel's
 * running status and adds rings for work and inflation; `draw_design_wheel` lays the steering lock
 * underneath first. `draw_turning_circle` stands apart and works from the vehicle's turning
 * figures. Nothing is kept between calls, and later shapes cover earlier ones, so the order of the
 * paint calls is the layering.
 */
#include "client/drawings/wheels_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "sim/vehicle/running.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::wheels_draw {

using draw::fade;
using draw::Point;
using draw::Rgba;
using draw::Stroke;

namespace {

Rgba pick(bool grey, Rgba plain, Rgba greyed) { return grey ? greyed : plain; }
// The colour's own alpha is not used; `f` alone sets how opaque the result is.
Rgba faded(Rgba c, float f) { return fade(c.r, c.g, c.b, f); }

std::array<sim::Vec2, 4> footprint(sim::Vec2 pos, double angle, double hl, double hw) {
  return draw::box(pos, angle, hl, hw);
}


}  // namespace

void draw_tyre(Painter& painter, const ScreenMap& map, const sim::Pose& pose, const sim::Wheel& wheel, double steer,
               const TyreLook& look) {
  // NaN is the one value unequal to itself, and `std::clamp` would let it through, so an unknown
  // pressure is drawn as a flat tyre.
  const double p = look.pressure == look.pressure ? std::clamp(look.pressure, 0.0, 1.0) : 0.0;
  const double d = 1 - p;
  const float f = look.fade;
  // A tyre bulges sideways as it empties, by up to a quarter: at pressure 0.2, `d` is 0.8 and the
  // half width grows by a factor of 1.2. The length stays as it is.
  const double hl = wheel.diameter / 2, h = (1 + 0.25 * d) * wheel.width / 2;
  const double angle = wheel.angle + steer;
  const std::vector<Point> outline = draw::place_all(map, pose, footprint(wheel.pos, angle, hl, h));
  const Rgba base = pick(look.greyed, Rgba::opaque(46, 46, 50), Rgba::opaque(27, 29, 33));
  const Rgba red = fade(255, 90, 70, f);
  // A destroyed wheel ends here: dark fill, dashed edge and a cross, with no tread, hub or
  // selection edge. The cross relies on the corners coming in order round the box, so that 0 to 2
  // and 1 to 3 are the diagonals.
  if (look.destroyed) {
    painter.fill_convex(outline, draw::times(base, 0.45f * f));
    painter.dashed(outline, true, {1.5f, red}, {4, 3});
    painter.line(outline[0], outline[2], {1.8f, red});
    painter.line(outline[1], outline[3], {1.8f, red});
    return;
  }
  // The first match wins, so the editor's marks hide the pressure colours: a selected flat tyre
  // keeps the selection edge and shows its state by fill and inner patch. Otherwise 0.1 gives red,
  // 0.9 amber and 0.99 the plain edge.
  const Stroke edge = look.flagged    ? draw::flagged_edge
                      : look.selected ? draw::selected_edge
                      : look.hovered  ? draw::hovered_edge
                      : p < 0.15      ? Stroke{1.8f, red}
                      : d > 0.02      ? Stroke{1.5f, fade(255, 190, 80, f)}
                                      : Stroke{1.0f, faded(pick(look.greyed, Rgba::opaque(130, 134, 142),
                                                                Rgba::opaque(55, 58, 63)), f)};
  Rgba fill = base;
  if (d > 0.02) {
    // The fill moves towards brown by at most 60 percent, so an empty tyre keeps some of its base:
    // red then goes from 46 to 46 + 56 * 0.6, rounded to 80.
    const double t = std::min(0.6 * d, 1.0);
    auto toward = [t](std::uint8_t from, double to) {
      return static_cast<std::uint8_t>(std::clamp(std::round(from + (to - from) * t), 0.0, 255.0));
    };
    fill = Rgba::opaque(toward(base.r, 102), toward(base.g, 76), toward(base.b, 32));
  }
  painter.polygon(outline, faded(fill, f), edge);
  // The wheel's own frame, x along its rolling direction with steering included, so the tread bars
  // turn with the tyre.
  const sim::Pose own = pose.then(sim::Pose{wheel.pos, angle});
  // Tread is left out when bars 0.09 apart would be closer than 3 on the screen, that is below a
  // scale of about 33, where they would run together.
  if (0.09 * map.scale >= 3) {
    // The spacing is stretched to divide the tyre evenly: a diameter of 1.0 gives 11 parts and 10
    // bars, none on the outline. The cap in the loop bounds the work for an absurd diameter.
    const int n = std::max(static_cast<int>(std::floor(wheel.diameter / 0.09)), 2);
    const Rgba tread = pick(look.greyed, Rgba::opaque(98, 98, 104), Rgba::opaque(45, 46, 51));
    const Stroke s{1.0f, draw::times(tread, static_cast<float>(0.75 * p + 0.25) * f)};
    for (int i = 1; i < n && i < 100000; ++i) {
      const double x = i * wheel.diameter / n - hl;
      painter.line(draw::place(map, own, {x, -0.85 * h}), draw::place(map, own, {x, 0.85 * h}), s);
    }
  }
  // These are half sizes, so the patch marking a nearly empty tyre covers 0.6 of its length and
  // 0.7 of its nominal width.
  if (p < 0.15)
    painter.polygon(draw::place_all(map, pose, footprint(wheel.pos, angle, 0.3 * wheel.diameter, 0.35 * wheel.width)),
                    faded(pick(look.greyed, Rgba::opaque(150, 156, 166), Rgba::opaque(62, 65, 71)), f), {1.2f, red});
  const Point hub = draw::place(map, pose, wheel.pos);
  // The limits keep the hub visible when zoomed out and small when zoomed in; a width of 0.3 at
  // scale 50 gives 3.3, inside them.
  const float r = std::clamp(static_cast<float>(0.22 * wheel.width * map.scale), 1.5f, 6.0f);
  const Rgba hub_colour = faded(pick(look.greyed, Rgba::opaque(200, 206, 216), Rgba::opaque(79, 82, 88)), f);
  // A filled hub marks a driven wheel, an open one a wheel that only rolls.
  if (wheel.driven)
    painter.disc(hub, r, hub_colour);
  else
    painter.circle(hub, r, {1.0f, hub_colour});
}

void draw_unit_wheels(Painter& painter, const ScreenMap& map, const sim::Unit& unit,
                      std::span<const sim::WheelStatus> statuses, float f) {
  const auto& wheels = unit.vehicle.wheels;
  const float scale = static_cast<float>(map.scale);
  for (std::size_t i = 0; i < statuses.size() && i < wheels.size(); ++i) {
    const sim::WheelStatus& s = statuses[i];
    const sim::Wheel& w = wheels[i];
    draw_tyre(painter, map, unit.pose, w, s.steer,
              {.pressure = s.pressure, .fade = f, .destroyed = s.condition == sim::WheelCondition::Destroyed});
    // Zoomed out this far, only the tyre is drawn, without the rings and text.
    if (scale < 20) continue;
    const Point c = draw::place(map, unit.pose, w.pos);
    // Slightly wider than the tyre's half length of 0.5 diameters, so the ring clears its ends: a
    // diameter of 1 at scale 30 gives 18.6 against 15.
    const float big = std::clamp(0.62f * static_cast<float>(w.diameter) * scale, 6.0f, 60.0f);
    if (s.workers > 0) painter.circle(c, big, {2.0f, fade(110, 220, 130, 0.8f * f)});
    const bool inflating = s.condition == sim::WheelCondition::Inflating;
    if (inflating || s.condition == sim::WheelCondition::Unpowered) {
      const Rgba colour = inflating ? fade(120, 200, 255, f) : fade(255, 190, 80, f);
      const double share = s.pressure == s.pressure ? std::clamp(s.pressure, 0.0, 1.0) : 0.0;
      std::array<Point, 33> arc;
      for (std::size_t k = 0; k < arc.size(); ++k) {
        // The arc begins at the top and, as screen y grows downwards, runs clockwise; a share of
        // 0.25 ends at the right-hand side. Its 33 points make 32 steps, and the radius of `big` +
        // 3 keeps it outside the workers' ring.
        const double a = -sim::half_pi + sim::two_pi * share * static_cast<double>(k) / 32.0;
        arc[k] = {c.x + (big + 3) * static_cast<float>(std::cos(a)), c.y + (big + 3) * static_cast<float>(std::sin(a))};
      }
      painter.polyline(arc, false, {3.0f, colour});
      if (scale >= 40)
        painter.text({c.x, c.y + big + 8}, {painter::Across::Centre, painter::Down::Top}, 11.0f, colour,
                     fmt::format("{} %", sim::fixed(s.pressure * 100.0, 0)));
    }
  }
}

void draw_design_wheel(Painter& painter, const ScreenMap& map, const sim::Wheel& wheel, bool show_steering,
                       const TyreLook& look) {
  const bool steering = show_steering && wheel.steered;
  // Drawn before the tyre, so that the tyre lies over the two dashed outlines at full lock.
  if (steering) {
    const Stroke s{1.0f, draw::times(pick(look.greyed, Rgba::opaque(150, 200, 255), Rgba::opaque(62, 80, 101)),
                                     0.55f * look.fade)};
    for (const double turn : {wheel.lock, -wheel.lock})
      painter.dashed(draw::place_all(map, {}, footprint(wheel.pos, wheel.angle + turn, wheel.diameter / 2, wheel.width / 2)),
                     true, s, {3, 3});
    std::array<Point, 17> arc;
    for (std::size_t k = 0; k < arc.size(); ++k) {
      // Sweeps the tyre's front end from one lock to the other: a lock of 0.6 radians goes from
      // -0.6 to 0.6 about the wheel's angle in steps of 0.075, with k = 8 straight ahead.
      const double a = wheel.angle - wheel.lock + 2 * wheel.lock * static_cast<double>(k) / 16.0;
      arc[k] = map.to_screen(wheel.pos + sim::Vec2{std::cos(a), std::sin(a)} * (wheel.diameter / 2));
    }
    painter.polyline(arc, false, {1.2f, s.colour});
  }
  draw_tyre(painter, map, {}, wheel, 0.0, look);
  if (steering && map.scale >= 30)
    painter.text(map.to_screen(wheel.pos + sim::Vec2{std::cos(wheel.angle), std::sin(wheel.angle)} *
                                               (wheel.diameter / 2 + 0.12)),
                 {painter::Across::Centre, painter::Down::Centre}, 10.0f,
                 pick(look.greyed, Rgba::opaque(150, 200, 255), Rgba::opaque(62, 80, 101)),
                 fmt::format("{}°", sim::fixed(wheel.lock * sim::degrees_per_radian, 0)));
}

void draw_turning_circle(Painter& painter, const ScreenMap& map, const sim::Turning& turning) {
  const double r = turning.min_radius;
  // Nothing is drawn where no such circle exists: no curvature, an infinite radius, a vehicle that
  // pivots or one with differential steering. The negated test stops a NaN curvature too.
  if (!(turning.curvature > 0) || !std::isfinite(r) || turning.pivots ||
      turning.steering == sim::SteeringKind::Differential)
    return;
  // The circle's centre lies one minimum radius along +y from this reference point, so a single
  // side is shown.
  const sim::Vec2 reference{turning.pivot_x, turning.centre_y};
  const sim::Vec2 c{reference.x, reference.y + r};
  auto ring = [&](double radius) {
    // The last of the 97 points falls on the first, after 96 steps, so the ring closes although it
    // is painted as an open line.
    std::array<Point, 97> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double a = sim::two_pi * static_cast<double>(i) / 96.0;
      points[i] = map.to_screen(c + sim::Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
  };
  const double diameter = turning.swept_diameter;
  // The dashed ring is the ground the whole vehicle sweeps, the plain one the path of the
  // reference point: a radius of 6 with a swept diameter of 14 gives rings of 7 and 6.
  painter.dashed(ring(diameter / 2), false, {1.3f, Rgba{94, 116, 140, 140}}, {8, 6});
  painter.polyline(ring(r), false, {1.0f, Rgba{51, 63, 77, 77}});
  const Point centre = map.to_screen(c);
  painter.disc(centre, 3.0f, Rgba{119, 147, 179, 179});
  painter.line(centre, map.to_screen(reference), {1.0f, Rgba{68, 84, 102, 102}});
  const Point low = map.to_screen(c - sim::Vec2{0, diameter / 2});
  painter.text({low.x, low.y + 4}, {painter::Across::Centre, painter::Down::Top}, 12.0f, Rgba{170, 210, 255, 255},
               fmt::format("turning circle {} m", sim::fixed(diameter, 1)));
}

}  // namespace client::wheels_draw
