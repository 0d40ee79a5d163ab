// A box hull fitted out as a player does it, through the windows and the
// canvas tools alone, driven by event scripts through the headless shell:
// a mount with a gun, a fuel tank, two racks with a loadout, a crew of
// three at their stations, a door and a loader arm, each step one undo step.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <imgui.h>

#include <optional>

#include "client/app/app.hpp"
#include "client/windows/table.hpp"
#include "sim/design/samples.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace fitting_out_test {

using client::app::TavroselApp;

// A click on the screen point, or on the canvas over the world point.
void click_at(app_test::AppFrames& f, float x, float y) {
  f.run(fmt::format("0 move {} {}\n1 press\n2 release\n3 mods\n", x, y));
}
void click_world(app_test::AppFrames& f, double x, double y) {
  f.run(fmt::format("0 at {} {}\n1 press\n2 release\n3 mods\n", x, y));
}

// Clicks the "Fill with..." list's button of that round, wherever the list
// opened (above or below its button, by the room the window leaves).
void click_fill(app_test::AppFrames& f, std::string_view round) {
  const auto bare = [](std::string_view text) {
    std::string out;
    for (const char c : text)
      if (c != ' ') out += c;
    return out;
  };
  const std::string want = bare(round) + "(+";
  for (const drawn_text::Run& r : drawn_text::runs())
    if (bare(r.text).starts_with(want)) {
      click_at(f, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
      return;
    }
  ADD_FAILURE() << "no button to fill with " << round;
}

// The first rack picked and the Stores window standing tall at the right of
// the canvas, scrolled to the rack's loadout; the window grows to its body
// over a few frames.
void show_first_racks_loadout(app_test::AppFrames& f) {
  TavroselApp& a = *f.app;
  ASSERT_TRUE(a.editor.select_picked(client::Picked::of(client::Picked::Kind::Rack, 0)));
  const client::ui::Rect canvas = a.designer.windows.canvas;
  a.designer.windows.layout.windows["stores"].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
  a.designer.windows.show("stores");
  a.designer.windows.scroll = client::windows::DesignerWindows::Scroll{"stores", 250.0f, 8};
  for (int i = 0; i < 8; ++i) f.frame();
}

// The middle of the "Fill with..." button as the last frame drew it.
std::optional<ImVec2> fill_button() {
  const auto button = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "Fill with...");
  if (!button) return std::nullopt;
  return ImVec2((button->front().x0 + button->back().x1) / 2, (button->front().y0 + button->front().y1) / 2);
}

