/*
 * Paints one frame of the world view, from the ground up to the aiming aids and the pointers at
 * the view's edge. draw_world builds a WorldFrame once and passes it to the layer functions, which
 * read it and paint in a fixed order, each over the last. Names and notes are gathered on a label
 * board, the caller's or one made for the call, so that they can be set apart from each other. The
 * small rules for grid spacing, fading and tinting at the top are shared by the layers, and the
 * arc note and screen box at the end are also offered to callers.
 */
#include "client/drive/world_view.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/ui/perf.hpp"
#include "client/drawings/stores_draw.hpp"
#include "client/drive/fog_ui.hpp"
#include "client/drive/pointers.hpp"
#include "client/drive/world_frame.hpp"
#include "sim/unit/auto_turret.hpp"
#include "sim/core/format.hpp"

namespace client::drive_ui {

using painter::Anchor;
using painter::Across;
using painter::Down;
using painter::Painter;
using painter::Point;
using painter::Rgba;
using painter::Stroke;

// ---- Shared rules ----------------------------------------------------------------------------

double grid_step(double scale) {
  // The spacing grows by 2 and 5 in turn, 5, 10, 50, 100, 500 m and so on, until lines stand at
  // least 22 pixels apart. At 2 pixels per metre, 5 m gives 10 pixels and 10 m gives 20, so the
  // step is 50 m. The cap of 64 rounds ends the loop when the scale is zero or negative.
  double s = 5.0;
  bool twice = true;
  for (int n = 0; n < 64 && scale * s < 22.0; ++n) {
    s *= twice ? 2.0 : 5.0;
    twice = !twice;
  }
  return s;
}

float shot_fade(double age) {
  // Written as a negation so that an age that is not a number also gives 0.
  if (!(age < 8.0)) return 0.0f;
  if (age <= 3.0) return 1.0f;
  // Full strength for 3 s, then a straight fall to nothing at 8 s: an age of 5.5 s gives 1 - 2.5 /
  // 5 = 0.5.
  return static_cast<float>(1.0 - (age - 3.0) / 5.0);
}

// Returns a premultiplied colour: the opacity scales red, green and blue as well as alpha. Each is
// rounded by adding a half and cutting off, then held to 0 to 255, so 200 at opacity 0.5 becomes
// 100 with an alpha of 128. An opacity that is not finite counts as 0.
Rgba colour_at(std::uint8_t r, std::uint8_t g, std::uint8_t b, double opacity) {
  const double o = std::isfinite(opacity) ? opacity : 0.0;
  const auto ch = [&](double v) {
    const double x = v * o + 0.5;
    return static_cast<std::uint8_t>(x <= 0.0 ? 0.0 : x >= 255.0 ? 255.0 : std::trunc(x));
  };
  return {ch(r), ch(g), ch(b), ch(255.0)};
}

float unit_opacity(bool knocked_out, std::optional<double> clears_at, double time) {
  if (!knocked_out) return 1.0f;
  if (!clears_at) return 0.45f;
  // Over the last 5 s before clearing, the wreck's 0.45 falls to half of that: with 2.5 s left c
  // is 0.5 and the opacity 0.75 × 0.45, about 0.34. It ends at 0.225, not at 0; the unit leaves
  // the picture once it is marked cleared.
  const double c = std::clamp((*clears_at - time) / 5.0, 0.0, 1.0);
  return static_cast<float>((c * 0.5 + 0.5) * 0.45);
}

// ---- The frame -------------------------------------------------------------------------------

WorldFrame::WorldFrame(const DriveState& d, const ScreenRect& r, const WorldToScreen& v)
    : drive(d), world(*d.world), view(v), rect(r) {
  // The frame keeps references to the drive and its world, so it must not outlive them, and the
  // drive must have a world when it is built.
  team = d.viewing_team();
  own_side = d.own_side();
  // An index outside the world's list leaves shown empty, so whoever finds it set may index the
  // units with it directly.
  if (const std::size_t i = d.shown_unit(); i < world.units.size()) shown = i;
  fog_on = world.vision.has_value() && team.has_value();
  visible.resize(world.units.size());
  whole.resize(world.units.size());
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    // A cleared unit counts as unknown before the drive is asked, which keeps it out of both
    // lists. Both are as long as the world's unit list, and the layers index them side by side
    // with it.
    const DriveState::Known known = world.units[i].cleared ? DriveState::Known::Nothing : d.known(i);
    visible[i] = known != DriveState::Known::Nothing;
    whole[i] = known == DriveState::Known::Whole;
  }
  t = world.time;
  // The time not yet stepped is added so that a shot's age runs on smoothly between two simulation
  // steps.
  shot_time = world.time + d.accumulator;
}

sim::Vec2 WorldFrame::body_centre(const sim::Unit& u) { return u.com(); }

double WorldFrame::reach(const sim::Unit& u) {
  // Measured from the unit's origin to its farthest outline corner, which makes the figure
  // independent of how the unit is turned. It is 0 for a unit without an outline.
  double r = 0.0;
  for (const sim::Vec2& c : u.vehicle.outline) r = std::max(r, std::hypot(c.x, c.y));
  return r;
}

