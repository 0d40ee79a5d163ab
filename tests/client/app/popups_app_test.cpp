// Drop-down lists as a player opens them, through the headless shell: the
// Options window's keyboard layout and the Drive workplace's skirmish map.
// The list's own window is filled with an opaque colour, so that what lies
// behind it (a window, a battle, a map) does not read through its entries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/replays/replays_ui.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::popups_app_test {
namespace {

using app_test::AppFrames;

// A press and release on the closed box that shows `shown` (at the end of
// its text: a grid row reads as one run with its label), then a frame for
// the list to open; the list's window, or none.
ImGuiWindow* open_list(AppFrames& f, std::string_view shown) {
  f.frame();
  const auto box = drawn_text::find(shown);
  EXPECT_TRUE(box) << "no box showing " << shown;
  if (!box) return nullptr;
  f.frame({PointerMove{box->x1 - 4, (box->y0 + box->y1) / 2}});
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  f.frame();
  return ImGui::FindWindowByName("##Combo_00");
}

// The list's background, the first shape its window draws, is the popup
// colour of the style with no transparency.
::testing::AssertionResult opaque(const ImGuiWindow* list) {
  if (!list || !list->Active) return ::testing::AssertionFailure() << "the list is not open";
  const ImDrawList& d = *list->DrawList;
  if (d.VtxBuffer.Size < 4) return ::testing::AssertionFailure() << "the list drew nothing";
  const ImU32 wanted = ImGui::GetColorU32(ImGuiCol_PopupBg);
  for (int i = 0; i < 4; ++i) {
    const ImU32 c = d.VtxBuffer[i].col;
    if ((c >> IM_COL32_A_SHIFT & 0xFF) != 0xFF)
      return ::testing::AssertionFailure() << "alpha " << (c >> IM_COL32_A_SHIFT & 0xFF) << " at corner " << i;
    if (c != wanted) return ::testing::AssertionFailure() << std::hex << c << " is not the popup colour " << wanted;
  }
  return ::testing::AssertionSuccess();
}

TEST(Popups, TheOptionsLayoutListIsOpaque) {
  AppFrames f;
  f.app->mp.options_open = true;
  f.frame();
  EXPECT_TRUE(opaque(open_list(f, "AZERTY (French)")));
}

TEST(Popups, TheSkirmishMapListIsOpaqueOverTheBattle) {
  AppFrames f;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_NE(f.app->drive, nullptr);
  f.app->mp.skirmish_chosen = true;
  f.frame();
  EXPECT_TRUE(opaque(open_list(f, f.app->mp.remembered.skirmish.map)));
}

// Escape closes an open list wherever it is, whatever screen the window
// stands on, and does nothing else: the window around it stays open and
// the screen under it stays as it was. A click beside the list had been the
// only way to close it.
TEST(Popups, EscapeClosesAnOpenListOnEveryScreen) {
  struct Case {
    const char* where;
    std::function<void(AppFrames&)> screen;
    const char* list;  // the text of the closed box
  };
  const auto options = [](AppFrames& f) { f.app->mp.options_open = true; };
  const Case cases[] = {
      {"the Options over the designer", options, "AZERTY (French)"},
      {"the Options over the Replays screen",
       [&](AppFrames& f) {
         f.app->replays_ui->show_list(f.app->mp.replays_dir());
         options(f);
       },
       "what was hit"},
      {"the Options over the Multiplayer screen",
       [&](AppFrames& f) {
         f.app->mp.showing = true;
         options(f);
       },
       "AZERTY (French)"},
      {"the skirmish map over the test drive",
       [](AppFrames& f) {
         drive_steps::click_top_bar(f, "Drive");
         f.app->mp.skirmish_chosen = true;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    AppFrames f;
    f.frame();
    c.screen(f);
    f.frame();
    const std::string shown = c.list ? c.list : f.app->mp.remembered.skirmish.map;
    const ImGuiWindow* list = open_list(f, shown);
    ASSERT_TRUE(list && list->Active) << "the list opened";
    const bool options_open = f.app->mp.options_open;
    const bool replays = f.app->replays_ui->open, drive = static_cast<bool>(f.app->drive);
    f.tap(Key::Escape);
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty()) << "the list closed";
    EXPECT_FALSE(list->Active);
    EXPECT_EQ(f.app->mp.options_open, options_open);
    EXPECT_EQ(f.app->replays_ui->open, replays);
    EXPECT_EQ(static_cast<bool>(f.app->drive), drive);
  }
}

}  // namespace
}  // namespace client::popups_app_test
