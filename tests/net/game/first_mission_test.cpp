// The first career mission is won by a new player who drives at the enemy
// and fires: a computer driver of the lowest skill at the player's controls
// wins it with either starter. Three fixed seeds here, each of which the
// scout car's stock 20 mm AP won against both starters (it went through
// both at street range); first_mission_wins counts all thirty.

#include <gtest/gtest.h>

#include "tests/net/game/first_mission.hpp"

namespace net::first_mission_test {
namespace {

TEST(FirstMission, EitherStarterDrivenAtTheScoutCarWins) {
  const std::vector<AcceptedDesign>& starters = first_mission::starters();
  ASSERT_EQ(starters.size(), 2u);
  for (const AcceptedDesign& starter : starters)
    for (const std::uint64_t seed : {2u, 7u, 13u}) {
      const first_mission::Played played = first_mission::play(starter, seed);
      EXPECT_TRUE(played.won) << starter.name << ", seed " << seed << ": " << played.reason << " at "
                              << played.seconds << " s";
    }
}

}  // namespace
}  // namespace net::first_mission_test
