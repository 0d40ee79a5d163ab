// The keyboard layout as a player meets it, through the headless shell:
// before any key is pressed the keys are named as the system's layout
// types them, and the notice of a switch stands off the frame-time
// read-out in a workplace and off a match's score line at either window
// size.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/platform/keys.hpp"
#include "client/ui/perf.hpp"
#include "net/client/session.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/wait_until.hpp"

namespace client::keyboard_layout_app_test {
namespace {

using app_test::AppFrames;

// Every letter key types its own letter: a QWERTY keyboard.
std::map<Key, Key> qwerty() {
  std::map<Key, Key> out;
  for (int k = 0; k <= static_cast<int>(Key::Z); ++k) out[static_cast<Key>(k)] = static_cast<Key>(k);
  return out;
}

TEST(KeyboardLayoutApp, BeforeAnyKeyIsPressedTheKeysAreNamedAsTheSystemTypesThem) {
  AppFrames f;
  ASSERT_EQ(f.app->mp.remembered.options.layout, keys::Layout::Azerty);
  f.shell.system_layout = qwerty();
  f.frame();
  EXPECT_EQ(f.app->mp.remembered.options.layout, keys::Layout::Qwerty);
  EXPECT_EQ(keys::current_layout(), keys::Layout::Qwerty);
  ASSERT_TRUE(f.app->mp.layout_note);
  EXPECT_NE(f.app->mp.layout_note->text.find("QWERTY"), std::string::npos);
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_TRUE(f.app->drive);
  f.frame();
  const std::vector<drawn_text::Run> runs = drawn_text::runs();
  // The drive panel's keys.
  EXPECT_TRUE(drawn_text::find(runs, "W / S"));
  EXPECT_FALSE(drawn_text::find(runs, "Z / S"));
}

TEST(KeyboardLayoutApp, ALayoutNoneOfTheThreeFitsChangesNothing) {
  AppFrames f;
  std::map<Key, Key> dvorak = qwerty();
  dvorak[Key::S] = Key::O;  // the home row of a Dvorak keyboard
  dvorak[Key::D] = Key::E;
  f.shell.system_layout = dvorak;
  f.frame();
  EXPECT_EQ(f.app->mp.remembered.options.layout, keys::Layout::Azerty);
  EXPECT_FALSE(f.app->mp.layout_note);
}

// Each drawn text's box, 8 points round it for its plate, apart from the window's.
bool apart(const ImGuiWindow& w, const drawn_text::Run& r) {
  return w.Pos.x > r.x1 + 8 || w.Pos.x + w.Size.x < r.x0 - 8 || w.Pos.y > r.y1 + 8 || w.Pos.y + w.Size.y < r.y0 - 8;
}

// In a workplace the notice stands on the status bar, beside the frame-time
// read-out that stands over the bar's end, not under it.
TEST(KeyboardLayoutApp, InAWorkplaceTheNoticeLeavesTheFrameTimeReadOutClear) {
  AppFrames f;
  const perf::PerfMode before = perf::MODE;
  perf::MODE = perf::PerfMode::Fps;
  f.frame();
  f.app->mp.layout_note = LayoutNote{keys::switch_notice(keys::Layout::Qwerty), f.time};
  for (int i = 0; i < 3; ++i) f.frame();
  perf::MODE = before;
  const ImGuiWindow* notice = ImGui::FindWindowByName("##toast");
  ASSERT_TRUE(notice && notice->Active);
  const std::optional<drawn_text::Run> fps = drawn_text::find(drawn_text::runs(), " fps");
  ASSERT_TRUE(fps);
  EXPECT_TRUE(apart(*notice, *fps)) << "notice at (" << notice->Pos.x << ", " << notice->Pos.y << ") " << notice->Size.x
                                    << " wide, read-out from " << fps->x0;
}

// The first W of a QWERTY player in a skirmish switches the layout; its
// notice stands clear of the match's score line.
TEST(KeyboardLayoutApp, TheNoticeOfASwitchInAMatchLeavesTheScoreLineClear) {
  AppFrames f;
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  a.mp.skirmish_chosen = true;
  a.mp.remembered.skirmish.map = "Crossroads";
  a.mp.remembered.skirmish.mode = net::Mode::Teams;
  f.frame();
  ASSERT_EQ(battle_chooser::start(a.mp, a.editor.design.to_json()), "Skirmish started");
  ASSERT_TRUE(waiting::wait_until([&] {
    f.frame();
    return a.mp.view != nullptr;
  }, std::chrono::seconds(20))) << a.mp.error.value_or("");
  f.frame({PointerMove{900.0f, 300.0f}, app_test::press(Key::W, {}, Key::W)});
  f.frame({app_test::release(Key::W, {}, Key::W)});
  ASSERT_TRUE(a.mp.layout_note);
  for (const auto& [w, h] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    ImGui::GetIO().DisplaySize = ImVec2(w, h);
    for (int i = 0; i < 4; ++i) f.frame();
    const ImGuiWindow* notice = ImGui::FindWindowByName("##toast");
    ASSERT_TRUE(notice && notice->Active) << w;
    const std::optional<drawn_text::Run> score = drawn_text::find(drawn_text::runs(), "Team 1");
    ASSERT_TRUE(score) << w;
    EXPECT_TRUE(apart(*notice, *score)) << w << "x" << h << ": notice at (" << notice->Pos.x << ", " << notice->Pos.y << ") "
                       << notice->Size.x << " by " << notice->Size.y << ", score (" << score->x0 << ", " << score->y0
                       << ") to (" << score->x1 << ", " << score->y1 << ")";
    EXPECT_LE(notice->Pos.x + notice->Size.x, w) << w;
    EXPECT_GE(notice->Pos.x, 0.0f) << w;
  }
  a.mp.leave();
}

}  // namespace
}  // namespace client::keyboard_layout_app_test
