// The prepared battle scenes' worlds: built twice they are the same world
// (the scenes are compared picture for picture on two runs), and each holds
// what its picture is about.

#include <gtest/gtest.h>

#include "client/drive/pve_scenes.hpp"
#include "sim/state/checksums.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace pve_scenes_test {

TEST(PveScenes, SameWorldOnEveryRunAndWhatEachShows) {
  // A world fought for 25 s, built twice: the same world.
  const sim::World attack = pve_scenes::battle_world(scenes::PveScene::PveAttack);
  EXPECT_EQ(sim::state::world_checksums(attack).world,
            sim::state::world_checksums(pve_scenes::battle_world(scenes::PveScene::PveAttack)).world);
  ASSERT_TRUE(attack.scenario && attack.scenario->rules.attack_defence());
  EXPECT_EQ(attack.units[0].name, "You");
  EXPECT_EQ(attack.scenario->zone.capturing, 0);
  EXPECT_EQ(attack.scenario->zone.progress, 0.6);

  const sim::World fog = pve_scenes::battle_world(scenes::PveScene::Fog);
  ASSERT_EQ(fog.units.size(), 5u);
  ASSERT_TRUE(fog.vision);
  EXPECT_EQ(fog.time, 6.0);
  const sim::TeamVision* ours = fog.vision->team(0);
  ASSERT_TRUE(ours);
  ASSERT_FALSE(ours->last_seen.empty());
  EXPECT_EQ(ours->last_seen.back().unit, 4u);
  EXPECT_EQ(ours->last_seen.back().pose.pos.x, -30.0);
  EXPECT_EQ(ours->last_seen.back().pose.pos.y, 50.0);

  const sim::World won = pve_scenes::battle_world(scenes::PveScene::PveVictory);
  ASSERT_TRUE(won.scenario && won.scenario->outcome);
  EXPECT_EQ(won.scenario->outcome->summary, "The defence held: all 10 waves beaten");
  EXPECT_EQ(won.scenario->outcome->winner, 0);
  EXPECT_NEAR(won.time, 40.0, 1e-6);  // fought for 40 s only
  EXPECT_GT(won.units.size(), 3u);     // the raiders the rules asked for joined

  const sim::World rihour = pve_scenes::rihour_fog_world();
  EXPECT_EQ(rihour.units.size(), 13u);
  EXPECT_EQ(rihour.tick, 0u);
  EXPECT_EQ(rihour.units[3].name, "Mate 3");
}

}  // namespace pve_scenes_test
}  // namespace client
