// The canvas tools through whole frames: event scripts fed through the
// input layer to the headless shell, checking the design, the undo list,
// the status line and the compiled vehicle after each step.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/editor/units.hpp"
#include "client/workplace/overlays.hpp"
#include "client/workplace/script.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using namespace client::app;
using sim::Vec2;

namespace {

struct Canvas : app_test::AppFrames {
  EditorState& editor() { return app->editor; }
  std::size_t steps() { return app->editor.undo_stack.size(); }
  // Compiled follows the design: its counts are the design's.
  void expect_compiled() {
    const EditorState& e = app->editor;
    EXPECT_EQ(e.compiled.line_count, e.design.lines.size());
    EXPECT_EQ(e.compiled.engine_count, e.design.engines.size());
    EXPECT_EQ(e.compiled.track_count, e.design.tracks.size());
    EXPECT_EQ(e.compiled.painted_faces, e.design.paints.size());
  }
  // A frame on an empty design, the view fitted to it.
  void empty() {
    app->new_design();
    frame();
  }
  // A drag of the primary button from a to b, world points, in four passes.
  static std::string drag(Vec2 a, Vec2 b) {
    return fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 release\n", a.x, a.y, b.x, b.y);
  }
  // A click within one pass, and a pass for the release to reach the toolkit.
  static std::string click(Vec2 a) { return fmt::format("0 at {} {}\n1 press\n1 release\n2 mods\n", a.x, a.y); }
  Vec2 screen_of(Vec2 w) { return workplace::to_screen(app->view, w); }
};

// A rectangle drawn on the grid says its size as drawn: corners snapped to
// 0.1 m give sides of 5.8 and 2.8 m, not their binary remainders.
TEST(CanvasTools, ARectangleOnTheGridSaysItsSizeAsDrawn) {
  Canvas c;
  c.empty();
  c.run("0 tool Rectangle\n" + Canvas::drag({-2.9, 1.4}, {2.9, -1.4}));
  EXPECT_EQ(c.app->status, "Rectangle added (5.8 x 2.8 m)");
}

TEST(CanvasTools, FourLineDragsCloseARegionThatPaintFillsAndUndoTakesBack) {
  Canvas c;
  c.empty();
  const sim::Blueprint start = c.editor().design;
  const std::size_t start_steps = c.steps();
  c.run("0 tool Line\n");
  const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    c.run(Canvas::drag(corners[i], corners[(i + 1) % 4]));
    EXPECT_EQ(c.steps(), start_steps + i + 1);
    EXPECT_EQ(c.app->status, fmt::format("Line added ({})", units::format_length(2.0)));
    EXPECT_EQ(c.editor().design.lines.size(), static_cast<std::size_t>(i + 1));
    c.expect_compiled();
  }
  EXPECT_EQ(c.editor().compiled.face_count, 1u);
  c.run("0 tool Paint\n" + Canvas::click({0.2, 0.3}));
  EXPECT_EQ(c.steps(), start_steps + 5);
  EXPECT_TRUE(c.app->status.starts_with("Painted region: ")) << c.app->status;
  EXPECT_EQ(c.editor().compiled.painted_faces, 1u);
  const sim::Blueprint painted = c.editor().design;

  for (int i = 0; i < 5; ++i) {
    c.run("0 mods ctrl\n0 key Z ctrl\n0 up Z ctrl\n0 mods\n");
    EXPECT_TRUE(c.app->status.starts_with("Undo: ")) << c.app->status;
    c.expect_compiled();
  }
  EXPECT_EQ(c.editor().design, start);
  EXPECT_EQ(c.editor().compiled.line_count, 0u);
  for (int i = 0; i < 5; ++i) {
    c.run("0 mods ctrl\n0 key Y ctrl\n0 up Y ctrl\n0 mods\n");
    EXPECT_TRUE(c.app->status.starts_with("Redo: ")) << c.app->status;
    c.expect_compiled();
  }
  EXPECT_EQ(c.editor().design, painted);
  EXPECT_EQ(c.editor().compiled.painted_faces, 1u);
}

