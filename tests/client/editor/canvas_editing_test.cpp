// What the canvas tools ask of the editor: selecting by clicks and boxes,
// stores placed with their twins, typed rectangle sizes and rectangles.
#include <gtest/gtest.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/rectangle.hpp"
#include "tests/client/editor/editor_fixtures.hpp"

using namespace client;
using sim::Vec2;

TEST(Selecting, BoxesClicksAndToggles) {
  EditorState e(test::square(1.0));
  // A box round the bottom edge: its line; the ends it holds are the line's.
  EXPECT_EQ(e.select_in_rect({-1.5, -1.5}, {1.5, -0.5}, false), 1u);
  EXPECT_EQ(*e.selection_summary(), "1 line");
  // Extended over the left side: that line; the corners it holds are ends
  // of selected lines, no nodes of their own.
  EXPECT_EQ(e.select_in_rect({-1.5, -1.5}, {-0.5, 1.5}, true), 2u);
  EXPECT_EQ(*e.selection_summary(), "2 lines");
  // An extending click on a selected line takes it out; a plain one starts afresh.
  const auto line = e.pick_armour({0.0, -1.0}, 0.05);
  ASSERT_TRUE(line && line->kind == ArmourPick::Kind::Line);
  e.click_armour(*line, true);
  EXPECT_EQ(*e.selection_summary(), "1 line");
  const auto corner = e.pick_armour({1.01, 1.01}, 0.05);
  ASSERT_TRUE(corner && corner->kind == ArmourPick::Kind::Node);
  e.click_armour(*corner, false);
  EXPECT_EQ(*e.selection_summary(), "1 node");
  EXPECT_TRUE(e.is_selected_at({1.0, 1.0}, 0.05));
  EXPECT_FALSE(e.is_selected_at({0.0, 0.0}, 0.05));
  // Everything, then nothing.
  EXPECT_EQ(e.select_all(), 4u);
  e.clear_selection();
  EXPECT_FALSE(e.selection_summary());
  EXPECT_EQ(e.selection_count(), 0u);
}

TEST(Selecting, ASinglePartIsThePickAndASecondMakesASelection) {
  sim::Blueprint d = test::square(2.0);
  d.engines.push_back({"e1", {-1.0, 0.0}, 0.0, 150000.0});
  d.engines.push_back({"e2", {1.0, 0.0}, 0.0, 150000.0});
  EditorState e(d);
  e.toggle_part(Picked::of(Picked::Kind::Engine, 0));
  EXPECT_FALSE(e.selection_live());
  EXPECT_EQ(e.picked(), Picked::of(Picked::Kind::Engine, 0));
  EXPECT_EQ(e.selection_count(), 1u);
  // The second joins the first, which was the pick.
  e.toggle_part(Picked::of(Picked::Kind::Engine, 1));
  ASSERT_TRUE(e.selection_live());
  EXPECT_EQ(*e.selection_summary(), "2 engines");
  EXPECT_FALSE(e.picked());
}

TEST(Stores, PlacedWithTheirTwinsAndFreshNames) {
  EditorState e(test::square(3.0));
  e.symmetry = true;
  const std::optional<std::size_t> tank = e.add_store(StoreKind::Tank, {0.5, 1.0});
  ASSERT_EQ(e.design.tanks.size(), 2u);
  EXPECT_EQ(tank, 0u);
  EXPECT_EQ(e.design.tanks[0].name, "fuel tank 1");
  EXPECT_EQ(e.design.tanks[1].name, "fuel tank 2");
  EXPECT_EQ(e.design.tanks[1].pos, (Vec2{0.5, -1.0}));
  EXPECT_EQ(e.picked(), Picked::of(Picked::Kind::Tank, 0));
  const std::size_t steps = e.undo_stack.size();
  // On the centre line there is no twin.
  e.add_store(StoreKind::Rack, {-1.0, 0.0});
  EXPECT_EQ(e.design.racks.size(), 1u);
  EXPECT_EQ(e.design.racks[0].length, 0.7);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  e.add_store(StoreKind::MedBay, {1.5, 0.0});
  ASSERT_EQ(e.design.medbays.size(), 1u);
  EXPECT_EQ(e.design.medbays[0].length, 1.8);
  EXPECT_EQ(e.design.medbays[0].width, 0.6);
}

TEST(Rectangles, TypedSizesSplit) {
  const std::pair<std::string_view, std::optional<std::pair<std::string, std::string>>> cases[] = {
      {"3 x 1.5", std::pair{"3", "1.5"}},
      {"1.2x0.8", std::pair{"1.2", "0.8"}},
      {"1200mm x 800mm", std::pair{"1200mm", "800mm"}},
      {"w*h", std::pair{"w", "h"}},
      {"2 \u00D7 1", std::pair{"2", "1"}},
      {"1.2 0.8", std::pair{"1.2", "0.8"}},
      {"wxh", std::nullopt},
      {"3 by 1.5", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(rectangle::split_size(text), want) << text;
}

TEST(Rectangles, FourLinesKeptRectangularAsOneStep) {
  EditorState e{sim::Blueprint("empty")};
  const std::size_t steps = e.undo_stack.size();
  RectangleRequest r;
  r.corners = {Vec2{0, 0}, {3, 0}, {3, 1.5}, {0, 1.5}};
  r.typed = std::pair{std::string("3"), std::string("1.5")};
  const auto made = e.add_rectangle(r);
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(e.design.lines.size(), 4u);
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(e.design.sketch.constraints.size(), 4u);  // two horizontal, two vertical
  EXPECT_EQ(e.design.sketch.dimensions.size(), 2u);   // the typed width and height
  EXPECT_EQ(e.compiled.face_count, 1u);
  // Drawn again over itself: no line is doubled.
  const auto again = e.add_rectangle(r);
  EXPECT_EQ(e.design.lines.size(), 4u);
  (void)again;
  // A side without length makes none.
  RectangleRequest flat;
  flat.corners = {Vec2{0, 0}, {1, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(e.add_rectangle(flat).error(), "No rectangle: drag out its two opposite corners");
  // With symmetry, one off the axis brings its mirror image.
  e.symmetry = true;
  RectangleRequest off;
  off.corners = {Vec2{5, 1}, {6, 1}, {6, 2}, {5, 2}};
  ASSERT_TRUE(e.add_rectangle(off).has_value());
  EXPECT_EQ(e.design.lines.size(), 12u);
}
