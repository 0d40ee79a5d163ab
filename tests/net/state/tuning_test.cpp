/*
 * Pins the factor an upgrade level puts on engine power, and that applying a level scales the
 * power of each engine in the vehicle in place.
 */
#include <gtest/gtest.h>

#include "net/state/tuning.hpp"
#include "sim/compiler/compiler.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace net {
namespace {

TEST(Tuning, EachLevelUpToThreeAddsATenthOfThePower) {
  EXPECT_EQ(state::tuning_factor(0), 1.0);
  EXPECT_EQ(state::tuning_factor(1), 1.0 + 0.1 * 1);
  EXPECT_EQ(state::tuning_factor(2), 1.0 + 0.1 * 2);
  EXPECT_EQ(state::tuning_factor(3), 1.0 + 0.1 * 3);
  // Levels past 3 count as 3, so 200 still gives 1.3.
  EXPECT_EQ(state::tuning_factor(200), state::tuning_factor(3));

  sim::Vehicle v = sim::compiler::empty_vehicle();
  v.engines = {sim::Engine{"front", {}, 0.0, 300000.0}, sim::Engine{"rear", {}, 0.0, 150000.0}};
  sim::Vehicle tuned = v;
  state::apply_tuning(tuned, 2);
  EXPECT_EQ(tuned.engines[0].power, 300000.0 * 1.2);
  EXPECT_EQ(tuned.engines[1].power, 150000.0 * (1.0 + 0.1 * 2));
  sim::Vehicle plain = v;
  // Factor 1.0 must leave the engines exactly equal, not merely close.
  state::apply_tuning(plain, 0);
  EXPECT_EQ(plain.engines, v.engines);
}

}  // namespace
}  // namespace net
