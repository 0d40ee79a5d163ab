// The selection on the canvas through whole frames: a box selection
// dragged by its body, the clipboard keys with what they say and leave on
// the system clipboard, the Scale tool's handle drag, its cancel, and the
// selection's prepared scenes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/app/status_bar.hpp"
#include "client/editor/limits.hpp"
#include "client/workplace/tools.hpp"
#include "client/workplace/script.hpp"
#include "sim/core/format.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

using namespace client;
using namespace client::app;
using sim::Vec2;

namespace {

struct SelCanvas : app_test::AppFrames {
  using AppFrames::AppFrames;
  EditorState& editor() { return app->editor; }
  std::size_t steps() { return app->editor.undo_stack.size(); }
  // A drag of the primary button from a to b, world points, in steps.
  static std::string drag(Vec2 a, Vec2 b) {
    const Vec2 m = (a + b) * 0.5;
    return fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 at {} {}\n4 release\n5 mods\n", a.x, a.y, m.x, m.y, b.x,
                       b.y);
  }
  void key(std::string_view k) { run(fmt::format("0 mods ctrl\n0 key {} ctrl\n0 up {} ctrl\n0 mods\n", k, k)); }
};

TEST(SelectionCanvas, ABoxDraggedByItsBodyIsOneStep) {
  SelCanvas c;
  c.frame();
  const std::size_t steps = c.steps();
  // A box over the rear of the hull, then a drag of what it took.
  c.run(SelCanvas::drag({-3.4, -1.9}, {-0.8, 1.9}));
  ASSERT_TRUE(c.editor().selection_live());
  EXPECT_TRUE(c.app->status.starts_with("Selected: ")) << c.app->status;
  const sim::Blueprint before = c.editor().design;
  const Vec2 grab = c.editor().design.engines[0].pos;
  ASSERT_TRUE(c.editor().is_selected_at(grab, 0.05));
  c.run(SelCanvas::drag(grab, grab + Vec2{-0.5, 0.0}));
  EXPECT_EQ(c.app->status, "Moved");
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_NEAR(c.editor().design.engines[0].pos.x, before.engines[0].pos.x - 0.5, 1e-9);
  EXPECT_TRUE(c.editor().selection_live());
  c.key("Z");
  EXPECT_EQ(c.editor().design, before);
}

TEST(SelectionCanvas, TheClipboardKeys) {
  SelCanvas c;
  c.frame();
  c.key("C");
  EXPECT_EQ(c.app->status, "Nothing to copy: select lines, arcs or parts");
  EXPECT_EQ(c.shell.clipboard(), "");
  c.key("V");
  EXPECT_EQ(c.app->status, "Nothing to paste: copy something first (Ctrl+C)");

  c.editor().set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Rack, 0}, {SelPart::Kind::Rack, 1}}});
  c.key("C");
  EXPECT_EQ(c.app->status, "Copied: 2 ammunition racks");
  EXPECT_EQ(c.shell.clipboard(), "Tavrosel: 2 ammunition racks");
  const std::size_t racks = c.editor().design.racks.size(), steps = c.steps();
  c.run("0 at -1 0.5\n");
  c.key("V");
  EXPECT_EQ(c.app->status, "Pasted: 2 parts");
  EXPECT_EQ(c.editor().design.racks.size(), racks + 2);
  EXPECT_EQ(c.steps(), steps + 1);
  c.key("D");
  EXPECT_EQ(c.app->status, "Duplicated: 2 parts");
  c.key("X");
  EXPECT_EQ(c.app->status, "Cut: 2 ammunition racks");
  EXPECT_EQ(c.editor().design.racks.size(), racks + 2);
  EXPECT_EQ(c.steps(), steps + 3);
}