TEST(FittingOut, ABoxHullFittedThroughTheWindowsAndTools) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(client::Sample::BoxHull);
  f.frame();
  // Each window the player uses stands tall at the right of the canvas, one
  // at a time; the points clicked below are where its controls stand when
  // its top is at 40.
  const client::ui::Rect canvas = a.designer.windows.canvas;
  const float dy = canvas.y0 - 40.0f;
  for (const char* id : {"mounts", "stores", "crew", "doors", "automation"})
    a.designer.windows.layout.windows[id].rect = {{1000, canvas.y0, 360, canvas.y1 - canvas.y0}};
  a.designer.windows.show("mounts");
  f.frame();
  f.frame();
  const auto click_at = [&](app_test::AppFrames& frames, float x, float y) { fitting_out_test::click_at(frames, x, y + dy); };
  std::size_t steps = a.editor.undo_stack.size();
  const auto step = [&](const char* what) {
    EXPECT_EQ(a.editor.undo_stack.size(), ++steps) << what << ": " << a.status;
    steps = a.editor.undo_stack.size();
  };

  // A mount with a gun, from the Mounts and guns window.
  click_at(f, 1040, 93);
  ASSERT_TRUE(a.tools.placing_mount) << a.status;
  click_world(f, -1.2, 0.0);
  step("mount");
  ASSERT_EQ(a.editor.design.mounts.size(), 1u);
  click_at(f, 1037, 492);
  step("gun");
  ASSERT_EQ(a.editor.design.turrets[0].guns.size(), 1u);
  click_at(f, 1100, 75);  // back to the hull
  ASSERT_TRUE(a.editor.scope.is_hull());

  // The fuel tank and the two racks, from the Fuel and ammunition window.
  a.designer.windows.layout.set_open("mounts", false);
  a.designer.windows.show("stores");
  f.frame();
  click_at(f, 1048, 211);
  ASSERT_EQ(a.tools.placing_store, client::StoreKind::Tank);
  click_world(f, -2.2, 0.9);
  step("fuel tank");
  ASSERT_EQ(a.editor.design.tanks.size(), 1u);
  click_at(f, 1035, 479);
  ASSERT_EQ(a.tools.placing_store, client::StoreKind::Rack);
  click_world(f, 0.3, 0.9);
  step("first rack");
  click_at(f, 1035, 331);
  ASSERT_EQ(a.tools.placing_store, client::StoreKind::Rack);
  click_world(f, 0.3, -0.9);
  step("second rack");
  ASSERT_EQ(a.editor.design.racks.size(), 2u);
  f.frame();
  f.frame();
  // Its loadout: "Fill with..." and the first round of the list.
  click_at(f, 1120, 671);
  click_fill(f, "75 mm AP");
  step("the second rack's loadout");
  ASSERT_EQ(a.editor.design.racks[1].load.size(), 1u);
  EXPECT_EQ(a.editor.design.racks[1].load[0].shell, "75 mm AP");
  EXPECT_EQ(a.editor.room_for(1, "75 mm AP"), std::optional<std::uint32_t>(0));
  // The first rack picked in its list, and filled with high explosive.
  click_at(f, 1100, 299);
  ASSERT_EQ(a.editor.part, (std::pair{client::FittingKind::Rack, std::size_t{0}}));
  f.frame();
  f.frame();
  click_at(f, 1120, 657);
  click_fill(f, "75 mm HE");
  step("the first rack's loadout");
  ASSERT_EQ(a.editor.design.racks[0].load.size(), 1u);
  EXPECT_EQ(a.editor.design.racks[0].load[0].shell, "75 mm HE");

  // A crew of three, from the Crew window: three people aboard, the
  // automatic stations made the design's own, and one more placed with the
  // station tool.
  a.designer.windows.layout.set_open("stores", false);
  a.designer.windows.show("crew");
  f.frame();
  f.frame();
  // Ctrl+click types into the number field.
  f.run(fmt::format("0 move 1153 {}\n1 mods ctrl\n1 press\n2 release\n3 mods\n4 key A ctrl\n5 text 3\n6 key Enter\n7 mods\n", 78 + dy));
  f.frame();
  step("three people aboard");
  EXPECT_EQ(a.editor.design.crew, 3u);
  click_at(f, 1072, 134);
  step("the stations made the design's own");
  const std::size_t own = a.editor.design.stations.size();
  EXPECT_GT(own, 0u);
  click_at(f, 1046, 174);
  click_at(f, 1076, 288);
  ASSERT_TRUE(a.tools.placing_station) << a.status;
  EXPECT_TRUE(std::holds_alternative<sim::CrewRole::Spare>(a.tools.placing_station->value));
  click_world(f, -1.0, 0.5);
  step("a station placed");
  EXPECT_EQ(a.status, "The spare stands at (-1.00 m, 0.50 m)");
  EXPECT_EQ(a.editor.design.stations.size(), own + 1);
  EXPECT_FALSE(a.tools.placing_station);

  // A door in the side wall, from the Doors and hatches window's tool, and a
  // loader arm on the floor, from the Automation window.
  a.designer.windows.layout.set_open("crew", false);
  a.designer.windows.show("doors");
  f.frame();
  ASSERT_TRUE(app_test::click_in_window(f, "doors", "Door tool (N)"));
  ASSERT_EQ(a.tool, client::Tool::Door);
  click_world(f, -1.0, 1.475);
  step("a door");
  ASSERT_EQ(a.editor.design.doors.size(), 1u);
  a.designer.windows.layout.set_open("doors", false);
  a.designer.windows.show("automation");
  f.run("0 tool Select\n");
  ASSERT_TRUE(app_test::click_in_window(f, "automation", "Add loader arm##add_arm"));
  ASSERT_TRUE(a.designer.automation_panel.placing_arm);
  click_world(f, -2.2, -0.6);
  step("a loader arm");
  ASSERT_EQ(a.editor.design.arms.size(), 1u);
  f.frame();
  // The design compiles with no problem.
  for (const sim::Issue& i : a.editor.compiled.vehicle.issues) ADD_FAILURE() << i.text;
}