namespace {

constexpr Rgba fog_free_ground = Rgba::opaque(34, 40, 33);
// The same colour as fog_free_ground, in the form the shot damage drawing takes; change the two
// together.
constexpr std::array<std::uint8_t, 3> ground_rgb{34, 40, 33};

// Adds the time between its construction and the end of its scope to one perf counter. Whether to
// measure is decided once, at construction, so switching perf halfway cannot pair an end with no
// start. on must stay declared before start, whose initialiser reads it.
struct Timed {
  bool on = perf::on();
  std::chrono::steady_clock::time_point start = on ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  std::size_t counter;
  explicit Timed(std::size_t c) : counter(c) {}
  ~Timed() {
    if (!on) return;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    perf::STAGE_NS[counter].fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(ns.count(), 0)),
                                      std::memory_order_relaxed);
  }
};

// The map square on the screen, and that square within the rect.
struct Square {
  Point min, max;
  // The negated comparisons make a square with a coordinate that is not a number count as empty
  // too.
  bool empty() const { return !(max.x > min.x) || !(max.y > min.y); }
};
// World y grows upwards and screen y downwards, so (-h, h) is the top left corner on the screen.
// Taking the minimum and maximum keeps the square in order in any case.
Square map_square(const WorldFrame& f) {
  const double h = f.world.half_size;
  const Point a = f.at({-h, h}), b = f.at({h, -h});
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}
// When the square lies wholly off the rect the result has its minimum beyond its maximum, so
// callers test empty() before painting it.
Square within(const Square& s, const ScreenRect& r) {
  return {{std::max(s.min.x, r.left), std::max(s.min.y, r.top)}, {std::min(s.max.x, r.right), std::min(s.max.y, r.bottom)}};
}

// Uses the first four outline corners, so the vehicle's outline must have at least that many. The
// pose is passed apart from the unit so that draw_remembered can place the box where the unit was
// last seen.
std::array<Point, 4> footprint(const WorldFrame& f, const sim::Unit& u, const sim::Pose& pose) {
  std::array<Point, 4> out;
  for (std::size_t k = 0; k < 4; ++k) out[k] = f.at(pose.to_world(u.vehicle.outline[k]));
  return out;
}

// ---- Layers 1 to 5 ----

void draw_grid(Painter& p, const WorldFrame& f, const Square& square) {
  const double scale = f.view.scale;
  // The scale is divided by below, so zero, negative and infinite scales end here.
  if (!(scale > 0.0) || !std::isfinite(scale) || square.empty()) return;
  const double s = grid_step(scale);
  // The lines are drawn across the whole rect, and this clip cuts them off at the map's border.
  const painter::ClipScope clip(p, square.min, square.max);
  const Stroke major{1.0f, Rgba::opaque(56, 65, 55)}, minor{1.0f, Rgba::opaque(44, 51, 43)};
  // Lines are numbered from the world's origin, so the heavier fifth lines stay in place as the
  // view pans. fmod gives zero for negative multiples of five as well.
  const auto stroke_of = [&](double i) { return std::fmod(i, 5.0) == 0.0 ? major : minor; };
  const ScreenRect& r = f.rect;
  // The numbers of the first and last lines inside the rect. With the origin at x 400, a rect from
  // 0 to 800, 10 pixels per metre and a 5 m step, they run from -8 to 8.
  const double x0 = std::ceil((r.left - f.view.origin.x) / scale / s), x1 = std::floor((r.right - f.view.origin.x) / scale / s);
  for (double i = x0; i <= x1; ++i) {
    const auto x = static_cast<float>(f.view.origin.x + i * s * scale);
    p.line({x, r.top}, {x, r.bottom}, stroke_of(i));
  }
  // Screen y runs against world y, so the bottom edge gives the lowest number and the top edge the
  // highest.
  const double y0 = std::ceil((f.view.origin.y - r.bottom) / scale / s), y1 = std::floor((f.view.origin.y - r.top) / scale / s);
  for (double i = y0; i <= y1; ++i) {
    const auto y = static_cast<float>(f.view.origin.y - i * s * scale);
    p.line({r.left, y}, {r.right, y}, stroke_of(i));
  }
}

