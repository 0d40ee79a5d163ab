// Where a boss may enter: the first offset of a candidate point that stands
// on free ground, turned to face the goal and then added to the point.

#include <gtest/gtest.h>

#include <cmath>

#include "net/game/boss_entry.hpp"
#include "sim/core/maths.hpp"

namespace net::boss_entry_test {
namespace {

// A map whose one team 1 spawn has small blocks on the first six of its
// offsets (ahead, behind, to either side of it), so the boss enters at the
// seventh, 10 m ahead and 10 m to its left.
sim::Map blocked_spawn(sim::Vec2 spawn) {
  sim::Map m;
  m.name = "Blocked";
  m.half_size = 100.0;
  m.team_spawns[0] = {{{-80.0, 0.0}, 0.0}};
  m.team_spawns[1] = {{spawn, 0.0}};
  m.ffa_spawns = {{{-80.0, 0.0}, 0.0}};
  const double facing = std::atan2(-spawn.y, -spawn.x);
  const double c = std::cos(facing), s = std::sin(facing);
  for (const sim::Vec2 o : {sim::Vec2{0, 0}, {10, 0}, {-10, 0}, {0, 10}, {0, -10}, {20, 0}})
    m.obstacles.push_back(sim::Obstacle::block({spawn.x + o.x * c - o.y * s, spawn.y + o.x * s + o.y * c}, 0.5, 0.5,
                                               facing, sim::MaterialId{3}));
  return m;
}

TEST(BossEntry, TheOffsetIsTurnedWholeBeforeItIsAdded) {
  // Points where adding the two turned parts one at a time rounds otherwise.
  for (const sim::Vec2 spawn : {sim::Vec2{30.0, -29.8}, sim::Vec2{30.0, -29.0}}) {
    const std::vector<sim::Pose> options = boss::entry_options(blocked_spawn(spawn));
    ASSERT_FALSE(options.empty());
    const double facing = sim::maths::atan2(-spawn.y, -spawn.x);
    const double c = sim::maths::cos(facing), s = sim::maths::sin(facing);
    const sim::Vec2 turned{10.0 * c - 10.0 * s, 10.0 * s + 10.0 * c};
    ASSERT_NE(spawn.x + 10.0 * c - 10.0 * s, spawn.x + turned.x);  // the case tells the two apart
    EXPECT_EQ(options[0].pos, (sim::Vec2{spawn.x + turned.x, spawn.y + turned.y}));
    EXPECT_EQ(options[0].angle, facing);
  }
}

}  // namespace
}  // namespace net::boss_entry_test
