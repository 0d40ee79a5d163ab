// Deleting the selection or the selected part, and the removals behind it.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// Where exactly two lines meet, deleting the corner joins their far ends, so the outline stays
// closed: four lines less two plus one make three.
TEST(DeleteSelection, ACornerOfTwoLinesBecomesOneLine) {
  EditorState e(test::square());
  e.selection = Selection{Scope::hull(), {{1.0, 1.0}}, {}, {}, {}};
  ASSERT_TRUE(e.delete_picked());
  ASSERT_EQ(e.design.lines.size(), 3u);
  const sim::StructLine& join = e.design.lines.back();
  // The new line may run either way, so both directions are accepted.
  const bool joins = (join.a == Vec2{1.0, -1.0} && join.b == Vec2{-1.0, 1.0}) ||
                     (join.b == Vec2{1.0, -1.0} && join.a == Vec2{-1.0, 1.0});
  EXPECT_TRUE(joins);
  EXPECT_TRUE(e.selection.empty());
  // The triangle left keeps the steel of the square it was cut from.
  EXPECT_EQ(e.compiled.painted_faces, 1u);
  EXPECT_EQ(e.undo_stack.size(), 1u);
}

// A drag under way refers to the selected items by index. Left alive after the deletion it would
// move lines that are gone or that have taken over their numbers.
TEST(DeleteSelection, ADragOfTheSelectionEndsWithIt) {
  EditorState e(test::square());
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  const Vec2 on = (e.design.lines[0].a + e.design.lines[0].b) * 0.5;
  ASSERT_TRUE(e.grab_selection(on));
  ASSERT_TRUE(e.sel_drag);
  ASSERT_TRUE(e.delete_picked());
  EXPECT_FALSE(e.sel_drag);
}

TEST(DeleteSelection, ACornerOfThreeLinesLosesThemAll) {
  Blueprint d = test::square();
  // A diagonal from the corner to the centre makes three lines meet there. There is then no single
  // pair of ends to join, so the three go and two of the five remain.
  d.lines.push_back({{1.0, 1.0}, {0.0, 0.0}, 0});
  EditorState e(d);
  e.selection = Selection{Scope::hull(), {{1.0, 1.0}}, {}, {}, {}};
  ASSERT_TRUE(e.delete_picked());
  EXPECT_EQ(e.design.lines.size(), 2u);
}

TEST(DeleteSelection, SymmetryTakesTheTwinLine) {
  Blueprint d("twins");
  d.lines = {{{0, 1}, {1, 1}, 0}, {{0, -1}, {1, -1}, 0}, {{0, 2}, {1, 2}, 0}};
  EditorState e(d);
  e.symmetry = true;
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  ASSERT_TRUE(e.delete_picked());
  ASSERT_EQ(e.design.lines.size(), 1u);
  EXPECT_EQ(e.design.lines[0].a.y, 2.0);
}

// Deleting a mount also takes its turret, when no other mount carries it, and the racks that ride
// on it. Crew who served its guns stay as spares.
TEST(DeleteSelection, PartsAndWhatTheirMountCarries) {
  Blueprint d = test::with_mount({1.0, 0.0});
  sim::AmmoRack carried = sim::samples::rack("carried", {0.1, 0.1}, 0.2, 0.2, {});
  // This rack rides on mount 0, so its place is relative to the mount. The other rack stands in
  // the hull.
  carried.mount = 0;
  d.racks.push_back(carried);
  d.racks.push_back(sim::samples::rack("hull", {-2.0, 0.0}, 0.3, 0.3, {}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 0), {-1.0, 0.0}));
  EditorState e(d);
  // Rack 0 is selected and would also go with its mount. It must be removed once: a second removal
  // at index 0 would take the hull's rack, which has moved down to that index.
  e.selection = Selection{Scope::hull(), {}, {}, {},
                          {{SelPart::Kind::Rack, 0}, {SelPart::Kind::Mount, 0}}};
  ASSERT_TRUE(e.delete_picked());
  EXPECT_TRUE(e.design.mounts.empty());
  EXPECT_TRUE(e.design.turrets.empty());
  ASSERT_EQ(e.design.racks.size(), 1u);
  EXPECT_EQ(e.design.racks[0].name, "hull");
  ASSERT_EQ(e.design.stations.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<sim::CrewRole::Spare>(e.design.stations[0].role.value));
}

TEST(DeleteSelection, AHullSelectionIsNotDeletedFromATurret) {
  EditorState e(test::with_mount({1.0, 0.0}));
  e.selection = Selection{Scope::hull(), {}, {0}, {}, {}};
  // The selection belongs to the hull while a turret is now being edited. Deleting passes over a
  // selection from another scope and goes on to the selected gun.
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.gun = 0;
  ASSERT_TRUE(e.delete_picked());  // the selected gun
  // The square's four hull lines are untouched.
  EXPECT_EQ(e.design.lines.size(), 4u);
  EXPECT_TRUE(e.design.turrets[0].guns.empty());
}

