// Sketch editing as a player does it through whole headless frames: the
// Dimension tool picks a line, places its dimension and types its value in
// the box on the canvas; the prepared sketch scenes stage what they say.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/windows/sketch_scenes.hpp"
#include "tests/client/app/app_fixtures.hpp"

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

TEST(SketchCanvas, DraggingAValueBoxMovesItInOneStep) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({-1, 0}, {1, 0});
  f.run("0 tool Dimension\n");
  f.run(click({0.3, 0.0}));
  f.run(click({0.0, 0.6}));
  f.run("0 key Escape\n1 tool Select\n");
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 1u);
  const Vec2 before = a.editor.design.sketch.dimensions[0].label;
  const std::size_t steps = a.editor.undo_stack.size();
  f.run("0 at 0 0.6\n1 press\n2 at 0.2 1.1\n3 at 0.4 1.6\n4 release\n5 mods\n");
  EXPECT_EQ(a.status, "Dimension moved");
  const Vec2 after = a.editor.design.sketch.dimensions[0].label;
  EXPECT_NEAR(after.x - before.x, 0.4, 0.01);  // the pointer lands on whole pixels
  EXPECT_NEAR(after.y - before.y, 1.0, 0.01);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  EXPECT_FALSE(a.tools.sketch.editing);
}

TEST(SketchCanvas, TheSketchScenesStageWhatTheySay) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  client::windows::build_sketch_scene(a, false, false);
  const sim::Sketch& s = a.editor.design.sketch;
  EXPECT_EQ(s.constraints.size(), 4u);  // three symmetric pairs, one level side
  EXPECT_EQ(s.dimensions.size(), 5u);
  EXPECT_EQ(a.status, fmt::format("{} constraints and {} dimensions: fully defined", s.constraints.size(),
                                  s.dimensions.size()));
  EXPECT_EQ(a.editor.sketch_info()->analysis.free, 0u);
  f.frame();
  EXPECT_EQ(a.sketch_layout.labels.size(), 5u);

  client::windows::build_sketch_scene(a, true, false);
  const auto& lines = a.editor.design.lines;
  EXPECT_NEAR(sim::geom::length(lines[5].b - lines[5].a), 3.6, 1e-9);  // the beam
  EXPECT_NEAR(lines[2].a.x - lines[4].b.x, 7.0, 1e-9);                 // the overall length
  EXPECT_NEAR(lines[4].b.y, -lines[0].a.y, 1e-9);                      // still symmetric

  client::windows::build_sketch_scene(a, false, true);
  ASSERT_EQ(a.editor.design.parameters.size(), 2u);
  EXPECT_EQ(a.editor.design.parameters[1], (sim::Parameter{"nose_width", "hull_width / 3"}));
  EXPECT_EQ(a.editor.design.sketch.dimensions[0].value, "hull_width");
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[2].b - a.editor.design.lines[2].a), 3.4 / 3, 1e-9);

  client::windows::build_circle_scene(a);
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 2u);
  EXPECT_NEAR(a.editor.design.arcs[0].radius, 0.8, 1e-9);
}

}  // namespace sketch_canvas_test
