// Sketch editing as a player does it through whole headless frames: the
// Dimension tool picks a line, places its dimension and types its value in
// the box on the canvas; the prepared sketch scenes stage what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/editor/services.hpp"
#include "client/sketch/sketch_info.hpp"
#include "client/ui/scene.hpp"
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

// A formula typed into the box sets the dimension to its value, and the
// status line says the value as a sentence gives it: the canvas label's
// "fx: " marks the formula, the line says "Dimension set to 3 m".
TEST(SketchCanvas, AFormulasValueIsSaidWithoutTheFormulaMark) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({-1, 0}, {1, 0});
  sim::Blueprint d = a.editor.design;
  d.parameters.push_back(sim::Parameter{"p1", "1.5"});
  ASSERT_TRUE(a.editor.commit(d));
  f.frame();
  f.run("0 tool Dimension\n");
  f.run(click({0.3, 0.0}));
  f.run(click({0.0, 0.6}));
  ASSERT_TRUE(a.tools.sketch.editing);
  f.frame();  // the box takes the keyboard
  f.run("0 key Backspace\n1 text p1*2\n2 key Enter\n3 mods\n");
  EXPECT_EQ(a.status, "Dimension set to 3 m");
  EXPECT_EQ(a.editor.dimension_label(0), "fx: 3 m");
  EXPECT_NEAR(sim::geom::length(a.editor.design.lines[0].b - a.editor.design.lines[0].a), 3.0, 1e-9);
  // Left with Escape, it is kept at the value, in the same words.
  a.tools.sketch.edit(a.editor, 0);
  f.frame();
  f.run("0 down Escape\n1 up Escape\n2 mods\n");
  EXPECT_EQ(a.status, "Dimension kept at 3 m");
}

// Escape leaves a dimension being typed as it was, and drops the picks of
// one not placed yet: neither reads as a dimension taken away.
TEST(SketchCanvas, EscapeSaysWhatItLeft) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.new_design();
  a.editor.add_line({-1, 0}, {1, 0});
  f.frame();
  f.run("0 tool Dimension\n");
  f.run(click({0.3, 0.0}));
  ASSERT_EQ(a.tools.sketch.picks.size(), 1u);
  f.run("0 down Escape\n1 up Escape\n2 mods\n");
  EXPECT_EQ(a.status, "No dimension added");
  EXPECT_TRUE(a.tools.sketch.picks.empty());
  f.run(click({0.3, 0.0}));
  f.run(click({0.0, 0.6}));
  ASSERT_TRUE(a.tools.sketch.editing);
  f.frame();  // the box takes the keyboard
  f.run("0 key Backspace\n1 text 3\n2 down Escape\n3 up Escape\n4 mods\n");
  EXPECT_FALSE(a.tools.sketch.editing);
  EXPECT_EQ(a.status, "Dimension kept at 2 m");
  ASSERT_EQ(a.editor.design.sketch.dimensions.size(), 1u);
  EXPECT_EQ(a.editor.design.sketch.dimensions[0].value, "2");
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

