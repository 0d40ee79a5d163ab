#include <gtest/gtest.h>

#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/chains.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
namespace {

using automation::HandPasses;

// A vehicle of one 75 mm gun, `racks` racks of its rounds, `arms` arms and
// one rail of three stops; what reaches what is set on the layout by hand.
Vehicle vehicle(std::size_t racks, std::size_t arms, bool with_rail = true) {
  Vehicle v;
  CompiledGun g;
  g.gun.caliber = 0.075;
  v.guns = {g};
  for (std::size_t i = 0; i < racks; ++i) {
    CompiledRack r;
    Shell s;
    s.diameter = 0.0752;
    r.rounds = {{Shell{}, 0}, {s, 10}};
    v.racks.push_back(r);
  }
  v.arms.resize(arms);
  if (with_rail) v.rails = {CompiledRail::of(Rail{"R", {{0, 0}, {2, 0}}, {1.0}})};
  return v;
}

ArmReach::Touch touch(Spot s) { return {s, 0.0, 0.0}; }
BreechCover cover() { return BreechCover{}; }

std::vector<Link> arm_link(std::size_t arm, Spot from, Spot to) { return {Link{Link::Arm{arm, from, to}}}; }

TEST(ChainSearch, OneArmFromRackToBreech) {
  const Vehicle v = vehicle(1, 1);
  AutomationLayout layout;
  layout.reach.resize(1);
  layout.reach[0].touches = {touch(Spot::rack(0))};
  layout.reach[0].breeches = {cover()};
  const auto out = automation::gun_chains(layout, v, 0, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].chain.links, arm_link(0, Spot::rack(0), Spot::breech(0)));
  EXPECT_EQ(out[0].carry, 0.0);

  // A blocked swing, either way round, takes the one-link chain away.
  layout.reach[0].blocked_swings = {{Spot::breech(0), Spot::rack(0)}};
  EXPECT_TRUE(automation::gun_chains(layout, v, 0, {}).empty());
}

TEST(ChainSearch, RailCartMovesAndHandPass) {
  const Vehicle v = vehicle(1, 2);
  AutomationLayout layout;
  layout.reach.resize(2);
  // Arm 0 takes from the rack onto stop 0; arm 1 takes at stop 2 to the breech.
  layout.reach[0].touches = {touch(Spot::rack(0)), touch(Spot::stop(0, 0))};
  layout.reach[1].touches = {touch(Spot::stop(0, 2))};
  layout.reach[1].breeches = {cover()};
  HandPasses hands{{{}, {true, 1.5}, {true, 0.0}}};
  const auto out = automation::gun_chains(layout, v, 0, hands);
  // Cart 0 -> 1 then the loader; cart 0 -> 2, then arm 1 before the loader.
  ASSERT_EQ(out.size(), 3u);
  const Link put{Link::Arm{0, Spot::rack(0), Spot::stop(0, 0)}};
  EXPECT_EQ(out[0].chain.links, (std::vector<Link>{put, Link{Link::Rail{0, 0, 1}}, Link{Link::Hands{Spot::stop(0, 1)}}}));
  EXPECT_EQ(out[0].carry, 1.5);
  EXPECT_EQ(out[1].chain.links, (std::vector<Link>{put, Link{Link::Rail{0, 0, 2}},
                                                   Link{Link::Arm{1, Spot::stop(0, 2), Spot::breech(0)}}}));
  EXPECT_EQ(out[2].chain.links.back(), Link{Link::Hands{Spot::stop(0, 2)}});
  // No loader ever takes from the stop an arm put the round on.
  for (const Candidate& c : out) EXPECT_NE(c.chain.links.back(), Link{Link::Hands{Spot::stop(0, 0)}});
}

TEST(ChainSearch, HandOverUsesEachArmOnce) {
  const Vehicle v = vehicle(1, 2, false);
  AutomationLayout layout;
  layout.reach.resize(2);
  layout.reach[0].touches = {touch(Spot::rack(0)), touch(Spot::arm(1))};
  layout.reach[1].touches = {touch(Spot::rack(0)), touch(Spot::arm(0))};
  layout.reach[1].breeches = {cover()};
  const auto out = automation::gun_chains(layout, v, 0, {});
  // 0 -> 1 -> breech, and 1 -> breech; never 1 -> 0 -> 1.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].chain.links, (std::vector<Link>{Link{Link::Arm{0, Spot::rack(0), Spot::arm(1)}},
                                                   Link{Link::Arm{1, Spot::arm(0), Spot::breech(0)}}}));
  EXPECT_EQ(out[1].chain.links, arm_link(1, Spot::rack(0), Spot::breech(0)));
}

TEST(ChainSearch, SixLinksAtMostAndTwoHundredChains) {
  // Six arms in a row, each handing to the next; only the last reaches the breech.
  const Vehicle chain6 = vehicle(1, 7, false);
  AutomationLayout row;
  row.reach.resize(7);
  row.reach[0].touches = {touch(Spot::rack(0))};
  for (std::size_t i = 0; i + 1 < 7; ++i) row.reach[i].touches.push_back(touch(Spot::arm(i + 1)));
  row.reach[5].breeches = {cover()};
  row.reach[6].breeches = {cover()};
  const auto out = automation::gun_chains(row, chain6, 0, {});
  ASSERT_EQ(out.size(), 1u);  // the seventh arm would be a seventh link
  EXPECT_EQ(out[0].chain.links.size(), 6u);

  // Many racks and arms that all reach: the list stops at 200.
  const Vehicle many = vehicle(40, 6, false);
  AutomationLayout all;
  all.reach.resize(6);
  for (std::size_t a = 0; a < 6; ++a) {
    for (std::size_t r = 0; r < 40; ++r) all.reach[a].touches.push_back(touch(Spot::rack(r)));
    for (std::size_t b = 0; b < 6; ++b)
      if (b != a) all.reach[a].touches.push_back(touch(Spot::arm(b)));
    all.reach[a].breeches = {cover()};
  }
  const auto capped = automation::gun_chains(all, many, 0, {});
  EXPECT_EQ(capped.size(), AutomationLayout::max_chains);
  EXPECT_EQ(capped[0].chain.rack, 0u);

  // A gun of another calibre finds nothing.
  Vehicle other = many;
  other.guns[0].gun.caliber = 0.088;
  EXPECT_TRUE(automation::gun_chains(all, other, 0, {}).empty());
}

}  // namespace
}  // namespace sim
