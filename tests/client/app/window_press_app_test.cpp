// The windows the game places over a workplace and a press on one, as a
// player meets them on a slow machine: no window stands over the top bar's
// controls, at either size or after a resize with the windows open; a
// press and release on a close box shuts the window at any frame rate, and
// the screen shows it gone at once; a press on a window never reaches what
// lies under it, even when the window goes or the display changes while
// the button is down.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "app_fixtures.hpp"
#include "client/bench/state.hpp"
#include "client/platform/spots.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace window_press_app_test {

using app_test::AppFrames;
namespace spots = client::spots;

// A frame of 50 ms: a game drawing 20 frames a second.
constexpr float slow = 0.05f;

void slow_frame(AppFrames& f, const std::vector<client::InputEvent>& events = {}) {
  f.shell.pass(f.time, slow, events, [&](client::Shell& s) { f.app->ui(s); });
  f.time += slow;
}

void set_display(AppFrames& f, float width, float height) {
  ImGui::SetCurrentContext(f.shell.context());
  ImGui::GetIO().DisplaySize = ImVec2(width, height);
}

// The window drawn in the last frame whose name starts so (a designer
// window's name is its title and its id); none when none was.
const ImGuiWindow* drawn(std::string_view prefix) {
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow) && std::string_view(w->Name).starts_with(prefix))
      return w;
  return nullptr;
}

