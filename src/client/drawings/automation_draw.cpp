/*
 * Draws loader arms, rounds and cart rails, both for units in a world and for designs. The unit
 * functions read live arm and cart status and place shapes by the unit's pose; the design
 * functions pass an empty pose and pick colours from an ArmLook. Both share the helpers for booms,
 * pedestals and tracks, so a change there shows in both. Nothing is kept between calls, and the
 * order of painter calls decides what lies on top.
 */
#include "client/drawings/automation_draw.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "client/editor/automation.hpp"
#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "sim/automation/automation.hpp"
#include "sim/automation/reach.hpp"
#include "sim/automation/status.hpp"
#include "sim/shell/shell.hpp"
#include "sim/unit/unit.hpp"
#include "sim/core/angles.hpp"
#include "sim/core/format.hpp"

namespace client::automation_draw {

using draw::fade;
using draw::times;

namespace {

Rgba rgb(Rgba c, float f) { return fade(c.r, c.g, c.b, f); }

// r, g, b times 0.6 with alpha 153: what an arm or rail that fails its check is drawn in.
Rgba invalid_look(Rgba c) {
  // The cast truncates, so adding 0.5 rounds to nearest: 206 gives 123.6, then 124.1, then 124.
  auto k = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * 0.6f + 0.5f, 0.0f, 255.0f)); };
  return {k(c.r), k(c.g), k(c.b), 153};
}

// The first match in gun order wins. The pointer leads into the vehicle's own rounds, so it must
// not outlive them; null means no gun has that round, and draw_round then falls back to a default
// size and a grey head.
const sim::Shell* shell_named(const sim::Vehicle& v, std::string_view name) {
  for (const sim::CompiledGun& g : v.guns)
    for (const sim::Shell& s : g.rounds)
      if (s.name == name) return &s;
  return nullptr;
}

// Points along a polyline at distances that never go back, walked once.
class Walker {
 public:
  explicit Walker(std::span<const sim::Vec2> points) : points_(points) {}
  // Distances must not decrease from call to call, because i_ and base_ move forward only. On
  // (0,0), (1,0), (1,2), at(0.5) gives (0.5,0), and at(2) moves base_ to 1 and gives (1,1). Asking
  // for 0.5 again would now run backwards off the second segment to (1,-0.5).
  sim::Vec2 at(double s) {
    if (points_.empty()) return {0, 0};
    if (s < 0) s = 0;
    while (i_ + 1 < points_.size()) {
      const double l = sim::geom::length(points_[i_ + 1] - points_[i_]);
      // Segments of zero length are passed over, which also keeps the division valid.
      if (l > 0 && s <= base_ + l) return points_[i_] + (points_[i_ + 1] - points_[i_]) * ((s - base_) / l);
      base_ += l > 0 ? l : 0.0;
      ++i_;
    }
    // A distance past the end gives the last point.
    return points_.back();
  }

 private:
  // The points are borrowed and must outlive the walker.
  std::span<const sim::Vec2> points_;
  std::size_t i_ = 0;
  // Length of the segments before i_, so s - base_ is the distance into the current one.
  double base_ = 0;
};

constexpr draw::Anchor centre_bottom{painter::Across::Centre, painter::Down::Bottom};

}  // namespace

// Returns n + 1 points with both ends included, or none when n is 0, which would otherwise divide
// by zero. A full turn therefore repeats its first point, and can be drawn as an open line without
// leaving a gap.
std::vector<Point> arc_points(const ScreenMap& map, const sim::Pose& pose, sim::Vec2 centre, double start,
                              double span, std::size_t n, double radius) {
  std::vector<Point> out;
  if (n == 0) return out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double a = start + span * static_cast<double>(i) / static_cast<double>(n);
    out.push_back(draw::place(map, pose, centre + sim::Vec2{std::cos(a), std::sin(a)} * radius));
  }
  return out;
}

void draw_pedestal(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm, const sim::Pose& pose, Rgba fill,
                   Stroke stroke) {
  const std::vector<Point> p = draw::place_all(map, pose, arm.pedestal_outline());
  // The pedestal outline has to be convex for this fill.
  painter.fill_convex(p, fill);
  // Zero width or an all-zero colour stands for no outline.
  if (stroke.width > 0 && !(stroke.colour == Rgba{0, 0, 0, 0})) painter.polyline(p, true, stroke);
}

