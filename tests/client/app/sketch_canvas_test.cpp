// Sketch editing as a player does it through whole headless frames: the
// Dimension tool picks a line, places its dimension and types its value in
// the box on the canvas; the prepared sketch scenes stage what they say.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/windows/sketch_scenes.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using sim::Vec2;

namespace sketch_canvas_test {

std::string click(Vec2 a) { return fmt::format("0 at {} {}\n1 press\n1 release\n2 mods\n", a.x, a.y); }

TEST(SketchCanvas, TheDimensionToolPicksPlacesAndTypes) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({-1, 0}, {1, 0});
  f.frame();
  const std::size_t steps = a.editor.undo_stack.size();
  f.run("0 tool Dimension\n");
  f.run(click({0.3, 0.0}));
  EXPECT_EQ(a.status, "Dimension: a line picked. Click where the number goes, or pick one more.");
  ASSERT_EQ(a.tools.sketch.picks.size(), 1u);
  f.run(click({0.0, 0.6}));
  EXPECT_EQ(a.status, "Dimension added: type its value and press Enter");
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 1u);
  EXPECT_EQ(a.editor.design.sketch.dimensions[0].value, "2");
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  ASSERT_TRUE(a.tools.sketch.editing);
  f.frame();  // the box takes the keyboard
  f.run("0 key Backspace\n1 text 1.5\n2 key Enter\n3 mods\n");
  EXPECT_EQ(a.status, "Dimension set to 1.5 m");
  EXPECT_FALSE(a.tools.sketch.editing);
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[0].b - a.editor.design.lines[0].a), 1.5, 1e-9);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 2);
  // Undo brings the drawing and its sketch back together.
  a.undo();
  EXPECT_EQ(a.editor.design.sketch.dimensions[0].value, "2");
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[0].b - a.editor.design.lines[0].a), 2.0, 1e-9);
}

// The box is grabbed near its left end, away from its centre: the drag
// puts its offset from the dimension's anchor (the line's middle, (1, 0))
// where the pointer is, not where the grab would have carried it.
TEST(SketchCanvas, DraggingAValueBoxMovesItInOneStep) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({0, 0}, {2, 0});
  f.run("0 tool Dimension\n");
  f.run(click({1.3, 0.0}));
  f.run(click({1.0, 0.6}));
  f.run("0 key Escape\n1 tool Select\n");
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 1u);
  f.frame();
  ASSERT_EQ(a.sketch_layout.labels.size(), 1u);
  const auto& box = a.sketch_layout.labels[0];
  ASSERT_GT(box.x1 - box.x0, 16.0f);
  const std::string status = a.status;
  const std::size_t steps = a.editor.undo_stack.size();
  f.run(fmt::format("0 move {} {}\n1 press\n2 at 1.2 1.1\n3 at 1.4 1.6\n4 release\n5 mods\n", box.x0 + 4.0f,
                    (box.y0 + box.y1) / 2));
  const Vec2 after = a.editor.design.sketch.dimensions[0].label;
  EXPECT_NEAR(after.x, 0.4, 0.01);  // the pointer lands on whole pixels
  EXPECT_NEAR(after.y, 1.6, 0.01);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  EXPECT_FALSE(a.tools.sketch.editing);
  // Moving a box is no news for the status line.
  EXPECT_EQ(a.status, status);
}