// The loadout's "Fill with..." list, as a player uses it: Escape closes it
// and does nothing else (the rack stays picked, the status as it was); a
// round picked from it fills the rack and the status says with how many.
TEST(FittingOut, TheFillListClosesOnEscapeAndSaysWhatItFilled) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(client::Sample::CasemateTank);
  sim::Blueprint d = a.editor.design;
  ASSERT_FALSE(d.racks.empty());
  d.racks[0].load = {{"75 mm AP", 2}};
  ASSERT_TRUE(a.editor.commit(d));
  ASSERT_NO_FATAL_FAILURE(show_first_racks_loadout(f));
  const auto open_list = [&] {
    const auto button = fill_button();
    ASSERT_TRUE(button);
    click_at(f, button->x, button->y);
    f.frame();
  };
  const auto listed = [] { return drawn_text::find_glyphs(drawn_text::frame_glyphs(), "75 mm HE (+").has_value(); };
  open_list();
  ASSERT_TRUE(listed());
  a.status = "before";
  f.tap(client::Key::Escape);
  EXPECT_FALSE(listed());
  EXPECT_EQ(a.editor.part, (std::pair{client::FittingKind::Rack, std::size_t{0}}));
  EXPECT_EQ(a.status, "before");

  open_list();
  const std::uint32_t room = a.editor.room_for(0, "75 mm HE").value_or(0);
  ASSERT_GT(room, 0u);
  click_fill(f, "75 mm HE");
  f.frame();
  EXPECT_EQ(a.status, fmt::format("Filled the rack with {} x 75 mm HE", room));
  EXPECT_EQ(a.editor.design.racks[0].load, (std::vector<sim::RackLoad>{{"75 mm AP", 2}, {"75 mm HE", room}}));
  EXPECT_FALSE(listed());
}

}  // namespace fitting_out_test

namespace fitting_out_test {

// A rack already full: "Fill with..." is shut, says why on its hover, and a
// click on it opens no list of "(+0)" rounds.
TEST(FittingOut, TheFillMenuOfAFullRackIsShutAndSaysSo) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(client::Sample::CasemateTank);
  sim::Blueprint d = a.editor.design;
  ASSERT_FALSE(d.racks.empty());
  d.racks[0].load.clear();
  ASSERT_TRUE(a.editor.commit(d));
  const std::uint32_t holds = a.editor.room_for(0, "75 mm AP").value_or(0);
  ASSERT_GT(holds, 0u);
  d.racks[0].load = {{"75 mm AP", holds}};
  ASSERT_TRUE(a.editor.commit(d));
  ASSERT_NO_FATAL_FAILURE(show_first_racks_loadout(f));
  const auto button = fill_button();
  ASSERT_TRUE(button);
  const float x = button->x, y = button->y;
  f.run(fmt::format("0 move {} {}\n1 move {} {}\n", x, y, x + 1, y));
  EXPECT_TRUE(drawn_text::find(fmt::format("The rack is full ({} of {})", holds, holds))) << "on its hover";

  const std::vector<sim::RackLoad> before = a.editor.design.racks[0].load;
  click_at(f, x, y);
  f.frame();
  for (const drawn_text::Run& r : drawn_text::runs()) EXPECT_EQ(r.text.find("(+"), std::string::npos) << r.text;
  EXPECT_EQ(a.editor.design.racks[0].load, before);
}

}  // namespace fitting_out_test
