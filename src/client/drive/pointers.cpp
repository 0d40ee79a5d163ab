#include "client/drive/pointers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "sim/core/format.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"

namespace client::drive_ui {

using painter::Point;
using painter::Rgba;

namespace {

constexpr float edge_inset = 8.0f;   // the tip's room from the view's edge, as the display's pieces keep
constexpr float arrow_length = 14.0f;
constexpr float arrow_half_width = 5.0f;
constexpr float label_gap = 3.0f;    // between the arrow's base and the label's plate
constexpr float plate_margin = 3.0f;
constexpr float slide_step = 4.0f;   // how far along the edge each try moves the pointer
constexpr float fold = 28.0f;        // enemy tips closer than this share one pointer

bool outside(const ScreenRect& r, Point p) { return !(p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom); }

// Off the view: outside the part of it a pointer points from, within the
// strip at its edges where the pointers' tips stand. A unit whose centre
// lies in that strip shows at most a sliver of its hull, the rest cut off
// by the edge or the bar above it, with its name pressed against the edge:
// it gets its pointer and its way in words.
bool off(const ScreenRect& r, Point p) {
  return outside({r.left + edge_inset, r.top + edge_inset, r.right - edge_inset, r.bottom - edge_inset}, p);
}

// The world point at the view's centre.
sim::Vec2 centre_of(const ScreenRect& r, const WorldToScreen& v) {
  return {((r.left + r.right) / 2.0 - v.origin.x) / v.scale, (v.origin.y - (r.top + r.bottom) / 2.0) / v.scale};
}

Target target(Target::Kind kind, sim::Vec2 at, sim::Vec2 from, std::string_view name, Rgba colour) {
  Target t;
  t.kind = kind;
  t.at = at;
  t.metres = sim::geom::length(at - from);
  t.compass = compass_point(at - from);
  t.distance = fmt::format("{} m", sim::fixed(t.metres, 0));
  t.text = name.empty() ? t.distance : fmt::format("{} {}", name, t.distance);
  t.colour = colour;
  return t;
}

sim::Vec2 from_of(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  const sim::Unit* shown = drive.shown();
  return shown ? shown->com() : centre_of(rect, view);
}

// The zone as the world view's ring colours it: the holder's side, grey when free.
Rgba zone_colour(const sim::Zone& z, std::uint8_t own_side) {
  if (!z.owner) return Rgba::opaque(200, 200, 200);
  return *z.owner == own_side ? Rgba::opaque(110, 175, 235) : Rgba::opaque(235, 110, 95);
}

bool overlaps_any(const labels::Box& b, std::span<const labels::Box> boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const labels::Box& o) { return o.overlaps(b); });
}

labels::Box box_of(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// How much of the boxes the box covers, in square points (where they
// overlap each other, counted for each).
float covered(const labels::Box& b, std::span<const labels::Box> boxes) {
  float area = 0.0f;
  for (const labels::Box& o : boxes)
    area += std::max(0.0f, std::min(b.x1, o.x1) - std::max(b.x0, o.x0)) * std::max(0.0f, std::min(b.y1, o.y1) - std::max(b.y0, o.y0));
  return area;
}

// How far a point of the rectangle's edge lies along it, walked clockwise
// from the top-left corner.
float perimeter_of(const ScreenRect& r, Point at) {
  const float across = r.right - r.left, down = r.bottom - r.top;
  const float to_top = std::fabs(at.y - r.top), to_right = std::fabs(at.x - r.right);
  const float to_bottom = std::fabs(at.y - r.bottom), to_left = std::fabs(at.x - r.left);
  const float nearest = std::min({to_top, to_right, to_bottom, to_left});
  if (nearest == to_top) return std::clamp(at.x - r.left, 0.0f, across);
  if (nearest == to_right) return across + std::clamp(at.y - r.top, 0.0f, down);
  if (nearest == to_bottom) return across + down + std::clamp(r.right - at.x, 0.0f, across);
  return 2 * across + down + std::clamp(r.bottom - at.y, 0.0f, down);
}

// The point of the rectangle's edge that far along it (any distance, round
// and round).
Point on_perimeter(const ScreenRect& r, float s) {
  const float across = r.right - r.left, down = r.bottom - r.top, round = 2 * (across + down);
  s = std::fmod(s, round);
  if (s < 0) s += round;
  if (s <= across) return {r.left + s, r.top};
  if (s <= across + down) return {r.right, r.top + (s - across)};
  if (s <= 2 * across + down) return {r.right - (s - across - down), r.bottom};
  return {r.left, r.bottom - (s - 2 * across - down)};
}

}  // namespace

