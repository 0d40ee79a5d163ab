// A vehicle driven straight off a spawn, stepped headless: on the two maps
// whose spawns stand behind a wall 20 m ahead, the heaviest stock tanks
// holding W from each team spawn get past the wall, not into it.

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/maps/builtin.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

TEST(SpawnLane, WHeldFromEveryWalledSpawnDrivesPastTheWall) {
  for (const Map& m : {maps::crossroads(), maps::steppe()})
    for (const StockDesign design : {StockDesign::HeavyTank, StockDesign::CasemateTank})
      for (std::size_t team = 0; team < 2; ++team)
        for (const maps::Spawn& s : m.team_spawns[team]) {
          World w = World::from_map(m, 1);
          w.add_unit(Unit("driver", static_cast<std::uint8_t>(team), Brain{Brain::Player{}}, test::stock_vehicle(design),
                          Pose{s.pos, s.facing}));
          double most = 0;
          for (int t = 0; t < 20 * 60 && most < 40.0; ++t) {
            w.units[0].controls.throttle = 1.0;
            w.units[0].controls.steer = 0.0;
            w.step();
            most = std::max(most, geom::length(w.units[0].pose.pos - s.pos));
          }
          // The wall stands 19 to 20 m ahead of every spawn facing the centre.
          EXPECT_GE(most, 40.0) << m.name << " team " << team << " (" << s.pos.x << ", " << s.pos.y << "), "
                                << names_of(design)[static_cast<std::size_t>(design)];
        }
}

}  // namespace
}  // namespace sim
