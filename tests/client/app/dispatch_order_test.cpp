// Who gets a frame's keys and pointer in the Design workplace, through
// whole frames of the headless shell: a window's request waiting on the
// canvas takes the pointer before any label, handle or tool, and keeps the
// Select keys still; Escape's uses come one after another; a tool key ends
// a placement; the Erase tool's order; the view fitted round what the
// canvas shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/platform/picture.hpp"
#include "client/platform/recording_painter.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "client/workplace/script.hpp"
#include "sim/fittings/station.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/door.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using namespace client::app;
using sim::Vec2;

namespace {

struct Desk : app_test::AppFrames {
  EditorState& editor() { return app->editor; }
  std::size_t steps() { return app->editor.undo_stack.size(); }
  // An empty design and a frame to fit the view to it.
  void empty() {
    app->new_design();
    frame();
  }
  // A fuel tank at the point, picked.
  void tank_at(Vec2 at) {
    const auto i = editor().add_store(StoreKind::Tank, at);
    ASSERT_TRUE(i);
    editor().select_picked(Picked::of(Picked::Kind::Tank, *i));
  }
  static std::string click(Vec2 a) { return fmt::format("0 at {} {}\n1 press\n1 release\n2 mods\n", a.x, a.y); }
  static std::string drag(Vec2 a, Vec2 b) {
    return fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 release\n4 mods\n", a.x, a.y, b.x, b.y);
  }
  bool automation_pending() {
    const auto& ap = app->designer.automation_panel;
    return ap.placing_arm || ap.rail_points.has_value();
  }
};

TEST(DispatchOrder, TheSelectKeysKeepStillWhileAStationOrTheAutomationInputWaits) {
  struct Case {
    const char* waiting;
    void (*set)(TavroselApp&);
  };
  const Case cases[] = {
      {"a crew station", [](TavroselApp& a) { a.tools.placing_station = sim::CrewRole{sim::CrewRole::Driver{}}; }},
      {"a loader arm", [](TavroselApp& a) { a.designer.automation_panel.placing_arm = true; }},
      {"a rail", [](TavroselApp& a) { a.designer.automation_panel.rail_points.emplace(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.waiting);
    Desk d;
    d.empty();
    d.tank_at({0.5, 0.5});
    k.set(*d.app);
    d.tap(Key::Delete);
    EXPECT_EQ(d.editor().design.tanks.size(), 1u);
    d.tap(Key::Insert, {false, true, false, false});
    EXPECT_FALSE(d.editor().clipboard);
    // With the request gone the same key deletes.
    d.app->tools.placing_station.reset();
    d.app->designer.automation_panel.cancel();
    d.tap(Key::Delete);
    EXPECT_TRUE(d.editor().design.tanks.empty());
  }
}

TEST(DispatchOrder, EscapeCancelsTheAutomationInputOnlyWhenNothingBeforeItTookTheKey) {
  Desk d;
  d.empty();
  d.tank_at({0.0, 0.0});
  // A move drag of the tank under way when the Automation window's arm
  // button is pressed.
  d.run("0 at 0 0\n1 press\n2 at 0.5 0\n3 at 1 0\n");
  ASSERT_TRUE(d.editor().dragging());
  d.app->designer.automation_panel.placing_arm = true;
  d.tap(Key::Escape);
  EXPECT_EQ(d.app->status, "Move cancelled");
  EXPECT_TRUE(d.app->designer.automation_panel.placing_arm);
  d.run("0 release\n1 mods\n");
  EXPECT_NEAR(d.editor().design.tanks[0].pos.x, 0.0, 1e-9);
  // The next Escape has nothing before it: the arm no longer waits, and the
  // selection stays (the Select keys kept still while the arm waited).
  d.tap(Key::Escape);
  EXPECT_FALSE(d.automation_pending());
  EXPECT_TRUE(d.editor().picked());
}

TEST(DispatchOrder, AToolKeyForTheToolInUseStillEndsAPlacement) {
  struct Case {
    Tool tool;
    Key key;
  };
  for (const Case& k : {Case{Tool::Select, Key::V}, Case{Tool::Dimension, Key::D}, Case{Tool::Circle, Key::C}}) {
    SCOPED_TRACE(static_cast<int>(k.tool));
    Desk d;
    d.empty();
    d.app->pick_tool(k.tool);
    d.run("0 place tank\n");
    d.app->designer.automation_panel.placing_arm = true;
    d.tap(k.key);
    EXPECT_EQ(d.app->tool, k.tool);
    EXPECT_FALSE(d.app->tools.placing_store);
    EXPECT_FALSE(d.app->designer.automation_panel.placing_arm);
    d.run(Desk::click({0.5, 0.5}));
    EXPECT_TRUE(d.editor().design.tanks.empty());
  }
}

TEST(DispatchOrder, ThePlatformsCopyCutAndPasteCommands) {
  Desk d;
  d.empty();
  d.tank_at({0.5, 0.5});
  d.editor().set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Tank, 0}}});
  d.tap(Key::Insert, {false, true, false, false});
  EXPECT_TRUE(d.app->status.starts_with("Copied: ")) << d.app->status;
  EXPECT_EQ(d.shell.clipboard(), "Tavrosel: " + d.app->status.substr(8));
  d.run("0 at -1 -1\n");
  d.tap(Key::Insert, {true, false, false, false});
  EXPECT_TRUE(d.app->status.starts_with("Pasted: ")) << d.app->status;
  ASSERT_EQ(d.editor().design.tanks.size(), 2u);
  // Shift+Delete cuts: what it copies goes once.
  d.editor().set_selection({Scope::hull(), {}, {}, {}, {{SelPart::Kind::Tank, 0}}});
  const std::size_t steps = d.steps();
  d.tap(Key::Delete, {true, false, false, false});
  EXPECT_TRUE(d.app->status.starts_with("Cut: ")) << d.app->status;
  EXPECT_EQ(d.editor().design.tanks.size(), 1u);
  EXPECT_EQ(d.steps(), steps + 1);
}

