// Placing mounts, guns and engines, with names, defaults and mirror twins.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/placing.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

// Each test builds a small blueprint, places parts in it through an EditorState and reads back the
// resulting design, often with the selection, the scope or the undo stack. Geometry is compared
// exactly where a coordinate is copied or has its sign flipped, and within a tolerance where a gun
// offset is searched for. Where undo steps are counted, a placement and its mirror twin together
// make one step, and a refused placement makes none.
TEST(AddMount, NewTurretNamesAndTheScope) {
  EditorState e(test::square(3.0));
  const std::size_t k = e.add_mount({1.0, 0.0});
  EXPECT_EQ(k, 0u);
  ASSERT_EQ(e.design.turrets.size(), 1u);
  EXPECT_EQ(e.design.turrets[0].name, "turret 1");
  EXPECT_EQ(e.design.turrets[0].drive.power, 2000.0);
  EXPECT_EQ(e.design.mounts[0].name, "mount 1");
  EXPECT_EQ(e.scope, Scope::of_turret(0));
  EXPECT_EQ(e.mount, std::optional<std::size_t>(0));
  EXPECT_EQ(e.undo_stack.size(), 1u);

  Blueprint named = test::square(3.0);
  named.turrets.push_back(test::small_turret("turret 2", 0));
  EditorState f(named);
  f.add_mount({0.0, 0.0});
  // The second turret would be "turret 2", which is taken, so a suffix is added to the whole name
  // instead of counting on to "turret 3".
  EXPECT_EQ(f.design.turrets[1].name, "turret 2 2");
}

TEST(AddMount, TwinsOffTheAxisOnly) {
  EditorState e(test::square(3.0));
  e.symmetry = true;
  // 0.3 mm off the axis still counts as on it: a twin would all but coincide with the mount, so
  // none is made.
  e.add_mount({1.0, 0.0003});
  EXPECT_EQ(e.design.mounts.size(), 1u);
  e.add_mount({1.0, 1.0});
  ASSERT_EQ(e.design.mounts.size(), 3u);
  const sim::Mount& twin = e.design.mounts[2];
  EXPECT_EQ(twin.pivot, (Vec2{1.0, -1.0}));
  EXPECT_TRUE(twin.mirrored);
  // The twin is a second mount of the same turret, so a later change to that turret reaches both.
  EXPECT_EQ(twin.turret, e.design.mounts[1].turret);
  EXPECT_EQ(twin.name, "mount 3");
  EXPECT_EQ(e.undo_stack.size(), 2u);
}

TEST(AddMount, OfAnExistingTurretCopiesItsContents) {
  Blueprint d = test::with_mount({1.0, 1.0}, true);
  sim::AmmoRack r = sim::samples::rack("ready", {0.2, 0.1}, 0.2, 0.2, {});
  r.angle = 0.3;
  r.mount = 0;
  d.racks.push_back(r);
  EditorState e(d);
  // Only turret 0 exists, so index 4 gives no mount and leaves nothing to undo.
  EXPECT_FALSE(e.add_mount_of(4, {0.0, 0.0}));
  EXPECT_TRUE(e.undo_stack.empty());
  const auto k = e.add_mount_of(0, {-1.0, -1.0});
  ASSERT_EQ(k, std::optional<std::size_t>(1));
  ASSERT_EQ(e.design.racks.size(), 2u);
  // The source is mirrored: its contents are mirrored back onto the new mount.
  EXPECT_EQ(e.design.racks[1].mount, std::optional<std::size_t>(1));
  EXPECT_EQ(e.design.racks[1].pos, (Vec2{0.2, -0.1}));
  EXPECT_EQ(e.design.racks[1].angle, -0.3);
  // Unlike add_mount, which enters the new turret's scope, this leaves the editor in the hull.
  EXPECT_TRUE(e.scope.is_hull());
}

