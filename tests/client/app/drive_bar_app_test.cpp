// The top bar's design controls in the Drive workplace, which do nothing
// there: each is drawn as plainly greyed as a control that does nothing in
// the designer (Redo with nothing to redo), and a click on Undo or Redo
// changes neither the design nor the status line.
#include "tests/client/app/app_fixtures.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/spots.hpp"

using app_test::shown_scene;

namespace {

// The strongest ink the top bar drew over the control of that label in the
// last frame (0 to 255): the alpha of its text and frame.
int brightest(std::string_view label) {
  const auto spot = client::spots::find(label);
  EXPECT_TRUE(spot) << "no control " << label;
  const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
  if (!spot || !bar) return -1;
  int most = 0;
  for (const ImDrawVert& v : bar->DrawList->VtxBuffer)
    if (v.pos.x >= spot->min.x && v.pos.x <= spot->max.x && v.pos.y >= spot->min.y && v.pos.y <= spot->max.y)
      most = std::max(most, static_cast<int>((v.col >> IM_COL32_A_SHIFT) & 0xFF));
  return most;
}

struct Recording {
  Recording() { client::spots::record(true); }
  ~Recording() { client::spots::record(false); }
};

}  // namespace

TEST(DriveBar, TheDesignControlsLookAsInertAsTheyAre) {
  const Recording recording;
  // In the designer, right after the start: Undo has the start-up sample's
  // step, Redo nothing.
  int greyed = 0, live = 0;
  {
    app_test::AppFrames f(shown_scene("design"));
    for (int i = 0; i < 5; ++i) f.frame();
    ASSERT_FALSE(f.app->editor.undo_stack.empty());
    ASSERT_TRUE(f.app->editor.redo_stack.empty());
    live = brightest("Undo");
    greyed = brightest("Redo");
    // A greyed control reads as greyed: well under half as strong as a live one.
    EXPECT_LT(2 * greyed, live);
  }
  app_test::AppFrames f(shown_scene("drive"));
  for (int i = 0; i < 5; ++i) f.frame();
  ASSERT_EQ(f.app->mode, client::app::Mode::Drive);
  ASSERT_FALSE(f.app->editor.undo_stack.empty());
  for (const std::string_view label : {"Name field", "New", "Save", "Load", "Samples", "Undo", "Redo", "Fit view"})
    EXPECT_LE(brightest(label), greyed) << label;
  // The workplaces stay live beside them.
  EXPECT_EQ(brightest("Help"), live);

  const std::size_t undo = f.app->editor.undo_stack.size(), redo = f.app->editor.redo_stack.size();
  const std::uint64_t revision = f.app->editor.revision;
  const std::string status = f.app->status;
  for (const std::string_view label : {"Undo", "Redo"}) {
    f.click(label);
    f.frame();
    EXPECT_EQ(f.app->editor.undo_stack.size(), undo) << label;
    EXPECT_EQ(f.app->editor.redo_stack.size(), redo) << label;
    EXPECT_EQ(f.app->editor.revision, revision) << label;
    EXPECT_EQ(f.app->mode, client::app::Mode::Drive) << label;
  }
  EXPECT_EQ(f.app->status, status);
}