TEST(DispatchOrder, APlacementTakesAClickOnADimensionLabel) {
  Desk d;
  d.empty();
  ASSERT_TRUE(d.editor().add_line({-1.0, 0.0}, {1.0, 0.0}));
  const std::uint32_t id = d.editor().design.lines[0].id;
  ASSERT_TRUE(d.editor().add_dimension(sim::Measure{sim::Measure::Length{id}}, {0.0, 0.6}));
  d.frame();
  ASSERT_EQ(d.app->sketch_layout.labels.size(), 1u);
  const auto& label = d.app->sketch_layout.labels[0];
  const Vec2 on = workplace::to_world(d.app->view, {(label.x0 + label.x1) / 2.0, (label.y0 + label.y1) / 2.0});
  d.run("0 place tank\n" + Desk::click(on));
  EXPECT_EQ(d.editor().design.tanks.size(), 1u);
  EXPECT_FALSE(d.app->tools.sketch.editing);
  // With nothing waiting the same click opens the label for typing.
  d.run(Desk::click(on));
  EXPECT_TRUE(d.app->tools.sketch.editing);
}

TEST(DispatchOrder, TheDoorsEndHandlesAnswerOnlyTheSelectTool) {
  Desk d;
  d.empty();
  sim::Blueprint b = d.editor().design;
  b.add_door(sim::Door("door 1", {0.0, 0.0}, 0.0, 0.8));
  ASSERT_TRUE(d.editor().commit(std::move(b)));
  d.editor().select_picked(Picked::of(Picked::Kind::Door, 0));
  d.app->pick_tool(Tool::Line);
  d.frame();
  const Vec2 end{0.4, 0.0};
  d.run(Desk::drag(end, {0.4, 1.0}));
  EXPECT_EQ(d.editor().design.lines.size(), 1u);
  EXPECT_NEAR(d.editor().design.doors[0].width, 0.8, 1e-12);
  // With the Select tool the end is a handle: the drag sets the width.
  d.app->pick_tool(Tool::Select);
  d.frame();
  d.run(Desk::drag(end, {0.7, 0.0}));
  EXPECT_NEAR(d.editor().design.doors[0].width, 1.1, 1e-9);
}

