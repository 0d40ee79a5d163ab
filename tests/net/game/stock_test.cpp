/*
 * Checks that the stock designs are admitted a single time, in roster order, and that bot skill,
 * bot vehicle class, budget and career narrow which of them a match may use. The second test edits
 * one MatchSettings step by step, so each check relies on the edits above it.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/admission/admission.hpp"
#include "net/game/stock.hpp"
#include "sim/roster/table.hpp"

namespace net {
namespace {

TEST(Stock, TheRosterIsAdmittedOnceInTableOrder) {
  const StockDesigns& all = roster_designs();
  ASSERT_EQ(all.size(), 11u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].first, sim::roster::ENTRIES[i].design);
  // Comparing addresses shows that a second call returns the same list instead of admitting the
  // designs again.
  EXPECT_EQ(&roster_designs(), &all);
  EXPECT_EQ(stock_design().json, roster_design(sim::StockDesign::CasemateTank)->json);
}

TEST(Stock, ChoicesFollowTheSettingsAndTheBudget) {
  MatchSettings s;
  EXPECT_EQ(stock_design_for(s)->json, stock_design().json);
  s.bot_vehicles = BotVehicles::BySkill;
  s.bot_skill = sim::AiSkill::Normal;
  std::vector<std::string> names;
  for (const auto& d : bot_choices(s)) names.push_back(d.json);
  using enum sim::StockDesign;
  std::vector<std::string> expected;
  for (auto k : {CasemateTank, Jackal, AssaultGun, GunCarrier}) expected.push_back(roster_design(k)->json);
  EXPECT_EQ(names, expected);

  // A budget too small for every heavy vehicle: the dearest stock design that fits, alone.
  s.bot_vehicles = BotVehicles::Heavy;
  double cheapest_heavy = 1e300;
  for (auto k : {MediumTank, HeavyTank, MultiTurret})
    cheapest_heavy = std::min(cheapest_heavy, price_total(roster_design(k)->price));
  // The cast drops any fraction before 1 is subtracted, so even the cheapest heavy vehicle costs
  // more than the budget and the Heavy choice has nothing left to offer.
  s.budget = static_cast<std::uint32_t>(cheapest_heavy) - 1;
  const auto fallback = bot_choices(s);
  ASSERT_EQ(fallback.size(), 1u);
  for (const auto& [k, d] : roster_designs())
    if (fits(d, s)) {
      EXPECT_LE(price_total(d.price), price_total(fallback[0].price));
    }
  s.budget = 1;
  EXPECT_TRUE(bot_choices(s).empty());
  EXPECT_FALSE(stock_design_for(s).has_value());
  s.career = CareerMatch{"m01"};
  EXPECT_TRUE(stock_design_for(s).has_value());  // the starter design, whatever the budget
}

}  // namespace
}  // namespace net
