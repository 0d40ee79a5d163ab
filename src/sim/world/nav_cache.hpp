#pragma once
// The world's cache of the computer drivers' route graphs, one per vehicle
// clearance. Never stored with content: its stored form is always the empty
// object, and a world read back builds its graphs again when they are first
// asked for. An empty cache is valid at any moment.

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/obstacles/obstacle.hpp"

namespace sim {

struct NavGraph;
struct World;

struct NavCache {
  // The graphs built so far, in the order built. A graph never changes once
  // built, so copies of a world share them, on any thread.
  std::vector<std::shared_ptr<const NavGraph>> graphs;
  std::uint64_t key = 0;  // the obstacle fingerprint they were built for; 0 before the first

  static constexpr std::string_view type_name = "NavCache";
  template <class J = json::Describe> static constexpr auto fields() { return J::list(); }

  // The graph for vehicles of that clearance (m), rounded up to a multiple of
  // 0.25 m: built on first use, and all dropped first when the world's
  // obstacles changed since they were built. Valid until the cache is next
  // asked.
  const NavGraph& graph(const World& world, double clearance);

  bool operator==(const NavCache&) const = default;
};

// The graph key of a clearance: the next multiple of 0.25 m at or above it.
double clearance_key(double clearance);

// What the first route graphs of a world are built from: its obstacles, its
// size and the clearance keys of its computer-driven units, copied so that
// the graphs can be built on another thread while the world's owner goes on
// (a server answering its players while a big map's graphs are built).
struct RouteWork {
  std::vector<Obstacle> obstacles;
  double half_size = 0.0;
  std::vector<double> clearances;  // distinct keys, in the units' order
};
RouteWork route_work(const World& world);
// Builds the graphs of the work that the process does not hold yet into the
// store every world's cache looks in before building, so the world's first
// step finds them. Any thread; the graphs are the ones the world would build.
void build_routes(const RouteWork& work);

TAVROSEL_JSON_DECLARE(NavCache);

}  // namespace sim
