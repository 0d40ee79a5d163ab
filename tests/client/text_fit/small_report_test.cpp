// The bug report as a player opens it at the smallest window the usage text
// offers (1024 by 640 points), with the frame-time read-out a game shows:
// every frame of the report window, the saved window and the status line
// after it passes the text-fit check the scenes are photographed with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui_internal.h>

#include "client/bugreport/glue.hpp"
#include "client/bugreport/reporter.hpp"
#include "client/platform/spots.hpp"
#include "client/settings/options.hpp"
#include "client/ui/perf.hpp"
#include "client/ui/requests.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/text_fit/text_fit.hpp"
#include "tests/wait_until.hpp"

namespace client::small_report_test {
namespace {

struct SmallGame {
  app_test::Folder folder{"small-report"};
  HeadlessShell shell{1024, 640};
  std::optional<app::TavroselApp> app;
  double time = 0;
  SmallGame() {
    ImGui::SetCurrentContext(shell.context());
    app.emplace(std::nullopt, folder.path, scenes::stage);
    // The read-out as a game starts with it (the option's default): a
    // picture's application earlier in this process turned it off.
    perf::MODE = options_ui::Options{}.perf;
    app->tutorial.open = false;
    app->layout_asked = true;  // the keyboard's notice is a game's first start only
    app->mp.remembered.options.report_address = "127.0.0.1:9";  // nothing leaves this machine
  }
  // One frame after the events; what the check finds failing in it.
  std::vector<std::string> frame(const std::vector<InputEvent>& events = {}) {
    text_fit::start();
    shell.pass(time, 1.0f / 60.0f, events, [&](Shell& s) { app->ui(s); });
    time += 1.0 / 60.0;
    const text_fit::Frame shown = text_fit::capture(text_fit::take());
    text_fit::stop();
    for (auto& answer : shell.picture_requests)
      answer(picture::Picture{1024, 640, std::vector<std::uint8_t>(1024 * 640 * 4, 40)});
    shell.picture_requests.clear();
    // The toolkit fits a window to the content of its frame before: in the
    // one frame in which the saved window's lines grow (the sending's result
    // come), its foot is a frame behind them.
    const ImGuiWindow* saved = ImGui::FindWindowByName("Bug report saved");
    const float content = saved && saved->Active ? saved->DC.CursorMaxPos.y - saved->Pos.y : 0.0f;
    const bool grew = content > saved_content + 0.5f;
    saved_content = content;
    std::vector<std::string> failing;
    for (const text_fit::Finding& f : text_fit::check(shown))
      if (text_fit::fails(f.kind)) {
        std::string text = text_fit::describe("small", f);
        if (!(grew && text.find(" in Bug report saved ") != std::string::npos)) failing.push_back(std::move(text));
      }
    return failing;
  }
  float saved_content = 0.0f;
};

TEST(SmallReport, TheReportAndTheStatusAfterItFitAWindowOf1024By640) {
  spots::record(true);
  for (const bool drive : {true, false}) {
    SmallGame g;
    g.frame();
    ASSERT_TRUE(perf::on()) << "a game shows the read-out";
    if (drive) g.app->enter_drive();
    for (int i = 0; i < 30; ++i) g.frame();
    ui::REPORT_REQUESTED = true;
    std::vector<std::string> failing;
    for (int i = 0; i < 12; ++i)
      for (std::string& f : g.frame()) failing.push_back(std::move(f));
    const ImGuiWindow* w = ImGui::FindWindowByName("Report a bug");
    ASSERT_TRUE(w && w->Active) << drive;
    EXPECT_EQ(w->ScrollMax.y, 0.0f) << "the whole report in view, drive " << drive;
    EXPECT_LE(w->Pos.y + w->Size.y, 640.0f) << drive;
    // Saved with its button: the saved window, and the status line naming
    // the folder.
    const auto save = spots::find("Save and send");
    ASSERT_TRUE(save) << drive;
    const ImVec2 at = save->centre();
    for (const InputEvent& e : std::vector<InputEvent>{PointerMove{at.x, at.y}, ButtonEvent{Button::Primary, true, {}},
                                                       ButtonEvent{Button::Primary, false, {}}})
      for (std::string& f : g.frame({e})) failing.push_back(std::move(f));
    // Until the sending has its answer (nothing listens on the receiver's
    // port), and a few frames more: the saved window's lines change then.
    bug_report::BugReporter& reporter = g.app->bug->reporter;
    const auto* done = std::get_if<bug_report::Stage::Done>(&reporter.stage.value);
    ASSERT_TRUE(done) << drive;
    const std::filesystem::path folder = done->folder;
    EXPECT_TRUE(waiting::wait_until([&] {
      for (std::string& f : g.frame()) failing.push_back(std::move(f));
      return reporter.uploader.result(folder) != nullptr;
    }, std::chrono::seconds(20)));
    for (int i = 0; i < 4; ++i)
      for (std::string& f : g.frame()) failing.push_back(std::move(f));
    const ImGuiWindow* saved = ImGui::FindWindowByName("Bug report saved");
    ASSERT_TRUE(saved && saved->Active) << drive;
    EXPECT_EQ(saved->ScrollMax.y, 0.0f) << "the saved window's lines all in view, drive " << drive;
    ASSERT_NE(g.app->status.find("Bug report saved in "), std::string::npos) << g.app->status;
    g.app->bug->reporter.stage.value = bug_report::Stage::Idle{};
    for (int i = 0; i < 4; ++i)
      for (std::string& f : g.frame()) failing.push_back(std::move(f));
    EXPECT_TRUE(failing.empty()) << "drive " << drive << ":\n" << [&] {
      std::string all;
      for (const std::string& f : failing) all += f + "\n";
      return all;
    }();
  }
  spots::record(false);
}

}  // namespace
}  // namespace client::small_report_test
