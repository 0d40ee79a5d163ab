// The repairs of an autoloaded gun without a ready rack.

#include <gtest/gtest.h>

#include "sim/compiler/autoloader.hpp"
#include "sim/design/samples.hpp"
#include "tests/sim/compiler/compiler_fixtures.hpp"

namespace sim {
namespace {

// An open turret 2 m across with an autoloaded 75 mm gun, and one hull rack.
Blueprint short_design(std::vector<RackLoad> load) {
  Blueprint d = samples::box_hull(8.0, 4.0, 0.06);
  Turret t;
  t.name = "T";
  for (const double y : {-1.0, 0.9}) test::add_steel_square(t.lines, t.paints, {0.0, y + 0.05}, 0.1);
  Gun g = test::gun_of(0.075);
  g.feed = Feed{Feed::Autoloader{}};
  t.guns.push_back(GunSlot{g, {0.2, 0.0}, 0.0});
  // Armour plates at the outline's corners give the turret its room.
  for (const Vec2 c : {Vec2{-1.0, -1.0}, Vec2{-1.0, 1.0}, Vec2{1.0, 1.0}, Vec2{1.0, -1.0}})
    test::add_steel_square(t.lines, t.paints, c, 0.1);
  d.turrets.push_back(t);
  d.mounts.push_back(Mount{"A", {0.0, 0.0}, 0.0, 0, false, MountMode::Player});
  AmmoRack r;
  r.name = "hull rack";
  r.pos = {-3.0, 1.2};
  r.length = 0.8;
  r.width = 0.6;
  r.load = std::move(load);
  d.racks.push_back(r);
  return d;
}

TEST(CompilerReadyRacks, ShortGunsAndTheRoom) {
  const Blueprint d = short_design({{"75 mm AP", 10}, {"75 mm HE", 5}});
  const auto shorts = autoloader::autoloaders_short(d, 0);
  ASSERT_EQ(shorts.size(), 1u);
  EXPECT_EQ(shorts[0].slot, 0u);
  EXPECT_NEAR(shorts[0].breech.x, 0.2 - 0.45, 1e-12);
  EXPECT_TRUE(autoloader::autoloaders_short(d, 3).empty());
  const auto room = autoloader::turret_room(d, 0, std::nullopt);
  ASSERT_TRUE(room);
  EXPECT_GE(room->area.size(), 3u);
}

TEST(CompilerReadyRacks, NewRackStockedInProportionFromTheNearestRack) {
  // More than the hull rack holds as an autoloader rack: it cannot be moved whole.
  Blueprint d = short_design({{"75 mm AP", 30}, {"75 mm HE", 15}});
  ASSERT_EQ(test::count_kind(d.compile_vehicle().issues, 61), 1u);
  const Blueprint fixed = autoloader::with_ready_racks(d);
  ASSERT_EQ(fixed.racks.size(), 2u);
  const AmmoRack& added = fixed.racks[1];
  EXPECT_EQ(added.name, "ready rack");
  EXPECT_EQ(added.mount, std::optional<std::size_t>(0));
  std::uint32_t ap = 0, he = 0;
  for (const RackLoad& l : added.load) (l.shell == "75 mm AP" ? ap : he) += l.count;
  EXPECT_GT(ap, 0u);
  EXPECT_GE(ap, he);
  // What the new rack took came out of the hull rack.
  std::uint32_t left = 0;
  for (const RackLoad& l : fixed.racks[0].load) left += l.count;
  EXPECT_EQ(left + ap + he, 45u);
  const Vehicle v = fixed.compile_vehicle();
  EXPECT_EQ(test::count_kind(v.issues, 61), 0u);
  EXPECT_EQ(v.issues, std::vector<Issue>{});
}

TEST(CompilerReadyRacks, WholeRackMovedWhenItFitsAsAnAutoloaderRack) {
  Blueprint d = short_design({{"75 mm AP", 4}});
  d.racks[0].length = 0.7;
  d.racks[0].width = 0.3;
  const Blueprint fixed = autoloader::with_ready_racks(d);
  ASSERT_EQ(fixed.racks.size(), 1u);
  EXPECT_EQ(fixed.racks[0].name, "hull rack");
  EXPECT_EQ(fixed.racks[0].mount, std::optional<std::size_t>(0));
  EXPECT_EQ(fixed.racks[0].load, d.racks[0].load);
}

TEST(CompilerReadyRacks, FixByHandAndRefusals) {
  Blueprint d = short_design({{"75 mm AP", 10}});
  const Vehicle v = d.compile_vehicle();
  const Issue* i = test::find_kind(v.issues, 61);
  ASSERT_NE(i, nullptr);
  Issue other = *i;
  other.kind = 60;
  EXPECT_FALSE(autoloader::fix_autoloader(d, other, false));
  EXPECT_TRUE(autoloader::fix_autoloader(d, *i, false));
  EXPECT_TRUE(std::holds_alternative<Feed::Manual>(d.turrets[0].guns[0].gun.feed.value));
  EXPECT_FALSE(autoloader::fix_autoloader(d, *i, false));  // no longer short
}

TEST(CompilerReadyRacks, DesignWithoutTheProblemIsUnchanged) {
  const Blueprint d = samples::casemate_tank();
  EXPECT_EQ(autoloader::with_ready_racks(d), d);
}

}  // namespace
}  // namespace sim
