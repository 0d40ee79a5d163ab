// Adding stores: a refused one leaves no step and no index; the note for
// a removed round some rack still holds; dropping rounds nobody knows.

#include "client/editor/stores.hpp"

#include <gtest/gtest.h>

#include "sim/design/design.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

TEST(AddStore, ARackAcrossATurretsEdgeIsRefused) {
  EditorState e(test::with_big_turret({0.0, 0.0}, 1.0));
  const sim::Blueprint before = e.design;
  const std::size_t steps = e.undo_stack.size();
  const auto refused = e.add_store(StoreKind::Rack, {1.0, 0.0});
  EXPECT_FALSE(refused);
  EXPECT_EQ(e.design, before);
  EXPECT_EQ(e.undo_stack.size(), steps);
  ASSERT_TRUE(e.pending_note);
  EXPECT_TRUE(e.pending_note->starts_with("Not placed: ")) << *e.pending_note;

  // Wholly inside, the turret carries it; outside, the hull does.
  e.pending_note.reset();
  const auto carried = e.add_store(StoreKind::ScrapBin, {0.0, 0.3});
  ASSERT_EQ(carried, std::optional<std::size_t>(0));
  EXPECT_EQ(e.design.scrap_bins[0].mount, std::optional<std::size_t>(0));
  const auto hull = e.add_store(StoreKind::Rack, {-2.0, 2.0});
  ASSERT_EQ(hull, std::optional<std::size_t>(0));
  EXPECT_FALSE(e.design.racks[0].mount);
  EXPECT_EQ(e.design.racks[0].name, "rack 1");
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
}

TEST(AddStore, RoundsNobodyKnows) {
  sim::Blueprint d = test::open_box();
  sim::AmmoRack rack;
  rack.name = "rack 1";
  rack.pos = {-1.0, 0.0};
  rack.length = 0.7;
  rack.width = 0.6;
  rack.load = {{"gone", 3}, {"75 mm AP", 2}};
  d.racks.push_back(rack);
  EditorState e(d);
  EXPECT_EQ(e.removed_shell_note("gone"), ". Still loaded in rack 'rack 1': see Problems");
  EXPECT_EQ(e.removed_shell_note("75 mm AP"), "");  // still known
  EXPECT_EQ(e.removed_shell_note("never held"), "");
  const std::size_t steps = e.undo_stack.size();
  e.drop_unknown_rounds(0);
  EXPECT_EQ(e.design.racks[0].load, (std::vector<sim::RackLoad>{{"75 mm AP", 2}}));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  e.drop_unknown_rounds(0);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
}

}  // namespace
}  // namespace client
