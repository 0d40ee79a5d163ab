// The mounts window's rows and requests, driven without a window.
#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/mounts.hpp"
#include "client/workplace/tools.hpp"
#include "sim/core/angles.hpp"

using namespace client;
namespace mounts = client::windows::mounts;

namespace mounts_window_test {

// The hull heads the scope list even when no mount follows it, so with the mounts cleared it is
// the single row and is the selected one. mount_view then has nothing to return.
TEST(MountsWindow, ADesignWithoutMountsListsOnlyTheHullAndItsUnusedDesigns) {
  sim::Blueprint d = blueprint(Sample::BoxHull);
  d.mounts.clear();
  // Leaves exactly one turret design whether the sample had none or several, so the unused list
  // has one known entry, index 0 with its name.
  d.turrets.resize(1);
  d.turrets[0].name = "spare";
  EditorState e(d);
  const auto rows = mounts::scope_list(e);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Hull");
  EXPECT_TRUE(rows[0].selected);
  EXPECT_FALSE(mounts::mount_view(e));
  EXPECT_EQ(mounts::unused_designs(e.design), (std::vector<std::pair<std::size_t, std::string>>{{0, "spare"}}));
}

TEST(MountsWindow, TwoMountsOfOneDesignShareItUntilOneIsMadeUnique) {
  EditorState e(blueprint(Sample::TwinGunCarrier));
  ASSERT_EQ(e.design.mounts.size(), 2u);
  // Everything below rests on both mounts holding the same turret index: the shared note, the
  // count and make_unique need a design with two users.
  ASSERT_EQ(e.design.mounts[0].turret, e.design.mounts[1].turret);
  mounts::pick_scope(e, 1);
  auto rows = mounts::scope_list(e);
  // Row 0 is the hull and mount i sits in row i + 1, so picking mount 1 selects row 2 of the
  // three.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].selected);
  EXPECT_TRUE(rows[2].selected);
  EXPECT_EQ(rows[2].label, e.mount_label(1));
  auto v = mounts::mount_view(e);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->shared_note, "design used by 2 mounts: editing it changes all of them");
  EXPECT_TRUE(v->can_make_unique);
  const std::string old = e.design.turrets[v->copy.turret].name;
  // The design's entry in the choice list ends in the number of mounts using it, two here.
  EXPECT_EQ(v->designs[v->copy.turret].text, old + "  (2)");
  // The first free name: "{} copy" is taken, so "{} copy 2".
  sim::Blueprint taken = e.design;
  taken.turrets.push_back(taken.turrets[0]);
  taken.turrets.back().name = old + " copy";
  e.commit(taken);
  mounts::pick_scope(e, 1);
  // Counted after the commit that adds the taken name, so the one extra step below belongs to
  // make_unique alone.
  const std::size_t steps = e.undo_stack.size();
  EXPECT_EQ(mounts::make_unique(e, 1), "This mount has a design of its own now");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  const std::size_t fresh = e.design.mounts[1].turret;
  EXPECT_EQ(e.design.turrets[fresh].name, old + " copy 2");
  EXPECT_EQ(e.scope, Scope::of_turret(fresh));
  EXPECT_EQ(e.mount, std::size_t{1});
  v = mounts::mount_view(e);
  EXPECT_FALSE(v->shared_note);
  EXPECT_FALSE(v->can_make_unique);
  // The mount is now its design's one user, so a second call returns nothing and must leave the
  // undo stack as it is.
  EXPECT_FALSE(mounts::make_unique(e, 1));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

TEST(MountsWindow, DeletingAnUnusedDesignSaysSoOnlyWhenItWent) {
  EditorState e(blueprint(Sample::TwinGunCarrier));
  sim::Blueprint d = e.design;
  d.turrets.insert(d.turrets.begin(), d.turrets[0]);
  d.turrets[0].name = "old";
  // The insertion at the front moves the shared design from index 0 to 1. Without this shift the
  // mounts would point at "old", and it would not be unused.
  for (sim::Mount& m : d.mounts) ++m.turret;
  e.commit(d);
  mounts::pick_scope(e, 0);
  ASSERT_EQ(e.scope, Scope::of_turret(1));
  const std::size_t steps = e.undo_stack.size();
  // A design a mount uses stays, and the line says it was not deleted and why.
  EXPECT_EQ(mounts::delete_unused_design(e, 1), "Design '" + e.design.turrets[1].name + "' not deleted: a mount uses it");
  EXPECT_EQ(e.design.turrets.size(), 2u);
  EXPECT_EQ(mounts::delete_unused_design(e, 7), "That design is gone already");
  // Neither refusal, for the design in use or for index 7 past the end, may leave an undo step.
  EXPECT_EQ(e.undo_stack.size(), steps);
  EXPECT_EQ(mounts::delete_unused_design(e, 0), "Design deleted");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  ASSERT_EQ(e.design.turrets.size(), 1u);
  // Deleting index 0 moves the used design from 1 back to 0; the mounts' indices and the open
  // scope have to follow it, or they would point past the end.
  EXPECT_EQ(e.design.mounts[0].turret, 0u);
  EXPECT_EQ(e.design.mounts[1].turret, 0u);
  EXPECT_EQ(e.scope, Scope::of_turret(0));
  EXPECT_EQ(e.mount, std::size_t{0});
}

TEST(MountsWindow, ModeMirroringFieldsAndDesignChoiceEachMakeTheirChange) {
  EditorState e(blueprint(Sample::TwinGunCarrier));
  mounts::pick_scope(e, 0);
  const std::string name = e.design.mounts[0].name;
  std::size_t steps = e.undo_stack.size();
  // The mode already in force writes nothing but still says so.
  EXPECT_EQ(mounts::set_mode(e, 0, sim::MountMode::Player), "'" + name + "' starts battles under your hand");
  EXPECT_EQ(e.undo_stack.size(), steps);
  EXPECT_EQ(mounts::set_mode(e, 0, sim::MountMode::Automatic), "'" + name + "' starts battles automatic");
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  EXPECT_EQ(e.design.mounts[0].mode, sim::MountMode::Automatic);

  // Mirroring carries the turret's contents along in the same step.
  sim::Blueprint with_rack = e.design;
  sim::AmmoRack rack;
  rack.name = "ready";
  rack.pos = {0.3, 0.2};
  rack.angle = 0.4;
  rack.mount = 0;
  rack.length = 0.4;
  rack.width = 0.3;
  with_rack.racks.push_back(rack);
  e.commit(with_rack);
  mounts::pick_scope(e, 0);
  // Read afresh because committing the rack is not one of the changes being counted; from here
  // each expectation raises the count by one.
  steps = e.undo_stack.size();
  // Guards the comparison below: a mount with no contents would match whether or not they were
  // mirrored.
  ASSERT_FALSE(e.design.contents_of(0).empty());
  sim::Blueprint expected = e.design;
  expected.mounts[0].mirrored = !expected.mounts[0].mirrored;
  expected.mirror_contents(0);
  EXPECT_TRUE(mounts::set_mirrored(e, 0, expected.mounts[0].mirrored));
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  EXPECT_EQ(e.design.stations, expected.stations);
  EXPECT_EQ(e.design.racks, expected.racks);
  // Shows that the rack really moved; the equality above would also hold if mirror_contents did
  // nothing.
  EXPECT_NE(e.design.racks.back().pos, rack.pos);

  // The grid's fields go in through one interaction: one step when it ends.
  EXPECT_TRUE(mounts::edit_fields(e, 0, "front", {1, 2}, 0.5));
  EXPECT_TRUE(mounts::edit_fields(e, 0, "front", {1.5, 2}, 0.5));
  // Repeats the values already in force, so it reports no change.
  EXPECT_FALSE(mounts::edit_fields(e, 0, "front", {1.5, 2}, 0.5));
  e.end_interaction();
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  EXPECT_EQ(e.design.mounts[0].name, "front");
  EXPECT_EQ(e.design.mounts[0].pivot, (sim::Vec2{1.5, 2}));

  // Another design keeps the mount picked and moves the scope to it.
  sim::Blueprint d = e.design;
  d.turrets.push_back(d.turrets[0]);
  d.turrets.back().name = "other";
  e.commit(d);
  mounts::pick_scope(e, 0);
  e.gun = 0;
  mounts::choose_design(e, 0, 1);
  EXPECT_EQ(e.design.mounts[0].turret, 1u);
  EXPECT_EQ(e.scope, Scope::of_turret(1));
  EXPECT_EQ(e.mount, std::size_t{0});
}

TEST(MountsWindow, TraverseWordsShowTheLoadFromHalfAKilogram) {
  const double r = sim::degree;
  EXPECT_EQ(mounts::traverse_words(20 * r, 25 * r, 0.4), "traverse 20.0 °/s");
  // Half a kilogram is where the longer wording starts, though the load itself is printed in whole
  // kilograms and reads 0 here. At 0.4 the empty rate is left out.
  EXPECT_EQ(mounts::traverse_words(20 * r, 25 * r, 0.5), "traverse 20.0 °/s loaded (25.0 empty); carries 0 kg");
  EXPECT_EQ(mounts::traverse_words(12.34 * r, 15 * r, 312.4), "traverse 12.3 °/s loaded (15.0 empty); carries 312 kg");
}

TEST(MountsWindow, PlacementSwitchesTakeTurns) {
  workplace::Tools t;
  t.placing_engine = true;
  mounts::toggle_add_mount(t);
  EXPECT_TRUE(t.placing_mount);
  // placing_mount with no mount_design means a new mount; with an index it means mounting that
  // existing design again. Both switches share the one flag, so each has to set or clear the index
  // too.
  EXPECT_FALSE(t.mount_design);
  EXPECT_FALSE(t.placing_engine);
  mounts::toggle_mount_again(t, 3);  // "Mount again" was not lit: it takes over
  EXPECT_TRUE(t.placing_mount);
  EXPECT_EQ(t.mount_design, std::size_t{3});
  mounts::toggle_mount_again(t, 3);
  EXPECT_FALSE(t.placing_mount);
  EXPECT_FALSE(t.mount_design);
  mounts::toggle_add_mount(t);
  mounts::toggle_add_mount(t);
  EXPECT_FALSE(t.placing_mount);
}

}  // namespace mounts_window_test