void draw_boom(Painter& painter, const ScreenMap& map, const sim::Pose& pose, sim::Vec2 base, sim::Vec2 tip,
               Rgba colour, bool dashed) {
  const Point b = draw::place(map, pose, base), p = draw::place(map, pose, tip);
  // The boom is 0.06 m thick on screen within limits: at 50 px per metre it is 3 px, below 25 it
  // stays at 1.5 px, and from about 117 it stays at 7 px.
  const float w = std::clamp(0.06f * static_cast<float>(map.scale), 1.5f, 7.0f);
  if (dashed) {
    const std::array<Point, 2> boom{b, p};
    painter.dashed(boom, false, {0.6f * w, colour}, {5, 4});
  } else {
    painter.line(b, p, {w, colour});
  }
  painter.disc(b, 0.9f * w, colour);
  const float dx = p.x - b.x, dy = p.y - b.y, l = std::hypot(dx, dy);
  // A boom of 2 px or less gets no fingers, and neither does a NaN length, which the negated test
  // catches. It also keeps the divisions by l below away from zero.
  if (!(l > 2.0f)) return;
  // u runs along the boom on screen and n across it.
  const float ux = dx / l, uy = dy / l, nx = -uy, ny = ux;
  const float g = std::clamp(0.07f * static_cast<float>(map.scale), 2.5f, 9.0f);
  const Stroke finger{std::max(0.55f * w, 1.2f), colour};
  // Each finger goes sideways from the tip to a knuckle, then forward, which makes an open claw.
  // With g at 4 the knuckles lie 4 px to either side and the fingers run 3.6 px on.
  for (const float side : {-1.0f, 1.0f}) {
    const Point knuckle{p.x + side * g * nx, p.y + side * g * ny};
    painter.line(p, knuckle, finger);
    painter.line(knuckle, {knuckle.x + 0.9f * g * ux, knuckle.y + 0.9f * g * uy}, finger);
  }
}

void draw_round(Painter& painter, double scale, Point at, Point direction, const sim::Shell* shell,
                std::uint32_t count, float f) {
  const double length = shell ? shell->round.stowed.length : 0.5;
  // The fallback is divided by 1.3 because the drawn thickness is multiplied by it below, giving
  // 0.075 m. At 100 px per metre an unknown round is thus 50 px long and 7.5 px thick.
  const double thick = shell ? shell->diameter : 0.075 / 1.3;
  const float l = std::max(static_cast<float>(length * scale), 6.0f);
  const float t = std::max(static_cast<float>(1.3 * thick * scale), 3.0f);
  float dx = direction.x, dy = direction.y;
  const float dl = std::hypot(dx, dy);
  // Just the angle of `direction` counts, not its length. Without a usable one, such as a hand
  // lying on its pivot, the round points right.
  if (dl <= 0.001f) {
    dx = 1;
    dy = 0;
  } else {
    dx /= dl;
    dy /= dl;
  }
  const Rgba head = shell ? draw::warhead_colour(*shell) : Rgba::opaque(200, 200, 200);
  // Case and head meet a tenth of the length past the middle. For 50 px the case runs from -25 to
  // 5 and the head from 5 to 25, measured from `at`.
  const Point mid{at.x + 0.1f * l * dx, at.y + 0.1f * l * dy};
  painter.line({at.x - 0.5f * l * dx, at.y - 0.5f * l * dy}, mid, {t, fade(196, 166, 92, f)});
  painter.line(mid, {at.x + 0.5f * l * dx, at.y + 0.5f * l * dy}, {t, rgb(head, f)});
  if (count > 1)
    painter.text({at.x, at.y - (2 + t)}, centre_bottom, 10.0f, fade(220, 226, 236, f), fmt::format("x{}", count));
}

