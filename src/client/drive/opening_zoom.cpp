/*
 * Picks a battle's opening zoom in two steps: fighting_distance finds how far off the guns fight,
 * and for_distance turns that into points per metre for the view's size. of joins the two.
 */
#include "client/drive/opening_zoom.hpp"

#include <algorithm>
#include <cmath>

#include "sim/ai/turrets.hpp"
#include "sim/core/minmax.hpp"
#include "sim/world/world.hpp"

namespace client::opening_zoom {

namespace {

constexpr double widest = 2.0;         // points per metre: the match view's widest zoom
constexpr double vehicle_room = 4.0;   // m beyond the distance: the enemy's own length, about
constexpr double edge_room = 24.0;     // points kept between it and the view's edge

}  // namespace

std::optional<double> fighting_distance(const sim::World& world, std::size_t followed) {
  if (followed >= world.units.size()) return std::nullopt;
  const sim::Unit& own = world.units[followed];
  std::optional<double> farthest;
  for (std::size_t i = 0; i < world.units.size(); ++i) {
    const sim::Unit& u = world.units[i];
    if (i == followed || u.team == own.team || u.cleared || u.is_knocked_out()) continue;
    const auto* hunter = std::get_if<sim::Brain::Hunter>(&u.brain.value);
    const std::optional<double> d = sim::turrets::fighting_distance(u, hunter ? hunter->skill : sim::AiSkill::Normal);
    if (d) farthest = farthest ? sim::geom::max_num(*farthest, *d) : *d;
  }
  // The followed unit's own distance counts only when no enemy gave one.
  if (farthest) return farthest;
  return sim::turrets::fighting_distance(own, sim::AiSkill::Normal);
}

double for_distance(sim::Vec2 size, std::optional<double> distance) {
  // A missing, NaN, infinite or non-positive distance opens at the closest zoom, while a view too
  // small for its edge room opens at the widest.
  if (!distance || !std::isfinite(*distance) || !(*distance > 0.0)) return closest;
  const double half = std::min(size.x, size.y) / 2.0 - edge_room;
  if (!(half > 0.0)) return widest;
  // The shorter side decides: 1000 by 800 points leaves 400 - 24 = 376, and an enemy 43 m off
  // gives 376 / 47 = 8.
  return std::clamp(half / (*distance + vehicle_room), widest, closest);
}

double of(const sim::World& world, std::size_t followed, sim::Vec2 size) {
  return for_distance(size, fighting_distance(world, followed));
}

}  // namespace client::opening_zoom
