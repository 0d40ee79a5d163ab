// A prepared bug-report scene in a real window, whose picture the report
// takes: "bug-window" reports over the Ammunition window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/bugreport/glue.hpp"
#include "client/platform/glfw_shell.hpp"
#include "client/ui/scene.hpp"
#include "tests/client/app/app_fixtures.hpp"

namespace client::report_scenes_window_test {
namespace {

// Once the scene's frames are drawn the report is taken with the window's
// picture and lists the Ammunition window, which still stands on the node
// the scene chose: the round's first batch, not the round itself.
TEST(ReportScenesWindow, TheAmmunitionReportKeepsTheChosenNode) {
  app::Screenshot shot;
  shot.file = "/dev/null";
  shot.scene = scenes::Scene::parse("bug-window");
  shot.size = std::pair{1360.0f, 820.0f};
  app_test::AppFrames frames(shot);
  auto opened = GlfwShell::open(command_line::window_values(shot));
  ASSERT_TRUE(opened) << opened.error();
  std::unique_ptr<GlfwShell> shell = std::move(*opened);
  app::TavroselApp& a = *frames.app;
  const auto writing = [&]() -> const bug_report::Writing* {
    const auto* w = std::get_if<bug_report::Stage::Writing>(&a.bug->reporter.stage.value);
    return w && w->w->texture ? w->w.get() : nullptr;
  };
  for (int i = 0; i < 40 && !writing(); ++i) {
    shell->request_repaint();
    shell->frame([&](Shell& s) { a.ui(s); });
  }
  const bug_report::Writing* w = writing();
  ASSERT_NE(w, nullptr);
  const auto ammunition = [](const net::WindowFact& f) { return f.title == "Ammunition"; };
  EXPECT_TRUE(std::ranges::any_of(w->capture.windows, ammunition));
  EXPECT_TRUE(a.ammo.open);
  EXPECT_EQ(a.ammo.path, (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace client::report_scenes_window_test
