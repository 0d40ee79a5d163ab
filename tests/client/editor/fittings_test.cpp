// What the editor relies on of the fittings editors: carried stores placed
// in the hull, stores and rails under the pointer, mirror twins, the turret
// note, and the sizing vocabulary.

#include <gtest/gtest.h>

#include "client/editor/automation.hpp"
#include "client/editor/carried.hpp"
#include "client/editor/editor_state.hpp"
#include "client/editor/resize.hpp"
#include "client/editor/stores.hpp"
#include "tests/client/editor/editor_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// A carried store's position is an offset in the frame of its mount, so its place in the hull is
// that offset turned by the mount's angle and added to the mount's position. With the mount at (1,
// 0) resting at 90 degrees, the offset (0.2, 0) turns into (0, 0.2) and the rack lands at (1,
// 0.2).
TEST(Carried, StoresPlacedThroughTheirMount) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.mounts[0].rest_angle = pi / 2;
  sim::AmmoRack r = sim::samples::rack("ready", {0.2, 0.0}, 0.2, 0.2, {});
  r.mount = 0;
  d.racks.push_back(r);
  r.mount = 4;
  d.racks.push_back(r);
  const auto at_rest = carried::rack_placed(d, 0);
  ASSERT_TRUE(at_rest);
  EXPECT_NEAR(at_rest->pos.x, 1.0, 1e-12);
  EXPECT_NEAR(at_rest->pos.y, 0.2, 1e-12);
  EXPECT_NEAR(at_rest->angle, pi / 2, 1e-12);
  // An angle passed in takes the place of the mount's rest angle: at 0 the offset stays along x
  // and gives 1.0 + 0.2 = 1.2.
  const std::vector<double> angles{0.0};
  EXPECT_NEAR(carried::rack_placed(d, 0, angles)->pos.x, 1.2, 1e-12);
  // Rack 1 names mount 4, which the design does not have, and index 2 is past the last rack. Both
  // give an empty result, not a place in the hull.
  EXPECT_FALSE(carried::rack_placed(d, 1));
  EXPECT_FALSE(carried::rack_placed(d, 2));
  EXPECT_FALSE(carried::bin_placed(d, 0));
  EXPECT_FALSE(carried::station_placed(d, 0));
}

// The three boxes overlap, which shows the order of choice. Along y = 0 the rack covers x from
// -0.3 to 0.3, the bin -0.15 to 0.35 and the tank -0.55 to 0.35. At 0.05 all three lie under the
// pointer and the bin wins, at -0.28 the rack wins over the tank, and at -0.5 only the tank is
// there.
TEST(Stores, PickedLastFirstBinsBeforeRacks) {
  Blueprint d = test::square(3.0);
  d.racks.push_back(sim::samples::rack("rack 1", {0.0, 0.0}, 0.6, 0.6, {}));
  d.scrap_bins.push_back({"bin", {0.1, 0.0}, 0.0, std::nullopt, 0.5, 0.5});
  d.tanks.push_back({"tank", {-0.1, 0.0}, 0.0, 0.9, 0.3});
  EditorState e(d);
  EXPECT_EQ(e.pick_store({0.05, 0.0}), (std::pair{FittingKind::ScrapBin, std::size_t{0}}));
  EXPECT_EQ(e.pick_store({-0.28, 0.0}), (std::pair{FittingKind::Rack, std::size_t{0}}));
  EXPECT_EQ(e.pick_store({-0.5, 0.0}), (std::pair{FittingKind::Tank, std::size_t{0}}));
  EXPECT_FALSE(e.pick_store({2.0, 2.0}));
  EXPECT_EQ(e.pick_part({-0.5, 0.0}), (std::pair{FittingKind::Tank, std::size_t{0}}));
}

TEST(Stores, MirrorTwins) {
  Blueprint d = test::square(3.0);
  d.tanks.push_back({"a", {1.0, 0.8}, 0.3, 0.9, 0.3});
  // The mirrored angle is stored a full turn higher, so twins have to match by direction and not
  // by the raw number.
  d.tanks.push_back({"b", {1.0, -0.8}, -0.3 + two_pi, 0.9, 0.3});
  d.tanks.push_back({"c", {1.0, -0.8}, 0.3, 0.9, 0.3});  // the wrong angle
  EXPECT_EQ(stores::store_twin(d, StoreKind::Tank, 0), std::optional<std::size_t>(1));
  EXPECT_EQ(stores::store_twin(d, StoreKind::Tank, 1), std::optional<std::size_t>(0));
  // The mirror of "c" would stand at (1, 0.8) with angle -0.3, but "a" stands there with 0.3.
  EXPECT_FALSE(stores::store_twin(d, StoreKind::Tank, 2));
  EXPECT_FALSE(stores::store_twin(d, StoreKind::MedBay, 0));
}