TEST(CanvasTools, TheDrawingToolsRefuseWhatMakesNothing) {
  Canvas c;
  c.empty();
  const std::size_t steps = c.steps();
  // A Line click without moving adds nothing.
  c.run("0 tool Line\n" + Canvas::click({0.5, 0.5}));
  EXPECT_TRUE(c.editor().design.lines.empty());
  // A circle pressed and let go on one spot.
  c.run("0 tool Circle\n" + Canvas::drag({0.5, 0.5}, {0.5, 0.5}));
  EXPECT_EQ(c.app->status, "No circle: press at the centre and drag out the radius");
  // A track too short to be one.
  c.run("0 tool Track\n" + Canvas::drag({0.0, 0.0}, {0.1, 0.0}));
  EXPECT_EQ(c.app->status, "No track: it must be at least 200 mm long and 50 mm wide");
  // Paint where no region is.
  c.run("0 tool Paint\n" + Canvas::click({0.5, 0.5}));
  EXPECT_EQ(c.app->status, "Nothing to paint here: click inside a closed region");
  // Erase over empty space.
  c.app->status.clear();
  c.run("0 tool Erase\n" + Canvas::click({0.5, 0.5}));
  EXPECT_EQ(c.app->status, "");
  EXPECT_EQ(c.steps(), steps);
  EXPECT_TRUE(c.editor().design.arcs.empty());
  EXPECT_TRUE(c.editor().design.tracks.empty());
  c.expect_compiled();
}

TEST(CanvasTools, AWaitingEngineTakesTheClickFromTheLineTool) {
  Canvas c;
  c.empty();
  const std::size_t steps = c.steps();
  c.run("0 tool Line\n0 place engine\n" + Canvas::click({1.0, 0.5}));
  ASSERT_EQ(c.editor().design.engines.size(), 1u);
  EXPECT_TRUE(c.editor().design.lines.empty());
  EXPECT_EQ(c.app->status, "Engine 1 placed at (1.00 m, 0.50 m)");
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_FALSE(c.app->tools.placing_engine);
  c.expect_compiled();
  // The request is used up: the next drag draws again.
  c.run(Canvas::drag({-1, -1}, {1, -1}));
  EXPECT_EQ(c.editor().design.lines.size(), 1u);
}

}  // namespace

namespace {

// A part of the casemate that a click on its anchor picks, and that point.
std::pair<Picked, Vec2> pickable_part(const EditorState& e, double ppm) {
  for (std::size_t i = 0; i < e.design.tanks.size(); ++i) {
    const Picked p = Picked::of(Picked::Kind::Tank, i);
    if (e.pick(e.design.tanks[i].pos, 9.0 / ppm) == p) return {p, e.design.tanks[i].pos};
  }
  for (std::size_t i = 0; i < e.design.engines.size(); ++i) {
    const Picked p = Picked::of(Picked::Kind::Engine, i);
    if (e.pick(e.design.engines[i].pos, 9.0 / ppm) == p) return {p, e.design.engines[i].pos};
  }
  ADD_FAILURE() << "no tank or engine picks itself";
  return {};
}

TEST(CanvasTools, SelectClicksSelectAndDragsMove) {
  Canvas c;
  c.frame();
  const auto [part, at] = pickable_part(c.editor(), c.app->view.ppm);
  const sim::Blueprint start = c.editor().design;
  const std::size_t steps = c.steps();
  const Vec2 s = c.screen_of(at);

  // A click: selected, nothing changed, no "Moved".
  c.run(Canvas::click(at));
  EXPECT_EQ(c.editor().picked(), part);
  EXPECT_EQ(c.editor().design, start);
  EXPECT_EQ(c.steps(), steps);
  EXPECT_NE(c.app->status, "Moved");
  EXPECT_TRUE(c.app->status.ends_with("selected")) << c.app->status;

  // A press moved 3 points is still a click.
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 release\n", s.x, s.y, s.x + 3.0, s.y));
  EXPECT_EQ(c.editor().design, start);
  EXPECT_NE(c.app->status, "Moved");

  // 10 points: a move, one step.
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n", s.x, s.y, s.x + 5.0, s.y,
                    s.x + 10.0, s.y));
  EXPECT_EQ(c.app->status, "Moved");
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_NE(c.editor().design, start);
  EXPECT_EQ(c.editor().picked(), part);
  c.expect_compiled();

  // A click on empty space.
  const Vec2 far = workplace::to_world(c.app->view, {c.app->canvas_rect.x0 + 300.0, c.app->canvas_rect.y0 + 40.0});
  ASSERT_FALSE(c.editor().pick(far, 9.0 / c.app->view.ppm));
  c.run(Canvas::click(far));
  EXPECT_EQ(c.app->status, "Nothing selected");
  EXPECT_FALSE(c.editor().picked());
}

