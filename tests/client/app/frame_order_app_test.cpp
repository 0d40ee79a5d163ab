// The frame's order as a player meets it, through whole frames of the
// application: the screen chosen when several are open, what the
// workplace's upkeep and its benchmark windows leave alone while the
// multiplayer screen is shown, the redraws a connection asks for, the first
// frame after a prepared scene changed the design, and the designer
// windows' requests and flags.
#include "tests/client/app/app_fixtures.hpp"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "client/bench/state.hpp"
#include "client/range/range.hpp"
#include "client/replays/replays_ui.hpp"
#include "net/client/client.hpp"
#include "net/server/host.hpp"
#include "sim/ballistics/shot.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::app {
namespace frame_order_app_test {

Screenshot shot_of(std::string_view name) {
  Screenshot shot;
  shot.scene = scenes::Scene::parse(name);
  EXPECT_TRUE(shot.scene) << name;
  return shot;
}

// With the Replays and the Career screen both open, the Replays screen is
// the one shown; closing it shows the Career screen.
TEST(FrameOrder, TheReplaysScreenComesBeforeTheCareer) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  a.open_career_screen();
  a.replays_ui->show_list(a.mp.replays_dir());
  f.frame();
  EXPECT_TRUE(drawn_text::find("Recorded matches"));
  EXPECT_FALSE(drawn_text::find("Start a new career"));
  EXPECT_TRUE(a.career.open) << "the Career screen stays open underneath";
  a.replays_ui->open = false;
  f.frame();
  EXPECT_FALSE(drawn_text::find("Recorded matches"));
  EXPECT_TRUE(drawn_text::find("Start a new career"));
}

// While the multiplayer screen is shown the workplace does none of its
// upkeep: a design changed meanwhile still has its shot on the range, which
// goes once the workplace is back.
TEST(FrameOrder, TheMultiplayerScreenLeavesTheWorkplaceAsItWas) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.mode = Mode::Range;
  f.frame();
  a.fire();
  ASSERT_FALSE(a.range.shots.empty()) << a.status;
  f.frame();
  ASSERT_FALSE(a.range.shots.empty());
  a.mp.showing = true;
  f.frame();
  a.load_sample(Sample::WedgeTank);
  a.status = "before";
  a.editor.pending_note = "a note of the editor";
  f.frame();
  f.frame();
  EXPECT_FALSE(a.range.shots.empty()) << "the range kept its shot";
  EXPECT_EQ(a.status, "before") << "the editor's note waits";
  a.mp.showing = false;
  f.frame();
  EXPECT_TRUE(a.range.shots.empty());
  // The sample took the design's place: the range's shot went with it, and
  // the line says so behind the editor's own note.
  EXPECT_EQ(a.status, "a note of the editor; the range's shots were cleared: the tank changed");
}

// The multiplayer screen is the whole window: the benchmark's report and
// pinned-shot windows, open in the workplace, wait there until it is back.
TEST(FrameOrder, TheBenchmarkWindowStaysWithTheWorkplace) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.bench->window_open = true;
  f.frame();
  const auto shown = [] {
    const ImGuiWindow* w = ImGui::FindWindowByName("Benchmark");
    return w && w->Active;
  };
  ASSERT_TRUE(shown());
  a.mp.showing = true;
  f.frame();
  f.frame();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(a.bench->window_open) << "it stays open underneath";
  a.mp.showing = false;
  f.frame();
  EXPECT_TRUE(shown());
}

// While a connection exists the workplace redraws at least ten times a
// second, so that the lobby's and the match's traffic shows without input.
TEST(FrameOrder, AConnectionRedrawsTheWorkplaceTenTimesASecond) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  f.shell.repaint_after.reset();
  f.frame();
  const bool idle_fast = f.shell.repaint_after && *f.shell.repaint_after <= std::chrono::milliseconds(100);
  ASSERT_FALSE(idle_fast) << "without a connection the idle designer waits for input";

  auto server = net::spawn_local(net::ServerConfig::local_config());
  ASSERT_TRUE(server) << server.error();
  auto client = net::Client::connect(fmt::format("127.0.0.1:{}", server->addr.port()), "Ace", std::nullopt);
  ASSERT_TRUE(client) << client.error();
  a.mp.client = std::move(*client);
  a.mp.server = std::move(*server);
  for (const Mode mode : {Mode::Design, Mode::Range}) {
    a.mode = mode;
    f.frame();
    f.shell.repaint_after.reset();
    f.frame();
    ASSERT_TRUE(f.shell.repaint_after) << static_cast<int>(mode);
    EXPECT_LE(*f.shell.repaint_after, std::chrono::milliseconds(100)) << static_cast<int>(mode);
  }
  a.mp.leave();
}

// A prepared scene that changed the design is a change the first frame
// reacts to: damage kept from the design before does not stay.
TEST(FrameOrder, TheFirstFrameSeesTheScenesDesign) {
  app_test::AppFrames f(shot_of("stores-old"));
  TavroselApp& a = *f.app;
  ASSERT_EQ(a.editor.design.name, "casemate tank (old file)");
  a.range.armour = {true};
  a.range.wounds = {{sim::Wound{}}};
  f.frame();
  EXPECT_TRUE(a.range.wounds.empty());
  EXPECT_TRUE(a.range.armour.empty());
}

// A scene that loads its design and then fires shows that shot: the shot
// is of the new design, not one the change should sweep away.
TEST(FrameOrder, AScenesShotAtTheDesignItLoadedStays) {
  app_test::AppFrames f(shot_of("door-range-open"));
  TavroselApp& a = *f.app;
  ASSERT_FALSE(a.range.shots.empty()) << a.status;
  f.frame();
  f.frame();
  EXPECT_FALSE(a.range.shots.empty());
  EXPECT_TRUE(a.aftermath.world);
}

// The Automation window's showing flag is read after the windows are
// drawn: a window the edit opens in this frame counts in this frame.
TEST(FrameOrder, TheWindowsFlagsAreTakenAfterTheWindows) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::RailCasemate);
  f.frame();
  ASSERT_FALSE(a.designer.windows.is_open("automation"));
  ASSERT_FALSE(a.editor.design.rails.empty());
  a.editor.select_picked(Picked::of(Picked::Kind::Rail, 0));
  f.frame();
  EXPECT_TRUE(a.designer.windows.is_open("automation"));
  EXPECT_TRUE(a.designer.automation_panel.window_shown);
  // The requests of one frame open all three windows.
  a.editor.select_picked(std::nullopt);
  f.frame();
  a.designer.open_crew_window = true;
  a.designer.automation_panel.open_window = true;
  a.designer.fitting_tools.door_placed = true;
  f.frame();
  for (const char* id : {"crew", "automation", "doors"}) EXPECT_TRUE(a.designer.windows.showing(id)) << id;
  EXPECT_TRUE(a.designer.crew_window_shown);
}

}  // namespace frame_order_app_test
}  // namespace client::app
