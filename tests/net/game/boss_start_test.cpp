// A boss battle's start makes the battleship's crew layout, so that the tick
// in which the boss rolls in does not. This file holds this one test, so its
// program starts without the layout made.

#include <gtest/gtest.h>

#include "net/game/game.hpp"
#include "net/game/stock.hpp"
#include "net/replay/recorder.hpp"
#include "sim/crew/layout.hpp"

namespace net::boss_start_test {
namespace {

TEST(GameStart, ABossBattleHasTheBattleshipsCrewLayoutReady) {
  const AcceptedDesign* battleship = roster_design(sim::StockDesign::Battleship);
  ASSERT_NE(battleship, nullptr);
  ASSERT_EQ(battleship->vehicle.crew_layout_cache->ready(), nullptr);
  MatchSettings s;
  s.mode = Mode::Teams;
  ASSERT_TRUE(Game::start(s, {}, 7, std::nullopt, {}).has_value());
  EXPECT_EQ(battleship->vehicle.crew_layout_cache->ready(), nullptr);  // only a boss battle needs it
  s.mode = Mode::BossBattle;
  ASSERT_TRUE(Game::start(s, {}, 7, std::nullopt, {}).has_value());
  EXPECT_NE(battleship->vehicle.crew_layout_cache->ready(), nullptr);
}

}  // namespace
}  // namespace net::boss_start_test