TEST(DispatchOrder, AWindowsRequestDropsTheArcToolsClicks) {
  Desk d;
  d.empty();
  d.app->pick_tool(Tool::Arc);
  d.frame();
  d.run(Desk::click({0.0, 0.0}));
  ASSERT_EQ(d.app->status, "Arc: now click where it starts");
  // A rail drawn and given up; the Arc tool starts again from its centre.
  d.app->designer.automation_panel.rail_points.emplace();
  d.frame();
  d.app->designer.automation_panel.cancel();
  d.run(Desk::click({1.0, 0.0}));
  EXPECT_EQ(d.app->status, "Arc: now click where it starts");
}

TEST(DispatchOrder, TheRangeDropsAMountWaitingToBePlaced) {
  Desk d;
  d.empty();
  d.run("0 place mount\n");
  d.app->mode = Mode::Range;
  d.frame();
  EXPECT_FALSE(d.app->tools.placing_mount);
  d.app->mode = Mode::Design;
  d.frame();
  d.run(Desk::click({0.5, 0.5}));
  EXPECT_TRUE(d.editor().design.mounts.empty());
}

TEST(DispatchOrder, AScaleDragWaitsUnderTheBugReportDialog) {
  Desk d;
  d.frame();
  d.editor().select_all();
  d.app->pick_tool(Tool::Scale);
  d.frame();
  const auto handles = d.editor().scale_handles();
  ASSERT_FALSE(handles.empty());
  const Vec2 corner = handles.back().at;
  const std::size_t steps = d.steps();
  d.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 down F8\n4 up F8\n", corner.x, corner.y, corner.x + 0.5,
                    corner.y + 0.5));
  ASSERT_TRUE(d.app->tools.scale.drag);
  ASSERT_TRUE(d.app->bug_dialog_open());
  // The window's picture arrives and the report's text box takes the keys.
  ASSERT_EQ(d.shell.picture_requests.size(), 1u);
  d.shell.picture_requests.front()(picture::Picture{1360, 820, std::vector<std::uint8_t>(1360 * 820 * 4, 40)});
  d.shell.picture_requests.clear();
  d.frame();
  d.run("0 release\n1 mods\n2 mods\n");
  EXPECT_TRUE(d.app->tools.scale.drag);
  EXPECT_EQ(d.steps(), steps);
}

TEST(DispatchOrder, EraseTakesAStationBeforeAPartAndALineBeforeAnArm) {
  {
    Desk d;
    d.empty();
    d.tank_at({0.5, 0.5});
    sim::Blueprint b = d.editor().design;
    b.stations.push_back(sim::CrewStation{sim::CrewRole{sim::CrewRole::Driver{}}, {0.5, 0.5}, std::nullopt});
    ASSERT_TRUE(d.editor().commit(std::move(b)));
    d.app->pick_tool(Tool::Erase);
    d.frame();
    d.run(Desk::click({0.5, 0.5}));
    EXPECT_EQ(d.app->status, "Crew station 1 (driver) erased");  // the last: automatic stations drive
    EXPECT_TRUE(d.editor().design.stations.empty());
    EXPECT_EQ(d.editor().design.tanks.size(), 1u);
  }
  {
    Desk d;
    d.empty();
    d.editor().add_arm({0.5, 0.5});
    ASSERT_TRUE(d.editor().add_line({-1.0, 0.5}, {2.0, 0.5}));
    d.app->pick_tool(Tool::Erase);
    d.frame();
    d.run(Desk::click({0.5, 0.5}));
    EXPECT_EQ(d.app->status, "Line erased");
    EXPECT_EQ(d.editor().design.arms.size(), 1u);
    d.run(Desk::click({0.5, 0.5}));
    EXPECT_EQ(d.app->status, "Loader arm erased");
  }
}

TEST(DispatchOrder, TheArcWindowTakesAnArcThatIsNotAdded) {
  Desk d;
  d.empty();
  d.app->pick_tool(Tool::Arc);
  d.frame();
  const auto arc = [&] {
    for (const Vec2 at : {Vec2{0.0, 0.0}, Vec2{1.0, 0.0}, Vec2{0.0, 1.0}}) d.run(Desk::click(at));
  };
  arc();
  ASSERT_TRUE(d.app->status.starts_with("Arc of 90")) << d.app->status;
  const windows::ArcNumbers drawn = d.app->designer.inspector.arc;
  d.app->designer.inspector.arc = windows::ArcNumbers{};
  arc();
  EXPECT_EQ(d.app->status, "Arc not added: it is already there or too small");
  const windows::ArcNumbers again = d.app->designer.inspector.arc;
  EXPECT_EQ(again.radius, drawn.radius);
  EXPECT_EQ(again.from, drawn.from);
  EXPECT_EQ(again.to, drawn.to);
}

