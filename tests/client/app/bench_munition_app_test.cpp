// The munition benchmark as a player starts it: the firing range with the
// ammunition window open, "Benchmark this round", the run in its worker
// process while the frames go on, then the report window's round view with
// its five tabs, Save beside the designs and Copy to the clipboard.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/bench/report/window.hpp"
#include "client/bench/state.hpp"
#include "sim/benchmark/munition.hpp"
#include "sim/benchmark/munition_memory.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/bench/bench_fixtures.hpp"

namespace client::bench_munition_app_test {

using app_test::AppFrames;
namespace smun = sim::benchmark::munition;

// Clicks the ammunition window's button of that label; whether it was drawn.
bool click_ammo(AppFrames& f, std::string_view label) {
  for (const auto& [name, r] : f.app->ammo.buttons)
    if (name == label) {
      f.run(fmt::format("0 move {} {}\n1 press\n2 release\n", (r[0] + r[2]) / 2, (r[1] + r[3]) / 2));
      f.frame();
      return true;
    }
  return false;
}

// Moves the pointer over the Benchmark window's top rows until the button
// drawn under that id is hovered; whether it was found.
bool hover_report_button(AppFrames& f, const char* id) {
  const ImGuiWindow* window = ImGui::FindWindowByName("Benchmark");
  if (!window) return false;
  const ImGuiID button = ImHashStr("##b", 0, ImHashStr(id, 0, window->ID));
  for (float y = window->Pos.y + 30.0f; y < window->Pos.y + 100.0f; y += 6.0f)
    for (float x = window->Pos.x + 4.0f; x < window->Pos.x + 500.0f; x += 8.0f) {
      f.frame({PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId == button) return true;
    }
  return false;
}

std::string read_whole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BenchMunitionApp, BenchmarkThisRound) {
  AppFrames f;
  client::app::TavroselApp& a = *f.app;
  a.bench->worker_program = bench::fixtures::program;
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n");
  ASSERT_EQ(a.mode, client::app::Mode::Range);
  a.ammo.open = true;  // the range panel's "Edit ammunition..." sets this flag
  f.frame();
  f.frame();
  const sim::ShellDesign round = a.range.shell;
  ASSERT_EQ(round.name, "75 mm AP");
  // The stock rounds it is compared with are known already, so the worker
  // measures this round alone.
  for (const sim::ShellDesign& ref : smun::reference_rounds(round))
    smun::remember(smun::memory_key(ref, sim::Gun::standard(ref.caliber), sim::benchmark::Level::Quick, 1),
                   bench::fixtures::stand_in_round(ref.name));

  ASSERT_TRUE(click_ammo(f, "Benchmark this round"));
  ASSERT_TRUE(a.bench->job) << a.status;
  EXPECT_TRUE(a.bench->job->in_process);
  EXPECT_TRUE(a.bench->window_open);
  EXPECT_TRUE(a.bench->shows_munition);
  ASSERT_TRUE(a.bench->last_round);
  EXPECT_EQ(a.bench->last_round->first, round);
  EXPECT_FALSE(a.ammo.bench_request) << "the request is taken once";

  // The frames go on while it runs, with its progress in the window.
  std::size_t running_frames = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (a.bench->job && std::chrono::steady_clock::now() < give_up) {
    f.frame();
    if (a.bench->running()) ++running_frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(a.bench->job) << "the run did not end";
  EXPECT_GT(running_frames, 2u);
  ASSERT_TRUE(a.bench->munition_report) << a.bench->status;
  EXPECT_EQ(a.bench->munition_report->round, "75 mm AP");
  EXPECT_EQ(a.bench->munition_report->references.size(), 4u);
  EXPECT_EQ(a.bench->munition_report->targets.size(), 30u);
  EXPECT_TRUE(a.bench->status.starts_with("Quick run finished in ")) << a.bench->status;

  // Every tab draws the report.
  for (const bench::MunitionTab tab : {bench::MunitionTab::Summary, bench::MunitionTab::Penetration,
                                       bench::MunitionTab::Behind, bench::MunitionTab::Targets,
                                       bench::MunitionTab::Handling}) {
    a.bench->munition_tab = tab;
    f.frame();
    EXPECT_NE(ImGui::FindWindowByName("Benchmark"), nullptr);
  }

  // Run again: the same round from the same gun, now answered from the
  // memory, and the report it replaces kept as the last run.
  ASSERT_TRUE(hover_report_button(f, "again"));
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  ASSERT_TRUE(a.bench->job);
  EXPECT_EQ(a.bench->job->name, "75 mm AP");
  EXPECT_EQ(a.bench->job->level, sim::benchmark::Level::Quick);
  const auto again_until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (a.bench->job && std::chrono::steady_clock::now() < again_until) {
    f.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(a.bench->job);
  ASSERT_TRUE(a.bench->previous_munition_report);
  EXPECT_EQ(a.bench->previous_munition_report->round, "75 mm AP");
  a.bench->munition_tab = bench::MunitionTab::Summary;
  f.frame();

  bench::report::save_shown_report(*a.bench, a.designs_dir);
  const std::filesystem::path saved = a.designs_dir / "75-mm-ap-benchmark.md";
  ASSERT_TRUE(std::filesystem::exists(saved)) << a.bench->status;
  bench::report::copy_report(*a.bench, f.shell);
  EXPECT_EQ(f.shell.clipboard(), read_whole(saved));
  EXPECT_NE(read_whole(saved).find("75 mm AP"), std::string::npos);
}

}  // namespace client::bench_munition_app_test