std::string_view compass_point(sim::Vec2 way) {
  static constexpr std::array<std::string_view, 8> points{"east", "north-east", "north", "north-west",
                                                          "west", "south-west", "south", "south-east"};
  const double degrees = std::atan2(way.y, way.x) * 180.0 / std::numbers::pi;
  const auto sector = static_cast<long>(std::floor((degrees + 22.5) / 45.0));
  return points[static_cast<std::size_t>(((sector % 8) + 8) % 8)];
}

std::optional<UnseenContest> unseen_contest(const DriveState& drive) {
  const sim::World& w = *drive.world;
  if (!w.scenario || w.scenario->zone.present.size() < 2 || !w.vision) return std::nullopt;
  const std::optional<std::uint8_t> team = drive.viewing_team();
  if (!team) return std::nullopt;
  const sim::Zone& z = w.scenario->zone;
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const sim::Unit& u = w.units[i];
    if (u.team == *team || u.cleared || u.is_knocked_out() || !drive.sees(i)) continue;
    if (sim::geom::length(u.com() - z.pos) <= z.radius) return std::nullopt;
  }
  UnseenContest c;
  const sim::TeamVision* seen = w.vision->team(*team);
  const double memory = w.vision->settings.memory;
  constexpr double past_ring = 30.0;
  for (const sim::Sighting& s : seen ? seen->last_seen : std::vector<sim::Sighting>{}) {
    if (s.unit >= w.units.size()) continue;
    const sim::Unit& u = w.units[s.unit];
    // Knocked out is what the battle log tells every side.
    if (u.team == *team || u.cleared || u.is_knocked_out() || !(w.time - s.time <= memory)) continue;
    const sim::Vec2 at = s.pose.to_world(u.body().centre);
    if (!(sim::geom::length(at - z.pos) <= z.radius + past_ring)) continue;
    if (!c.last_seen || s.time > c.seen_at) c.last_seen = at, c.seen_at = s.time;
  }
  return c;
}

std::optional<Target> zone_off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  const sim::World& w = *drive.world;
  // Only where the zone decides the battle is it a place to find: a boss
  // battle is won or lost on the boss alone, its zone only where the boss
  // and the computer's vehicles head, and the boss has its own pointer.
  if (!w.scenario || w.scenario->rules.boss_battle()) return std::nullopt;
  const sim::Zone& z = w.scenario->zone;
  if (!off(rect, view.to_screen(z.pos))) return std::nullopt;
  const sim::Vec2 from = from_of(drive, rect, view);
  // Inside the zone, the player is where it asks him to be.
  if (drive.shown() && !(sim::geom::length(z.pos - from) > z.radius)) return std::nullopt;
  return target(Target::Kind::Zone, z.pos, from, "zone", zone_colour(z, drive.own_side()));
}