void draw_unit_arms(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float f) {
  const sim::Vehicle& v = unit.vehicle;
  for (std::size_t a = 0; a < v.arms.size(); ++a) {
    const std::optional<sim::ArmStatus> status = unit.arm_status(a);
    // An arm without a status is left out altogether.
    if (!status) continue;
    const sim::LoaderArm& arm = v.arms[a];
    const Rgba boom = status->broken                               ? fade(235, 90, 70, f)
                      : status->phase == sim::ArmPhase::stalled ? fade(130, 134, 142, f)
                                                                  : fade(196, 206, 222, f);
    // The boom goes first so that the pedestal covers its root; the cross of a broken arm and the
    // held round come later and lie over both.
    draw_boom(painter, map, unit.pose, status->pos, status->hand, boom, status->broken);
    // A copy is moved to the live position, which leaves the unit's compiled arm untouched while
    // its outline is built for where the arm is now.
    sim::LoaderArm placed = arm;
    placed.pos = status->pos;
    if (status->broken)
      draw_pedestal(painter, map, placed, unit.pose, fade(90, 40, 34, f), {1.5f, fade(235, 90, 70, f)});
    else
      draw_pedestal(painter, map, placed, unit.pose, fade(64, 72, 86, f), {1.2f, fade(160, 176, 200, f)});
    const Point c = draw::place(map, unit.pose, status->pos);
    if (status->broken) {
      // Half the cross's side is 0.8 of the pedestal's half width, and at least 2.4 px so that it
      // still shows when zoomed out.
      const float s = 0.8f * std::max(static_cast<float>(arm.rating().pedestal_half_width * map.scale), 3.0f);
      const Stroke red{1.8f, fade(235, 90, 70, f)};
      painter.line({c.x - s, c.y - s}, {c.x + s, c.y + s}, red);
      painter.line({c.x - s, c.y + s}, {c.x + s, c.y - s}, red);
    }
    if (status->holding) {
      const Point tip = draw::place(map, unit.pose, status->hand);
      // The round is centred on the hand and lies along the line from pivot to hand, both taken in
      // screen coordinates, so the unit's heading is already in it.
      draw_round(painter, map.scale, tip, {tip.x - c.x, tip.y - c.y}, shell_named(v, status->holding->first),
                 status->holding->second, f);
    }
  }
}

void draw_design_arm(Painter& painter, const ScreenMap& map, const sim::LoaderArm& arm, ArmLook look) {
  const float s = look.strength;
  const double hw = arm.rating().pedestal_half_width;
  // With a strength of zero the reach area is left out and just the arm itself is drawn.
  if (s > 0) {
    const Rgba a = look.greyed ? Rgba::opaque(52, 77, 101) : Rgba::opaque(120, 190, 255);
    const Rgba fill = times(a, 0.07f * s), line = times(a, 0.85f * s);
    const Point pivot = map.to_screen(arm.pos);
    // A full turn has no straight edges, so it takes a disc and a rim. The small tolerance lets an
    // angle that rounding left just short of a full turn count as one.
    if (arm.arc >= sim::two_pi - 1e-9) {
      painter.disc(pivot, static_cast<float>(arm.reach * map.scale), fill);
      painter.dashed(arc_points(map, {}, arm.pos, 0.0, sim::two_pi, 96, arm.reach), false, {1.3f, line}, {6, 4});
    } else {
      // The rim has 96 steps to a full turn, so a quarter turn gets 24. At least two are kept for
      // a very narrow arc.
      const std::size_t n =
          std::max(static_cast<std::size_t>(std::ceil(std::fabs(arm.arc) / sim::two_pi * 96.0)), std::size_t{2});
      // The facing is the middle of the arc, so the rim starts half the arc before it.
      const std::vector<Point> rim = arc_points(map, {}, arm.pos, arm.facing - arm.arc / 2, arm.arc, n, arm.reach);
      std::vector<Point> fan{pivot};
      fan.insert(fan.end(), rim.begin(), rim.end());
      std::vector<std::uint32_t> triangles;
      // Point 0 is the pivot and the rim follows it. Two steps make four points and the triangles
      // 0-1-2 and 0-2-3. A mesh also fills arcs wider than half a turn, which are not convex.
      for (std::uint32_t i = 1; i < fan.size() - 1; ++i) triangles.insert(triangles.end(), {0u, i, i + 1});
      painter.fill_mesh(fan, triangles, fill);
      painter.dashed(rim, false, {1.3f, line}, {6, 4});
      painter.line(pivot, rim.front(), {1.3f, line});
      painter.line(pivot, rim.back(), {1.3f, line});
    }
  }
  Rgba boom = look.greyed ? Rgba::opaque(77, 82, 90) : Rgba::opaque(196, 206, 222);
  Rgba fill = look.greyed ? Rgba::opaque(33, 37, 45) : Rgba::opaque(64, 72, 86);
  Rgba plain = look.greyed ? Rgba::opaque(65, 72, 83) : Rgba::opaque(160, 176, 200);
  // This works on the colours chosen above, so an arm both greyed and invalid shows both effects.
  if (look.invalid) {
    boom = invalid_look(boom);
    fill = invalid_look(fill);
    plain = invalid_look(plain);
  }
  // Comes after the invalid look and so replaces it on boom and outline; the fill keeps its
  // colour.
  if (look.preview) boom = plain = Rgba::opaque(110, 200, 255);
  // The hand is drawn midway between the pedestal's edge and full reach: a half width of 0.1 and a
  // reach of 1.5 put it 0.8 m out.
  const sim::Vec2 tip = arm.pos + sim::Vec2{std::cos(arm.facing), std::sin(arm.facing)} * ((hw + arm.reach) / 2);
  draw_boom(painter, map, {}, arm.pos, tip, boom, look.invalid);
  // Flagged beats selected, which beats hovered. The invalid and preview colours reach the edge
  // through `plain` alone, so the other states hide them there.
  const Stroke edge = look.flagged    ? draw::flagged_edge
                      : look.selected ? draw::selected_edge
                      : look.hovered  ? Stroke{2.0f, Rgba{217, 217, 217, 217}}
                                      : Stroke{1.2f, plain};
  draw_pedestal(painter, map, arm, {}, fill, edge);
  // Names need at least 40 px per metre, and invalid or previewed arms go without.
  if (!look.invalid && !look.preview && map.scale >= 40) {
    const Point p = map.to_screen(arm.pos);
    // Screen y grows downwards, so adding the half width gives the pedestal's lower edge, and the
    // name hangs 3 px below it.
    const Point foot{p.x, p.y + static_cast<float>(hw * map.scale)};
    labels::put(painter, {.text = arm.name,
                          .size = 11.0f,
                          .colour = look.greyed ? draw::greyed_name_colour : draw::name_colour,
                          .anchor = foot,
                          .at = {foot.x, foot.y + 3},
                          .side = {painter::Across::Centre, painter::Down::Top},
                          .priority = labels::priority::name});
  }
}