// The value box of a dimension: opened by a click on its label and standing
// 4 points under it, Tab setting the value and moving on to the next
// dimension (the first after the last), and where it stands while the
// labels are hidden.
TEST(SketchCanvas, TheValueBoxTabsThroughTheDimensions) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({-3, 0}, {3, 0});
  a.editor.add_line({-3, -1}, {1.5, -1});
  f.frame();
  f.run("0 tool Dimension\n");
  f.run(click({0.3, 0.0}));
  f.run(click({0.0, 0.5}));
  f.run("0 down Escape\n1 up Escape\n2 mods\n");
  ASSERT_FALSE(a.tools.sketch.editing) << a.status;
  f.run(click({0.2, -1.0}));
  f.run(click({0.0, -1.6}));
  ASSERT_TRUE(a.tools.sketch.editing) << a.status;
  f.run("0 down Escape\n1 up Escape\n2 tool Select\n3 mods\n");
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 2u);
  ASSERT_FALSE(a.tools.sketch.editing);
  f.frame();
  const auto label_of = [&](std::size_t index) {
    for (const auto& l : a.sketch_layout.labels)
      if (l.index == index) return l;
    ADD_FAILURE() << "no label for dimension " << index;
    return client::windows::sketch_draw::Label{};
  };
  const auto first = label_of(0);
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", (first.x0 + first.x1) / 2,
                    (first.y0 + first.y1) / 2));
  EXPECT_EQ(a.status, "Type the value and press Enter (Esc: leave it)");
  ASSERT_TRUE(a.tools.sketch.editing);
  EXPECT_EQ(a.tools.sketch.editing->index, 0u);
  f.frame();  // the box takes the keyboard
  ImGuiWindow* box = ImGui::FindWindowByName("##dimension_box");
  ASSERT_NE(box, nullptr);
  // Windows stand on whole points.
  EXPECT_EQ(box->Pos.x, std::floor(first.x0));
  EXPECT_EQ(box->Pos.y, std::floor(first.y1 + 4.0f));
  const std::vector<drawn_text::Glyph> shown = drawn_text::glyphs(*box->DrawList);
  EXPECT_TRUE(drawn_text::find_glyphs(shown, "Value"));
  EXPECT_TRUE(drawn_text::find_glyphs(shown, "A number, a unit (mm, m, deg) or a formula of parameters. Enter sets "
                                             "it, Tab the next dimension."));

  // Tab sets the first and opens the second.
  f.run("0 down Backspace\n1 up Backspace\n2 text 1.5\n3 down Tab\n4 up Tab\n5 mods\n");
  EXPECT_EQ(a.status, "Dimension set to 1.5 m");
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[0].b - a.editor.design.lines[0].a), 1.5, 1e-9);
  ASSERT_TRUE(a.tools.sketch.editing);
  EXPECT_EQ(a.tools.sketch.editing->index, 1u);
  EXPECT_EQ(a.tools.sketch.editing->text, a.editor.design.sketch.dimensions[1].value);
  // Under the second label, and whole on the display.
  f.frame();
  const auto second = label_of(1);
  box = ImGui::FindWindowByName("##dimension_box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Pos.x, std::floor(second.x0));
  EXPECT_LE(box->Pos.y, std::floor(second.y1 + 4.0f));
  EXPECT_LE(box->Pos.y + box->Size.y, ImGui::GetIO().DisplaySize.y);
  // From the last, back to the first.
  f.run("0 down Tab\n1 up Tab\n2 mods\n");
  ASSERT_TRUE(a.tools.sketch.editing);
  EXPECT_EQ(a.tools.sketch.editing->index, 0u);

  // With the labels hidden the box still shows, at its own place.
  a.designer.view_aids.dimensions = false;
  f.frame();
  f.frame();
  box = ImGui::FindWindowByName("##dimension_box");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Active);
  EXPECT_EQ(box->Pos.x, 400.0f);
  EXPECT_EQ(box->Pos.y, 300.0f);
  f.run("0 down Escape\n1 up Escape\n2 mods\n");
  EXPECT_FALSE(a.tools.sketch.editing);
}

TEST(SketchCanvas, TheSketchScenesStageWhatTheySay) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  client::windows::Asked asked;
  client::windows::Context c = a.designer_context(asked);
  client::windows::Staging staging = a.designer_staging(c);
  client::windows::build_sketch_scene(staging, false, false);
  const sim::Sketch& s = a.editor.design.sketch;
  EXPECT_EQ(s.constraints.size(), 4u);  // three symmetric pairs, one level side
  EXPECT_EQ(s.dimensions.size(), 5u);
  EXPECT_EQ(a.status, fmt::format("{} constraints and {} dimensions: fully defined", s.constraints.size(),
                                  s.dimensions.size()));
  EXPECT_EQ(a.editor.sketch_info()->analysis.free, 0u);
  f.frame();
  EXPECT_EQ(a.sketch_layout.labels.size(), 5u);

  client::windows::build_sketch_scene(staging, true, false);
  const auto& lines = a.editor.design.lines;
  EXPECT_NEAR(sim::geom::length(lines[5].b - lines[5].a), 3.6, 1e-9);  // the beam
  EXPECT_NEAR(lines[2].a.x - lines[4].b.x, 7.0, 1e-9);                 // the overall length
  EXPECT_NEAR(lines[4].b.y, -lines[0].a.y, 1e-9);                      // still symmetric

  client::windows::build_sketch_scene(staging, false, true);
  ASSERT_EQ(a.editor.design.parameters.size(), 2u);
  EXPECT_EQ(a.editor.design.parameters[1], (sim::Parameter{"nose_width", "hull_width / 3"}));
  EXPECT_EQ(a.editor.design.sketch.dimensions[0].value, "hull_width");
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[2].b - a.editor.design.lines[2].a), 3.4 / 3, 1e-9);

  client::windows::build_circle_scene(staging);
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 2u);
  EXPECT_NEAR(a.editor.design.arcs[0].radius, 0.8, 1e-9);
}

}  // namespace sketch_canvas_test