void draw_zone(Painter& p, const WorldFrame& f) {
  if (!f.world.scenario) return;
  const sim::Zone& z = f.world.scenario->zone;
  const Point c = f.at(z.pos);
  const auto r = static_cast<float>(z.radius * f.view.scale);
  // Colours follow the viewer's side, not the team number: blue for the own side, red for another.
  // A zone without an owner is grey.
  const auto side = [&](std::uint8_t team) {
    return team == f.own_side ? std::array<std::uint8_t, 3>{110, 175, 235} : std::array<std::uint8_t, 3>{235, 110, 95};
  };
  const std::array<std::uint8_t, 3> zc = z.owner ? side(*z.owner) : std::array<std::uint8_t, 3>{200, 200, 200};
  p.disc(c, r, colour_at(zc[0], zc[1], zc[2], 0.1));
  p.circle(c, r, {2.0f, colour_at(zc[0], zc[1], zc[2], 0.7)});
  if (z.capturing && z.progress > 0.0) {
    const double progress = std::clamp(z.progress, 0.0, 1.0);
    // A full ring has 96 pieces, so a progress of 0.25 gives 24 pieces from 25 points. At least
    // one piece is kept, since n is divided by below.
    const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(progress * 96.0)));
    p.circle(c, r + 5.0f, {5.0f, Rgba{0, 0, 0, 120}});
    std::vector<Point> arc;
    arc.reserve(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
      // The arc begins at -π/2, the top of the ring, and runs clockwise because screen y grows
      // downwards.
      const double a = 2.0 * std::numbers::pi * progress * static_cast<double>(k) / static_cast<double>(n) -
                       std::numbers::pi / 2.0;
      arc.push_back({c.x + (r + 5.0f) * static_cast<float>(std::cos(a)), c.y + (r + 5.0f) * static_cast<float>(std::sin(a))});
    }
    const auto cc = side(*z.capturing);
    p.polyline(arc, false, {5.0f, Rgba::opaque(cc[0], cc[1], cc[2])});
  }
  // A thin amber ring just inside the border shows that present holds more than one entry.
  if (z.present.size() > 1) p.circle(c, r - 3.0f, {1.5f, colour_at(255, 200, 80, 0.8)});
  labels::put(p, {.text = "ZONE",
                  .size = 13.0f,
                  .colour = Rgba::opaque(zc[0], zc[1], zc[2]),
                  .anchor = {c.x, c.y - r},
                  .at = {c.x, c.y - r - 12.0f},
                  .side = {Across::Centre, Down::Bottom},
                  .priority = labels::priority::mark});
}

// ---- Layers 7 to 12 ----

void draw_obstacles(Painter& p, const WorldFrame& f) {
  std::vector<Point> points;
  std::vector<std::uint32_t> indices;
  for (const sim::Obstacle& o : f.world.obstacles) {
    Rgba colour = Rgba::opaque(78, 118, 150);
    if (!o.water) {
      const auto& table = o.hull.table.materials;
      // A material number past the table falls back to the first material. With an empty table the
      // obstacle keeps the water colour set above.
      const std::size_t m = o.material.value < table.size() ? o.material.value : 0;
      if (!table.empty()) colour = Rgba::opaque(table[m].color[0], table[m].color[1], table[m].color[2]);
    }
    const Stroke edge{1.5f, colour};
    points.clear();
    for (const sim::Vec2& c : o.outline()) points.push_back(f.at(c));
    if (o.pieces.size() == 1) {
      p.polygon(points, colour, edge);
      continue;
    }
    std::vector<Point> mesh;
    indices.clear();
    for (const std::vector<sim::Vec2>& piece : o.world_pieces()) {
      const auto base = static_cast<std::uint32_t>(mesh.size());
      for (const sim::Vec2& c : piece) mesh.push_back(f.at(c));
      // Each piece is cut into triangles that fan out from its first corner, which fits a convex
      // piece. Five corners give 0, 1, 2, then 0, 2, 3, then 0, 3, 4, each shifted by base.
      for (std::uint32_t k = 1; k + 1 < piece.size(); ++k) indices.insert(indices.end(), {base, base + k, base + k + 1});
    }
    p.fill_mesh(mesh, indices, colour);
    // The stroke follows the outline of the whole obstacle, so the joins between its pieces are
    // not drawn as edges.
    p.polyline(points, true, edge);
  }
}

void draw_hit_marks(Painter& p, const WorldFrame& f) {
  // Under fog the marks come from fog_ui, which picks them for the drive; otherwise the marks of
  // the whole unit list are taken.
  const std::vector<draw::WoundMark> marks =
      f.fog_on ? fog_ui::wound_marks(f.drive) : f.drive.wound_marks(0, f.world.units.size());
  draw::draw_wounds(p, f.view, marks);
}

// The hash lanes that scatter a wreck's smoke puffs.
double smoke_lane(std::uint32_t h, std::uint32_t lane) {
  // The result depends on the puff's number and the lane alone, not on time, so a puff keeps its
  // sideways scatter from frame to frame. The arithmetic relies on unsigned wrap-around, and the
  // value returned lies between 0 and 1 inclusive.
  std::uint32_t x = h + (lane == 0 ? 0u : 0x8FF34781u);
  x ^= 0x85EBCA6Bu;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<double>(x & 0xFFFFu) / 65535.0;
}

