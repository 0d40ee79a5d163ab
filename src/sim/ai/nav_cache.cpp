#include "sim/ai/nav_cache.hpp"

#include <bit>
#include <cmath>

#include "sim/ai/nav_graph.hpp"
#include "sim/core/json.hpp"
#include "sim/geom/broadphase.hpp"
#include "sim/world/world.hpp"

namespace sim {

double clearance_key(double clearance) { return std::ceil(4.0 * clearance) / 4.0; }

const NavGraph& NavCache::graph(const World& world, double clearance) {
  const std::uint64_t fingerprint = broadphase::obstacle_key(world.obstacles, world.half_size);
  if (fingerprint != key) {
    graphs.clear();
    key = fingerprint;
  }
  const double k = clearance_key(clearance);
  // Compared by bits, so that even a clearance that is no number finds the
  // graph built for it instead of building another on every call.
  for (const auto& g : graphs)
    if (std::bit_cast<std::uint64_t>(g->clearance) == std::bit_cast<std::uint64_t>(k)) return *g;
  graphs.push_back(std::make_shared<const NavGraph>(NavGraph::build(world.obstacles, world.half_size, k)));
  return *graphs.back();
}

TAVROSEL_JSON_DEFINE(NavCache);

}  // namespace sim