TEST(CanvasTools, ADragLetGoOverAWindowIsOneStepAndEscapeCancelsOne) {
  Canvas c;
  c.frame();
  const auto [part, at] = pickable_part(c.editor(), c.app->view.ppm);
  const sim::Blueprint start = c.editor().design;
  const std::size_t steps = c.steps();
  const Vec2 s = c.screen_of(at);
  // Out of the canvas to the left, over the tool strip, and let go there.
  const float outside = c.app->canvas_rect.x0 - 10.0f;
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 move {} {}\n5 release\n6 mods\n", s.x, s.y,
                    s.x + 20.0, s.y, s.x + 40.0, s.y + 10.0, outside, s.y + 10.0));
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_FALSE(c.editor().drag_start.has_value());
  EXPECT_FALSE(c.editor().dragging().has_value());
  EXPECT_NE(c.editor().design, start);

  // The part followed the pointer off the canvas: take the move back, then
  // Escape during a drag puts the part back and keeps it selected.
  c.run("0 mods ctrl\n0 key Z ctrl\n0 up Z ctrl\n0 mods\n");
  EXPECT_EQ(c.editor().design, start);
  const sim::Blueprint back = c.editor().design;
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 key Escape\n", s.x, s.y, s.x + 20.0, s.y,
                    s.x + 30.0, s.y));
  EXPECT_EQ(c.app->status, "Move cancelled");
  EXPECT_EQ(c.editor().design, back);
  EXPECT_EQ(c.editor().picked(), part);
  c.run("0 release\n1 mods\n");
  EXPECT_EQ(c.editor().design, start);
  EXPECT_EQ(c.steps(), steps);
  EXPECT_EQ(c.editor().picked(), part);
  c.run("0 key Escape\n");
  EXPECT_EQ(c.app->status, "Nothing selected");
  EXPECT_FALSE(c.editor().picked());
  c.expect_compiled();
}