void draw_arm_touches(Painter& painter, const ScreenMap& map, const EditorState& editor, std::size_t arm_index,
                      std::span<const automation::Touch> touches, std::span<const TurretTouch> turret_touches) {
  // An index past the design's arms draws nothing, turret touches included.
  if (arm_index >= editor.design.arms.size()) return;
  const sim::LoaderArm& arm = editor.design.arms[arm_index];
  const sim::Vehicle& v = editor.compiled.vehicle;
  const float r = std::clamp(0.06f * static_cast<float>(map.scale), 4.0f, 10.0f);
  const Point pivot = map.to_screen(arm.pos);
  for (const automation::Touch& t : touches) {
    const bool to_arm = std::holds_alternative<sim::Spot::Arm>(t.spot.value);
    const Rgba c = to_arm ? Rgba::opaque(205, 150, 255) : Rgba::opaque(110, 225, 135);
    const Point p = map.to_screen(t.point);
    const std::array<Point, 2> reach{pivot, p};
    Rgba dim = fade(c.r, c.g, c.b, 0.8f);
    // Alpha is set outright after the fade: 204 is 0.8 of 255, and the 89 used below is 0.35 of
    // it.
    dim.a = 204;
    painter.dashed(reach, false, {1.5f, dim}, {4, 3});
    if (const auto* rack = std::get_if<sim::Spot::Rack>(&t.spot.value)) {
      // The touch counts racks in the compiled vehicle, while rack_placed looks in the design, so
      // the number is translated through the compiled rack's index. A number past the compiled
      // racks is used as it stands.
      const std::size_t index = rack->rack < v.racks.size() ? v.racks[rack->rack].index : rack->rack;
      // When no placement is found the outline is left out, but the dot at the touch point is
      // still drawn.
      if (const auto placed = carried::rack_placed(editor.design, index))
        painter.polyline(
            draw::place_all(map, {}, draw::box(placed->pos, placed->angle, placed->length / 2, placed->width / 2)),
            true, {2.5f, c});
      painter.disc(p, 0.5f * r, c);
    } else if (to_arm) {
      Rgba faint = fade(c.r, c.g, c.b, 0.35f);
      faint.a = 89;
      painter.fill_rect({p.x - r, p.y - r}, {p.x + r, p.y + r}, 0.0f, faint);
      painter.rect({p.x - r, p.y - r}, {p.x + r, p.y + r}, 0.0f, {2.0f, c});
    } else {
      painter.circle(p, 1.3f * r, {2.5f, c});
    }
  }
  for (const TurretTouch& t : turret_touches) {
    // The gun is checked before its mount is read, so neither lookup leaves its list.
    if (t.gun >= v.guns.size() || v.guns[t.gun].mount >= v.mounts.size()) continue;
    // `from` and `to` are offsets from the centre of the mount's traverse, so that centre is added
    // to each sample.
    const double rest = v.mounts[v.guns[t.gun].mount].traverse.centre;
    std::vector<Point> sweep;
    // Forty equal steps need 41 points to include both ends. From 0 to 1, sample 10 lies at rest +
    // 0.25.
    sweep.reserve(41);
    for (int i = 0; i <= 40; ++i)
      sweep.push_back(map.to_screen(sim::automation::breech_point(v, t.gun, rest + t.from + i * (t.to - t.from) / 40)));
    painter.polyline(sweep, false, {4.0f, Rgba{204, 160, 72, 204}});
  }
}

