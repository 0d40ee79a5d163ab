#include "client/drawings/aftermath.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "sim/world/world.hpp"
#include "tests/client/drawings/drawings_fixtures.hpp"

namespace client::aftermath_test {
namespace {

using namespace client::drawings_test;
using aftermath::Aftermath;

// A fresh after-hit world as a test shot makes it: the casemate alone.
Aftermath with_target() {
  Aftermath a;
  a.world = std::make_unique<sim::World>();
  a.world->half_size = 60.0;
  a.world->seed = 11;
  a.world->add_unit(unit_of(casemate()));
  return a;
}

TEST(Aftermath, AFrameStepsWholeTicksAtMostEight) {
  Aftermath a = with_target();
  EXPECT_TRUE(a.advance(1.0 / 60.0));
  EXPECT_EQ(a.world->tick, 1u);
  EXPECT_EQ(a.carry, 0.0);
  a.advance(0.2);  // twelve ticks' worth: eight, and at most one carried
  EXPECT_EQ(a.world->tick, 9u);
  EXPECT_DOUBLE_EQ(a.carry, 1.0 / 60.0);
  a.advance(0.005);  // with the carry, one more
  EXPECT_EQ(a.world->tick, 10u);
  a.paused = true;
  EXPECT_FALSE(a.advance(0.1));
  EXPECT_EQ(a.world->tick, 10u);
  Aftermath empty;
  EXPECT_FALSE(empty.advance(0.1));
}

TEST(Aftermath, StopsOneSecondAfterTheTargetWentQuiet) {
  Aftermath a = with_target();
  int frames = 0;
  while (a.advance(0.1) && frames < 100) ++frames;
  // Quiet from the first tick: running until a second has passed.
  EXPECT_TRUE(a.settled());
  EXPECT_GE(a.world->time - *a.quiet_since, 1.0);
  EXPECT_LE(a.world->time, 1.0 + 8.0 / 60.0 + 1e-9);
  const std::uint64_t settled_at = a.world->tick;
  EXPECT_FALSE(a.advance(0.1));
  EXPECT_EQ(a.world->tick, settled_at);
  // A new shot clears the mark: the world runs again for a second.
  a.quiet_since.reset();
  EXPECT_TRUE(a.advance(0.1));
  EXPECT_GT(a.world->tick, settled_at);
}

TEST(Aftermath, ABurningTargetIsBusyAndItsCrewAreHurtTickByTick) {
  Aftermath a = with_target();
  sim::Unit& target = a.world->units.front();
  target.ignite(sim::Store{sim::Store::Rack{0}}, 1.0);
  EXPECT_FALSE(aftermath::is_quiet(*a.world));
  a.fast_forward(0.5);
  EXPECT_EQ(a.world->tick, 30u);
  EXPECT_FALSE(a.quiet_since);
  // Each tick that hurts a member is a casualty of its own.
  ASSERT_GE(a.casualties.size(), 2u);
  std::size_t gunner_hurt = 0;
  for (const crew_ui::Casualty& c : a.casualties) {
    EXPECT_EQ(c.cause, "fire");
    EXPECT_FALSE(c.dead);
    EXPECT_GT(c.time, 0.0);
    if (c.who == "gunner of 'main gun'") ++gunner_hurt;
  }
  EXPECT_GE(gunner_hurt, 2u);
}

TEST(Aftermath, ALeakingTankKeepsTheTargetBusyWhileItHoldsFuel) {
  Aftermath a = with_target();
  sim::Unit& target = a.world->units.front();
  target.stores.holes[0] = 0.01;
  EXPECT_FALSE(aftermath::is_quiet(*a.world));
  target.stores.fuel[0] = 0.0;  // holed, but nothing left to leak
  EXPECT_TRUE(aftermath::is_quiet(*a.world));
  target.stores.tanks[1].broken = true;  // a broken tank leaks as if holed
  EXPECT_FALSE(aftermath::is_quiet(*a.world));
  a.world->units.clear();
  EXPECT_TRUE(aftermath::is_quiet(*a.world));
}

TEST(Aftermath, LogLinesLoseTheTargetsName) {
  Aftermath a = with_target();
  a.world->log = {{0.5, "Target: rack 'left rack' is on fire"},
                  {0.6, "Target's engine stops"},
                  {0.7, "the fire spreads to Target"}};
  a.take_log();
  EXPECT_TRUE(a.world->log.empty());
  EXPECT_EQ(a.log, (std::vector<aftermath::LogLine>{{"rack 'left rack' is on fire", 0.5},
                                                    {"the vehicle's engine stops", 0.6},
                                                    {"the fire spreads to Target", 0.7}}));
}

TEST(Aftermath, FastForwardStepsAPausedAftermathAndLeavesItPaused) {
  Aftermath a = with_target();
  a.paused = true;
  a.fast_forward(0.25);
  EXPECT_EQ(a.world->tick, 15u);
  EXPECT_TRUE(a.paused);
  a.fast_forward(10.0);  // stops once the target has gone quiet for good
  EXPECT_TRUE(a.settled());
  EXPECT_LT(a.world->time, 1.1);
  a.reset();
  EXPECT_FALSE(a.world);
  EXPECT_TRUE(a.paused);
  a.fast_forward(1.0);  // nothing to step
}

}  // namespace
}  // namespace client::aftermath_test