void draw_smoke_and_flames(Painter& p, const WorldFrame& f, const sim::Unit& u) {
  const sim::Vec2 c = WorldFrame::body_centre(u);
  const double scale = f.view.scale;
  for (std::uint32_t i = 0; i < 6; ++i) {
    // Each puff lives 5 s and the six are spread evenly over that time. At time 0 puff 3 is
    // halfway: it has drifted 1.05 m right and risen 1.5 m on the screen, its radius is 0.75 m and
    // its alpha 45 of 255. The alpha reaches 0 at the end of the cycle, which hides the jump back
    // to the start.
    const double phase = i / 6.0 + 0.2 * f.t;
    const double ph = phase - std::floor(phase);
    const std::uint32_t h = i * 0x9E3779B9u;
    const sim::Vec2 offset{(smoke_lane(h, 0) - 0.5) * 2.0, (smoke_lane(h, 1) - 0.5) * 1.5};
    Point centre = f.at(c + offset);
    centre.x += static_cast<float>(2.1 * ph * scale);
    centre.y -= static_cast<float>(3.0 * ph * scale);
    const auto radius = static_cast<float>(std::max((0.3 + 0.9 * ph) * scale, 3.0));
    const double a = std::clamp(std::trunc((1.0 - ph) * 90.0), 0.0, 255.0);
    p.disc(centre, radius, colour_at(60, 58, 56, a / 255.0));
  }
  static constexpr std::array<sim::Vec2, 5> flames{
      {{-0.7133, -0.7006}, {0.2412, 0.6508}, {-0.3973, -0.4306}, {-0.5115, -0.4677}, {1.1825, 0.2155}}};
  static constexpr std::array<double, 5> phases{0.0, 1.9, 3.8, 5.7, 7.6};
  for (std::size_t k = 0; k < flames.size(); ++k) {
    // The flicker q swings between 0 and 1, with a different phase for each flame. The radius of
    // 1.5 to 2.5 pixels does not grow with the scale, so flames stay visible when zoomed out.
    const double q = std::sin(3.0 * f.t + phases[k]) * 0.5 + 0.5;
    p.disc(f.at(c + flames[k]), static_cast<float>(q + 1.5), colour_at(255, 110, 30, 0.4 + 0.5 * q));
  }
}

void draw_wrecks_and_fires(Painter& p, const WorldFrame& f) {
  for (const sim::Unit& u : f.world.units) {
    if (u.cleared) continue;
    if (u.stores.burnt_out) {
      const std::array<Point, 4> box = footprint(f, u, u.pose);
      p.polygon(box, Rgba{5, 4, 3, 150}, {1.5f, Rgba::opaque(40, 34, 30)});
      draw_smoke_and_flames(p, f, u);
    }
    stores_draw::draw_fires(p, f.view, u.stores.fires, u.pose, f.t);
  }
}

constexpr std::uint64_t no_mount = std::numeric_limits<std::uint64_t>::max();

void draw_flashes(Painter& p, const WorldFrame& f) {
  for (const sim::Shot& s : f.world.shots) {
    // Flashes belong to shots that carry the marker no_mount in place of a mount; those fired from
    // a mount are passed over.
    if (s.mount != no_mount) continue;
    const double age = f.t - s.time;
    if (!(age >= 0.0 && age < 0.7)) continue;
    stores_draw::draw_flash(p, f.view, s.carried(s.shooter, s.origin, f.world.units), age);
  }
}

// Draws the outline, a question mark and, while the memory is fresh, the name of units the viewing
// team has lost sight of.
void draw_remembered(Painter& p, const WorldFrame& f) {
  if (!f.fog_on) return;
  const sim::TeamVision* seen = nullptr;
  for (const sim::TeamVision& tv : f.world.vision->teams)
    if (tv.team == *f.team) {
      seen = &tv;
      break;
    }
  if (!seen) return;
  // At least one second, so that the division below cannot be by zero.
  const double memory = std::max(f.world.vision->settings.memory, 1.0);
  for (const sim::Sighting& s : seen->last_seen) {
    if (s.unit >= f.world.units.size()) continue;
    const sim::Unit& u = f.world.units[s.unit];
    const double since = f.t - s.time;
    const double fade = std::clamp(1.0 - since / memory, 0.0, 1.0);
    if (!(fade > 1.4e-45)) continue;
    // With a memory of 20 s and a sighting 5 s old, fade is 0.75 and the opacity 0.15 + 0.55 ×
    // 0.75, about 0.56. The name goes once half the memory has passed, here after 10 s.
    const Rgba g = colour_at(235, 130, 110, 0.15 + 0.55 * fade);
    // The pose is the one in the sighting, not the unit's present one, which would give away where
    // it is now.
    const std::array<Point, 4> box = footprint(f, u, s.pose);
    p.polyline(box, true, {g == Rgba{0, 0, 0, 0} ? 0.0f : 1.5f, g});
    const Point mark = f.at(s.pose.to_world(u.body().centre));
    p.text(mark, {Across::Centre, Down::Centre}, 22.0f, g, "?");
    if (fade > 0.5)
      draw::label(p, {mark.x, mark.y - static_cast<float>(WorldFrame::reach(u) * f.view.scale) - 12.0f},
                  {Across::Centre, Down::Bottom}, fmt::format("{} (last seen {} s ago)", u.name,
                                                              sim::fixed(since, 0)), g);
  }
}

// ---- Layers 15 to 18 ----

double age_of(const WorldFrame& f, const sim::Shot& s) { return std::max(f.shot_time - s.time, 0.0); }

bool shooter_seen(const WorldFrame& f, std::uint64_t shooter) {
  // A shooter number that is no unit of the world counts as not seen, so callers may pass it
  // unchecked.
  if (shooter >= f.world.units.size()) return false;
  return f.visible[shooter] != 0;
}

void draw_shot_damage(Painter& p, const WorldFrame& f) {
  for (const sim::Shot& s : f.world.shots) {
    const double age = age_of(f, s);
    const float fade = shot_fade(age);
    if (!(fade > 1.4e-45f)) continue;
    // Gives the damage drawing the pose of an owner that is an obstacle. For another kind of
    // owner, or an index out of range, it gives nothing.
    const auto pose_of = [&](std::size_t owner) -> std::optional<sim::Pose> {
      if (owner >= s.owners.size()) return std::nullopt;
      const auto* o = std::get_if<sim::Owner::Obstacle>(&s.owners[owner].value);
      if (!o || o->index >= f.world.obstacles.size()) return std::nullopt;
      return f.world.obstacles[o->index].pose();
    };
    draw::draw_shot_damage(p, f.view, s.result, pose_of, age, ground_rgb, fade);
  }
}