// Moves the line sideways by d while keeping the number of points. Positive d goes to the (-y, x)
// side of the direction of travel: a line along +x with d = 0.06 moves to y = 0.06. Fewer than two
// points have no direction and come back unchanged.
std::vector<sim::Vec2> offset_line(std::span<const sim::Vec2> points, double d) {
  std::vector<sim::Vec2> out(points.begin(), points.end());
  const std::size_t n = points.size();
  if (n < 2) return out;
  auto normal = [&](std::size_t i) {  // of the segment from point i to i + 1
    const sim::Vec2 e = points[i + 1] - points[i];
    const double l = sim::geom::length(e);
    // Two points in the same place would divide by zero, so they get a fixed normal.
    return l < 1e-12 ? sim::Vec2{0, 1} : sim::Vec2{-e.y / l, e.x / l};
  };
  for (std::size_t i = 0; i < n; ++i) {
    sim::Vec2 m;
    if (i == 0) {
      m = normal(0);
    } else if (i == n - 1) {
      m = normal(n - 2);
    } else {
      const sim::Vec2 in = normal(i - 1), outn = normal(i);
      m = in + outn;
      const double l = sim::geom::length(m);
      // Where the line turns straight back the two normals cancel out, and the incoming one is
      // used.
      m = l <= 1e-9 ? in : m * (1.0 / l);
      // Lengthens the corner's offset so that both neighbouring segments stay d away from the
      // original. For a right angle with normals (0,1) and (-1,0), m goes from (-0.71, 0.71) to
      // (-1, 1). The floor of 0.3 holds sharp corners to about 3.3 times d.
      m = m * (1.0 / std::max(m.x * in.x + m.y * in.y, 0.3));
    }
    out[i] = points[i] + m * d;
  }
  return out;
}

void draw_track(Painter& painter, const ScreenMap& map, std::span<const sim::Vec2> points, const sim::Pose& pose,
                Rgba rail, Rgba tie, bool dashed) {
  const float w = std::clamp(0.02f * static_cast<float>(map.scale), 1.0f, 3.0f);
  const double length = draw::polyline_length(points);
  // Ties appear once 0.1 m covers at least 4 px. The finite check matters because the loop below
  // would not end on an infinite length.
  if (0.1 * map.scale >= 4 && points.size() >= 2 && length > 0.05 && std::isfinite(length)) {
    // Ties every 0.1 m, spread out evenly on a rail that would need more
    // than `max_ties` of them.
    const double step = std::max(0.1, length / static_cast<double>(max_ties));
    // Three walkers, since a Walker cannot go back: each gets its own rising distances, behind, at
    // and ahead of the tie.
    Walker back(points), here(points), ahead(points);
    const Stroke stroke{1.6f * w, tie};
    // Starting half a step in leaves equal margins at both ends: 1 m of rail has ties from 0.05 to
    // 0.95.
    for (double s = step / 2; s < length; s += step) {
      const sim::Vec2 p = here.at(s);
      // The direction comes from a chord of up to 2 cm around the tie, so one close to a corner is
      // turned between the two segments. The limits hold the chord on the rail at its ends.
      const sim::Vec2 e = ahead.at(std::min(s + 0.01, length)) - back.at(std::max(s - 0.01, 0.0));
      const double l = sim::geom::length(e);
      // 0.075 m to each side makes a tie 0.15 m long, reaching a little past the rails at 0.06 m.
      const sim::Vec2 n = l < 1e-12 ? sim::Vec2{0, 0.075} : sim::Vec2{-e.y / l, e.x / l} * 0.075;
      painter.line(draw::place(map, pose, p - n), draw::place(map, pose, p + n), stroke);
    }
  }
  if (points.size() < 2) return;
  // The two rails lie 0.12 m apart and are drawn after the ties, so they run over them.
  for (const double side : {-0.06, 0.06}) {
    const std::vector<Point> line = draw::place_all(map, pose, offset_line(points, side));
    if (dashed)
      painter.dashed(line, false, {w, rail}, {5, 4});
    else
      painter.polyline(line, false, {rail == Rgba{0, 0, 0, 0} ? 0.0f : w, rail});
  }
}

