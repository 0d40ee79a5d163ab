// The proving ground: its units, obstacles and field, built the same every time.

#include <gtest/gtest.h>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

TEST(ProvingGround, HoldsTheFixedBattle) {
  const World w = World::proving_ground(test::light_tank(), 99);
  ASSERT_EQ(w.units.size(), 3u);
  EXPECT_EQ(w.units[0].name, "You");
  EXPECT_EQ(w.units[0].team, 0);
  EXPECT_TRUE(w.units[0].brain.is<Brain::Player>());
  EXPECT_EQ(w.units[1].name, "Target hulk");
  EXPECT_TRUE(w.units[1].brain.is<Brain::Dummy>());
  EXPECT_EQ(w.units[1].pose, (Pose{{45, -14}, 2.6}));
  EXPECT_EQ(w.units[2].name, "Enemy casemate");
  EXPECT_TRUE(w.units[2].brain.is<Brain::Gunner>());
  EXPECT_EQ(w.units[2].team, 1);
  // The hulk keeps its crew members with none of them counted able.
  EXPECT_EQ(w.units[1].crew, 0u);
  EXPECT_EQ(w.units[1].crew_members.size(), w.units[1].vehicle.crew);
  EXPECT_FALSE(w.units[1].engine_back_in());
  ASSERT_EQ(w.obstacles.size(), 11u);
  EXPECT_EQ(w.obstacles[3].angle, 0.9599310885968813);
  EXPECT_EQ(w.obstacles[0].material, MaterialId{4});
  EXPECT_EQ(w.obstacles[4].material, MaterialId{3});
  EXPECT_EQ(w.half_size, 150.0);
  EXPECT_EQ(w.seed, 99u);
  EXPECT_FALSE(w.obstacle_index);
  EXPECT_FALSE(w.vision);
}

TEST(ProvingGround, SameVehicleAndSeedGiveTheSameWorld) {
  const World a = World::proving_ground(test::light_tank(), 5);
  const World b = World::proving_ground(test::light_tank(), 5);
  EXPECT_EQ(json::to_string(a), json::to_string(b));
  EXPECT_EQ(a.obstacles, b.obstacles);
  ASSERT_EQ(a.units.size(), b.units.size());
  for (std::size_t i = 0; i < a.units.size(); ++i) {
    EXPECT_EQ(a.units[i].vehicle.name, b.units[i].vehicle.name);
    EXPECT_EQ(a.units[i].threat_flags, b.units[i].threat_flags);
  }
  EXPECT_NE(checksum::hash_of(a), checksum::hash_of(World::proving_ground(test::light_tank(), 6)));
}

TEST(ProvingGround, TheGunnerNeverTakesTheHulkAndTheHulkNeverMoves) {
  World w = World::proving_ground(test::light_tank(), 1);
  // The player out of reach and the hulk, of the gunner's own team, close by.
  w.units[0].pose.pos = {-140, -140};
  w.units[1].pose.pos = {100, 18};
  const Pose hulk = w.units[1].pose;
  for (int i = 0; i < 120; ++i) {
    w.step();
    EXPECT_FALSE(w.units[2].controls.aim);
    EXPECT_EQ(w.units[1].controls, Controls{});
  }
  EXPECT_EQ(w.units[1].pose, hulk);
}

// The enemy casemate shoots back, but only at a vehicle within its reach:
// the player who stays at the start is never fired at, one who drives up
// to it is.
TEST(ProvingGround, TheCasemateFiresOnlyAtAVehicleThatComesClose) {
  World still = World::proving_ground(test::light_tank(), 1);
  for (int i = 0; i < 90 * 60; ++i) still.step();
  EXPECT_EQ(still.shots_fired, 0u);

  World near = World::proving_ground(test::light_tank(), 1);
  near.units[0].pose.pos = {60, 12};
  int fired_at = -1;
  for (int i = 0; i < 30 * 60 && fired_at < 0; ++i) {
    near.step();
    if (near.shots_fired > 0) fired_at = i;
  }
  EXPECT_GE(fired_at, 0) << "the casemate never fired at a vehicle 60 m in front of it";
}

}  // namespace
}  // namespace sim