TEST(AddEngine, NamesSkipTakenNumbers) {
  Blueprint d = test::square(3.0);
  d.engines.push_back({"engine 1", {-2.0, 0.0}, 0.0, 100000.0});
  d.engines.push_back({"engine 3", {-2.0, 1.5}, 0.0, 100000.0});
  EditorState e(d);
  const std::size_t i = e.add_engine({1.0, 0.0});
  EXPECT_EQ(i, 2u);
  // Numbering starts from the count plus one: with two engines that is 3, which is taken, so 4.
  // The gap at 2 is not filled.
  EXPECT_EQ(e.design.engines[2].name, "engine 4");
  EXPECT_EQ(e.design.engines[2].power, 150000.0);
  EXPECT_EQ(e.part, (std::pair{FittingKind::Engine, std::size_t{2}}));
  e.symmetry = true;
  e.add_engine({0.0, 1.0});
  ASSERT_EQ(e.design.engines.size(), 5u);
  EXPECT_EQ(e.design.engines[4].pos, (Vec2{0.0, -1.0}));
  EXPECT_EQ(e.design.engines[3].name, "engine 5");
  EXPECT_EQ(e.design.engines[4].name, "engine 6");
}

TEST(AddEngine, InsideATurretLeavesANote) {
  EditorState e(test::with_big_turret({0.0, 0.0}, 2.0));
  e.add_engine({0.0, 0.0});
  ASSERT_TRUE(e.pending_note);
  EXPECT_EQ(*e.pending_note,
            "Inside turret 'big mount', but an engine stays in the hull: its power drives the tracks and the turret "
            "drives through the hull: it stays a part of the hull");
}

TEST(AddGun, SlotsKeepClearOfEachOther) {
  EXPECT_EQ(editor::default_gun_slot({}).offset, (Vec2{0.0, 0.0}));
  // A second 75 mm gun beside the first at (0, 0): the first offset of
  // 0.05, -0.05, 0.10, ... whose barrel and recoil run keep 1 cm clear.
  const std::vector<sim::GunSlot> one{editor::default_gun_slot({})};
  const sim::GunSlot second = editor::default_gun_slot(one);
  // The positive side is tried first at each distance, so 0.25 is reached before -0.25.
  EXPECT_NEAR(second.offset.y, 0.25, 1e-12);
  EXPECT_EQ(second.gun, editor::default_gun());
  // Where 0.05 is clear, it is taken.
  const std::vector<sim::GunSlot> far{sim::GunSlot{editor::default_gun(), {0.0, -1.0}, 0.0}};
  // The centre goes only to the first gun; with one present the search starts at 0.05.
  EXPECT_NEAR(editor::default_gun_slot(far).offset.y, 0.05, 1e-12);
}

TEST(AddGun, SymmetryAddsOneCentredGunThenPairs) {
  EditorState e(test::with_mount({1.0, 0.0}, false, 0));
  e.scope = Scope::of_turret(0);
  e.mount = 0;
  e.symmetry = true;
  e.add_gun(0);
  // A gun on the axis is its own mirror image, so symmetry adds no second one.
  ASSERT_EQ(e.design.turrets[0].guns.size(), 1u);
  EXPECT_EQ(e.design.turrets[0].guns[0].offset, (Vec2{0.0, 0.0}));
  EXPECT_EQ(e.gun, std::optional<std::size_t>(0));
  e.add_gun(0);
  ASSERT_EQ(e.design.turrets[0].guns.size(), 3u);
  EXPECT_NEAR(e.design.turrets[0].guns[1].offset.y, 0.25, 1e-12);
  EXPECT_NEAR(e.design.turrets[0].guns[2].offset.y, -0.25, 1e-12);
  // Of the new pair, guns 1 and 2, the one placed is selected and not its twin.
  EXPECT_EQ(e.gun, std::optional<std::size_t>(1));
  e.add_gun(9);
  // One step for the centred gun and one for the pair; the call with 9 adds none.
  EXPECT_EQ(e.undo_stack.size(), 2u);
}

}  // namespace
}  // namespace client