TEST(CanvasTools, RectangleDragsTypedSizesAndTheirKeys) {
  Canvas c;
  c.empty();
  const std::size_t steps = c.steps();
  c.run("0 tool Rectangle\n");
  const Vec2 a = c.screen_of({-1.0, -0.5});
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n4 release\n5 mods\n", a.x, a.y, a.x + 25.0,
                    a.y - 20.0, a.x + 50.0, a.y - 30.0));
  EXPECT_EQ(c.editor().design.lines.size(), 4u);
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_EQ(c.editor().compiled.face_count, 1u);

  // A size typed wrongly, then Backspace with nothing typed is left alone.
  const Vec2 b = c.screen_of({2.0, 1.0});
  c.run(fmt::format("0 move {} {}\n1 press\n1 release\n2 move {} {}\n3 text 3 by 1.5\n4 key Enter\n", b.x, b.y,
                    b.x + 30.0, b.y - 30.0));
  EXPECT_EQ(c.app->status, "'3 by 1.5' is not a size: type it like 3 x 1.5");
  EXPECT_EQ(c.app->tools.rect.text, "3 by 1.5");
  for (int i = 0; i < 8; ++i) c.run("0 key Backspace\n");
  EXPECT_EQ(c.app->tools.rect.text, "");
  c.run("0 down Backspace\n");
  const auto events = c.shell.input().events();
  EXPECT_TRUE(std::ranges::any_of(events, [](const InputEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->down && k->key == Key::Backspace;
  })) << "an empty size's Backspace is not the rectangle's";
  c.run("0 up Backspace\n");
  EXPECT_TRUE(c.app->tools.rect.first.has_value());
  // The right size makes exactly that rectangle toward the pointer.
  c.run("0 text 3 x 1.5\n1 key Enter\n");
  EXPECT_EQ(c.editor().design.lines.size(), 8u);
  EXPECT_EQ(c.steps(), steps + 2);
  EXPECT_FALSE(c.app->tools.rect.first.has_value());
  double longest = 0.0;
  for (std::size_t i = 4; i < 8; ++i)
    longest = std::max(longest, sim::geom::length(c.editor().design.lines[i].b - c.editor().design.lines[i].a));
  EXPECT_NEAR(longest, 3.0, 1e-9);
  c.expect_compiled();
}

}  // namespace

