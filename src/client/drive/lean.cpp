/*
 * Turns the pointer's place in the view into a camera offset. target gives the goal, follow eases
 * the offset held in a Lean toward it frame by frame, and settle jumps there.
 */
#include "client/drive/lean.hpp"

#include <algorithm>
#include <cmath>

namespace client::lean {

double share(double setting, bool further) {
  double s = std::isfinite(setting) ? std::clamp(setting, 0.0, 0.5) : 1.0 / 3.0;
  if (further) s = std::max(s, 0.6);
  return std::min(s, 0.9);
}

sim::Vec2 target(sim::Vec2 pointer, sim::Vec2 centre, sim::Vec2 size, double share) {
  const auto axis = [](double v) { return std::isfinite(v) && std::abs(v) < 8.98e307 ? v : 0.0; };
  // Grows faster than the share: 0.5 gives 1 and 0.6 gives 1.5. A share of 1 would divide by zero,
  // which the cap of 0.9 in share() prevents.
  const double k = share / (1.0 - share);
  const sim::Vec2 off{axis(pointer.x - centre.x), axis(pointer.y - centre.y)};
  const double w = 0.2 * std::max(0.0, axis(size.x)), h = 0.2 * std::max(0.0, axis(size.y));
  return {std::clamp(k * off.x, -w, w), std::clamp(k * off.y, -h, h)};
}

void follow(Lean& lean, std::optional<sim::Vec2> pointer, sim::Vec2 centre, sim::Vec2 size, double share, double dt) {
  if (!pointer) {
    lean.pointer.reset();
    return;
  }
  const bool moved = !lean.pointer || !(lean.pointer->x == pointer->x && lean.pointer->y == pointer->y);
  lean.pointer = pointer;
  if (lean.share >= 0.0 && share != lean.share) lean.looking = true;
  lean.share = share;
  if (!moved && !lean.looking) return;
  const sim::Vec2 to = target(*pointer, centre, size, share);
  // The exponential makes the easing independent of the frame rate: two half steps equal one
  // whole. A dt that isn't finite leaves the offset unchanged.
  const double ease = std::isfinite(dt) ? std::exp(-std::max(dt, 0.0) / 0.18) : 1.0;
  lean.offset = to + (lean.offset - to) * ease;
  if (sim::geom::length(lean.offset - to) < 0.5) lean.looking = false;
}

void settle(Lean& lean, sim::Vec2 pointer, sim::Vec2 centre, sim::Vec2 size, double share) {
  lean.pointer = pointer;
  lean.share = share;
  lean.looking = false;
  lean.offset = target(pointer, centre, size, share);
}

}  // namespace client::lean