std::vector<Target> off_view(const DriveState& drive, const ScreenRect& rect, const WorldToScreen& view) {
  std::vector<Target> out;
  if (std::optional<Target> zone = zone_off_view(drive, rect, view)) out.push_back(std::move(*zone));
  const sim::World& w = *drive.world;
  const sim::Vec2 from = from_of(drive, rect, view);
  // On the view, the world view's mark of the sighting stands there.
  if (const std::optional<UnseenContest> c = unseen_contest(drive); c && c->last_seen && off(rect, view.to_screen(*c->last_seen)))
    out.push_back(target(Target::Kind::Sighting, *c->last_seen, from, "last seen", Rgba::opaque(255, 200, 80)));
  std::optional<std::size_t> boss;
  if (w.scenario)
    if (const sim::BossBattle* b = w.scenario->rules.boss_battle(); b && b->boss) boss = static_cast<std::size_t>(*b->boss);
  const std::uint8_t own = drive.own_side();
  std::vector<Target> enemies;
  for (std::size_t i = 0; i < w.units.size(); ++i) {
    const sim::Unit& u = w.units[i];
    if (u.team == own || u.cleared || u.is_knocked_out() || !drive.sees(i)) continue;
    const sim::Vec2 at = u.com();
    if (!off(rect, view.to_screen(at))) continue;
    // The plates name the boss; its name may be long for a pointer's label.
    if (i == boss) out.push_back(target(Target::Kind::Boss, at, from, "boss", Rgba::opaque(255, 200, 80)));
    else enemies.push_back(target(Target::Kind::Enemy, at, from, {}, Rgba::opaque(235, 110, 95)));
  }
  std::stable_sort(enemies.begin(), enemies.end(), [](const Target& a, const Target& b) { return a.metres < b.metres; });
  for (Target& t : enemies) out.push_back(std::move(t));
  return out;
}

