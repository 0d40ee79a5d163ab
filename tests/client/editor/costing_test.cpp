// Costing while editing: the cached price held during a drag, the price of
// a part with what it carries and of a painted region, and the budget.

#include "client/editor/costing.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "client/editor/samples.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

TEST(Costing, TheBudgetStanding) {
  // The cases cover rounding, both sides of the budget, a budget of zero and none at all. At
  // 40000.4 against 40000 the excess rounds to 0 and is not called over. A zero budget must not be
  // divided by: it reads 0 % used, or plainly over.
  const struct {
    double price;
    std::optional<std::uint32_t> budget;
    std::string_view text;
    bool over;
  } cases[] = {
      {30000.4, 40000, "10,000 cr left (75 % used)", false},
      {40400.4, 40000, "400 cr over", true},
      {40000.4, 40000, "0 cr left (100 % used)", false},
      {500.0, 0, "500 cr over", true},
      {0.0, 0, "0 cr left (0 % used)", false},
      {12345.0, std::nullopt, "no budget", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(costing::standing(c.price, c.budget), (std::pair{std::string(c.text), c.over})) << c.price;
  // The target decides the words as well as the figure: a lobby without a budget has its own
  // sentence, and a career adds whose budget it is.
  EXPECT_EQ((Target{Target::Lobby{}}).text(), "the lobby has no budget");
  EXPECT_EQ((Target{Target::Own{35000}}).text(), sim::cost::budget_text(35000));
  EXPECT_EQ((Target{Target::Career{35000}}).text(), sim::cost::budget_text(35000) + ", the career's budget");
}

// The second argument of refresh says that the price is being held. The return value tells whether
// the design was priced again, and the priced counter records how often that happened.
TEST(Costing, TheCacheFollowsTheRevisionButHoldsDuringADrag) {
  EditorState e(blueprint(Sample::CasemateTank));
  CostCache cache;
  EXPECT_TRUE(cache.refresh(e, true));  // an empty cache prices even while held
  EXPECT_EQ(cache.priced, 1u);
  EXPECT_EQ(cache.revision, e.revision);
  double sum = 0.0;
  for (const sim::cost::PriceItem& item : cache.breakdown->items) sum += item.price;
  // Compared exactly, not nearly: the total has to be the same sum over the same items in the same
  // order.
  EXPECT_EQ(cache.total, sum);
  // The revision has not moved since the last pricing, so there is nothing to do.
  EXPECT_FALSE(cache.refresh(e, false));
  // Kept to show that a held refresh leaves the old breakdown in place, and to compare the totals
  // at the end.
  const auto before = cache.breakdown;

  sim::Blueprint bigger = e.design;
  bigger.racks.at(0).length += 0.1;
  ASSERT_TRUE(e.commit(bigger));
  // The commit raised the revision, but the hold wins: the cache stays out of date until a refresh
  // that is not held.
  EXPECT_FALSE(cache.refresh(e, true));
  EXPECT_EQ(cache.breakdown, before);
  EXPECT_TRUE(cache.refresh(e, false));
  // Four refreshes, two pricings: the first into the empty cache and this one after the hold.
  EXPECT_EQ(cache.priced, 2u);
  EXPECT_GT(cache.total, before->total());
}

// A part's price comes with a text saying what is counted in it. The lookup needs both the editor,
// for the design, and the price items of its compiled vehicle.
TEST(Costing, APartWithWhatItCarries) {
  const EditorState e(blueprint(Sample::CasemateTank));
  const sim::cost::PriceBreakdown price = e.compiled.vehicle.price();
  ASSERT_FALSE(e.design.racks.empty());
  const auto rack = costing::part_price(e, price.items, Picked::of(Picked::Kind::Rack, 0));
  ASSERT_TRUE(rack);
  EXPECT_TRUE(rack->first.ends_with(" rounds")) << rack->first;
  EXPECT_GT(rack->second, 0.0);
  ASSERT_FALSE(e.design.mounts.empty());
  const auto mount = costing::part_price(e, price.items, Picked::of(Picked::Kind::Mount, 0));
  ASSERT_TRUE(mount);
  EXPECT_EQ(mount->first, "mount '" + e.design.mounts[0].name + "' with its armour, drive and guns");
  const auto gun = costing::part_price(e, price.items, Picked::gun(0, 0));
  ASSERT_TRUE(gun);
  // The mount's price includes its guns, so it must be above that of one gun alone.
  EXPECT_GT(mount->second, gun->second);
  // The station check runs only if the sample places stations of its own.
  if (!e.design.stations.empty()) {
    const auto station = costing::part_price(e, price.items, Picked::of(Picked::Kind::Station, 0));
    ASSERT_TRUE(station);
    EXPECT_TRUE(station->first.ends_with(": one of the crew"));
    EXPECT_EQ(station->second, 400.0);
  }
  // An index past the end of the racks gives no price instead of reading out of range.
  EXPECT_FALSE(costing::part_price(e, price.items, Picked::of(Picked::Kind::Rack, 99)));
}

TEST(Costing, APaintedRegion) {
  const EditorState e(test::open_box(3.0, 0.2));
  // The wall lies between 2.8 and 3.0 from the centre, so x = 2.9 is in the middle of it.
  const auto wall = costing::region_price_at(e, {2.9, 0.0});
  ASSERT_TRUE(wall);
  // The ring of wall: 36 − 2.8² · 4 = 4.64 m².
  EXPECT_NE(wall->first.find(": 4.64 m\u00B2 ("), std::string::npos) << wall->first;
  EXPECT_GT(wall->second, 0.0);
  EXPECT_FALSE(costing::region_price_at(e, {0.0, 0.0}));   // the open floor
  EXPECT_FALSE(costing::region_price_at(e, {10.0, 0.0}));  // outside
}

}  // namespace
}  // namespace client
