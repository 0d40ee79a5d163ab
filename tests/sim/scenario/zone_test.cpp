// The zone's capture, its undoing and decay, and the end of a battle.

#include <gtest/gtest.h>

#include "sim/rules/scenario.hpp"
#include "sim/world/world.hpp"

namespace sim {
namespace {

// Steps until team 1 takes a free zone with that many vehicles in it.
int steps_to_take(std::uint32_t vehicles) {
  Zone z;
  for (int k = 1; k <= 1000; ++k)
    if (scenario::advance_zone(z, {{1, vehicles}}) == std::optional<std::uint8_t>{1}) return k;
  return -1;
}

TEST(Zone, CaptureTimes) {
  EXPECT_EQ(steps_to_take(1), 150);
  EXPECT_EQ(steps_to_take(2), 100);
  EXPECT_EQ(steps_to_take(3), 75);
  EXPECT_EQ(steps_to_take(7), 75);
}

TEST(Zone, UndoingContestAndDecay) {
  Zone z;
  z.capturing = 1;
  z.progress = 0.5;
  // Team 0 first brings team 1's capture down to 0, then starts its own.
  int k = 0;
  while (z.capturing == std::optional<std::uint8_t>{1}) {
    scenario::advance_zone(z, {{0, 1}});
    ++k;
  }
  EXPECT_NEAR(k, 75, 1);  // 0.5 taken off in steps of 1/150, rounding as it falls
  EXPECT_EQ(z.progress, 0.0);
  scenario::advance_zone(z, {{0, 1}});
  EXPECT_EQ(z.capturing, std::optional<std::uint8_t>{0});
  // Contested: nothing moves; the teams are kept.
  const double before = z.progress;
  scenario::advance_zone(z, {{0, 1}, {1, 2}});
  EXPECT_EQ(z.progress, before);
  EXPECT_EQ(z.present.size(), 2u);
  // Empty: decays by 0.1 / 30 a step, and the capture ends at 0.
  z.progress = 0.5;
  scenario::advance_zone(z, {});
  EXPECT_DOUBLE_EQ(z.progress, 0.5 - 0.1 / 30.0);
  z.progress = 0.001;
  scenario::advance_zone(z, {});
  EXPECT_EQ(z.progress, 0.0);
  EXPECT_FALSE(z.capturing);
  // The holder pushes a capture back and never captures its own zone.
  z.owner = 0;
  z.capturing = 1;
  z.progress = 0.2;
  EXPECT_FALSE(scenario::advance_zone(z, {{0, 3}}));
  EXPECT_NEAR(z.progress, 0.2 - 0.1 / 15.0 * 2.0, 1e-12);
}

TEST(Zone, EndLogsAndSetsTheOutcome) {
  World w = World::make(100, 1).value();
  w.time = 42.5;
  Scenario s;
  s.end(w, 0, "The defence held: all 3 waves beaten", "the last wave was beaten", 3);
  ASSERT_TRUE(s.outcome);
  EXPECT_EQ(*s.outcome, (Outcome{0, "The defence held: all 3 waves beaten", "the last wave was beaten", 3}));
  ASSERT_EQ(w.log.size(), 1u);
  EXPECT_EQ(w.log[0].time, 42.5);
  EXPECT_EQ(w.log[0].text, "The defence held: all 3 waves beaten");
  s.end(w, std::nullopt, "The boss never came", "no boss", 0);
  EXPECT_EQ(s.outcome->winner, std::nullopt);
}

}  // namespace
}  // namespace sim