void draw_unit_rails(Painter& painter, const ScreenMap& map, const sim::Unit& unit, float f) {
  const sim::Vehicle& v = unit.vehicle;
  const float scale = static_cast<float>(map.scale);
  for (std::size_t i = 0; i < v.rails.size(); ++i) {
    const sim::CompiledRail& rail = v.rails[i];
    const std::optional<sim::CartStatus> cart = unit.cart_status(i);
    // A rail without a cart status counts as unbroken; its track and stops are still drawn before
    // the loop moves on.
    const bool broken = cart && cart->broken;
    const std::span<const sim::Vec2> points = rail.rail.points;
    draw_track(painter, map, points, unit.pose, broken ? fade(235, 90, 70, f) : fade(150, 156, 170, f),
               fade(92, 84, 70, f), broken);
    const float ring = std::clamp(0.035f * scale, 1.5f, 6.0f);
    for (const double s : rail.stop_distances)
      painter.circle(draw::place(map, unit.pose, draw::point_along(points, s)), ring,
                     {1.2f, fade(200, 206, 216, 0.7f * f)});
    if (!cart) continue;
    const sim::Vec2 p = draw::point_along(points, cart->at);
    // The cart is turned along the line between points 0.02 m either side of it. If those coincide
    // it faces +x.
    sim::Vec2 d = draw::point_along(points, cart->at + 0.02) - draw::point_along(points, cart->at - 0.02);
    const double l = sim::geom::length(d);
    d = l <= 1e-9 ? sim::Vec2{1, 0} : d * (1.0 / l);
    const sim::Vec2 n{-d.y, d.x};
    // The corners go round the cart in order, 0.28 m by 0.204 m. The cross for a broken cart
    // relies on that order, with 0-2 and 1-3 as its diagonals.
    const std::array<sim::Vec2, 4> corners{p - d * 0.14 - n * 0.102, p + d * 0.14 - n * 0.102, p + d * 0.14 + n * 0.102,
                                           p - d * 0.14 + n * 0.102};
    const std::vector<Point> box = draw::place_all(map, unit.pose, corners);
    painter.polygon(box, broken ? fade(96, 40, 32, f) : fade(120, 128, 104, f), {1.2f, fade(200, 206, 176, f)});
    if (cart->load) {
      // A point one metre ahead is placed through the same map and pose, so the difference gives
      // the load's direction on screen.
      const Point at = draw::place(map, unit.pose, p), ahead = draw::place(map, unit.pose, p + d);
      draw_round(painter, map.scale, at, {ahead.x - at.x, ahead.y - at.y}, shell_named(v, cart->load->first),
                 cart->load->second, f);
    }
    if (broken) {
      const Stroke red{1.5f, fade(235, 90, 70, f)};
      painter.line(box[0], box[2], red);
      painter.line(box[1], box[3], red);
    }
  }
}