namespace {

TEST(CanvasTools, ASizeHandleDragIsOneStepWithItsNoteOnTheWay) {
  Canvas c;
  c.frame();
  const auto [part, at] = pickable_part(c.editor(), c.app->view.ppm);
  ASSERT_EQ(part.kind, Picked::Kind::Tank);
  c.run(Canvas::click(at));
  ASSERT_EQ(c.editor().picked(), part);
  const std::size_t steps = c.steps();
  const double length = c.editor().design.tanks[part.index].length;
  const auto handles = c.editor().size_handles(c.app->view.ppm);
  ASSERT_TRUE(handles.has_value());
  const auto edge = std::ranges::find_if(handles->handles, [](const auto& h) { return h.first == SizeHandle::box(1, 0); });
  ASSERT_NE(edge, handles->handles.end());
  const Vec2 from = c.screen_of(edge->second);
  const Vec2 to = c.screen_of(edge->second + handles->axis_u * 0.3);
  c.run(fmt::format("0 move {} {}\n1 press\n2 move {} {}\n3 move {} {}\n", from.x, from.y, (from.x + to.x) / 2,
                    (from.y + to.y) / 2, to.x, to.y));
  ASSERT_TRUE(c.editor().resize_drag.has_value());
  EXPECT_EQ(c.shell.cursor(), ImGuiMouseCursor_ResizeEW);
  const auto view = c.editor().resize_view();
  ASSERT_TRUE(view.has_value());
  EXPECT_NEAR(c.editor().design.tanks[part.index].length, length + 0.3, 0.011);
  EXPECT_NE(workplace::note_text(*view).find("(was "), std::string::npos);
  c.run("0 release\n1 mods\n");
  EXPECT_FALSE(c.editor().resize_drag.has_value());
  EXPECT_EQ(c.steps(), steps + 1);
  EXPECT_NE(c.app->status.find("length"), std::string::npos) << c.app->status;
  c.expect_compiled();
}

TEST(CanvasTools, ASizeLabelClickOpensTheTypedBox) {
  Canvas c;
  c.empty();
  c.run("0 place engine\n" + Canvas::click({0.0, 0.0}));
  ASSERT_EQ(c.editor().design.engines.size(), 1u);
  c.run("0 tool Select\n" + Canvas::click({0.0, 0.0}));
  c.frame();
  ASSERT_EQ(c.editor().picked(), Picked::of(Picked::Kind::Engine, 0));
  ASSERT_FALSE(c.app->chips.empty());
  const SizeChip chip = c.app->chips.front();
  EXPECT_EQ(chip.dim, SizeDim::Power);
  const Vec2 middle{(chip.box.x0 + chip.box.x1) / 2.0, (chip.box.y0 + chip.box.y1) / 2.0};
  c.run(fmt::format("0 move {} {}\n1 press\n1 release\n2 mods\n", middle.x, middle.y));
  ASSERT_TRUE(c.app->tools.size_ui.edit.has_value());
  EXPECT_EQ(c.app->status, "Type the size and press Enter (Tab: the other size, Esc: leave it)");
  const std::string shown = c.app->tools.size_ui.edit->text;
  EXPECT_FALSE(shown.ends_with("kW")) << shown;
  c.frame();  // the field takes the keyboard
  std::string erase;
  for (std::size_t i = 0; i < shown.size(); ++i) erase += fmt::format("{} key Backspace\n", i);
  c.run(erase + fmt::format("{} text 250\n{} key Enter\n{} mods\n", shown.size(), shown.size() + 1, shown.size() + 2));
  EXPECT_EQ(c.editor().design.engines[0].power, 250000.0) << c.app->status;
  EXPECT_FALSE(c.app->tools.size_ui.edit.has_value());
}

// The vertices of the frame's drawing in one colour.
bool drawn_in(const ImDrawData* data, ImU32 colour) {
  for (int i = 0; data && i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (v.col == colour) return true;
  return false;
}

TEST(CanvasTools, ADesignTooLongForMultiplayerTurnsItsBoxRed) {
  Canvas c;
  c.empty();
  sim::Blueprint long_one = c.editor().design;
  const Vec2 corners[] = {{-10.5, -1.5}, {10.5, -1.5}, {10.5, 1.5}, {-10.5, 1.5}};
  for (int i = 0; i < 4; ++i) long_one.lines.push_back({corners[i], corners[(i + 1) % 4]});
  // Walls painted round a floor: a hull with no armour is a problem, which
  // the top bar counts in red.
  const Vec2 inside[] = {{-10.4, -1.4}, {10.4, -1.4}, {10.4, 1.4}, {-10.4, 1.4}};
  for (int i = 0; i < 4; ++i) long_one.lines.push_back({inside[i], inside[(i + 1) % 4]});
  long_one.paints.push_back({{0.0, 1.45}, sim::MaterialId{1}});
  ASSERT_TRUE(c.editor().commit(long_one));
  c.app->fit_view_requested = true;
  // Only the canvas is looked at: the windows write their problems in red too.
  for (const char* id : {"problems", "summary"}) c.app->designer.windows.close(id);
  const ImU32 red = IM_COL32(255, 100, 100, 255);
  const auto pass = c.shell.pass(c.time, Canvas::step, {}, [&](Shell& s) { c.app->ui(s); });
  EXPECT_TRUE(drawn_in(pass.draw_data, red));
  // 20 m exactly is allowed: no red.
  sim::Blueprint fits = c.editor().design;
  for (sim::StructLine& l : fits.lines) {
    l.a.x = l.a.x > 0 ? 10.0 : -10.0;
    l.b.x = l.b.x > 0 ? 10.0 : -10.0;
  }
  ASSERT_TRUE(c.editor().commit(fits));
  const auto again = c.shell.pass(c.time + 1, Canvas::step, {}, [&](Shell& s) { c.app->ui(s); });
  EXPECT_FALSE(drawn_in(again.draw_data, red));
}

}  // namespace

namespace {

TEST(CanvasTools, ADragLeftByAToolChangeEndsWithTheFrame) {
  Canvas c;
  c.frame();
  const auto [part, at] = pickable_part(c.editor(), c.app->view.ppm);
  const std::size_t steps = c.steps();
  // A click starts a move of the part; the next frame's key changes the tool.
  c.run(fmt::format("0 at {} {}\n1 press\n1 release\n2 key B\n3 mods\n", at.x, at.y));
  EXPECT_EQ(c.app->tool, Tool::Rectangle);
  EXPECT_FALSE(c.editor().dragging().has_value());
  EXPECT_FALSE(c.editor().drag_start.has_value());
  EXPECT_EQ(c.steps(), steps);
}

}  // namespace
