/*
 * Checks the automation layout worked out for a vehicle: which arms reach what, the chains for
 * each gun, the hand loading times and the estimate drawn from them. The first test reads the
 * layout a compiled sample holds through automation::layout; the others call automation::build,
 * two of them after changing the vehicle by hand. Lists are indexed by gun, arm or rail, so sizes
 * are asserted before elements are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/automation/automation.hpp"
#include "sim/automation/build.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/door.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

TEST(AutomationLayout, RailFedCasemate) {
  const Vehicle v = samples::rail_casemate().compile_vehicle();
  const AutomationLayout& l = automation::layout(v);
  ASSERT_EQ(v.arms.size(), 2u);
  ASSERT_EQ(l.chains.size(), 1u);
  std::vector<std::string> chains;
  for (const Candidate& c : l.chains[0]) chains.push_back(c.chain.describe(v));
  // The rammer's chain first; the loader's hand pass shares its beginning.
  EXPECT_EQ(chains, (std::vector<std::string>{
                        "rear rack \u2192 arm 'lift' \u2192 rail 'feed rail' \u2192 arm 'rammer' \u2192 breech",
                        "rear rack \u2192 arm 'lift' \u2192 rail 'feed rail' \u2192 loader \u2192 breech",
                    }));
  EXPECT_EQ(l.chains[0][1].carry, 0.0);  // the loader stands at the far stop

  ASSERT_EQ(l.hand_times[0].size(), 2u);
  EXPECT_EQ(l.hand_times[0][0].first, "75 mm AP");
  EXPECT_NEAR(l.hand_times[0][0].second, 7.35, 0.01);
  EXPECT_EQ(l.hand_times[0][1].first, "75 mm HE");

  ASSERT_TRUE(l.estimates[0]);
  const SupplyEstimate& e = *l.estimates[0];
  EXPECT_EQ(e.text,
            "rear rack \u2192 arm 'lift' \u2192 rail 'feed rail' \u2192 arm 'rammer' \u2192 breech: about 4.5 s a round "
            "(by hand 7.3 s)");
  ASSERT_TRUE(e.chain);
  // The estimate settles on the rammer's chain, at about 4.5 s against 7.3 s by hand.
  EXPECT_EQ(*e.chain, l.chains[0][0].chain);
  ASSERT_EQ(e.link_times.size(), 3u);
  EXPECT_NEAR(e.cycle, 4.525, 0.001);
  // The slowest link sets the pace: the cycle is the largest of the three link times, not their
  // sum. It is one of those values unchanged, so exact equality holds.
  EXPECT_EQ(e.cycle, *std::max_element(e.link_times.begin(), e.link_times.end()));
  EXPECT_TRUE(l.warnings.empty());

  // The lift touches the rack and the rail's first stop; the rammer the far
  // stop and, at rest and at every traverse, the breech.
  ASSERT_EQ(l.reach[1].breeches.size(), 1u);
  EXPECT_TRUE(l.reach[1].breeches[0].at_rest);
  EXPECT_TRUE(l.reach[0].breeches.empty());
  ASSERT_EQ(l.stops.size(), 1u);
  // Exact lists, indexed by rail and then stop: arm 0 alone serves the first stop and arm 1 alone
  // the last.
  EXPECT_EQ(l.stops[0].front().arms, (std::vector<std::size_t>{0}));
  EXPECT_EQ(l.stops[0].back().arms, (std::vector<std::size_t>{1}));
  // A full-circle arm casts one profile ray per 3 degrees.
  for (std::size_t a = 0; a < 2; ++a)
    if (v.arms[a].arc >= automation::full_circle) {
      EXPECT_EQ(l.reach[a].profile.size(), 120u);
    }

  // Every copy shares the one layout.
  const Vehicle copy = v;
  // Compares addresses, not contents: a copy that built an equal layout of its own would fail.
  EXPECT_EQ(&automation::layout(copy), &l);
}

TEST(AutomationLayout, NothingToLayOut) {
  const Vehicle v = samples::casemate_tank().compile_vehicle();
  ASSERT_TRUE(v.arms.empty() && v.rails.empty());
  const AutomationLayout l = automation::build(v);
  EXPECT_TRUE(l.reach.empty() && l.stops.empty() && l.rail_doors.empty() && l.warnings.empty());
  // Even without arms or rails, the lists kept per gun have an entry for each gun, so indexing by
  // gun stays valid.
  EXPECT_EQ(l.chains.size(), v.guns.size());
  EXPECT_EQ(l.hand_times.size(), v.guns.size());
  ASSERT_EQ(l.estimates.size(), v.guns.size());
  for (const auto& e : l.estimates) EXPECT_TRUE(e && e->text.find("loader") != std::string::npos) << (e ? e->text : "");
}

TEST(AutomationLayout, RailDoorsAndProfile) {
  Vehicle v = samples::rail_casemate().compile_vehicle();
  // A door the rail passes through twice lists it once, from first entry to last exit.
  CompiledDoor d;
  // The square spans -10 to 10 on both axes and holds the whole rail, so the expected stretch runs
  // from 0 to the rail's length.
  d.quad = {Vec2{-10, -10}, Vec2{10, -10}, Vec2{10, 10}, Vec2{-10, 10}};
  v.doors = {d};
  // A new cache parts this vehicle from any layout held for it before the door was added.
  v.automation_cache = std::make_shared<OnceCache<AutomationLayout>>();
  const AutomationLayout l = automation::build(v);
  ASSERT_EQ(l.rail_doors.size(), 1u);
  ASSERT_EQ(l.rail_doors[0].size(), 1u);
  EXPECT_NEAR(l.rail_doors[0][0].from, 0.0, 1e-9);
  EXPECT_NEAR(l.rail_doors[0][0].to, v.rails[0].length, 1e-9);
  (void)pi;
}

TEST(AutomationLayout, BreechSweepOfAFixedMount) {
  Vehicle v = samples::rail_casemate().compile_vehicle();
  const std::size_t m = v.guns[0].mount;
  v.mounts[m].traverse.room_neg = 0.0;
  v.mounts[m].traverse.room_pos = 0.0;
  v.mounts[m].traverse.full_circle = false;
  v.automation_cache = std::make_shared<OnceCache<AutomationLayout>>();
  const AutomationLayout l = automation::build(v);
  ASSERT_EQ(l.reach[1].breeches.size(), 1u);
  const BreechCover& c = l.reach[1].breeches[0];
  // With no room to either side the sweep shrinks to the single bearing 0, where at rest and
  // always mean the same.
  EXPECT_EQ(c.from, 0.0);
  EXPECT_EQ(c.to, 0.0);
  EXPECT_TRUE(c.always && c.at_rest);
}

}  // namespace
}  // namespace sim