TEST(Rails, PickedWithinSixCentimetresAndTwins) {
  Blueprint d = test::square(3.0);
  d.rails.push_back({"rail 1", {{0.0, 1.0}, {1.0, 1.0}, {1.0, 2.0}}, {}});
  d.rails.push_back({"rail 2", {{1.0, -2.0}, {1.0, -1.0}, {0.0, -1.0}}, {}});  // mirrored, the other way
  d.rails.push_back({"axis", {{-1.0, 0.0}, {-2.0, 0.0}}, {}});
  d.rails.push_back({"dot", {{-1.0, -2.0}}, {}});
  EditorState e(d);
  // This point is 0.05 from the stretch at y = 1 and the next one 0.07, one on each side of the
  // limit.
  EXPECT_EQ(e.pick_rail({0.5, 1.05}, 0.0), std::optional<std::size_t>(0));
  EXPECT_FALSE(e.pick_rail({0.5, 1.07}, 0.0));
  EXPECT_FALSE(e.pick_rail({-1.0, -2.0}, 0.1));  // a rail of one point is never near
  // The flag tells that the twin's points run in the opposite order: rail 1 mirrored ends at (1,
  // -2), where rail 2 begins.
  EXPECT_EQ(automation::rail_twin(d.rails, 0), (std::pair{std::size_t{1}, true}));
  // A rail along the centre line is its own mirror image and does not count as its own twin.
  EXPECT_FALSE(automation::rail_twin(d.rails, 2));
  // The point below lies exactly on rail 1, so it is the turret scope that makes the pick fail.
  e.scope = Scope::of_turret(0);
  EXPECT_FALSE(e.pick_rail({0.5, 1.0}, 0.1));
}

TEST(Twins, OnlyWithSymmetryAndByKind) {
  Blueprint d = test::square(3.0);
  d.engines.push_back({"e1", {0.0, 1.0}, 0.4, 100000.0});
  d.engines.push_back({"e2", {0.0, -1.0}, -0.4, 100000.0});
  d.engines.push_back({"e3", {0.0, -1.0}, -0.4, 90000.0});
  d.doors.push_back(sim::Door("d1", {3.0, 1.0}, pi / 2, 0.6));
  // The door is 0.00005 away from the exact mirror place and must still be matched.
  d.doors.push_back(sim::Door("d2", {3.0, -1.00005}, -pi / 2, 0.6));
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {1.0, 0.0}));
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {1.0, 0.0}));
  EditorState e(d);
  EXPECT_FALSE(e.find_twin(Picked::of(Picked::Kind::Engine, 0)));
  e.symmetry = true;
  EXPECT_EQ(e.find_twin(Picked::of(Picked::Kind::Engine, 0)), Picked::of(Picked::Kind::Engine, 1));
  EXPECT_EQ(e.find_twin(Picked::of(Picked::Kind::Door, 0)), Picked::of(Picked::Kind::Door, 1));
  // Both stations stand on the same spot at y = 0, so each is where the other's mirror image would
  // be, and still neither is offered as a twin.
  EXPECT_FALSE(e.find_twin(Picked::of(Picked::Kind::Station, 0)));  // on the centre line
}

// The note needs both an outline wholly within the turret and a part word that has a reason to
// give. The second outline runs from x 0.8 to 1.2 and leaves the turret, and "bucket" has no
// reason, so neither gets a note.
TEST(CannotCarry, OnlyAPartWhollyInsideATurret) {
  const Blueprint d = test::with_big_turret({0.0, 0.0}, 1.0);
  const std::vector<Vec2> inside{{-0.2, -0.2}, {0.2, -0.2}, {0.2, 0.2}, {-0.2, 0.2}};
  const std::vector<Vec2> across{{0.8, -0.2}, {1.2, -0.2}, {1.2, 0.2}, {0.8, 0.2}};
  const auto note = EditorState::cannot_carry_note(d, "fuel tank", inside);
  ASSERT_TRUE(note);
  EXPECT_EQ(*note,
            "Inside turret 'big mount', but a fuel tank stays in the hull: fuel reaches the engines through pipes, "
            "and none runs through a turret ring: it stays a part of the hull");
  EXPECT_FALSE(EditorState::cannot_carry_note(d, "fuel tank", across));
  EXPECT_FALSE(EditorState::cannot_carry_note(d, "bucket", inside));
  EXPECT_TRUE(EditorState::cannot_carry_note(d, "loader arm", std::vector<Vec2>{{0.0, 0.0}}));
}

TEST(Sizing, WhatCanBeSizedAndTheHints) {
  Blueprint d = test::with_mount({1.0, 0.0});
  d.tanks.push_back({"tank", {-2.0, 0.0}, 0.0, 0.9, 0.3});
  EditorState e(d);
  e.select_picked(Picked::of(Picked::Kind::Tank, 0));
  ASSERT_TRUE(e.sizable());
  EXPECT_EQ(e.sizable()->second, PartKind::Tank);
  // The selection is filled directly here, with an index in one of its lists and no call to
  // select_picked, and that gives nothing to size.
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  EXPECT_FALSE(e.sizable());
  // Emptying the selection first keeps that index from lingering when the mount is picked.
  e.selection = Selection{};
  e.select_picked(Picked::of(Picked::Kind::Mount, 0));
  EXPECT_FALSE(e.sizable());
  e.select_picked(Picked::gun(0, 0));
  EXPECT_EQ(e.sizable()->second, PartKind::Gun);
  EXPECT_EQ(size_hint(Picked::Kind::Station), "a crew station has no size");
  EXPECT_TRUE(size_hint(Picked::Kind::Wheel).empty());
  EXPECT_EQ(name_of(SizeDim::BreechLength), "breech length");
  EXPECT_EQ(dim_of_end(5), SizeDim::Calibre);
  EXPECT_EQ(end_name(2), "barrel length");
}

}  // namespace
}  // namespace client