std::vector<std::optional<PointerPlace>> place_pointers(painter::Painter& painter, const ScreenRect& rect,
                                                        const WorldToScreen& view, std::span<const Target> targets,
                                                        std::span<const labels::Box> keep_off,
                                                        std::span<const labels::Box> yielding) {
  std::vector<std::optional<PointerPlace>> out;
  out.reserve(targets.size());
  const Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const ScreenRect inner{rect.left + edge_inset, rect.top + edge_inset, rect.right - edge_inset, rect.bottom - edge_inset};
  const labels::Box middle = box_of(hud_layout::keep_out(rect));
  const float across = inner.right - inner.left, down = inner.bottom - inner.top;
  const float round = 2 * (across + down);
  // How far along the edge a pointer may stand from where the line to its
  // target leaves the view: beyond that it would read as another way.
  const float most_slide = std::max(rect.right - rect.left, rect.bottom - rect.top) / 2;
  std::vector<labels::Box> taken;
  std::vector<Point> enemy_tips;
  for (const Target& t : targets) {
    out.emplace_back();
    const Point p = view.to_screen(t.at);
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    const float length = std::hypot(dx, dy);
    if (!(length > 0.0f) || !(across > 0.0f) || !(down > 0.0f)) continue;
    const Point u{dx / length, dy / length};
    // Where the line from the centre leaves the inner rectangle.
    const float reach = std::min(u.x != 0.0f ? (u.x > 0 ? inner.right - centre.x : inner.left - centre.x) / u.x : 1e30f,
                                 u.y != 0.0f ? (u.y > 0 ? inner.bottom - centre.y : inner.top - centre.y) / u.y : 1e30f);
    const Point edge{centre.x + u.x * reach, centre.y + u.y * reach};
    if (t.kind == Target::Kind::Enemy) {
      const bool shared = std::any_of(enemy_tips.begin(), enemy_tips.end(),
                                      [&](Point q) { return std::hypot(q.x - edge.x, q.y - edge.y) < fold; });
      if (shared) continue;
      enemy_tips.push_back(edge);
    }
    // The pointer with its tip at a point of the edge, its arrow pointing
    // from there to the target, its label of that size.
    const auto pointer_at = [&](Point tip, Point text) {
      const float w = text.x + 2 * plate_margin, h = text.y + 2 * plate_margin;
      const float ax = p.x - tip.x, ay = p.y - tip.y, al = std::hypot(ax, ay);
      const Point v = al > 0.0f ? Point{ax / al, ay / al} : u;
      PointerPlace place;
      const Point base{tip.x - v.x * arrow_length, tip.y - v.y * arrow_length};
      place.arrow = {tip, Point{base.x - v.y * arrow_half_width, base.y + v.x * arrow_half_width},
                     Point{base.x + v.y * arrow_half_width, base.y - v.x * arrow_half_width}};
      // The label just inside the arrow's base, along the same line, held
      // within the view's edge where the line leaves near a corner.
      const float along = label_gap + std::fabs(v.x) * w / 2 + std::fabs(v.y) * h / 2;
      Point c{base.x - v.x * along, base.y - v.y * along};
      c.x = std::clamp(c.x, inner.left + w / 2, std::max(inner.left + w / 2, inner.right - w / 2));
      c.y = std::clamp(c.y, inner.top + h / 2, std::max(inner.top + h / 2, inner.bottom - h / 2));
      place.label = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
      const std::array<Point, 5> corners{place.arrow[0], place.arrow[1], place.arrow[2], Point{place.label.x0, place.label.y0},
                                         Point{place.label.x1, place.label.y1}};
      place.box = labels::bounds(corners);
      return place;
    };
    // A pointer stays at the edge: where the plates stand on its place it
    // moves along the edge, the nearer way first, to the first free spot.
    const float start = perimeter_of(inner, edge);
    const auto search = [&](Point text, std::span<const labels::Box> avoid) -> std::optional<PointerPlace> {
      for (float slide = 0.0f; slide <= most_slide && slide <= round / 2; slide += slide_step)
        for (const float sign : {1.0f, -1.0f}) {
          if (slide == 0.0f && sign < 0) continue;
          const PointerPlace place = pointer_at(on_perimeter(inner, start + sign * slide), text);
          if (!place.box.overlaps(middle) && !overlaps_any(place.box, avoid) && !overlaps_any(place.box, taken))
            return place;
        }
      return std::nullopt;
    };
    // Over the lesser plates, the spot that covers least of them, the
    // nearest of those alike: a pointer at the first spot it may stand
    // over a plate covered the clock of the score line it came up under,
    // with a gap beside the line where it hid no more than a corner.
    const auto least_covering = [&](Point text, std::span<const labels::Box> avoid) -> std::optional<PointerPlace> {
      std::optional<PointerPlace> best;
      float best_cover = 0.0f;
      for (float slide = 0.0f; slide <= most_slide && slide <= round / 2; slide += slide_step)
        for (const float sign : {1.0f, -1.0f}) {
          if (slide == 0.0f && sign < 0) continue;
          const PointerPlace place = pointer_at(on_perimeter(inner, start + sign * slide), text);
          if (place.box.overlaps(middle) || overlaps_any(place.box, avoid) || overlaps_any(place.box, taken)) continue;
          const float cover = covered(place.box, keep_off);
          if (!best || cover < best_cover) best = place, best_cover = cover;
        }
      return best;
    };
    const Point text = painter.text_size(pointer_text_size, t.text);
    std::optional<PointerPlace> place = search(text, keep_off);
    if (!place) {
      // Nothing off the view that the player must find is left out, an
      // enemy no more than the zone or the boss: a view crowded with plates
      // is where a player most needs the way to the gun shelling him. The
      // bare arrow with its distance where the whole label finds no room,
      // then over a lesser plate of the display, and at last where the line
      // leaves the view.
      const Point bare = painter.text_size(pointer_text_size, t.distance);
      std::vector<labels::Box> hard;
      for (const labels::Box& b : keep_off)
        if (std::find(yielding.begin(), yielding.end(), b) == yielding.end()) hard.push_back(b);
      const auto marked = [](std::optional<PointerPlace> found, bool is_bare, bool over) {
        if (found) {
          found->bare = is_bare;
          found->over = over;
        }
        return found;
      };
      place = marked(search(bare, keep_off), true, false);
      if (!place) place = marked(least_covering(text, hard), false, true);
      if (!place) place = marked(least_covering(bare, hard), true, true);
      if (!place) place = marked(pointer_at(edge, bare), true, true);
    }
    taken.push_back(place->box);
    out.back() = *place;
  }
  return out;
}

}  // namespace client::drive_ui
