// The performance read-out through whole frames of the application: on a
// still screen the window waits for input between frames, and that wait is
// no slow frame; a frame that is slow of itself still shows.
#include "tests/client/app/app_fixtures.hpp"

#include <functional>

#include <fmt/format.h>

#include "client/replays/replays_ui.hpp"
#include "client/ui/perf.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include <imgui_internal.h>

namespace client::app {
namespace perf_app_test {

// One frame after the window stood `wait` seconds waiting for input, as a
// still screen's frames come; its own work took `step`.
void frame_after_wait(app_test::AppFrames& f, double wait, float step = app_test::AppFrames::step) {
  f.shell.wait_before_pass = wait;
  f.time += wait;
  f.shell.pass(f.time, static_cast<float>(wait) + step, {}, [&](Shell& s) { f.app->ui(s); });
  f.time += step;
}

TEST(PerfMeter, TheWaitForInputOnAStillScreenIsNoSlowFrame) {
  struct Case {
    const char* screen;
    std::function<void(TavroselApp&)> open;
  };
  const Case cases[] = {
      {"designer", [](TavroselApp&) {}},
      {"replays", [](TavroselApp& a) { a.replays_ui->show_list(a.mp.replays_dir()); }},
      {"career", [](TavroselApp& a) { a.open_career_screen(); }},
      {"multiplayer", [](TavroselApp& a) { a.mp.showing = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    perf::meter() = perf::Meter{};  // an earlier application's frames ran on another clock
    ASSERT_EQ(perf::MODE, perf::PerfMode::Fps);
    c.open(a);
    for (int i = 0; i < 30; ++i) f.frame();
    // Nothing moves: each frame follows a second of waiting.
    for (int i = 0; i < 4; ++i) frame_after_wait(f, 1.0);
    const perf::Snapshot still = perf::snapshot(perf::meter());
    EXPECT_EQ(still.line(), "60 fps, worst 17 ms");
    EXPECT_EQ(perf::colour_of(still), perf::Colour::Grey);

    // A frame that takes 120 ms of its own, after a wait or not, is slow.
    frame_after_wait(f, 1.0, 0.120f);
    const perf::Snapshot slow = perf::snapshot(perf::meter());
    EXPECT_NEAR(slow.worst, 120.0, 0.01);
    EXPECT_EQ(perf::colour_of(slow), perf::Colour::Red);
  }
}

// A window that reaches over the corner where the read-out stands (the
// Options moved there at 1024 x 640): the read-out gives way and covers none
// of its lines; on the designer, with the corner clear, it shows, and on
// the range beside the ammunition window, which stops above the status bar.
TEST(PerfMeter, TheReadOutCoversNoWindow) {
  app_test::AppFrames f;
  TavroselApp& a = *f.app;
  ASSERT_EQ(perf::MODE, perf::PerfMode::Fps);
  ImGui::GetIO().DisplaySize = ImVec2(1024, 640);
  const auto read_out = [] {
    for (const drawn_text::Run& r : drawn_text::runs())
      if (r.text.find(" fps, worst ") != std::string::npos) return std::optional<drawn_text::Run>(r);
    return std::optional<drawn_text::Run>();
  };
  for (int i = 0; i < 4; ++i) f.frame();
  ASSERT_TRUE(read_out()) << "the designer's corner is clear";
  a.mp.options_open = true;
  for (int i = 0; i < 2; ++i) f.frame();
  ImGui::SetWindowPos("Options", ImVec2(1024.0f - 420.0f, 640.0f - 300.0f));
  for (int i = 0; i < 4; ++i) f.frame();
  const ImGuiWindow* options = ImGui::FindWindowByName("Options");
  ASSERT_NE(options, nullptr);
  ASSERT_GE(options->Pos.y + options->Size.y, 640.0f - 30.0f) << "the window reaches the corner";
  ASSERT_GE(options->Pos.x + options->Size.x, 1024.0f - 30.0f);
  EXPECT_FALSE(read_out());
  a.mp.options_open = false;
  a.mode = Mode::Range;
  a.ammo.open = true;
  for (int i = 0; i < 6; ++i) f.frame();
  const ImGuiWindow* ammo = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && std::string_view(w->Name).starts_with("Ammunition")) ammo = w;
  ASSERT_NE(ammo, nullptr);
  const auto shown = read_out();
  ASSERT_TRUE(shown) << "the ammunition window leaves the corner clear";
  EXPECT_GE(shown->y0, ammo->Pos.y + ammo->Size.y);
}

// The detailed read-out takes two plates, the upper one at the height of
// the designer's hint line: neither stands over the hint line's text nor
// the status line's, at either size, with the longest hint (the Track
// tool's) and a long status line.
TEST(PerfMeter, TheDetailedReadOutCoversNoLineOfTheDesigner) {
  for (const ImVec2 size : {ImVec2(1360, 820), ImVec2(1024, 640)}) {
    SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
    app_test::AppFrames f;
    TavroselApp& a = *f.app;
    const perf::PerfMode was = perf::MODE;
    perf::MODE = perf::PerfMode::Detailed;
    ImGui::GetIO().DisplaySize = size;
    a.tool = Tool::Track;
    a.status = "Loaded a design of a long name from a folder far down the tree: its shells were converted";
    for (int i = 0; i < 6; ++i) f.frame();
    std::vector<drawn_text::Run> plates, lines;
    for (const drawn_text::Run& r : drawn_text::runs())
      (r.text.find(" fps, worst ") != std::string::npos || r.text.starts_with("interface ") ? plates : lines).push_back(r);
    perf::MODE = was;
    ASSERT_EQ(plates.size(), 2u) << "the read-out is not drawn";
    std::size_t beside = 0;
    for (const drawn_text::Run& p : plates)
      for (const drawn_text::Run& l : lines) {
        if (l.y1 <= p.y0 - 4.0f || l.y0 >= p.y1 + 4.0f) continue;
        ++beside;
        // A plate reaches 10 points left of its text.
        EXPECT_LE(l.x1, p.x0 - 10.0f) << "\"" << l.text << "\" under \"" << p.text << "\"";
      }
    EXPECT_GE(beside, 2u) << "the hint and the status lines stand beside the plates";
  }
}

}  // namespace perf_app_test
}  // namespace client::app
