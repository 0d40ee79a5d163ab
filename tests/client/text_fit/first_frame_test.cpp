// A screen just opened or changed: the toolkit sizes its tables and auto-fit
// windows over the frames that follow the first, and `layout_settling` says
// so until their layout stands, so that the window shell draws those frames
// before it waits for input. Measured with the text-fit check on the career's
// Missions page, whose tables stand two letters wide on the frame a mission is
// picked in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/platform/glfw_shell.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/text_fit/text_fit.hpp"

namespace client::first_frame_test {
namespace {

using namespace client::text_fit;

struct Seen {
  int failing = 0;         // cut, broken or covered texts
  bool settling = false;   // what the shell is told after the frame
  bool objective = false;  // the picked mission's detail shows
};

Seen frame(app_test::AppFrames& f, const std::vector<InputEvent>& events = {}) {
  start();
  f.frame(events);
  const Frame shown = capture(take());
  stop();
  Seen seen;
  for (const Finding& x : check(shown)) seen.failing += fails(x.kind) ? 1 : 0;
  seen.settling = layout_settling(*ImGui::GetCurrentContext());
  seen.objective = std::any_of(shown.runs.begin(), shown.runs.end(), [](const text_fit::Run& r) { return r.text == "Objective"; });
  return seen;
}

TEST(FirstFrame, APickedMissionsTablesStandWithinTheFramesTheShellDrawsUnasked) {
  app::Screenshot shot;
  shot.scene = scenes::Scene::parse("career-list");
  app_test::AppFrames f(shot);
  f.app->career.page = Page::Missions;  // the career's Missions page, nothing picked yet
  for (int i = 0; i < 6; ++i) f.frame();
  ASSERT_FALSE(layout_settling(*ImGui::GetCurrentContext()));  // a page at rest asks for nothing

  // The mission's row, where the frame drew its name.
  start();
  f.frame();
  const Frame page = capture(take());
  stop();
  const auto row = std::find_if(page.runs.begin(), page.runs.end(),
                                [](const text_fit::Run& r) { return r.text.ends_with("Steppe patrol"); });
  ASSERT_NE(row, page.runs.end());
  std::vector<Seen> seen;
  seen.push_back(frame(f, {PointerMove{row->pos.x + 20, row->pos.y + 6}}));
  seen.push_back(frame(f, {ButtonEvent{Button::Primary, true, {}}}));
  seen.push_back(frame(f, {ButtonEvent{Button::Primary, false, {}}}));
  for (int i = 0; i < 8; ++i) seen.push_back(frame(f));

  const auto first = static_cast<std::size_t>(
      std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.objective; }) - seen.begin());
  ASSERT_LT(first, seen.size());
  // The frame the pick is drawn in: the tables' columns a few points wide.
  EXPECT_GT(seen[first].failing, 5);
  EXPECT_TRUE(seen[first].settling);
  // The shell goes on drawing while the layout settles, a few frames at
  // most; the last frame before it waits for input is whole.
  std::size_t last = first;
  while (seen[last].settling && last - first < GlfwShell::max_settling_frames) ++last;
  EXPECT_FALSE(seen[last].settling);
  EXPECT_EQ(seen[last].failing, 0);
  EXPECT_GT(last, first + 1);  // two tables, one below the other: more than one frame
  for (std::size_t i = last; i < seen.size(); ++i) EXPECT_EQ(seen[i].failing, 0) << i;
}

TEST(FirstFrame, TablesAndAutoFitWindowsSettleAndAFrameAtRestDoesNot) {
  HeadlessShell shell(400, 300);
  ImGui::SetCurrentContext(shell.context());
  int shown = 0;
  auto body = [&](Shell&) {
    ImGui::SetNextWindowPos({10, 10});
    ImGui::SetNextWindowSize({300, 200});
    ImGui::Begin("Steady", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (shown >= 1 && ImGui::BeginTable("##new", 2, ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted("Objective");
      ImGui::TableNextColumn();
      ImGui::TextUnformatted("Destroy the enemy force");
      ImGui::EndTable();
    }
    ImGui::End();
    if (shown >= 6) {
      ImGui::Begin("Fitting", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("a window that fits its content");
      ImGui::End();
    }
    ++shown;
  };
  std::vector<bool> settling;
  std::vector<int> failing;
  for (int i = 0; i < 10; ++i) {
    start();
    shell.pass(1.0f / 60.0f, body);
    int n = 0;
    for (const Finding& x : check(capture(take()))) n += fails(x.kind) ? 1 : 0;
    stop();
    failing.push_back(n);
    settling.push_back(layout_settling(*shell.context()));
  }
  // Frame 0 at rest; the table from frame 1 fits its columns over two
  // frames; the window from frame 6 is hidden on its first.
  EXPECT_EQ(settling, (std::vector<bool>{false, true, true, false, false, false, true, false, false, false}));
  EXPECT_GT(failing[1], 0);  // the table's first frame: its columns too narrow
  // Every frame after which a shell waits for input is whole.
  for (std::size_t i = 0; i < settling.size(); ++i)
    EXPECT_TRUE(settling[i] || failing[i] == 0) << i << ": " << failing[i];
}

}  // namespace
}  // namespace client::first_frame_test