TEST(SelectionCanvas, AScaleHandleDragIsOneStepAndEscapeOrAnotherToolCancelsIt) {
  SelCanvas c;
  c.frame();
  c.editor().select_all();
  c.app->pick_tool(Tool::Scale);
  c.frame();
  const auto handles = c.editor().scale_handles();
  ASSERT_EQ(handles.size(), 4u);  // the notch's arcs move whole: corners only
  const ScaleHandle corner = handles[2];  // the upper right
  const std::size_t steps = c.steps();
  const sim::Blueprint before = c.editor().design;

  // Escape in the middle puts everything back.
  c.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n", corner.at.x, corner.at.y, corner.at.x + 1.0,
                    corner.at.y + 1.0));
  ASSERT_TRUE(c.app->tools.scale.drag);
  EXPECT_NE(c.editor().design, before);
  c.run("0 key Escape\n1 release\n2 mods\n");
  EXPECT_EQ(c.app->status, "Scale cancelled");
  EXPECT_EQ(c.editor().design, before);
  EXPECT_EQ(c.steps(), steps);

  // So does another tool.
  c.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n", corner.at.x, corner.at.y, corner.at.x + 1.0,
                    corner.at.y + 1.0));
  ASSERT_TRUE(c.app->tools.scale.drag);
  c.run("0 tool Select\n1 release\n2 mods\n");
  EXPECT_FALSE(c.app->tools.scale.drag);
  EXPECT_EQ(c.editor().design, before);
  EXPECT_EQ(c.steps(), steps);

  // A drag to the end: one step and the factor said.
  c.app->pick_tool(Tool::Scale);
  c.frame();
  const auto [lo, hi] = *c.editor().scale_box();
  const Vec2 to = lo + (hi - lo) * 1.2;
  c.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 at {} {}\n4 release\n5 mods\n", corner.at.x, corner.at.y,
                    corner.at.x + 0.3, corner.at.y + 0.2, to.x, to.y));
  EXPECT_FALSE(c.app->tools.scale.drag);
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_TRUE(c.app->status.starts_with("Scaled by ")) << c.app->status;
  const auto [lo2, hi2] = *c.editor().scale_box();
  // The same both ways (arcs move whole), by the factor further from 1 of
  // the two the pointer gives on the grid.
  const double across = (hi2.x - lo2.x) / (hi.x - lo.x), up = (hi2.y - lo2.y) / (hi.y - lo.y);
  EXPECT_NEAR(across, up, 1e-6);
  EXPECT_NEAR(across, 1.2, 0.03);
  EXPECT_TRUE(c.app->status.starts_with(fmt::format("Scaled by {}", sim::shortest(across)).substr(0, 13)))
      << c.app->status;
}

TEST(SelectionCanvas, TheSelectionScenesAreStaged) {
  const auto scene = [](std::string_view name) {
    Screenshot shot;
    shot.scene = Scene::parse(name);
    return shot;
  };
  {
    SelCanvas c(scene("select-node"));
    EXPECT_EQ(c.app->status, "Selected: 1 node");
    EXPECT_EQ(c.editor().selection.nodes, (std::vector<Vec2>{{-3.7, 1.5}}));
    EXPECT_EQ(c.editor().undo_stack.size(), 2u);
  }
  {
    SelCanvas c(scene("select-area"));
    c.frame();
    EXPECT_TRUE(c.app->tools.box_select);
    EXPECT_EQ(c.app->status, "Selected: 2 lines, 1 engine, 2 fuel tanks, 2 scrap bins");
  }
  {
    SelCanvas c(scene("select-paste"));
    EXPECT_TRUE(c.app->status.starts_with("Pasted: ")) << c.app->status;
    EXPECT_FALSE(c.editor().scope.is_hull());
  }
}

// Everything selected (Ctrl+A) reads one size: the Inspector's Scale
// fields and the label by the box, to the millimetre, read the status
// bar's "Size {} x {} m" (tracks, turret and all).
TEST(SelectionCanvas, SelectAllReadsTheStatusBarsSize) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  a.designer.windows.show("inspector");
  f.tap(Key::A, Modifiers{false, true, false, false});
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_FALSE(a.editor.selection.empty());
  const auto size = workplace::selection_size(a.editor);
  const auto limits = limits::size_check(a.editor.compiled.vehicle);
  ASSERT_TRUE(size && limits);
  const Vec2 read = workplace::read_size(*size);
  EXPECT_EQ(status_text::size(*limits),
            fmt::format("Size {} x {} m", sim::fixed(size->x, 2), sim::fixed(size->y, 2)));
  EXPECT_NEAR(size->x, limits->sides[0], 1e-9);
  EXPECT_NEAR(size->y, limits->sides[1], 1e-9);
  // The label beside the box reads the same size, to the millimetre.
  EXPECT_EQ(workplace::scale_label(a.editor, a.tools.scale),
            fmt::format("{} x {} m", sim::up_to(read.x, 3), sim::up_to(read.y, 3)));
  // "Height to" half a metre more (both ways, as the design holds arcs)
  // scales what scales and keeps the rest (the tracks' width, the
  // turret's swing): the status bar then reads it.
  const double to = read.y + 0.5;
  const double by = workplace::size_factor(a.editor, 1, to);
  const sim::Result<std::string> scaled = a.editor.scale_selection(by, by);
  ASSERT_TRUE(scaled) << scaled.error();
  const auto after = limits::size_check(a.editor.compiled.vehicle);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->sides[1], to, 1e-6);
}

}  // namespace
