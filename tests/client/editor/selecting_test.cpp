// The selection model: clicks, toggles, boxes, the summary, which scope a
// selection is live in, and the view the canvas draws of it.

#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

namespace client {
namespace {

using sim::Blueprint;
using sim::Vec2;

TEST(SelectionModel, ClicksPickCornersLinesAndArcs) {
  EditorState e(test::square(1.0));
  const auto corner = e.pick_armour({1.01, 0.99}, 0.05);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->kind, ArmourPick::Kind::Node);
  EXPECT_EQ(corner->at, (Vec2{1, 1}));
  const auto side = e.pick_armour({0.0, -1.02}, 0.05);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->kind, ArmourPick::Kind::Line);
  EXPECT_FALSE(e.pick_armour({0.0, 0.0}, 0.05));
  e.click_armour(*corner, false);
  e.click_armour(*side, true);
  EXPECT_EQ(e.selection_summary(), std::optional<std::string>{"1 node, 1 line"});
  // Selecting a line whose end is a selected node takes the node in.
  e.click_armour(*e.pick_armour({1.02, 0.0}, 0.05), true);
  EXPECT_EQ(e.selection_summary(), std::optional<std::string>{"2 lines"});
  // Extending toggles; a plain click replaces.
  e.click_armour(*side, true);
  EXPECT_EQ(e.selection_summary(), std::optional<std::string>{"1 line"});
  e.click_armour(*side, false);
  EXPECT_EQ(e.selection.lines, std::vector<std::size_t>{side->index});
}

TEST(SelectionModel, BoxesAndParts) {
  Blueprint d = test::square(3.0);
  d.engines.push_back({"engine 1", {-2.0, 0.0}, 0.0, 1.0});
  d.racks.push_back({"rack 1", {2.0, 0.0}, 0.0, std::nullopt, 0.5, 0.3, {}});
  d.racks.push_back({"rack 2", {2.0, 1.5}, 0.0, std::nullopt, 0.5, 0.3, {}});
  EditorState e(d);
  EXPECT_EQ(e.select_in_rect({1.0, -3.5}, {3.5, 3.5}, false), 3u);  // two racks and the right side
  EXPECT_EQ(e.selection_summary(), std::optional<std::string>{"1 line, 2 racks"});
  e.toggle_part(Picked::of(Picked::Kind::Engine, 0));
  EXPECT_EQ(e.selection_summary(), std::optional<std::string>{"1 line, 1 engine, 2 racks"});
  EXPECT_TRUE(e.is_selected_at({-2.0, 0.0}, 0.05));
  EXPECT_TRUE(e.is_selected_at({3.0, 0.5}, 0.05));
  EXPECT_FALSE(e.is_selected_at({0.0, 3.0}, 0.05));
  EXPECT_EQ(e.select_all(), 7u);
  // Live only in its scope.
  e.scope = Scope::of_turret(0);
  EXPECT_FALSE(e.selection_live());
  EXPECT_FALSE(e.selection_summary());
}

TEST(SelectionModel, TheViewShowsTheMirrorImagesAsCarried) {
  EditorState e(test::square(1.0));
  e.design.lines.push_back({{0.2, 0.3}, {0.6, 0.3}, 9});
  e.design.lines.push_back({{0.2, -0.3}, {0.6, -0.3}, 10});
  e.commit(e.design);
  e.symmetry = true;
  e.set_selection({Scope::hull(), {}, {4}, {}, {}});
  const auto view = e.selection_view();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->lines.size(), 1u);
  ASSERT_EQ(view->carried_lines.size(), 1u);
  EXPECT_EQ(view->carried_lines[0].first.y, -0.3);
  EXPECT_EQ(view->points.size(), 2u);
  EXPECT_EQ(view->carried_points.size(), 2u);
  e.clear_selection();
  EXPECT_FALSE(e.selection_view());
}

}  // namespace
}  // namespace client