// The middle of the window's close box, found as the toolkit hovers it.
std::optional<ImVec2> close_box(AppFrames& f, std::string_view prefix) {
  const ImGuiWindow* w = drawn(prefix);
  if (!w) return std::nullopt;
  const ImGuiID id = const_cast<ImGuiWindow*>(w)->GetID("#CLOSE");
  for (float y = w->Pos.y + 2.0f; y < w->Pos.y + w->TitleBarHeight(); y += 2.0f)
    for (float x = w->Pos.x + w->Size.x - 2.0f; x > w->Pos.x + w->Size.x - 40.0f; x -= 2.0f) {
      slow_frame(f, {client::PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
    }
  return std::nullopt;
}

// The Benchmark window and the Help window open below the top bar (three
// rows at 1024 points, two at 1360) and stay below it when the display
// changes size with them open; Samples, the last of the design's buttons,
// still answers a click.
TEST(WindowPlaces, NoWindowStandsOverTheTopBar) {
  struct Case {
    float width, height;
    float then_width, then_height;  // the display it changes to with the windows open
  };
  for (const Case c : {Case{1360, 820, 1024, 640}, Case{1024, 640, 1360, 820}, Case{1024, 640, 1024, 640}}) {
    SCOPED_TRACE(fmt::format("{}x{} then {}x{}", c.width, c.height, c.then_width, c.then_height));
    AppFrames f(std::nullopt, true);  // a new player: the Help window is open
    client::app::TavroselApp& a = *f.app;
    set_display(f, c.width, c.height);
    for (int i = 0; i < 4; ++i) f.frame();
    a.bench->window_open = true;
    for (int i = 0; i < 6; ++i) f.frame();
    set_display(f, c.then_width, c.then_height);
    for (int i = 0; i < 10; ++i) f.frame();
    const ImGuiWindow* bar = drawn("##top_bar");
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"Benchmark", "Help"}) {
      const ImGuiWindow* w = drawn(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_GE(w->Pos.y, bar->Pos.y + bar->Size.y) << name << " at " << w->Pos.y;
      EXPECT_LE(w->Pos.y + w->Size.y, c.then_height + 0.5f) << name;
    }
    // A click on Samples opens its menu: nothing stood in the way.
    spots::record(true);
    f.click("Samples");
    spots::record(false);
    f.frame();
    EXPECT_TRUE(ImGui::IsPopupOpen("samples_menu", ImGuiPopupFlags_AnyPopupId)) << "the Samples menu did not open";
  }
}

// A press on a close box, held for none, one or two frames of a slow
// machine, and let go: the window shuts, the shell is asked for the frame
// after at once (a window shut in a frame still stands drawn in it), and
// that frame no longer draws it. The Mounts and guns window stands under
// the closed one's title bar, its rows where the press was: none is
// picked, the hull is still the one edited.
TEST(WindowPress, ACloseBoxShutsItsWindowAtAnyFrameRateAndThePressGoesNoFurther) {
  for (const int held : {0, 1, 2}) {
    SCOPED_TRACE(fmt::format("held {} frames", held));
    AppFrames f;
    client::app::TavroselApp& a = *f.app;
    for (int i = 0; i < 3; ++i) slow_frame(f);
    a.designer.windows.show("mounts");
    for (int i = 0; i < 4; ++i) slow_frame(f);
    // Engines put by the player over the rows of Mounts and guns, its close
    // box on the mount row.
    const ImGuiWindow* mounts = drawn("Mounts and guns##");
    ASSERT_NE(mounts, nullptr);
    const auto row = drawn_text::find_glyphs(drawn_text::frame_glyphs(), "main gun (gun shield)");
    ASSERT_TRUE(row);
    const float row_y = (row->front().y0 + row->front().y1) / 2.0f;
    a.designer.windows.layout.windows["engines"].rect = {{mounts->Pos.x + mounts->Size.x - 300.0f, row_y - 10.0f, 300, 300}};
    a.designer.windows.show("engines");
    for (int i = 0; i < 4; ++i) slow_frame(f);
    const auto at = close_box(f, "Engines and running gear##");
    ASSERT_TRUE(at);
    ASSERT_TRUE(mounts->Rect().Contains(*at)) << "the close box stands over Mounts and guns";

    // Moved there and pressed in one frame, as a quick hand on a slow machine.
    slow_frame(f, {client::PointerMove{at->x - 1.0f, at->y}, client::ButtonEvent{client::Button::Primary, true, {}}});
    for (int i = 0; i < held; ++i) slow_frame(f);
    slow_frame(f, {client::ButtonEvent{client::Button::Primary, false, {}}});
    // The press waits a frame for the move to be seen; what waits is taken
    // in the frames drawn at once after.
    while (f.shell.input().backlog()) slow_frame(f);
    EXPECT_FALSE(a.designer.windows.is_open("engines"));
    EXPECT_TRUE(client::input_acted(*ImGui::GetCurrentContext())) << "the frame after is not asked for at once";
    slow_frame(f);
    EXPECT_EQ(drawn("Engines and running gear##"), nullptr) << "still drawn the frame after";
    for (int i = 0; i < 4; ++i) slow_frame(f);
    EXPECT_TRUE(a.editor.scope.is_hull()) << "the press reached the mount row: " << a.editor.scope.text();
    EXPECT_FALSE(a.editor.mount);
  }
}

// A press on a window's close box, held while the display grows under it
// (the game would lay its windows out again on the larger canvas) and let
// go after: the window stands still under the pointer until the button is
// up, so the release shuts it; then the others are laid out on the larger
// display. The canvas under it, where the turret stands, picks nothing.
TEST(WindowPress, APressOnAWindowStaysTheWindowsWhileTheDisplayChanges) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  set_display(f, 1024, 640);
  for (int i = 0; i < 3; ++i) slow_frame(f);
  const auto at = close_box(f, "Problems##");
  ASSERT_TRUE(at);
  const ImVec2 was = drawn("Problems##")->Pos;
  slow_frame(f, {client::ButtonEvent{client::Button::Primary, true, {}}});
  set_display(f, 1360, 820);
  for (int i = 0; i < 3; ++i) {
    slow_frame(f);
    const ImGuiWindow* problems = drawn("Problems##");
    ASSERT_NE(problems, nullptr);
    EXPECT_EQ(problems->Pos.x, was.x) << "moved under the press";
    EXPECT_EQ(problems->Pos.y, was.y) << "moved under the press";
  }
  slow_frame(f, {client::ButtonEvent{client::Button::Primary, false, {}}});
  EXPECT_FALSE(a.designer.windows.is_open("problems"));
  for (int i = 0; i < 4; ++i) slow_frame(f);
  const ImGuiWindow* summary = drawn("Design summary##");
  ASSERT_NE(summary, nullptr);
  EXPECT_NEAR(summary->Pos.x + summary->Size.x, a.designer.windows.canvas.x1 - 6.0f, 1.0f) << "at the larger canvas's edge";
  EXPECT_FALSE(a.editor.picked());
  EXPECT_TRUE(a.editor.scope.is_hull());
}

}  // namespace window_press_app_test