void draw_shot_lines(Painter& p, const WorldFrame& f) {
  for (const sim::Shot& s : f.world.shots) {
    if (s.shooter >= f.world.units.size() || f.world.units[s.shooter].cleared) continue;
    if (f.team && !f.visible[s.shooter]) continue;
    const double age = age_of(f, s);
    if (!(age < 1.0)) continue;
    const auto& segments = s.result.segments;
    // Looks for the earliest segment of projectile 0 with the default kind; the segments need not
    // be in order of time. The faint line goes from the shot's origin to where that segment
    // begins, and a shot without such a segment gets none.
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < segments.size(); ++i)
      if (segments[i].projectile == 0 && segments[i].kind == sim::ProjectileKind{} &&
          (!first || segments[i].t0 < segments[*first].t0))
        first = i;
    if (!first) continue;
    const std::optional<std::uint64_t> unit = *first < s.segment_units.size() ? s.segment_units[*first] : std::nullopt;
    const sim::Vec2 strike = s.carried(unit, segments[*first].a, f.world.units);
    p.line(f.at(s.origin), f.at(strike), {1.0f, colour_at(255, 215, 70, 0.3 * (1.0 - age))});
  }
}

void draw_shot_traces(Painter& p, const WorldFrame& f) {
  for (const sim::Shot& s : f.world.shots) {
    const double age = age_of(f, s);
    const float fade = shot_fade(age);
    if (!(fade > 1.4e-45f)) continue;
    draw::TracePoints points;
    points.segments = f.drive.trace_points(s, age);
    for (std::size_t e = 0; e < s.result.events.size(); ++e) {
      const sim::Event& ev = s.result.events[e];
      // An event is left out until the shot is old enough to have reached it, in step with the
      // trace points, which are asked for at the same age.
      if (ev.time > age) continue;
      const std::optional<std::uint64_t> unit = e < s.event_units.size() ? s.event_units[e] : std::nullopt;
      points.events.push_back({e, s.carried(unit, ev.pos, f.world.units)});
    }
    draw::draw_shot_trace(p, f.view, s.result, points, fade);
  }
}

void draw_tracers(Painter& p, const WorldFrame& f) {
  const std::vector<Tracer> tracers = f.drive.tracers();
  const Rgba glow{64, 59, 41, 64}, core = Rgba::opaque(255, 235, 162);
  // Tracers and flying shells are matched by index, so the two lists must be in the same order;
  // the loop ends with the shorter.
  for (std::size_t i = 0; i < tracers.size() && i < f.world.flying.size(); ++i) {
    const sim::Flying& shell = f.world.flying[i];
    // Under fog a shell from an unseen shooter appears only after travelling more than 40, so that
    // its tracer does not point straight back at the gun.
    if (f.fog_on && !shooter_seen(f, shell.shooter) && !(shell.travelled > 40.0)) continue;
    const Tracer& t = tracers[i];
    const bool small = t.diameter < 0.02;
    const Point a = f.at(t.tail), b = f.at(t.head);
    p.line(a, b, {small ? 2.5f : 5.0f, glow});
    p.line(a, b, {small ? 1.2f : 2.5f, core});
    p.disc(b, small ? 1.8f : 3.5f, Rgba::opaque(255, 255, 255));
  }
}

// ---- Layers 19 to 21: the shown vehicle's aids ----

double mount_angle(const sim::Unit& u, std::size_t m) {
  if (m < u.mounts.size()) return u.mounts[m].angle;
  return m < u.vehicle.mounts.size() ? u.vehicle.mounts[m].traverse.centre : 0.0;
}

bool automatic_mount(const sim::Unit& u, std::size_t m) {
  // Automatic gunners count only under a Player or Hunter brain. A true result also means that
  // auto_ is set, which draw_auto_mounts relies on when it reads the gunners.
  const bool brain = u.brain.is<sim::Brain::Player>() || u.brain.is<sim::Brain::Hunter>();
  return brain && u.auto_ && u.auto_->automatic(m);
}

// The direction is in world axes and the length in pixels, hence the minus on y.
Point along(Point from, sim::Vec2 dir, float length) {
  return {from.x + static_cast<float>(dir.x) * length, from.y - static_cast<float>(dir.y) * length};
}

