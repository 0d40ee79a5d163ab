// Every tooltip by one rule: a short text on one line, a long one wrapped,
// and the tooltip inside the display at both window sizes, wherever the
// pointer rests (a button at the right edge of a 1024-point display too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/shell.hpp"
#include "client/ui/widgets.hpp"

namespace client::tooltip_test {
namespace {

// The clear-path button's hover text, 900 points wide on one line.
constexpr const char* clear_path =
    "Shows the hull armour the turret, its guns and what it carries would sweep over this range (in red): cut back "
    "with a 2 mm clearance when applied. Parts in the way are listed, never moved";

// The tooltip window of the last frame: none when no tooltip shows.
const ImGuiWindow* shown_tooltip() {
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active) return w;
  return nullptr;
}

TEST(Tooltips, StayOnTheScreenOneLineWhenShortWrappedWhenLong) {
  struct Case {
    float width, height;  // the display
    float button_x;       // where the hovered button stands
    const char* text;
    bool wrapped;
  };
  const Case cases[] = {
      {1360, 820, 40, "Select it to move it out of the sweep", false},
      {1024, 640, 960, "Select it to move it out of the sweep", false},
      {1360, 820, 40, clear_path, true},
      {1360, 820, 1300, clear_path, true},
      {1024, 640, 600, clear_path, true},
      {1024, 640, 960, clear_path, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.button_x << ": " << c.text);
    HeadlessShell shell{c.width, c.height};
    ImGui::SetCurrentContext(shell.context());
    const auto frame = [&] {
      ImGui::SetNextWindowPos(ImVec2(c.button_x, c.height - 60));
      ImGui::Begin("##buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      ImGui::Button("Clear");
      ui::widgets::tooltip(c.text);
      ImGui::End();
    };
    const std::vector<InputEvent> over{PointerMove{c.button_x + 12, c.height - 50}};
    double time = 0.0;
    for (int i = 0; i < 4; ++i, time += 0.5) shell.pass(time, 0.5f, i == 0 ? over : std::vector<InputEvent>{}, [&](Shell&) { frame(); });
    const ImGuiWindow* tip = shown_tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->Pos.x, 0.0f);
    EXPECT_GE(tip->Pos.y, 0.0f);
    EXPECT_LE(tip->Pos.x + tip->Size.x, c.width);
    EXPECT_LE(tip->Pos.y + tip->Size.y, c.height);
    const float line = ImGui::GetFontSize();
    const float text_height = tip->Size.y - 2.0f * ImGui::GetStyle().WindowPadding.y;
    if (c.wrapped) EXPECT_GT(text_height, 1.5f * line);
    else EXPECT_LT(text_height, 1.5f * line);
  }
}

}  // namespace
}  // namespace client::tooltip_test
