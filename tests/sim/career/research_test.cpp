// The research table and what a list of bought keys allows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/career/research.hpp"
#include "sim/core/json.hpp"

namespace sim {
namespace {

// Taking a vector lets a test write its keys in braces, with {} for a career that has bought
// nothing.
Research bought(std::vector<std::string> keys) { return Research::from_bought(keys); }

// Checks the table as a whole: its keys are unique, its prerequisites name nodes that exist, and
// its costs add up to a fixed total. Changing a price or adding a node therefore means updating
// the numbers here as well.
TEST(Research, TableOfSixtyNodes) {
  const auto table = research::table();
  ASSERT_EQ(table.size(), 60u);
  std::set<std::string_view> keys;
  std::uint32_t total = 0;
  for (const research::Node& n : table) {
    // insert() reports false in its second part when the key is already in the set, which is how a
    // duplicate is caught.
    EXPECT_TRUE(keys.insert(n.key).second) << n.key;
    EXPECT_TRUE(n.stage == 1 || n.stage == 2) << n.key;
    for (const std::string_view need : n.needs) EXPECT_NE(research::find(need), nullptr) << n.key;
    total += n.cost;
  }
  EXPECT_EQ(total, 23700u);
  EXPECT_EQ(table.front().key, "budget-1");
  EXPECT_EQ(table.back().key, "tuning-3");
  EXPECT_EQ(research::find("composite")->title, "Composite armour");
  // The number in a key is not the limit it grants: calibre-57 allows 60 mm and calibre-75 allows
  // 77 mm. Code must read the unlock and not parse the key.
  EXPECT_EQ(research::find("calibre-57")->unlock, (Unlock{Unlock::Calibre{60}}));
  EXPECT_EQ(research::title(research::find("crew-4")->branch), "Crew");
}

// An empty list of keys must give the same state as start(), the base that purchases build on.
// Calibre is held in metres here, so 0.04 is 40 mm, while the unlocks in the table count in
// millimetres.
TEST(Research, StartValues) {
  const Research r = bought({});
  EXPECT_EQ(r, Research::start());
  EXPECT_EQ(r.calibre, 0.04);
  EXPECT_EQ(r.mounts, 1u);
  EXPECT_EQ(r.crew, 3u);
  EXPECT_EQ(r.engines, 80u);
  EXPECT_EQ(r.armour, (std::vector<std::string>{"steel", "wood"}));
  EXPECT_TRUE(r.unlocks.empty());
  EXPECT_TRUE(r.ammo.empty());
  EXPECT_TRUE(r.upgrades.is_none());
  EXPECT_EQ(r.budget, 14000u);
}

TEST(Research, FromBoughtCountsEveryKnownKeyOnce) {
  // Prerequisites are not asked for, and an absent limit stays absent.
  EXPECT_EQ(bought({"calibre-any"}).calibre, std::nullopt);
  // An empty calibre means no limit. A numbered calibre that comes later in the list must not
  // bring a limit back.
  EXPECT_EQ(bought({"calibre-any", "calibre-57"}).calibre, std::nullopt);
  EXPECT_EQ(bought({"calibre-75"}).calibre, 0.077);
  EXPECT_EQ(bought({"budget-3", "budget-1"}).budget, 26000u);
  // An upgrade level is the number of different keys bought for it, not the number in the key:
  // tnt-2 alone is level 1, both keys together are level 2, and tnt-1 given twice is still level
  // 1.
  EXPECT_EQ(bought({"tnt-2"}).upgrades.tnt, 1);
  EXPECT_EQ(bought({"tnt-1", "tnt-2"}).upgrades.tnt, 2);
  EXPECT_EQ(bought({"tnt-1", "tnt-1"}).upgrades.tnt, 1);
  // Unknown keys are skipped without an error, leaving the start values untouched.
  EXPECT_EQ(bought({"medbay-typo", "calibre57"}), Research::start());
  // Lists keep the order of purchase behind whatever the start values hold, and the repeated
  // scrap-bins adds one entry. A limit such as mounts takes the value of its node, so mounts-3
  // alone gives 3, unlike the counted levels of tnt.
  const Research r = bought({"hardened-steel", "scrap-bins", "fuses", "ammo-he", "scrap-bins", "mounts-3"});
  EXPECT_EQ(r.armour, (std::vector<std::string>{"steel", "wood", "hardened steel"}));
  EXPECT_EQ(r.unlocks, (std::vector<Unlock>{Unlock{Unlock::ScrapBins{}}}));
  EXPECT_EQ(r.ammo, (std::vector<AmmoKind>{AmmoKind::Fuses, AmmoKind::He}));
  EXPECT_EQ(r.mounts, 3u);
}

TEST(Research, EveryLevelOfTheTableAtMost) {
  std::vector<std::string> all;
  for (const research::Node& n : research::table()) all.emplace_back(n.key);
  const Research r = Research::from_bought(all);
  // The levels are given by position, so reordering the fields of Upgrades changes what this line
  // means.
  const Upgrades full{3, 3, 2, 2, 3, 1, 2, 2};
  EXPECT_EQ(r.upgrades, full);
  EXPECT_EQ(r.calibre, std::nullopt);
  EXPECT_EQ(r.crew, std::nullopt);
  EXPECT_EQ(r.budget, 120000u);
  EXPECT_EQ(r.unlocks.size(), 8u);
  EXPECT_EQ(r.ammo.size(), 5u);
}

// The lookup needs an exact match: 76 finds nothing even though a node for 77 exists, and an
// absent limit matches the node that lifts the limit. The starting budget of 14000 is not sold by
// a node, so the answer is null. Where tnt-1 and tnt-2 raise the same upgrade, the cheaper one is
// named.
TEST(Research, UnlockingNamesTheCheapestNodeOfExactlyThat) {
  EXPECT_EQ(research::unlocking({Unlock::Calibre{77}})->key, "calibre-75");
  EXPECT_EQ(research::unlocking({Unlock::Calibre{76}}), nullptr);
  EXPECT_EQ(research::unlocking({Unlock::Calibre{std::nullopt}})->key, "calibre-any");
  EXPECT_EQ(research::unlocking({Unlock::Armour{"aluminium"}})->key, "aluminium");
  EXPECT_EQ(research::unlocking({Unlock::Budget{14000}}), nullptr);
  EXPECT_EQ(research::unlocking({Unlock::Upgrade{UpgradeKind::Tnt}})->key, "tnt-1");
  EXPECT_EQ(research::unlocking({Unlock::AutoTurrets{}})->key, "auto-turrets");
}

// Levels of zero are left out when writing and read back as zero when absent, so the round trip
// keeps equality. Unknown names are ignored whatever their type, but 256, one more than eight bits
// can hold, is refused instead of wrapping to 0.
TEST(Research, UpgradesWriteOnlyLevelsAboveZero) {
  EXPECT_EQ(json::to_string(Upgrades{}), "{}");
  Upgrades u;
  u.tnt = 2;
  EXPECT_EQ(json::to_string(u), R"({"tnt":2})");
  EXPECT_FALSE(u.is_none());
  EXPECT_EQ(json::from_str<Upgrades>(R"({"tnt":2,"other":true})").value(), u);
  EXPECT_EQ(json::from_str<Upgrades>("{}").value(), Upgrades{});
  EXPECT_FALSE(json::from_str<Upgrades>(R"({"drill":256})").has_value());
}

}  // namespace
}  // namespace sim