void draw_auto_mounts(Painter& p, const WorldFrame& f, const sim::Unit& u) {
  if (u.is_knocked_out()) return;
  const sim::Vehicle& v = u.vehicle;
  const Rgba amber = Rgba::opaque(255, 170, 60);
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    if (!automatic_mount(u, m) || m >= u.auto_->gunners.size() || !u.auto_->gunners[m].aim) continue;
    const sim::Vec2 target = *u.auto_->gunners[m].aim;
    for (const std::size_t g : v.mounts[m].guns) {
      const auto muzzle = v.muzzle(g, u.pose, mount_angle(u, m));
      if (!muzzle) continue;
      const auto [at, dir] = *muzzle;
      // The line runs along the barrel as it points now, as far as the target's distance measured
      // in that direction. A target 30 m away and 60° off the barrel gives 15 m. The floor of 2 m
      // keeps a short line when the target is to the side or behind.
      const double d = std::max(sim::geom::dot(target - at, dir), 2.0);
      const Point line[2]{f.at(at), f.at(at + dir * d)};
      p.dashed(line, false, {1.2f, Rgba{179, 119, 42, 179}}, {6.0f, 5.0f});
    }
    const Point t = f.at(target);
    const Point diamond[4]{{t.x, t.y - 7}, {t.x + 7, t.y}, {t.x, t.y + 7}, {t.x - 7, t.y}};
    p.polyline(diamond, true, {1.5f, amber});
    p.text({t.x + 10.0f, t.y}, {Across::Left, Down::Centre}, 10.0f, amber, "auto");
  }
}

// Whether gun g can be laid on the aim point within its mount's arc.
// How far the aim lies beyond the gun's arc, radians, positive the way the
// hull turns to the left (the way its angle grows): 0 within the arc.
double arc_gap(const sim::Unit& u, std::size_t g, sim::Vec2 aim) {
  const sim::Vehicle& v = u.vehicle;
  const std::size_t m = v.guns[g].mount;
  if (m >= v.mounts.size()) return 0.0;
  const sim::CompiledMount& mount = v.mounts[m];
  const sim::Vec2 local = u.pose.to_local(aim) - mount.pivot;
  const double theta = std::atan2(local.y, local.x);
  // The offset from the arc's centre is held to the arc, and what remains of the aim's direction
  // is the gap. For an arc of 30° each way about straight ahead and an aim at 50° to the left,
  // delta is 30° and the gap 20°. Wrapping keeps it to the shorter way round.
  const double delta = sim::world::arc_clamp(mount.traverse, sim::mount::wrap(theta - mount.traverse.centre));
  const double gap = sim::mount::wrap(theta - (mount.traverse.centre + delta));
  // Rounding residue is turned into exactly 0, because bearings compares the gap with 0 to decide
  // whether the gun bears.
  return std::fabs(gap) < 1e-9 ? 0.0 : gap;
}

// The guns the player lays (not those set to automatic, nor one without a
// muzzle to draw from) and whether each can reach the aim: the gun lines,
// the aim cross and its word all read this one account.
struct Bearing {
  std::size_t gun = 0;
  bool bears = true;
  double gap = 0.0;  // `arc_gap`: the hull's shorter turn that brings the aim in
};

std::vector<Bearing> bearings(const sim::Unit& u, const std::optional<sim::Vec2>& aim) {
  const sim::Vehicle& v = u.vehicle;
  std::vector<Bearing> out;
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    const std::size_t m = v.guns[g].mount;
    // Guns without a muzzle are dropped here, which lets draw_gun_lines use the muzzle without
    // testing it. With no aim, the guns that remain count as bearing.
    if (automatic_mount(u, m) || !v.muzzle(g, u.pose, mount_angle(u, m))) continue;
    const double gap = aim ? arc_gap(u, g, *aim) : 0.0;
    out.push_back({g, gap == 0.0, gap});
  }
  return out;
}

bool all_bear(std::span<const Bearing> guns) {
  // True for an empty list, so a vehicle with no guns for the player to lay keeps a green cross.
  return std::ranges::all_of(guns, [](const Bearing& b) { return b.bears; });
}

// The gun lines: green where the gun can bear, red where the aim lies
// outside its mount's arc.
void draw_gun_lines(Painter& p, const WorldFrame& f, const sim::Unit& u, std::span<const Bearing> guns) {
  const sim::Vehicle& v = u.vehicle;
  // Width plus height is longer than the rect's diagonal, so a line from a gun inside the view
  // reaches its edge in whatever direction.
  const auto length = static_cast<float>(f.rect.width() + f.rect.height());
  const Rgba white = Rgba::opaque(225, 235, 245);
  for (const Bearing& b : guns) {
    const std::size_t g = b.gun;
    const auto [at, dir] = *v.muzzle(g, u.pose, mount_angle(u, v.guns[g].mount));
    std::optional<double> burst;
    if (f.drive.aim && g < u.shells.size() && u.shells[g])
      if (const auto* timed = std::get_if<sim::Fuse::Timed>(&u.shells[g]->fuse.value); timed && timed->set_by_aim)
        burst = std::max(sim::geom::length(*f.drive.aim - at) + timed->offset_m, 0.0);
    const Point from = f.at(at);
    p.line(from, along(from, dir, length), {1.0f, b.bears ? Rgba{66, 129, 77, 140} : Rgba{140, 44, 39, 140}});
    if (burst) {
      const Point bp = f.at(at + dir * *burst);
      const sim::Vec2 across{-dir.y, dir.x};
      p.line(along(bp, across, -7.0f), along(bp, across, 7.0f), {2.0f, white});
      p.text({bp.x + 3.0f, bp.y}, {Across::Left, Down::Centre}, 11.0f, white,
             fmt::format("burst {} m", sim::fixed(*burst, 0)));
    }
  }
}

