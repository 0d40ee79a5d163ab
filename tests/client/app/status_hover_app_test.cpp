// A status sentence longer than its bar ends in "…" and shows whole on
// hover, its tooltip inside the window at both sizes.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/spots.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace status_hover_app_test {

// Each pass sets the sentence as the app's status, rests the pointer on the bar, then takes the
// tooltip's text from the spots record and its rectangle from ImGui's window list.
TEST(StatusBar, ACutSentenceShowsWholeOnHoverOnTheScreen) {
  const std::string sentence =
      "Path cleared: 1.27 m² of armour cut away, it now turns 34° left / 34° right (68° total) (Undo puts it back); "
      "p1 = 7: 2 tracks, 1 door and 4 line ends follow the walls; 1 engine stays where it stood";
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
    app_test::AppFrames f;
    client::spots::record(true);
    ImGui::GetIO().DisplaySize = size;
    f.frame();
    f.app->status = sentence;
    f.frame();
    const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
    ASSERT_NE(bar, nullptr);
    // With x at 0.7 of the width, the pointer rests at 952 of 1360 or 716.8 of 1024.
    const float y = bar->Pos.y + bar->Size.y / 2;
    f.frame({client::PointerMove{size.x * 0.7f, y}});
    // ImGui sizes a new tooltip from contents measured a frame earlier, so its rectangle needs
    // these extra frames to settle.
    f.frame();
    f.frame();
    ASSERT_EQ(f.app->status, sentence);
    EXPECT_EQ(client::spots::last_tip().value_or(""), sentence);
    const ImGuiWindow* tip = nullptr;
    // The list also keeps windows from earlier frames; Active leaves out tooltips no longer drawn.
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active) tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->Pos.x, 0.0f);
    EXPECT_GE(tip->Pos.y, 0.0f);
    EXPECT_LE(tip->Pos.x + tip->Size.x, size.x);
    EXPECT_LE(tip->Pos.y + tip->Size.y, size.y);
    client::spots::record(false);
  }
}

}  // namespace status_hover_app_test