TEST(DispatchOrder, TheAutomaticStationsAreTakenOnlyWhereNothingElseIsUnderThePointer) {
  Desk d;
  d.frame();
  sim::Blueprint b = d.editor().design;
  b.stations.clear();
  d.editor().commit(std::move(b));
  d.app->designer.view_aids.crew_floor = true;
  d.app->designer.windows.show("crew");
  for (int i = 0; i < 3; ++i) d.frame();
  ASSERT_TRUE(d.app->floor_view && d.app->floor_view->layout);
  const auto& ghosts = d.app->floor_view->layout->stations;
  const auto ghost = std::ranges::find_if(ghosts, [](const sim::LayoutStation& s) { return s.automatic; });
  ASSERT_NE(ghost, ghosts.end());
  const Vec2 at = ghost->pos;
  d.editor().select_picked(std::nullopt);
  // A short line of armour under the pointer, which leaves the floor as it was.
  ASSERT_TRUE(d.editor().add_line(at - Vec2{0.05, 0.0}, at + Vec2{0.05, 0.0}));
  d.editor().select_picked(std::nullopt);
  for (int i = 0; i < 3; ++i) d.frame();
  ASSERT_TRUE(d.app->floor_view && d.app->floor_view->layout);
  ASSERT_TRUE(std::ranges::any_of(d.app->floor_view->layout->stations, [&](const sim::LayoutStation& s) {
    return s.automatic && sim::geom::length(s.pos - at) < 0.01;
  }));
  d.run(Desk::click(at));
  EXPECT_TRUE(d.editor().design.stations.empty());
  EXPECT_TRUE(d.app->status.starts_with("Selected: ")) << d.app->status;
  // With the line gone, the press takes the stations over.
  ASSERT_TRUE(d.editor().undo());
  d.editor().select_picked(std::nullopt);
  d.frame();
  d.run(Desk::click(at));
  EXPECT_FALSE(d.editor().design.stations.empty());
  EXPECT_TRUE(d.app->status.starts_with("The stations are now the design's own.")) << d.app->status;
}

// The crew window of a design without stations says the automatic ones
// are dashed on the canvas: they are, with the crew floor hidden too, and
// a press on one takes them over as with the floor shown.
TEST(DispatchOrder, WithTheCrewWindowOpenTheAutomaticStationsAreDashedWithOrWithoutTheFloor) {
  for (const bool floor : {false, true}) {
    SCOPED_TRACE(floor ? "floor shown" : "floor hidden");
    Desk d;
    d.frame();
    sim::Blueprint b = d.editor().design;
    b.stations.clear();
    d.editor().commit(std::move(b));
    d.app->designer.view_aids.crew_floor = floor;
    const auto dashed_rings = [&] {
      painter::RecordingPainter p;
      d.app->draw_fitting_overlays(p, d.app->parts_frame());
      std::size_t n = 0;
      // A station's dashed ring: 25 points round, dashes of 4 and gaps of 3.
      for (const painter::Primitive& prim : p.primitives)
        n += prim.shape == painter::Shape::Dashed && prim.dash == painter::Dash{4, 3} && prim.points.size() == 25;
      return n;
    };
    for (int i = 0; i < 3; ++i) d.frame();
    EXPECT_EQ(dashed_rings(), 0u) << "the crew window is closed";
    d.app->designer.windows.show("crew");
    for (int i = 0; i < 3; ++i) d.frame();
    ASSERT_TRUE(d.app->designer.crew_window_shown);
    ASSERT_TRUE(d.app->floor_view && d.app->floor_view->layout);
    const auto& ghosts = d.app->floor_view->layout->stations;
    const auto automatic = std::ranges::count_if(ghosts, [](const sim::LayoutStation& s) { return s.automatic; });
    ASSERT_GT(automatic, 0);
    EXPECT_EQ(dashed_rings(), static_cast<std::size_t>(automatic));
    const auto ghost = std::ranges::find_if(ghosts, [](const sim::LayoutStation& s) { return s.automatic; });
    d.editor().select_picked(std::nullopt);
    d.run(Desk::click(ghost->pos));
    EXPECT_FALSE(d.editor().design.stations.empty());
    EXPECT_TRUE(d.app->status.starts_with("The stations are now the design's own.")) << d.app->status;
  }
}

