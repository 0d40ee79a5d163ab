#include "sim/ai/orders.hpp"

#include <cmath>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace orders {

namespace {

constexpr double golden_angle = 2.399963229728653;  // π (3 - √5)
constexpr std::uint64_t spiral_spots = 24;

// The even-odd rule, each edge from the previous corner to the current one.
bool inside_outline(Vec2 p, const std::vector<Vec2>& outline) {
  bool inside = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 prev = outline[(i + n - 1) % n];
    const Vec2 cur = outline[i];
    if ((p.y < prev.y) != (p.y < cur.y) && p.x < (prev.x - cur.x) * (p.y - cur.y) / (prev.y - cur.y) + cur.x)
      inside = !inside;
  }
  return inside;
}

// Whether no probe round a spot (each within `radius` of it on either axis)
// can be inside the obstacle's outline. Every outline corner lies within
// |c.x| + |c.y| of the obstacle's position on each axis (c the corner in
// the obstacle's frame, a rotation moving neither coordinate further), and
// the even-odd test finds no point inside that lies outside the box of the
// corners, but for the rounding of its crossing points: a probe beyond
// that reach and a margin far wider than the rounding is outside. A reach,
// radius or spot that is no number never rules out.
bool probes_beyond(const Obstacle& o, Vec2 spot, double radius) {
  double reach = 0.0;
  for (const Vec2& c : o.corners) {
    const double r = std::fabs(c.x) + std::fabs(c.y);
    if (!(r <= reach)) reach = r;
  }
  const double r = std::fabs(radius);
  const double margin =
      1e-3 + 1e-9 * (std::fabs(o.pos.x) + std::fabs(o.pos.y) + std::fabs(spot.x) + std::fabs(spot.y) + reach + r);
  const double within = reach + r + margin;
  return std::fabs(spot.x - o.pos.x) > within || std::fabs(spot.y - o.pos.y) > within;
}

}  // namespace

bool spot_is_clear(const World& world, Vec2 p, double radius) {
  const double limit = world.half_size - radius - 1.0;
  if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) return false;
  Vec2 probes[9];
  probes[0] = p;
  for (int k = 0; k < 8; ++k) {
    const double a = static_cast<double>(k) * std::numbers::pi / 4.0;
    probes[k + 1] = {p.x + radius * maths::cos(a), p.y + radius * maths::sin(a)};
  }
  // Whether some probe is inside some obstacle: obstacles no probe can be
  // inside are passed over, as they cannot change the answer.
  for (const Obstacle& o : world.obstacles) {
    if (probes_beyond(o, p, radius)) continue;
    const std::vector<Vec2> outline = o.outline();
    for (const Vec2& q : probes)
      if (inside_outline(q, outline)) return false;
  }
  return true;
}

std::vector<Vec2> spots_room(const World& world, Vec2 centre, double radius, std::uint64_t first, double clearance) {
  std::vector<Vec2> spots;
  for (std::uint64_t i = 0; i < spiral_spots; ++i) {
    const double e = static_cast<double>((i + first % spiral_spots) % spiral_spots);
    const double angle = e * golden_angle;
    const double distance = std::sqrt((e + 0.5) / 24.0) * radius;
    const Vec2 spot{centre.x + maths::cos(angle) * distance, centre.y + maths::sin(angle) * distance};
    if (spot_is_clear(world, spot, clearance)) spots.push_back(spot);
  }
  return spots;
}

}  // namespace orders

TAVROSEL_JSON_DEFINE(orders::Flank);
TAVROSEL_JSON_DEFINE(orders::Goal);

}  // namespace sim
