// A click on a notice, a toast, a button or a window standing over the
// canvas belongs to that control alone: the canvas under it never takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include <imgui_internal.h>

#include "app_fixtures.hpp"
#include "client/multiplayer/battle_chooser.hpp"
#include "client/drive/drive_state.hpp"
#include "drive_steps.hpp"
#include "sim/world/world.hpp"

using app_test::AppFrames;
using client::app::Mode;

namespace {

// Moves the pointer over the window until the button of that label is
// hovered; whether it was found.
bool point_at(AppFrames& f, const char* window, const char* label) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (!w) return false;
  const ImGuiID item = w->GetID(label);
  for (float y = w->Pos.y + 2.0f; y < w->Pos.y + w->Size.y; y += 3.0f)
    for (float x = w->Pos.x + 2.0f; x < w->Pos.x + w->Size.x; x += 6.0f) {
      f.frame({client::PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId == item) return true;
    }
  return false;
}

void show_notice(AppFrames& f) {
  f.app->mp.layout_note = client::LayoutNote{"The keys follow the AZERTY layout now", f.time};
  for (int i = 0; i < 3; ++i) f.frame();
}

}  // namespace

// Clicking OK on the keyboard layout's notice while driving closes the
// notice and fires nothing: the gun keeps every round.
TEST(ClickOwner, OkOnTheNoticeWhileDrivingFiresNothing) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  show_notice(f);
  ASSERT_TRUE(point_at(f, "##toast", "OK"));
  bool fired = false;
  const auto watch = [&] {
    fired = fired || a.drive->fire;
    for (const sim::Flying& s : a.drive->world->flying) fired = fired || s.shooter == 0;
  };
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  watch();
  f.frame();
  watch();
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  watch();
  for (int i = 0; i < 30; ++i) {
    f.frame();
    watch();
  }
  EXPECT_FALSE(a.mp.layout_note);
  EXPECT_FALSE(fired);
}

// In the designer a click on the notice over the canvas starts no drawing.
TEST(ClickOwner, OkOnTheNoticeInTheDesignerDrawsNothing) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  a.pick_tool(client::Tool::Line);
  show_notice(f);
  const std::size_t lines = a.editor.design.lines.size();
  const std::uint64_t revision = a.editor.revision;
  ASSERT_TRUE(point_at(f, "##toast", "OK"));
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame();
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  for (int i = 0; i < 5; ++i) f.frame();
  EXPECT_FALSE(a.mp.layout_note);
  EXPECT_EQ(a.editor.design.lines.size(), lines);
  EXPECT_EQ(a.editor.revision, revision);
  EXPECT_FALSE(a.editor.drag_start);
}

// A quick click, the pointer's move, the press and the release all in one
// frame, as a busy display may deliver them.
TEST(ClickOwner, AQuickClickOnTheNoticeWhileDrivingFiresNothing) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  show_notice(f);
  ASSERT_TRUE(point_at(f, "##toast", "OK"));
  const ImVec2 at = ImGui::GetIO().MousePos;
  // Off the notice, over the canvas, then back onto OK and clicked at once.
  f.frame({client::PointerMove{at.x, at.y + 120.0f}});
  bool fired = false;
  const auto watch = [&] {
    fired = fired || a.drive->fire;
    for (const sim::Flying& s : a.drive->world->flying) fired = fired || s.shooter == 0;
  };
  f.frame({client::PointerMove{at.x, at.y}, client::ButtonEvent{client::Button::Primary, true, {}},
           client::ButtonEvent{client::Button::Primary, false, {}}});
  watch();
  for (int i = 0; i < 30; ++i) {
    f.frame();
    watch();
  }
  EXPECT_FALSE(a.mp.layout_note);
  EXPECT_FALSE(fired);
}

namespace {

// Frames until the condition holds (at most 20 s of wall time); whether it did.
template <class F> bool frames_until(AppFrames& f, F done) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    f.frame();
  }
  return static_cast<bool>(done());
}

}  // namespace

// In a skirmish the notice stands over the match's view. A press on its OK
// in the very frame the notice runs out of time, held a moment as a click
// is, belongs to the notice: the view under it that shows again fires
// nothing while the button is still down.
TEST(ClickOwner, APressOnTheNoticeAsItGoesFiresNothingInAMatch) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_EQ(a.mode, Mode::Drive);
  a.mp.skirmish_chosen = true;
  a.mp.remembered.skirmish.map = "Crossroads";
  f.frame();
  a.status = client::battle_chooser::start(a.mp, a.editor.design.to_json());
  ASSERT_EQ(a.status, "Skirmish started");
  ASSERT_TRUE(frames_until(f, [&] { return a.mp.view != nullptr; })) << a.mp.error.value_or("");
  show_notice(f);
  ASSERT_TRUE(point_at(f, "##toast", "OK"));
  // The notice's nine seconds end with this frame: the press comes in the
  // next, on the notice the player saw, which is no longer drawn.
  a.mp.layout_note->at = ImGui::GetTime() - 9.0 + 0.5 * AppFrames::step;
  bool fired = false;
  const auto watch = [&] { fired = fired || a.mp.sent_controls.fire; };
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  watch();
  EXPECT_FALSE(a.mp.layout_note);
  for (int i = 0; i < 6; ++i) {
    f.frame();
    watch();
  }
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  watch();
  EXPECT_FALSE(fired);
  // A press on the view itself still fires.
  f.frame({client::PointerMove{700.0f, 500.0f}});
  f.frame({client::ButtonEvent{client::Button::Primary, true, {}}});
  f.frame();
  EXPECT_TRUE(a.mp.sent_controls.fire);
  f.frame({client::ButtonEvent{client::Button::Primary, false, {}}});
  a.mp.leave();
  f.frame();
}