// The aim cross, red while some gun cannot bear, with the word of why
// beside it.
void draw_aim_cross(Painter& p, const WorldFrame& f, bool bears, const std::optional<std::string>& note) {
  if (!f.drive.aim) return;
  const Point a = f.at(*f.drive.aim);
  const Rgba red = Rgba::opaque(255, 80, 70);
  const Stroke s{1.5f, bears ? Rgba::opaque(120, 235, 140) : red};
  p.circle(a, 9.0f, s);
  p.line({a.x + 4, a.y}, {a.x + 15, a.y}, s);
  p.line({a.x - 4, a.y}, {a.x - 15, a.y}, s);
  p.line({a.x, a.y + 4}, {a.x, a.y + 15}, s);
  p.line({a.x, a.y - 4}, {a.x, a.y - 15}, s);
  // The word grows towards the middle of the view, so that near an edge it
  // stays whole inside the window rather than being pushed against it.
  const bool right_half = a.x > (f.rect.left + f.rect.right) / 2;
  if (note)
    labels::put(p, {.text = *note,
                    .size = 12.0f,
                    .colour = red,
                    .anchor = a,
                    .at = {right_half ? a.x - 12.0f : a.x + 12.0f, a.y + 12.0f},
                    .side = {right_half ? Across::Right : Across::Left, Down::Top},
                    .priority = labels::priority::note,
                    .plate = labels::Plate{},
                    .room = labels::Box{f.rect.left, f.rect.top, f.rect.right, f.rect.bottom}});
}

// The mounts named in a note: "the arc of 'bow gun'", "the arcs of 'left
// gun' and 'right gun'", "the arcs of 3 mounts".
std::string arcs_of(const sim::Vehicle& v, std::span<const std::size_t> mounts) {
  // A mount without a name, or a number past the list, is called by its place counted from one:
  // index 2 reads "mount 3".
  const auto name = [&](std::size_t m) {
    return m < v.mounts.size() && !v.mounts[m].name.empty() ? fmt::format("'{}'", v.mounts[m].name)
                                                             : fmt::format("mount {}", m + 1);
  };
  if (mounts.size() == 1) return fmt::format("the arc of {}", name(mounts[0]));
  if (mounts.size() == 2) return fmt::format("the arcs of {} and {}", name(mounts[0]), name(mounts[1]));
  return fmt::format("the arcs of {} mounts", mounts.size());
}

// Said only where it helps: a knocked-out vehicle fires no more, and with
// its engine out the hull cannot turn, so the advice to turn it goes.
std::optional<std::string> arc_note_of(const sim::Unit& u, std::span<const Bearing> guns) {
  if (u.is_knocked_out()) return std::nullopt;
  const sim::Vehicle& v = u.vehicle;
  std::vector<std::size_t> outside;
  bool any = false;
  for (const Bearing& b : guns) {
    any = any || b.bears;
    const std::size_t m = v.guns[b.gun].mount;
    // Each mount is listed once, so two guns on one mount count as a single arc in the note.
    if (!b.bears && std::ranges::find(outside, m) == outside.end()) outside.push_back(m);
  }
  if (outside.empty()) return std::nullopt;
  std::ranges::sort(outside);
  // When some gun already bears, or the vehicle cannot move, the note names the arcs and gives no
  // turning advice.
  if (any || u.immobile()) return fmt::format("outside {}", arcs_of(v, outside));
  // The way that brings the first of them round soonest.
  double gap = 0.0;
  // outside is sorted, so front() is the lowest mount number; its first gun that does not bear
  // sets the direction. A positive gap means the hull should turn left.
  for (const Bearing& b : guns)
    if (!b.bears && v.guns[b.gun].mount == outside.front()) {
      gap = b.gap;
      break;
    }
  return fmt::format("outside {}: turn the hull {}", arcs_of(v, outside), gap > 0 ? "left" : "right");
}

// ---- Layer 22: what lies off the view ----

// A pointer at the view's edge for each target off it, off the plates and
// windows over the view (the board's boxes kept clear), the units on it and
// each other; the names set apart on the board keep off the pointers. A
// pointer is never left out: one that finds no free spot may stand over a
// lesser plate of the display (one the board does not hold), and is then
// drawn over it once the display is painted.
void draw_pointers(Painter& p, const WorldFrame& f) {
  const std::vector<Target> targets = off_view(f.drive, f.rect, f.view);
  if (targets.empty()) return;
  std::vector<labels::Box> keep_off, yielding;
  labels::Board* const board = p.board();
  if (board) {
    // Copied, because keep_clear adds boxes further down while the pointers are being drawn.
    keep_off.assign(board->kept_clear().begin(), board->kept_clear().end());
    for (const labels::Box& c : board->covers())
      if (std::ranges::find(board->holds(), c) == board->holds().end()) yielding.push_back(c);
  }
  for (std::size_t i = 0; i < f.world.units.size(); ++i) {
    if (!f.visible[i]) continue;
    const ScreenRect b = unit_screen_box(f.world.units[i], f.view);
    // A unit that gave no points has an inverted box, which is skipped.
    if (b.left <= b.right && b.top <= b.bottom) keep_off.push_back(labels::Box{b.left, b.top, b.right, b.bottom}.grown(4.0f));
  }
  // The places come back in the order of the targets, so one index serves both lists.
  const std::vector<std::optional<PointerPlace>> places = place_pointers(p, f.rect, f.view, targets, keep_off, yielding);
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (!places[i]) continue;
    const PointerPlace at = *places[i];
    const Rgba colour = targets[i].colour;
    std::string text = at.bare ? targets[i].distance : targets[i].text;
    // Everything is captured by value because the board may run this after the loop, and this
    // function, have ended.
    const auto paint = [at, colour, text = std::move(text)](Painter& q) {
      q.polygon(at.arrow, colour, {1.0f, Rgba{0, 0, 0, 200}});
      q.fill_rect({at.label.x0, at.label.y0}, {at.label.x1, at.label.y1}, 3.0f, Rgba{0, 0, 0, 190});
      q.text(at.label.centre(), {Across::Centre, Down::Centre}, pointer_text_size, colour, text);
    };
    if (at.over && board) board->on_top(paint);
    else paint(p);
    // Reserves the pointer's space, so names set apart later keep off it.
    labels::keep_clear(p, at.box);
  }
}

}  // namespace

