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

TAVROSEL_JSON_DECLARE(NavCache);

}  // namespace sim
