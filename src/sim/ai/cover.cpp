#include "sim/ai/cover.hpp"

#include "sim/world/world.hpp"

namespace sim::cover {

std::vector<Vec2> threat_points(const World& world, std::span<const std::size_t> enemies, Vec2 from) {
  constexpr double reach = 360.0 * 1.1;
  std::vector<Vec2> points;
  for (std::size_t j : enemies) {
    const Vec2 c = world.units[j].com();
    if (geom::length(c - from) <= reach) points.push_back(c);
  }
  return points;
}

}  // namespace sim::cover
