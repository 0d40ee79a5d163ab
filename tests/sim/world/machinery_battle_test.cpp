// The loading machinery in a fight: the rail-fed casemate keeps its gun fed
// by its arms and rail on the proving ground, under fog of war.

#include <gtest/gtest.h>

#include "sim/automation/status.hpp"
#include "tests/sim/world/rail_casemate_fixture.hpp"

namespace sim {
namespace {

TEST(MachineryBattle, ArmsAndRailKeepTheGunFed) {
  World w = test::rail_casemate_fight();
  const Unit& you = w.units[0];
  ASSERT_EQ(you.vehicle.arms.size(), 2u);
  ASSERT_EQ(you.vehicle.rails.size(), 1u);
  ASSERT_TRUE(you.automation.chains[0]);
  const auto racked = [&] {
    std::uint32_t n = 0;
    for (const auto& rack : you.stores.rounds)
      for (std::uint32_t k : rack) n += k;
    return n;
  };
  const std::uint32_t before = racked();
  std::size_t fired = 0, rammed = 0, cart_moves = 0;
  for (int i = 0; i < 1800; ++i) {
    const double reload = you.reload[0];
    const bool rammer_held = you.automation.arms[1].holding.has_value();
    const double at = you.automation.carts[0].at;
    w.step();
    if (you.reload[0] > reload + 1e-9) ++fired;
    if (rammer_held && !you.automation.arms[1].holding) ++rammed;
    if (you.automation.carts[0].at != at) ++cart_moves;
  }
  // Every round after the first came out of the rear rack through the lift,
  // the cart and the rammer; none went in by hand.
  EXPECT_GE(fired, 4u);
  EXPECT_GE(rammed + 1, fired);
  EXPECT_GE(before - racked(), fired - 1);
  EXPECT_GT(cart_moves, 300u);
  for (const CrewMember& m : you.crew_members) EXPECT_FALSE(m.carrying);
}

}  // namespace
}  // namespace sim
