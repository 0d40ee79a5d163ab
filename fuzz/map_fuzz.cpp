// Feeds arbitrary bytes to the map reader, as a map file from the player's
// folder or from a peer's recording would reach it: a refusal must be one
// sentence, and a map that reads must hold every promise of a checked map.
// Outlines are kept small here so that one input stays cheap (building an
// obstacle is costly in its corners); the reader's own bounds are larger.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"
#include "sim/maps/map.hpp"

namespace fuzz_map {

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

TAVROSEL_FUZZ_TARGET(map) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = sim::json::from_str<sim::MapFile>(text);
  if (parsed) {
    std::size_t corners = 0;
    for (const auto& o : parsed->obstacles) {
      if (o.outline.size() > 64) return 0;
      corners += o.outline.size();
    }
    if (corners > 1024) return 0;
  }
  auto map = sim::Map::read("fuzz.json", text);
  if (!map) {
    require(!map.error().empty() && map.error().find('\n') == std::string::npos);
    require(map.error().find("fuzz.json") != std::string::npos);
    return 0;
  }
  const double h = map->half_size;
  require(h > 10.0 && h <= 2000.0);
  require(!map->team_spawns[0].empty() && !map->team_spawns[1].empty() && !map->ffa_spawns.empty());
  for (const auto* list : {&map->team_spawns[0], &map->team_spawns[1], &map->ffa_spawns})
    for (const sim::maps::Spawn& s : *list) require(std::fabs(s.pos.x) < h && std::fabs(s.pos.y) < h);
  for (const sim::maps::Objective& o : map->objectives) require(o.radius > 2.0 && o.radius < h);
  for (const sim::Obstacle& o : map->obstacles) require(o.outline().size() >= 3);
  (void)sim::Map::sight_blocked(map->obstacles, map->team_spawns[0][0].pos, map->team_spawns[1][0].pos);
  return 0;
}

}  // namespace fuzz_map
