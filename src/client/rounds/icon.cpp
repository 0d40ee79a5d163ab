/*
 * Draws a round's icon in layers, each painted over the one before: shell fill, outline, body
 * mark, then fuse badge. Positions are fractions of half the icon's side, measured from the box
 * centre with y growing downwards, so the same numbers serve any box size. The overload taking a
 * design only turns its variants into kind numbers and hands them to the other.
 */
#include "client/rounds/icon.hpp"

#include <algorithm>
#include <array>

#include "sim/shell/shell_model.hpp"

namespace client::ammo {

namespace {

using painter::Point;
using painter::Rgba;
using painter::Stroke;

// Each of red, green and blue times f, capped at 255, the fraction dropped.
Rgba icon_times(Rgba c, float f) {
  const auto k = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255.0f, static_cast<float>(v) * f)); };
  return Rgba::opaque(k(c.r), k(c.g), k(c.b));
}

constexpr std::array<Rgba, 4> icon_base{Rgba::opaque(255, 215, 70), Rgba::opaque(255, 140, 40),
                                        Rgba::opaque(80, 220, 255), Rgba::opaque(200, 110, 255)};
constexpr Rgba icon_dark = Rgba::opaque(25, 25, 25);

}  // namespace

void paint_icon(painter::Painter& p, Point min, Point max, std::uint8_t body, std::uint8_t fuse) {
  const Point c{(min.x + max.x) / 2, (min.y + max.y) / 2};
  // A 40 by 20 box gives r = 10, with space left over at both sides.
  const float r = std::min(max.x - min.x, max.y - min.y) / 2;
  const auto at = [&](float a, float b) { return Point{c.x + a * r, c.y + b * r}; };
  // The clamp keeps the lookup inside the four colours: body 9 reads entry 3.
  const std::size_t kind = std::min<std::size_t>(body, 3);
  const Rgba base = icon_base[kind];
  const Rgba outline = kind == 0 ? base : kind == 3 ? icon_times(base, 0.45f) : Rgba::opaque(92, 98, 108);

  // Up the left side, over the tip and down the right. The shape must stay convex, as fill_convex
  // takes these points.
  const std::array<Point, 9> shell{at(-0.42f, 0.85f), at(-0.42f, -0.05f), at(-0.36f, -0.4f), at(-0.2f, -0.72f),
                                   at(0, -0.95f),     at(0.2f, -0.72f),   at(0.36f, -0.4f),  at(0.42f, -0.05f),
                                   at(0.42f, 0.85f)};
  // For kind 0, (255, 215, 70) darkens to (140, 118, 38), so the full-strength outline stands out.
  p.fill_convex(shell, icon_times(base, 0.55f));
  p.polyline(shell, true, Stroke{1, outline});

  switch (kind) {
    case 0: p.line(at(-0.42f, 0.55f), at(0.42f, 0.55f), Stroke{1, icon_times(base, 0.6f)}); break;
    case 1: {
      const std::array<Point, 7> nose{at(-0.41f, -0.2f), at(-0.36f, -0.4f), at(-0.2f, -0.72f), at(0, -0.95f),
                                      at(0.2f, -0.72f),  at(0.36f, -0.4f),  at(0.41f, -0.2f)};
      p.fill_convex(nose, base);
      const Stroke star{1, Rgba::opaque(255, 245, 190)};
      // Three strokes crossing at (0, -0.5) make the star.
      p.line(at(0, -0.75f), at(0, -0.25f), star);
      p.line(at(-0.25f, -0.62f), at(0.25f, -0.38f), star);
      p.line(at(0.25f, -0.62f), at(-0.25f, -0.38f), star);
      p.line(at(-0.42f, 0.55f), at(0.42f, 0.55f), Stroke{1, Rgba::opaque(60, 60, 60)});
      break;
    }
    case 2: {
      const std::array<Point, 3> cone{at(-0.3f, -0.5f), at(0.3f, -0.5f), at(0, 0.4f)};
      p.fill_convex(cone, Rgba::opaque(200, 245, 255));
      p.polyline(cone, true, Stroke{1, base});
      break;
    }
    default:
      // The discs keep a radius of at least 1: at r = 5, 0.15 * r would be 0.75.
      for (const auto& [a, b] : std::array<std::pair<float, float>, 5>{
               {{-0.18f, -0.35f}, {0.18f, -0.35f}, {0, 0}, {-0.18f, 0.4f}, {0.18f, 0.4f}}})
        p.disc(at(a, b), std::max(0.15f * r, 1.0f), Rgba::opaque(235, 205, 255));
  }

  // Past this check fuse is 1 to 4, so fuse - 1 is a valid index into fills.
  if (fuse == 0 || fuse > 4) return;
  const Point f = at(0.62f, 0.66f);
  // The badge reaches 0.62 + 0.34 = 0.96 to the right and 0.66 + 0.34 = 1.0 down, just within the
  // square.
  const float br = 0.34f * r;
  static constexpr std::array<Rgba, 4> fills{Rgba::opaque(255, 80, 70), Rgba::opaque(255, 190, 60),
                                             Rgba::opaque(225, 235, 245), Rgba::opaque(110, 225, 140)};
  p.disc(f, br, fills[fuse - 1]);
  p.circle(f, br, Stroke{1, icon_dark});
  if (fuse == 2) p.disc(f, 0.4f * br, icon_dark);
  if (fuse == 3) {
    // Clock hands: the longer points up, the shorter right.
    p.line(f, {f.x, f.y - 0.75f * br}, Stroke{1, icon_dark});
    p.line(f, {f.x + 0.55f * br, f.y}, Stroke{1, icon_dark});
  }
  if (fuse == 4) {
    p.circle(f, 0.55f * br, Stroke{1, icon_dark});
    p.disc(f, 0.2f * br, icon_dark);
  }
}

void paint_icon(painter::Painter& p, Point min, Point max, const sim::ShellDesign& round) {
  // The order of the alternatives in both variants is the kind number, so reordering them changes
  // the icons.
  paint_icon(p, min, max, static_cast<std::uint8_t>(round.body.value.index()),
             static_cast<std::uint8_t>(round.fuse.value.index()));
}

}  // namespace client::ammo
