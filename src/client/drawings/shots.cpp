// A shot's trace and the damage it left: part of the `draw` module.
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "client/drawings/draw.hpp"
#include "sim/ballistics/shot.hpp"
#include "sim/core/angles.hpp"

namespace client::draw {

namespace {

// A stroke inside material is drawn at inside_width and in a lightened colour. In air it is drawn
// at air_width in the plain colour, with air_fade multiplied into the caller's fade.
struct PieceLook {
  std::array<std::uint8_t, 3> colour;
  float inside_width;
  float air_width;
  float air_fade;
};

PieceLook piece_look(sim::ProjectileKind kind) {
  switch (kind) {
    case sim::ProjectileKind::Shell: return {{255, 215, 70}, 4.0f, 1.8f, 0.85f};
    case sim::ProjectileKind::Fragment: return {{255, 140, 40}, 2.5f, 1.0f, 0.55f};
    case sim::ProjectileKind::Spall: return {{255, 85, 110}, 2.5f, 1.0f, 0.55f};
    case sim::ProjectileKind::Jet: return {{80, 220, 255}, 4.0f, 1.8f, 0.85f};
    case sim::ProjectileKind::Submunition: return {{200, 110, 255}, 4.0f, 1.8f, 0.85f};
  }
  // Reached only for a value outside the enumerators; such a piece is drawn like a shell.
  return {{255, 215, 70}, 4.0f, 1.8f, 0.85f};
}

// Goes halfway to white, so 85 becomes 85 + 170 / 2 = 170. The result cannot pass 255, which keeps
// the narrowing cast exact.
std::uint8_t lightened(std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) / 2); }

}  // namespace

// Lines come first and event marks second, so a mark lies over the strokes that meet at it. The
// points hold only positions and indices; kind, medium and event type are looked up in the result,
// so both must belong to the same shot.
void draw_shot_trace(Painter& painter, const ScreenMap& map, const sim::ShotResult& result, const TracePoints& points,
                     float fade_by) {
  for (const TracePoints::Piece& piece : points.segments) {
    // An index past the end of the result is skipped rather than read out of bounds; the events
    // below get the same check.
    if (piece.segment >= result.segments.size()) continue;
    const sim::TraceSegment& segment = result.segments[piece.segment];
    const PieceLook look = piece_look(segment.kind);
    const auto [r, g, b] = look.colour;
    // Medium 0 is air. A fragment in air at fade_by 0.5 is drawn at 0.55 * 0.5 = 0.275, while
    // inside material it gets the full 0.5.
    const Stroke stroke = segment.medium.value != 0
                              ? Stroke{look.inside_width, fade(lightened(r), lightened(g), lightened(b), fade_by)}
                              : Stroke{look.air_width, fade(r, g, b, look.air_fade * fade_by)};
    painter.line(map.to_screen(piece.a), map.to_screen(piece.b), stroke);
  }
  for (const TracePoints::Mark& mark : points.events) {
    if (mark.event >= result.events.size()) continue;
    const sim::Event& event = result.events[mark.event];
    const Point c = map.to_screen(mark.pos);
    // Mark sizes are in screen units and do not grow with the map's scale. Projectile 0 gets marks
    // twice as large as the others.
    const float f = event.projectile == 0 ? 6.0f : 3.0f;
    const auto& kind = event.event.value;
    if (std::holds_alternative<sim::EventKind::Ricochet>(kind)) {
      const std::array<Point, 4> diamond{Point{c.x, c.y - f}, {c.x + f, c.y}, {c.x, c.y + f}, {c.x - f, c.y}};
      painter.polyline(diamond, true, {1.5f, fade(255, 240, 120, fade_by)});
    } else if (std::holds_alternative<sim::EventKind::Perforation>(kind)) {
      painter.circle(c, f, {1.5f, fade(255, 70, 70, fade_by)});
    } else if (std::holds_alternative<sim::EventKind::Stopped>(kind)) {
      const Stroke white{1.5f, fade(255, 255, 255, fade_by)};
      const float k = 0.8f * f;
      painter.line({c.x - k, c.y - k}, {c.x + k, c.y + k}, white);
      painter.line({c.x - k, c.y + k}, {c.x + k, c.y - k}, white);
    } else if (const auto* burst = std::get_if<sim::EventKind::Detonation>(&kind)) {
      const Rgba colour = fade(255, 170, 40, fade_by);
      // The rays of a buried burst are 4 long (from 4 to 8), those of any other burst 7 (from 4 to
      // 11).
      const float reach = burst->site == sim::BurstSite::Buried ? 8.0f : 11.0f;
      for (int i = 0; i < 8; ++i) {
        // Steps of half_pi / 2, or 45 degrees, so eight rays close the circle.
        const float a = static_cast<float>(i) * static_cast<float>(sim::half_pi / 2);
        const float dx = std::cos(a), dy = std::sin(a);
        painter.line({c.x + 4.0f * dx, c.y + 4.0f * dy}, {c.x + reach * dx, c.y + reach * dy}, {1.5f, colour});
      }
      painter.disc(c, 3.5f, colour);
    } else if (std::holds_alternative<sim::EventKind::JetFormed>(kind)) {
      painter.disc(c, 3.5f, fade(80, 220, 255, fade_by));
    } else if (std::holds_alternative<sim::EventKind::Released>(kind)) {
      const Rgba colour = fade(200, 110, 255, fade_by);
      painter.circle(c, f + 2.0f, {1.5f, colour});
      painter.disc(c, 2.0f, colour);
    }
  }
}

// Crater and hole positions are in the frame of the target they hit and pass through that target's
// pose, so the damage follows it as it moves. Holes are drawn after craters and lie over them.
void draw_shot_damage(Painter& painter, const ScreenMap& map, const sim::ShotResult& result,
                      sim::FunctionRef<std::optional<sim::Pose>(std::size_t)> pose_of, double up_to,
                      std::array<std::uint8_t, 3> colour, float fade_by) {
  const Rgba fill = fade(colour[0], colour[1], colour[2], fade_by);
  for (const sim::Crater& crater : result.craters) {
    // Damage dated exactly up_to is already shown; only later damage is held back.
    if (crater.time > up_to) continue;
    const std::optional<sim::Pose> pose = pose_of(crater.target);
    // A target for which pose_of gives no pose has its damage left out.
    if (!pose) continue;
    const Point c = place(map, *pose, crater.center);
    // At least 2 screen units, so a small crater stays visible when zoomed out.
    const float r = std::max(static_cast<float>(crater.radius * map.scale), 2.0f);
    painter.disc(c, r, fill);
    painter.circle(c, r, {1.0f, fade(150, 70, 30, fade_by)});
  }
  for (const sim::Hole& hole : result.holes) {
    if (hole.time > up_to) continue;
    const std::optional<sim::Pose> pose = pose_of(hole.target);
    if (!pose) continue;
    const float width = std::max(static_cast<float>(hole.diameter * map.scale), 1.5f);
    // A hole right through takes the caller's colour, one that ends inside a fixed dark brown.
    painter.line(place(map, *pose, hole.entry), place(map, *pose, hole.exit),
                 {width, hole.through ? fill : fade(70, 30, 26, fade_by)});
  }
}

}  // namespace client::draw
