// The door tool, the door's end handles, and the loader arm and rail tools
// through whole frames: event scripts fed to the headless shell as a
// player's clicks, drags and scrolling, with their windows drawn as well.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/windows/fitting_tools.hpp"
#include "sim/fittings/door.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using sim::Vec2;

namespace machine_canvas_test {

// The box hull, the view fitted to it.
void box_hull(app_test::AppFrames& f) {
  f.app->load_sample(Sample::BoxHull);
  f.frame();
  f.frame();
}

// The view close on a part of the design, so that a pointer on whole
// points lands within a few millimetres of where it is sent.
void zoom_to(app_test::AppFrames& f, Vec2 a, Vec2 b) {
  f.app->scene_fit_box = std::pair{a, b};
  f.app->fit_view_requested = true;
  f.frame();
}


TEST(MachineCanvas, TheWheelOverAWallStepsTheNewDoorsWidth) {
  app_test::AppFrames f;
  box_hull(f);
  app::TavroselApp& a = *f.app;
  a.designer.fitting_tools.door_width = 0.45;
  f.run("0 tool Door\n0 at 0 1.475\n1 mods\n");
  ASSERT_TRUE(a.designer.fitting_tools.door_preview_shown);
  const double ppm = a.view.ppm;
  struct Step {
    const char* scroll;
    double width;
    const char* status;
  };
  const Step steps[] = {
      {"0 wheel 1\n", 0.50, "Door width 0.50 m (the crew fit)"},
      {"0 wheel -1\n0 wheel -1\n", 0.40, "Door width 0.40 m (a hatch for machines)"},
      {"0 wheel 0.975\n", 0.40, "Door width 0.40 m (a hatch for machines)"},  // 39 points: not yet a step
      {"0 wheel 0.025\n", 0.45, "Door width 0.45 m (the crew fit)"},          // now 40
      {"0 wheel 1\n0 mods ctrl\n1 mods\n", 0.45, "Door width 0.45 m (the crew fit)"},  // Ctrl zooms instead
  };
  for (const Step& s : steps) {
    f.run(s.scroll);
    EXPECT_NEAR(a.designer.fitting_tools.door_width, s.width, 1e-9) << s.scroll;
    EXPECT_EQ(a.status, s.status) << s.scroll;
  }
  EXPECT_NE(a.view.ppm, ppm);  // only the Ctrl notch zoomed
  a.designer.fitting_tools.door_width = 2.0;
  f.run("0 wheel 3\n");
  EXPECT_EQ(a.designer.fitting_tools.door_width, 2.0);
}

TEST(MachineCanvas, AClickFitsADoorIntoTheWallAndItsTwinUnderSymmetry) {
  app_test::AppFrames f;
  box_hull(f);
  app::TavroselApp& a = *f.app;
  a.editor.symmetry = true;
  a.designer.fitting_tools.door_width = 0.7;
  const std::size_t steps = a.editor.undo_stack.size();
  f.run("0 tool Door\n0 at 1 1.475\n1 press\n2 release\n3 mods\n");
  ASSERT_EQ(a.editor.design.doors.size(), 2u);
  EXPECT_EQ(a.editor.undo_stack.size(), steps + 1);
  EXPECT_NEAR(a.editor.design.doors[1].pos.y, -a.editor.design.doors[0].pos.y, 1e-9);
  EXPECT_EQ(a.status, fmt::format("Door '{}' placed (0.70 m): drag it along the wall, or its ends for its width",
                                  a.editor.design.doors[0].name));
  EXPECT_TRUE(a.designer.windows.is_open("doors"));  // opened the frame after
  // On the door itself: no preview, and a click says there is no wall.
  f.run("0 at 1 1.475\n1 press\n2 release\n");
  EXPECT_EQ(a.status, "No door: no wall here: point at painted armour");
  EXPECT_EQ(a.editor.design.doors.size(), 2u);
}

TEST(MachineCanvas, DraggingAnEndSetsTheWidthTheOtherEndStaying) {
  struct Case {
    const char* mods;
    double width;
  };
  for (const Case c : {Case{"", 1.10}, Case{"alt", 1.12}}) {
    app_test::AppFrames f;
    box_hull(f);
    app::TavroselApp& a = *f.app;
    sim::Blueprint d = a.editor.design;
    d.add_door(sim::Door("side door", {0.0, 1.475}, 0.0, 1.0));
    a.editor.commit(d);
    a.editor.select_picked(Picked::of(Picked::Kind::Door, 0));
    zoom_to(f, {-0.8, 1.2}, {0.8, 1.7});
    const std::size_t steps = a.editor.undo_stack.size();
    f.run(fmt::format("0 at 0.5 1.475\n1 press\n1 mods {}\n2 at 0.56 1.475\n3 at 0.62 1.475\n4 release\n4 mods {}\n5 mods\n",
                      c.mods, c.mods));
    const sim::Door& door = a.editor.design.doors[0];
    EXPECT_NEAR(door.width, c.width, 0.005) << c.mods;  // the pointer on whole points
    EXPECT_NEAR(door.pos.x - door.width / 2, -0.5, 1e-9) << c.mods;  // end 0 unmoved
    EXPECT_EQ(a.editor.undo_stack.size(), steps + 1) << c.mods;
    EXPECT_EQ(a.status, fmt::format("'side door': {:.2f} m wide", c.width));
  }
}

TEST(MachineCanvas, ArmsPlacedWithTheirTwinAndTheirKnobsDragged) {
  app_test::AppFrames f;
  box_hull(f);
  app::TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  e.symmetry = true;
  zoom_to(f, {0.5, -0.8}, {2.8, 0.8});
  a.designer.automation_panel.toggle_arm();
  const std::size_t steps = e.undo_stack.size();
  f.run("0 at 1 0.5\n1 press\n2 release\n3 mods\n");
  ASSERT_EQ(e.design.arms.size(), 2u);
  EXPECT_EQ(e.design.arms[0].name, "arm 1");
  EXPECT_EQ(e.design.arms[1].name, "arm 2");
  EXPECT_EQ(e.design.arms[1].pos, (Vec2{1, -0.5}));
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(e.part, std::pair(FittingKind::Arm, std::size_t{0}));
  EXPECT_EQ(a.status, "Loader arm 'arm 1' placed at (1.00 m, 0.50 m): drag the blue knob to set its reach");
  EXPECT_FALSE(a.designer.automation_panel.placing_arm);
  // The reach knob, dragged 1.23 m from the pivot: 1.25 m on the grid, the twin's facing mirrored.
  f.run("0 at 2 0.5\n1 press\n2 at 2.1 0.6\n3 at 2.23 0.5\n4 release\n5 mods\n");
  EXPECT_NEAR(e.design.arms[0].reach, 1.25, 1e-9);
  EXPECT_NEAR(e.design.arms[1].reach, 1.25, 1e-9);
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
  EXPECT_EQ(a.status, "Arm 'arm 1': reach 1.25 m");
  // A press on a knob let go without moving changes nothing.
  a.status.clear();
  f.run("0 at 2.25 0.5\n1 press\n2 release\n3 mods\n");
  EXPECT_EQ(e.undo_stack.size(), steps + 2);
  EXPECT_EQ(a.status, "");
  // The Erase tool takes the arm whose pedestal is clicked, not its twin.
  f.run("0 tool Erase\n0 at 1.08 0.5\n1 press\n2 release\n");
  ASSERT_EQ(e.design.arms.size(), 1u);
  EXPECT_EQ(e.design.arms[0].name, "arm 2");
  EXPECT_EQ(a.status, "Loader arm erased");
}

TEST(MachineCanvas, RailsDrawnPointByPointAndRefusedWhenTooShort) {
  app_test::AppFrames f;
  box_hull(f);
  app::TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  e.symmetry = true;
  a.designer.automation_panel.toggle_rail();
  f.run("0 at -1 0.5\n1 press\n2 release\n3 key Enter\n");
  EXPECT_EQ(a.status, "No rail: it needs two points and at least 0.3 m");
  EXPECT_FALSE(a.designer.automation_panel.rail_points);
  EXPECT_TRUE(e.design.rails.empty());
  // Two points, a third taken back with Backspace, then a double-click on the last.
  f.run("20 mods\n");  // a third of a second: the next click is no double-click with the last
  a.designer.automation_panel.toggle_rail();
  const std::size_t steps = e.undo_stack.size();
  f.run("0 at -1 0.5\n1 press\n2 release\n3 at 1 0.5\n4 press\n5 release\n26 at 1.5 0.8\n27 press\n28 release\n"
        "29 key Backspace\n50 at 1 0.5\n51 press\n52 release\n53 press\n54 release\n");
  ASSERT_EQ(e.design.rails.size(), 2u);  // the rail and its mirror twin
  EXPECT_EQ(e.design.rails[0].points, (std::vector<Vec2>{{-1, 0.5}, {1, 0.5}}));
  EXPECT_EQ(e.design.rails[1].points, (std::vector<Vec2>{{-1, -0.5}, {1, -0.5}}));
  EXPECT_EQ(e.design.rails[1].name, "rail 2");
  EXPECT_EQ(e.undo_stack.size(), steps + 1);
  EXPECT_EQ(a.status, "Rail 'rail 1' laid (2.00 m): arms and the crew load and unload it at its stops");
}

TEST(MachineCanvas, FromTheBoxHullADoorAndALoaderArmThroughTheWindowsAndTools) {
  app_test::AppFrames f;
  box_hull(f);
  app::TavroselApp& a = *f.app;
  EditorState& e = a.editor;
  std::size_t steps = e.undo_stack.size();
  // The door: the Doors and hatches window's tool, then a click on the side wall.
  a.designer.windows.show("doors");
  f.frame();
  ASSERT_TRUE(app_test::click_in_window(f, "doors", "Door tool (N)"));
  EXPECT_EQ(a.tool, Tool::Door);
  f.run("0 at -1 1.475\n1 press\n2 release\n3 mods\n");
  ASSERT_EQ(e.design.doors.size(), 1u);
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  // The arm: "Add loader arm" in the Automation window, then a click on the floor.
  a.designer.windows.show("automation");
  f.run("0 tool Select\n");
  ASSERT_TRUE(app_test::click_in_window(f, "automation", "Add loader arm##add_arm"));
  EXPECT_TRUE(a.designer.automation_panel.placing_arm);
  f.run("0 at -1.5 -0.6\n1 press\n2 release\n3 mods\n");
  ASSERT_EQ(e.design.arms.size(), 1u);
  EXPECT_EQ(e.undo_stack.size(), ++steps);
  f.frame();
  EXPECT_TRUE(e.compiled.vehicle.issues.empty()) << e.compiled.vehicle.issues.front().text;
}

// The arm-loaded casemate's rammer clicked on the canvas: the status line
// says it is selected. Renamed in the Automation window's Name field, the
// line says so of it by its new name, not the one it had.
TEST(MachineCanvas, TheSelectionsStatusLineFollowsARename) {
  app_test::AppFrames f;
  app::TavroselApp& a = *f.app;
  a.load_sample(Sample::ArmLoadedCasemate);
  f.frame();
  zoom_to(f, {1.0, -1.2}, {2.1, -0.1});
  f.run("0 at 1.55 -0.65\n1 press\n2 release\n");
  ASSERT_EQ(a.editor.part, (std::pair{FittingKind::Arm, std::size_t{0}}));
  const auto selected = [](std::string_view name) {
    return fmt::format("Loader arm '{}' selected: drag it, drag the blue knob for its reach, the amber one for its arc",
                       name);
  };
  EXPECT_EQ(a.status, selected("rammer"));
  a.designer.windows.show("automation");
  f.frame();
  f.frame();
  ImGuiWindow* body = app_test::designer_body("automation");
  ASSERT_NE(body, nullptr);
  // The field stands in the arm's table of fields, whose own id it is under.
  const ImGuiID field = ImHashStr("##arm_name", 0, body->GetID("##arm_fields"));
  bool clicked = false;
  for (float y = body->Pos.y + 2.0f; y < body->Pos.y + body->Size.y && !clicked; y += 3.0f) {
    f.frame({PointerMove{body->Pos.x + 120.0f, y}});
    if (ImGui::GetCurrentContext()->HoveredId != field) continue;
    f.frame({ButtonEvent{Button::Primary, true, {}}});
    f.frame({ButtonEvent{Button::Primary, false, {}}});
    clicked = true;
  }
  ASSERT_TRUE(clicked) << "no Name field in the Automation window";
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text lift\n3 down Enter\n4 up Enter\n5 mods\n");
  ASSERT_EQ(a.editor.design.arms[0].name, "lift");
  EXPECT_EQ(a.status, selected("lift"));
}

}  // namespace machine_canvas_test