void draw_design_rail(Painter& painter, const ScreenMap& map, const sim::Rail& rail, ArmLook look,
                      std::optional<std::span<const sim::StopReach>> reaches, std::optional<std::size_t> selected_point) {
  Rgba plain = look.greyed ? Rgba{62, 65, 73, 255} : Rgba{150, 156, 170, 255};
  Rgba tie = look.greyed ? Rgba{43, 41, 39, 255} : Rgba{92, 84, 70, 255};
  if (look.invalid) {
    plain = invalid_look(plain);
    tie = invalid_look(tie);
  }
  // Same precedence as for arms: the invalid colour shows on the rails just when none of the three
  // states holds, though the ties keep it in every case.
  const Rgba colour = look.flagged    ? Rgba{255, 60, 60, 255}
                      : look.selected ? Rgba{255, 235, 120, 255}
                      : look.hovered  ? Rgba{255, 255, 255, 255}
                                      : plain;
  draw_track(painter, map, rail.points, {}, colour, tie, false);
  const float scale = static_cast<float>(map.scale);
  const float r = std::clamp(0.05f * scale, 3.0f, 9.0f);
  const std::vector<double> stops = rail.stop_distances();
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const Point c = map.to_screen(draw::point_along(rail.points, stops[k]));
    painter.disc(c, r, Rgba{0, 0, 0, 140});
    Rgba ring = look.greyed ? Rgba{87, 90, 95, 255} : Rgba{225, 230, 238, 255};
    // Without reach results the rings stay neutral. With them green means that an arm reaches the
    // stop, amber that the crew alone does, and red that neither does; a stop past the end of the
    // list stays neutral.
    if (reaches) {
      ring = Rgba{225, 230, 238, 255};
      if (k < reaches->size()) {
        const sim::StopReach& reach = (*reaches)[k];
        ring = !reach.arms.empty() ? Rgba{110, 225, 135, 255} : reach.crew ? Rgba{255, 185, 70, 255} : Rgba{255, 80, 70, 255};
      }
      // Greying is applied here because the colours set in this branch replaced the ring that was
      // already greyed.
      ring = draw::greyed_if(ring, look.greyed);
    }
    painter.circle(c, r, {2.0f, ring});
  }
  if (look.selected) {
    const float h = std::clamp(0.035f * scale, 3.5f, 6.0f);
    constexpr Rgba yellow{255, 235, 120, 255};
    for (std::size_t i = 0; i < rail.points.size(); ++i) {
      const Point p = map.to_screen(rail.points[i]);
      // An empty selected_point equals no index, so then all the handles get the dark fill.
      painter.fill_rect({p.x - h, p.y - h}, {p.x + h, p.y + h}, 1.0f,
                        selected_point == i ? yellow : Rgba{0, 0, 0, 160});
      painter.rect({p.x - h, p.y - h}, {p.x + h, p.y + h}, 1.0f, {1.5f, yellow});
    }
  }
  if (rail.points.size() >= 2 && map.scale >= 40) {
    const sim::Vec2 a = rail.points[0], b = rail.points[1];
    const sim::Vec2 e = b - a;
    const double l = sim::geom::length(e);
    // The name sits 0.18 m to the (-y, x) side of the first segment's middle: for (0,0) to (2,0)
    // that is (1, 0.18).
    const sim::Vec2 left = l < 1e-12 ? sim::Vec2{0, 0.18} : sim::Vec2{-e.y / l, e.x / l} * 0.18;
    Rgba name = look.greyed ? draw::greyed_name_colour : draw::name_colour;
    if (look.invalid) name = invalid_look(name);
    labels::put(painter, {.text = rail.name,
                          .size = 11.0f,
                          .colour = name,
                          .anchor = map.to_screen((a + b) * 0.5),
                          .at = map.to_screen((a + b) * 0.5 + left),
                          .side = centre_bottom,
                          .priority = labels::priority::name});
  }
}

void draw_rail_draft(Painter& painter, const ScreenMap& map, std::span<const sim::Vec2> points,
                     std::optional<sim::Vec2> pointer, Rgba colour) {
  std::vector<sim::Vec2> all(points.begin(), points.end());
  // The pointer counts as a last point for now, so the length shown includes the stretch not yet
  // placed. Points (0,0) and (3,0) with the pointer at (3,4) read "7.00 m".
  if (pointer) all.push_back(*pointer);
  if (all.size() >= 2) {
    const std::vector<Point> line = draw::place_all(map, {}, all);
    painter.polyline(line, false, {2.0f, colour});
    labels::put(painter, {.text = fmt::format("{} m", sim::fixed(draw::polyline_length(all), 2)),
                          .size = 12.0f,
                          .colour = colour,
                          .anchor = line.back(),
                          .at = {line.back().x + 10, line.back().y - 10},
                          .side = {painter::Across::Left, painter::Down::Bottom},
                          .priority = labels::priority::note});
  }
  // Placed points are filled and the pointer is an open ring. Both are drawn even when there are
  // too few points for a line.
  for (const sim::Vec2& p : points) painter.disc(map.to_screen(p), 4.0f, colour);
  if (pointer) painter.circle(map.to_screen(*pointer), 6.0f, {1.5f, colour});
}

}  // namespace client::automation_draw