// Lays down the layers in order, each covering those before it. The fog comes after the ground and
// the zone but before the units, which do their own hiding through visible and whole.
void draw_world(Painter& p, const ScreenRect& rect, const WorldToScreen& view, const DriveState& drive) {
  const Timed whole(0);
  const WorldFrame f(drive, rect, view);
  // The names and figures are set apart at the end, on the caller's board
  // when it keeps one (to add what it draws over the world), else here.
  labels::Board own({rect.left, rect.top, rect.right, rect.bottom});
  // With a board from the caller, the labels are left on it for the caller to paint. Otherwise the
  // local board is set here and must be taken off again before the function returns, since it is
  // destroyed then.
  const bool gathering = p.board() == nullptr;
  if (gathering) p.set_board(&own);

  p.fill_rect({rect.left, rect.top}, {rect.right, rect.bottom}, 0.0f, Rgba::opaque(12, 13, 15));
  const Square square = map_square(f);
  const Square ground = within(square, rect);
  if (!ground.empty()) p.fill_rect(ground.min, ground.max, 0.0f, fog_free_ground);
  // Gets the unclipped map square, as the grid does its own clipping and limits its lines to the
  // rect.
  draw_grid(p, f, square);
  {
    const Point border[4]{square.min, {square.max.x, square.min.y}, square.max, {square.min.x, square.max.y}};
    p.polyline(border, true, {2.0f, Rgba::opaque(190, 90, 60)});
  }
  draw_zone(p, f);
  {
    const Timed fog(1);
    fog_ui::draw_fog(p, rect, view, drive);
  }
  draw_obstacles(p, f);
  draw_units(p, f);
  draw_hit_marks(p, f);
  draw_wrecks_and_fires(p, f);
  draw_flashes(p, f);
  draw_remembered(p, f);
  draw_crew(p, f);
  draw_labels(p, f);
  draw_shot_damage(p, f);
  draw_shot_lines(p, f);
  draw_shot_traces(p, f);
  draw_tracers(p, f);
  // The shown unit's aids go with the unit: a unit the viewing team does not
  // know whole (another side's, seen or not, in a replay watched as one
  // side saw it) gives away neither its gun lines nor where it aims.
  const bool hidden = f.shown && !f.whole[*f.shown];
  // Stays true without a shown unit, so an aim set then still gets its cross, in green and with no
  // note.
  bool bears = true;
  std::optional<std::string> note;
  if (f.shown && !hidden) {
    const sim::Unit& u = f.world.units[*f.shown];
    draw_auto_mounts(p, f, u);
    const std::vector<Bearing> guns = bearings(u, f.drive.aim);
    draw_gun_lines(p, f, u, guns);
    bears = all_bear(guns);
    note = arc_note_of(u, guns);
  }
  if (!hidden) draw_aim_cross(p, f, bears, note);
  draw_pointers(p, f);
  if (gathering) {
    // Painted last, so the gathered names and the pointers held for the top lie over the whole
    // picture.
    own.paint(p, std::nullopt);
    p.set_board(nullptr);
  }
}

std::optional<std::string> arc_note(const sim::Unit& unit, sim::Vec2 aim) {
  // Uses the same account as the cross in the view, so the two cannot disagree about an aim.
  return arc_note_of(unit, bearings(unit, aim));
}

ScreenRect unit_screen_box(const sim::Unit& unit, const WorldToScreen& view) {
  // Starts inverted, so the first point added sets all four sides; with no points it stays that
  // way. Muzzles are added because barrels can reach past the hull's outline.
  ScreenRect box = hud_layout::empty_rect();
  const auto add = [&](sim::Vec2 at) {
    const painter::Point p = view.to_screen(at);
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  };
  for (const sim::Vec2& corner : unit.vehicle.outline) add(unit.pose.to_world(corner));
  const sim::Vehicle& v = unit.vehicle;
  for (std::size_t m = 0; m < v.mounts.size(); ++m)
    for (const std::size_t g : v.mounts[m].guns)
      if (const auto muzzle = v.muzzle(g, unit.pose, mount_angle(unit, m))) add(muzzle->first);
  return box;
}

}  // namespace client::drive_ui