// Removing a mount shifts the mounts after it, and removing a turret shifts the turrets after
// that. The mounts' turret numbers, the edited scope and the selected mount have to follow each
// time.
TEST(RemoveMount, TheTurretGoesWithItsLastMount) {
  Blueprint d = test::with_mount({1.0, 1.0});
  d.turrets.push_back(test::small_turret("second", 0));
  d.mounts.push_back({"mount 2", {1.0, -1.0}, 0.0, 0, true, sim::MountMode::Player});
  d.mounts.push_back({"mount 3", {-1.0, 0.0}, 0.0, 1, false, sim::MountMode::Player});
  EditorState e(d);
  ASSERT_TRUE(e.remove_mount(1));  // its twin still carries turret 0
  EXPECT_EQ(e.design.turrets.size(), 2u);
  // The third mount is now at index 1. Selecting it also switches the scope to its turret.
  e.select_picked(Picked::of(Picked::Kind::Mount, 1));
  ASSERT_EQ(e.scope, Scope::of_turret(1));
  ASSERT_TRUE(e.remove_mount(0));  // the last mount of turret 0
  ASSERT_EQ(e.design.turrets.size(), 1u);
  EXPECT_EQ(e.design.turrets[0].name, "second");
  // Its turret was number 1 and is number 0 now that the first one has gone.
  EXPECT_EQ(e.design.mounts[0].turret, 0u);
  // The turret being edited moved down with the renumbering.
  EXPECT_EQ(e.scope, Scope::of_turret(0));
  EXPECT_EQ(e.mount, std::optional<std::size_t>(0));
}

// Three guns, with loaders for guns 1 and 2. Each removal of gun 0 moves the others down by one,
// and the selected gun and the loaders must keep to the same gun, not to the same number.
TEST(RemoveGun, TheSelectedGunFollowsTheRemoval) {
  Blueprint d = test::with_mount({1.0, 0.0}, false, 3);
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 1), {-1.0, 0.0}));
  d.stations.push_back(sim::samples::station(sim::samples::loader(0, 2), {-1.5, 0.0}));
  EditorState e(d);
  ASSERT_TRUE(e.select_picked(Picked::gun(0, 2)));
  ASSERT_TRUE(e.remove_gun(0, 0));
  // Gun 2 was selected and is now number 1.
  EXPECT_EQ(e.gun, std::optional<std::size_t>(1));
  ASSERT_TRUE(e.remove_gun(0, 0));  // the loader of gun 1 (now 0) is left with no gun
  EXPECT_TRUE(std::holds_alternative<sim::CrewRole::Spare>(e.design.stations[0].role.value));
  const auto* l = std::get_if<sim::CrewRole::Loader>(&e.design.stations[1].role.value);
  ASSERT_NE(l, nullptr);
  // This loader began at gun 2 and has been moved down twice.
  EXPECT_EQ(l->gun, 0u);
  ASSERT_TRUE(e.remove_gun(0, 0));
  // The last gun was the selected one, so the selection is cleared. The next call finds no gun and
  // returns false.
  EXPECT_FALSE(e.gun);
  EXPECT_FALSE(e.remove_gun(0, 0));
}

TEST(RemoveParts, TheSelectedPartStaysValid) {
  Blueprint d = test::square(3.0);
  for (int i = 0; i < 3; ++i)
    d.racks.push_back(sim::samples::rack("rack " + std::to_string(i + 1), {-1.0 + i, 0.0}, 0.3, 0.3, {}));
  d.tanks.push_back({"fuel tank 1", {0.0, 2.0}, 0.0, 0.9, 0.3});
  EditorState e(d);
  // A selected part is a kind and an index within that kind, so only removals of the same kind may
  // shift it.
  e.part = std::pair{FittingKind::Rack, std::size_t{2}};
  ASSERT_TRUE(e.remove_rack(0));
  EXPECT_EQ(e.part, (std::pair{FittingKind::Rack, std::size_t{1}}));
  ASSERT_TRUE(e.remove_tank(0));
  // Tank 0 has a lower number than the selected rack 1 but is of another kind, so the selection
  // stays.
  EXPECT_EQ(e.part, (std::pair{FittingKind::Rack, std::size_t{1}}));
  ASSERT_TRUE(e.delete_picked());
  // The selection is cleared when its own part goes and does not pass to the rack that moves into
  // its place.
  EXPECT_FALSE(e.part);
  EXPECT_EQ(e.design.racks.size(), 1u);
  EXPECT_FALSE(e.remove_rack(5));
}

// Shells are removed by name, so two of the same name go together even though their calibers
// differ. An unknown name changes nothing.
TEST(RemoveShell, EveryShellOfTheName) {
  Blueprint d = test::square();
  sim::ShellDesign s;
  s.name = "mine";
  d.shells = {s, s};
  d.shells[1].caliber = 0.05;
  EditorState e(d);
  EXPECT_FALSE(e.remove_shell("theirs"));
  ASSERT_TRUE(e.remove_shell("mine"));
  EXPECT_TRUE(e.design.shells.empty());
}

TEST(RemoveStation, TheSelectedStationFollows) {
  Blueprint d = test::square(3.0);
  d.stations.push_back(sim::samples::station(sim::samples::driver(), {1.0, 0.0}));
  d.stations.push_back(sim::samples::station(sim::samples::commander(), {-1.0, 0.0}));
  EditorState e(d);
  ASSERT_TRUE(e.select_picked(Picked::of(Picked::Kind::Station, 1)));
  ASSERT_TRUE(e.remove_station(0));
  // The commander was selected at index 1 and is at index 0 once the driver has gone.
  EXPECT_EQ(e.station, std::optional<std::size_t>(0));
  ASSERT_TRUE(e.delete_picked());
  EXPECT_TRUE(e.design.stations.empty());
  EXPECT_FALSE(e.station);
}

}  // namespace
}  // namespace client