// The Track tool's hint for a click that laid nothing ("drag to draw a
// run") goes with the tool, left by the strip or by Escape; and while a
// placement waits, the hint line says what the click does, not the Track
// tool's help.
TEST(DispatchOrder, TheTrackToolsHintLeavesWithTheTool) {
  const char* hint = "No track: drag to draw a run";
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Escape" : "the tool strip");
    Desk d;
    d.empty();
    d.app->pick_tool(Tool::Track);
    d.run(Desk::click({0.5, 0.5}));
    ASSERT_EQ(d.app->status, hint);
    if (by_escape) d.tap(Key::Escape);
    else d.app->pick_tool(Tool::Circle);
    d.frame();
    EXPECT_NE(d.app->tool, Tool::Track);
    EXPECT_EQ(d.app->status, "");
  }
  Desk d;
  d.empty();
  d.app->pick_tool(Tool::Track);
  d.frame();
  // (The runs lack the letters that reach below the line: "g", "y".)
  EXPECT_TRUE(drawn_text::find("a track run from rear to front"));
  d.app->tools.placing_engine = true;
  d.frame();
  EXPECT_TRUE(drawn_text::find("Click the canvas where the en"));
  EXPECT_FALSE(drawn_text::find("a track run from rear to front"));
}

TEST(DispatchOrder, AddingALoaderArmEndsAStationWaiting) {
  Desk d;
  d.frame();
  d.app->designer.windows.show("automation");
  d.frame();
  d.frame();
  d.app->tools.placing_station = sim::CrewRole{sim::CrewRole::Driver{}};
  // The waiting station brings the Crew window up; the player brings the
  // Automation window back over it to press its button.
  d.frame();
  d.app->designer.windows.show("automation");
  d.frame();
  ASSERT_TRUE(app_test::click_in_window(d, "automation", "Add loader arm##add_arm"));
  EXPECT_TRUE(d.app->designer.automation_panel.placing_arm);
  EXPECT_FALSE(d.app->tools.placing_station);
  // And the other way round: a station asked for ends the arm waiting.
  d.app->tools.placing_station = sim::CrewRole{sim::CrewRole::Driver{}};
  d.frame();
  EXPECT_FALSE(d.app->designer.automation_panel.placing_arm);
  EXPECT_TRUE(d.app->tools.placing_station);
}

TEST(DispatchOrder, AFittedViewHoldsTheDimensionLabelsAndTheFreeGun) {
  Desk d;
  d.empty();
  ASSERT_TRUE(d.editor().add_line({-1.0, 0.0}, {1.0, 0.0}));
  const std::uint32_t id = d.editor().design.lines[0].id;
  ASSERT_TRUE(d.editor().add_dimension(sim::Measure{sim::Measure::Length{id}}, {0.0, 12.0}));
  const auto inside = [&](Vec2 world) {
    const Vec2 s = workplace::to_screen(d.app->view, world);
    const Rect& r = d.app->canvas_rect;
    return s.x > r.x0 && s.x < r.x1 && s.y > r.y0 && s.y < r.y1;
  };
  d.app->fit_view_requested = true;
  d.frame();
  ASSERT_EQ(d.app->sketch_layout.labels.size(), 1u);
  const auto& label = d.app->sketch_layout.labels[0];
  EXPECT_TRUE(inside(workplace::to_world(d.app->view, {label.x0, label.y0})));
  EXPECT_TRUE(inside(workplace::to_world(d.app->view, {label.x1, label.y1})));

  // On the range the free gun stands in the fitted view.
  d.app->mode = Mode::Range;
  d.app->range.gun = range::GunSource{range::GunSource::External{}};
  d.app->range.gun_at = {-30.0, 4.0};
  d.app->fit_view_requested = true;
  d.frame();
  EXPECT_TRUE(inside(d.app->range.gun_at));
}

}  // namespace
