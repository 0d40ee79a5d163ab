// The stock table: each variant once, in roster order of ascending tier, and
// the lookup by variant lands on the variant's own row.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "sim/roster/table.hpp"

namespace sim {
namespace {

TEST(RosterTable, EveryVariantOnceInRosterOrder) {
  std::array<int, 11> seen{};
  for (const roster::Entry& e : roster::ENTRIES) ++seen[static_cast<std::size_t>(e.design)];
  for (int n : seen) EXPECT_EQ(n, 1);
  EXPECT_EQ(roster::ENTRIES.front().design, StockDesign::ScoutCar);
  EXPECT_EQ(roster::ENTRIES.back().design, StockDesign::Battleship);
  for (std::size_t i = 1; i < roster::ENTRIES.size(); ++i)
    EXPECT_LE(roster::ENTRIES[i - 1].tier, roster::ENTRIES[i].tier) << roster::ENTRIES[i].name;
}

TEST(RosterTable, TiersHoldTwoRowsUpToFourThenOne) {
  std::map<std::uint32_t, int> per_tier;
  for (const roster::Entry& e : roster::ENTRIES) ++per_tier[e.tier];
  const std::map<std::uint32_t, int> expected = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}, {7, 1}};
  EXPECT_EQ(per_tier, expected);
}

TEST(RosterTable, EntryOfAVariantIsItsRow) {
  for (const roster::Entry& e : roster::ENTRIES) EXPECT_EQ(&roster::entry(e.design), &e);
  EXPECT_EQ(roster::entry(StockDesign::HeavyTank).class_name, "heavy tank");
  EXPECT_EQ(roster::entry(StockDesign::Tavrosel).slug, "enemy-tavrosel");
  EXPECT_EQ(roster::entry(StockDesign::LightTank).name, "light tank");
}

}  // namespace
}  // namespace sim
