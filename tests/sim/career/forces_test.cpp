// The stock price list and forces drawn from a budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

#include "sim/career/forces.hpp"
#include "sim/career/missions.hpp"
#include "sim/core/rng.hpp"
#include "sim/roster/table.hpp"

namespace sim {
namespace {

namespace missions = career::missions;

std::uint32_t price_of(StockDesign d) {
  for (const auto& [design, price] : missions::roster_prices())
    if (design == d) return price;
  return 0;
}

// Where a stock design stands in roster order.
std::size_t roster_row(StockDesign d) { return static_cast<std::size_t>(&roster::entry(d) - roster::ENTRIES.data()); }

TEST(Forces, PriceListCheapestFirstTiesInRosterOrder) {
  const auto prices = missions::roster_prices();
  ASSERT_EQ(prices.size(), 11u);
  for (std::size_t i = 1; i < prices.size(); ++i) {
    EXPECT_LE(prices[i - 1].second, prices[i].second);
    if (prices[i - 1].second == prices[i].second) {
      EXPECT_LT(roster_row(prices[i - 1].first), roster_row(prices[i].first));
    }
  }
  for (const auto& [design, price] : prices) EXPECT_GT(price, 0u) << roster::entry(design).name;
  // The same shared list on every thread.
  const auto* first = prices.data();
  std::thread other([&] { EXPECT_EQ(missions::roster_prices().data(), first); });
  other.join();
}

TEST(Forces, DrawsAmongTheThreeDearestAffordable) {
  const auto prices = missions::roster_prices();
  const std::uint32_t cheapest = prices[0].second;
  ASSERT_LT(cheapest, prices[1].second);
  std::uint64_t rng = 7;
  EXPECT_TRUE(missions::draw(cheapest - 1, 5, 0, rng).empty());
  EXPECT_EQ(rng, 7u);  // nothing affordable: no step
  EXPECT_TRUE(missions::draw(1000000000, 5, cheapest - 1, rng).empty());
  // Exactly one affordable vehicle: always that one, one step per vehicle.
  const auto one = missions::draw(cheapest, 3, 0, rng);
  EXPECT_EQ(one, std::vector<StockDesign>{prices[0].first});
  EXPECT_EQ(rng, 7 + SplitMix64::gamma);
  // Two affordable: the draw picks between them as the step's value says.
  const std::uint32_t two = prices[1].second;
  for (std::uint64_t seed = 0; seed < 8; ++seed) {
    std::uint64_t state = seed;
    const auto drawn = missions::draw(two, 1, two, state);
    ASSERT_EQ(drawn.size(), 1u);
    const std::uint64_t z = SplitMix64{seed}.next();
    std::size_t n = 0;
    for (const auto& p : prices) n += p.first != StockDesign::Battleship && p.second <= two ? 1 : 0;
    ASSERT_GE(n, 2u);
    EXPECT_EQ(drawn[0], prices[n - 1 - z % std::min<std::size_t>(n, 3)].first);
  }
}

TEST(Forces, NeverTheBattleship) {
  std::uint64_t rng = 1;
  const auto drawn = missions::draw(std::numeric_limits<std::uint32_t>::max(), 200, 0, rng);
  EXPECT_EQ(drawn.size(), 200u);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), StockDesign::Battleship), 0);
}

TEST(Forces, BudgetIsSpent) {
  std::uint64_t rng = 99;
  const std::uint32_t budget = 3 * price_of(StockDesign::HeavyTank);
  std::uint64_t spent = 0;
  for (const StockDesign d : missions::draw(budget, 1000, 0, rng)) spent += price_of(d);
  EXPECT_LE(spent, budget);
  EXPECT_GT(spent + missions::roster_prices()[0].second, budget);  // not even the cheapest would still fit
}

TEST(Forces, EnemyForceScaledByPlayers) {
  Mission m;
  m.budget = std::numeric_limits<std::uint32_t>::max() / 4;
  m.max_each = 0;
  m.skill = AiSkill::Hard;
  m.max_count = 4;
  EXPECT_EQ(missions::enemy_force(m, 4, 0).size(), 10u);  // 4 + 2 x 3
  m.max_count = 12;
  EXPECT_EQ(missions::enemy_force(m, 3, 0).size(), 12u);  // never more than 12
  m.max_count = 0;
  EXPECT_EQ(missions::enemy_force(m, 1, 0).size(), 1u);
  m.max_count = 2;
  EXPECT_EQ(missions::enemy_force(m, 0, 5), missions::enemy_force(m, 1, 5));
  for (const auto& [design, skill] : missions::enemy_force(m, 2, 5)) EXPECT_EQ(skill, AiSkill::Hard);
  // The seed is mixed with the force's own tag before the draw.
  std::uint64_t rng = 5 ^ 0xca2ee2f02ce50001ULL;
  const auto drawn = missions::draw(m.budget, 2, 0, rng);
  const auto force = missions::enemy_force(m, 1, 5);
  ASSERT_EQ(force.size(), drawn.size());
  for (std::size_t i = 0; i < force.size(); ++i) EXPECT_EQ(force[i].first, drawn[i]);
}

TEST(Forces, EnemyForceBudgetScaled) {
  const Mission first = missions::mission("m01").value();
  for (const auto& [design, skill] : missions::enemy_force(first, 1, 3)) {
    EXPECT_LE(price_of(design), first.budget);
    EXPECT_EQ(skill, AiSkill::Easy);
  }
  Mission poor = first;
  poor.budget = 1;
  EXPECT_TRUE(missions::enemy_force(poor, 3, 3).empty());
}

// A briefing that names the enemy's vehicle names the one the mission
// fields: the first mission's for one player, the second's whatever the
// number of players (its price cap admits the scout car alone).
TEST(Forces, BriefingsNameTheVehicleFielded) {
  struct Case {
    const char* id;
    std::string_view named;
    std::uint32_t most_players;
  };
  for (const Case c : {Case{"m01", "scout car", 1}, Case{"m02", "scout car", 4}}) {
    const Mission m = missions::mission(c.id).value();
    EXPECT_NE(m.briefing.find(c.named), std::string::npos) << c.id << ": " << m.briefing;
    for (std::uint32_t players = 1; players <= c.most_players; ++players)
      for (std::uint64_t seed = 0; seed < 8; ++seed)
        for (const auto& [design, skill] : missions::enemy_force(m, players, seed))
          EXPECT_EQ(roster::entry(design).class_name, c.named) << c.id << " with " << players << " players";
  }
}

}  // namespace
}  // namespace sim
