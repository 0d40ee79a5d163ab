// A whole rack on free floor: where one could stand, and the rack offered
// for a design whose guns have none.

#include "client/editor/rack_fix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "client/editor/editor_state.hpp"
#include "client/editor/services.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

// An armed turret in the middle of a 10 m hull, its crew in the hull and no rack.
sim::Blueprint unstowed() {
  sim::Blueprint d = test::open_box(5.0, 0.2);
  d.turrets.push_back(test::small_turret("turret 1", 1));
  d.mounts.push_back({"mount 1", {0.0, 0.0}, 0.0, 0, false, sim::MountMode::Player});
  d.stations = {sim::samples::station(sim::samples::driver(), {3.0, 1.0}),
                sim::samples::station(sim::samples::gunner(0), {-1.0, 1.0})};
  return d;
}

TEST(FreeFloor, SpotsOnOpenFloorNearestFirst) {
  sim::Blueprint d = unstowed();
  d.tanks.push_back({"tank", {-2.0, -2.0}, 0.0, 0.9, 0.3});
  const EditorState e(d);
  const std::vector<FreeSpot> spots = e.free_spots(0.7, 0.6, {-2.0, -2.0});
  ASSERT_FALSE(spots.empty());
  EXPECT_TRUE(std::ranges::is_sorted(spots, {}, &FreeSpot::distance));
  for (const FreeSpot& s : spots) {
    const auto box = sim::stores::box_outline(s.pos, s.angle, 0.7, 0.6);
    EXPECT_GE(sim::geom::convex_separation(box, d.tanks[0].outline()), 0.0);
    for (const sim::Vec2 c : box) EXPECT_LT(std::max(std::fabs(c.x), std::fabs(c.y)), 4.8 + 1e-9);
    EXPECT_GT(sim::geom::point_convex_distance({3.0, 1.0}, box), 0.35);
    // Clear of the turret's turning circle.
    EXPECT_GE(sim::geom::point_convex_distance({0.0, 0.0}, box), e.compiled.vehicle.mounts[0].radius);
    // On the 10 cm grid.
    EXPECT_NEAR(s.pos.x * 10.0, std::round(s.pos.x * 10.0), 1e-6);
  }
  // A rack bigger than the floor stands nowhere.
  EXPECT_TRUE(e.free_spots(12.0, 0.6, {0.0, 0.0}).empty());
}

// The rack offered stands clear of the barrel's sweep, so the turn stays as
// it was; a place marked swept is one where the rack would narrow it.
TEST(FreeFloor, ARackForAGunStandsClearOfItsBarrelsSweep) {
  EditorState e(unstowed());
  const sim::Traverse before = e.compiled.vehicle.mounts[0].traverse;
  std::optional<RackFix> fix;
  for (const sim::Issue& warning : e.compiled.vehicle.warnings)
    for (const RackFix& f : e.fixes_for(warning))
      if (std::holds_alternative<RackFix::AddRack>(f.value)) fix = f;
  ASSERT_TRUE(fix);
  const auto turn_with = [&](const sim::AmmoRack& rack) {
    sim::Blueprint copy = e.design;
    copy.racks.push_back(rack);
    return copy.compile_vehicle().mounts[0].traverse;
  };
  const sim::AmmoRack& offered = std::get<RackFix::AddRack>(fix->value).rack;
  EXPECT_FALSE(editor::turns_less(before, turn_with(offered)));
  const std::vector<FreeSpot> spots = e.free_spots(offered.length, offered.width, rack_fix::breech_centre(e.compiled.vehicle, 0));
  const auto swept = std::ranges::find_if(spots, &FreeSpot::swept);
  ASSERT_NE(swept, spots.end()) << "no place under the barrel to compare";
  sim::AmmoRack under = offered;
  under.pos = swept->pos;
  under.angle = swept->angle;
  EXPECT_TRUE(editor::turns_less(before, turn_with(under)));
  // Nearer the breech than the rack offered: the sweep, not the distance, set it aside.
  EXPECT_LT(swept->distance, sim::geom::length(offered.pos - rack_fix::breech_centre(e.compiled.vehicle, 0)));
}

TEST(FreeFloor, ARackForGunsWithoutOne) {
  EditorState e(unstowed());
  std::optional<RackFix> fix;
  for (const sim::Issue& warning : e.compiled.vehicle.warnings)
    for (const RackFix& f : e.fixes_for(warning))
      if (std::holds_alternative<RackFix::AddRack>(f.value)) fix = f;
  ASSERT_TRUE(fix);
  const sim::AmmoRack& rack = std::get<RackFix::AddRack>(fix->value).rack;
  EXPECT_EQ(rack.name, "rack 1");
  ASSERT_EQ(rack.load.size(), 1u);
  EXPECT_GT(rack.load[0].count, 0u);
  EXPECT_TRUE(fix->label(e.design).second.starts_with("Add 'rack 1', ")) << fix->label(e.design).second;
  const std::size_t warnings = e.compiled.vehicle.warnings.size();
  ASSERT_TRUE(e.apply_fix(*fix));
  ASSERT_EQ(e.design.racks.size(), 1u);
  EXPECT_LT(e.compiled.vehicle.warnings.size(), warnings);
  EXPECT_TRUE(e.compiled.vehicle.issues.empty()) << e.compiled.vehicle.issues.front().text;
}

TEST(FreeFloor, RoundsStowedInARackThatHasRoom) {
  // A rack of another round beside the turret: the gun's rounds go in it.
  sim::Blueprint d = unstowed();
  sim::AmmoRack rack;
  rack.name = "spare rack";
  rack.pos = {-2.0, -2.0};
  rack.length = 0.9;
  rack.width = 0.6;
  rack.load = {{"20 mm AP", 4}};
  d.racks.push_back(rack);
  EditorState e(d);
  std::optional<RackFix> stow;
  for (const sim::Issue& warning : e.compiled.vehicle.warnings)
    for (const RackFix& f : e.fixes_for(warning))
      if (!stow && std::holds_alternative<RackFix::Stow>(f.value)) stow = f;
  ASSERT_TRUE(stow);
  const auto& what = std::get<RackFix::Stow>(stow->value);
  EXPECT_EQ(what.rack, 0u);
  EXPECT_EQ(what.shell, "75 mm AP");
  EXPECT_GT(what.count, 0u);
  EXPECT_EQ(stow->label(e.design).first, "Stow rounds for it");
  ASSERT_TRUE(e.apply_fix(*stow));
  EXPECT_EQ(e.design.racks[0].load.size(), 2u);
  EXPECT_EQ(e.design.racks[0].load[0], (sim::RackLoad{"20 mm AP", 4}));
}

}  // namespace
}  // namespace client