// The player types a new length into the value box of a walled hull's
// dimension, the Sketch and Problems windows open: grown from 6.5 to 7 m
// and shrunk to 6 m about its middle, the door in the rear wall, the
// tracks beside the sides and the ends of the path cut through the front
// wall go with the walls, the engine stays and the status says so; each is
// one undo step.
TEST(SketchCanvas, ASizedHullGrowsAndShrinksWithWhatStandsOnItsWalls) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  client::windows::Asked asked;
  client::windows::Context c = a.designer_context(asked);
  client::windows::Staging staging = a.designer_staging(c);
  client::windows::build_walled_hull(staging, false);
  a.designer.windows.show("sketch");
  a.designer.windows.show("problems");
  a.fit_view_requested = true;
  f.frame();
  const sim::Blueprint start = a.editor.design;
  ASSERT_EQ(start.sketch.dimensions[0].value, "6.5");
  ASSERT_EQ(start.doors.size(), 1u);
  ASSERT_EQ(start.tracks.size(), 2u);
  ASSERT_GE(start.lines.size(), 10u) << "no cut through the front wall";
  const auto type_length = [&](std::string_view text) {
    f.frame();
    const auto label = std::ranges::find_if(a.sketch_layout.labels, [](const auto& l) { return l.index == 0; });
    ASSERT_NE(label, a.sketch_layout.labels.end());
    f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", (label->x0 + label->x1) / 2,
                      (label->y0 + label->y1) / 2));
    ASSERT_TRUE(a.tools.sketch.editing);
    f.frame();  // the box takes the keyboard
    std::string keys;
    for (std::size_t i = 0; i < a.tools.sketch.editing->text.size(); ++i)
      keys += fmt::format("{} down Backspace\n{} up Backspace\n", 2 * i, 2 * i + 1);
    const std::size_t n = 2 * a.tools.sketch.editing->text.size();
    f.run(fmt::format("{}{} text {}\n{} key Enter\n{} mods\n", keys, n, text, n + 1, n + 2));
  };
  // Worked out by hand: the rectangle keeps its middle, so each end wall
  // moves by half the change and the sides stretch by the ratio of the lengths.
  const auto expect_walls_carried = [&](double length) {
    const sim::Blueprint& d = a.editor.design;
    const double shift = (length - 6.5) / 2.0, ratio = length / 6.5;
    EXPECT_NEAR(d.doors[0].pos.x, start.doors[0].pos.x - shift, 1e-9);
    EXPECT_NEAR(d.doors[0].pos.y, start.doors[0].pos.y, 1e-9);
    for (std::size_t t = 0; t < 2; ++t) {
      EXPECT_NEAR(d.tracks[t].a.x, start.tracks[t].a.x * ratio, 1e-9);
      EXPECT_NEAR(d.tracks[t].b.x, start.tracks[t].b.x * ratio, 1e-9);
      EXPECT_EQ(d.tracks[t].a.y, start.tracks[t].a.y);
    }
    EXPECT_EQ(d.engines, start.engines);
    for (std::size_t i = 8; i < start.lines.size(); ++i)
      for (const auto& [was, now] : {std::pair{start.lines[i].a, d.lines[i].a}, {start.lines[i].b, d.lines[i].b}}) {
        const double moved = was.x > 3.149 ? shift : 0.0;  // on the front walls, 3.15 and 3.25 m out
        EXPECT_NEAR(now.x, was.x + moved, 1e-9) << "line " << i;
        EXPECT_NEAR(now.y, was.y, 1e-9) << "line " << i;
      }
    EXPECT_EQ(d.paints.size(), start.paints.size());
  };

  // What the change of size did to the turret's turn follows the sentence
  // when it narrowed it.
  const auto with_turn = [&](const sim::Blueprint& before, const std::vector<sim::CompiledMount>& was,
                             std::string said) {
    const std::string turn = editor::narrowed_turns(before, was, a.editor.design, a.editor.compiled.vehicle.mounts);
    return turn.empty() ? said : said + "; " + turn;
  };
  const std::size_t steps = a.editor.undo_stack.size();
  sim::Blueprint before = a.editor.design;
  std::vector<sim::CompiledMount> was = a.editor.compiled.vehicle.mounts;
  type_length("7");
  EXPECT_EQ(a.status, with_turn(before, was,
                                "Dimension set to 7 m: 2 tracks, 1 door and 4 line ends follow the walls; 1 engine "
                                "stays where it stood"));
  expect_walls_carried(7.0);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);

  before = a.editor.design;
  was = a.editor.compiled.vehicle.mounts;
  type_length("6");
  // Shorter, the hull has less armour, and the rear wall came over the
  // engine: the status says what the edit cost.
  EXPECT_EQ(a.status, with_turn(before, was,
                                "Dimension set to 6 m: 2 tracks, 1 door and 4 line ends follow the walls; 1 engine "
                                "stays where it stood") +
                          "; 3.14 t of armour lost, 1 new problem: Undo brings it back");
  expect_walls_carried(6.0);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 2);
  // The engine the rear wall came over is a problem the player was told of.
  EXPECT_TRUE(std::ranges::any_of(a.editor.compiled.vehicle.issues,
                                  [](const sim::Issue& i) { return i.text.find("engine") != std::string::npos; }));

  a.undo();
  a.undo();
  EXPECT_EQ(a.editor.design, start);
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

  // The walled hull grown through its parameter, as the Sketch window's row sets it.
  client::windows::stage_sketch_scene(
      staging,
      client::scenes::Scene{client::scenes::DesignScene{client::scenes::DesignScene::Kind::SketchFollow, {}, {}}});
  ASSERT_EQ(a.editor.design.parameters.size(), 1u);
  EXPECT_EQ(a.editor.design.parameters[0], (sim::Parameter{"p1", "7"}));
  EXPECT_EQ(a.status, "p1 = 7: 2 tracks, 1 door and 4 line ends follow the walls; 1 engine stays where it stood");
  ASSERT_EQ(a.editor.design.doors.size(), 1u);
  EXPECT_NEAR(a.editor.design.doors[0].pos.x, -3.2 - 0.25, 1e-9);
}

}  // namespace sketch_canvas_test
