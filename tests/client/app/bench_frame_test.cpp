// The benchmark as a new player meets it: the casemate tank, Benchmark in
// the top bar, the indicator moving while the worker measures, the report
// window with its tabs, Save beside the designs and Copy to the clipboard.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "client/bench/report/window.hpp"
#include "client/bench/bench_scenes.hpp"
#include "client/bench/state.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/spots.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/benchmark/text.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "tests/client/bench/bench_fixtures.hpp"

namespace client::bench_frame_test {

using app_test::AppFrames;
using client::app::TavroselApp;

// Moves the pointer along the top bar's first row until the button is
// hovered; whether it was found.
bool hover_top_bar(AppFrames& f, const char* label) {
  const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
  if (!bar) return false;
  const ImGuiID id = const_cast<ImGuiWindow*>(bar)->GetID(label);
  // Along each of the bar's rows.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFrameHeight() + style.ItemSpacing.y;
  for (float y = bar->Pos.y + style.WindowPadding.y + style.FramePadding.y + 2.0f; y < bar->Pos.y + bar->Size.y;
       y += row) {
    for (float x = bar->Pos.x + 4.0f; x < bar->Pos.x + bar->Size.x; x += 6.0f) {
      f.frame({PointerMove{x, y}});
      if (ImGui::GetCurrentContext()->HoveredId == id) return true;
    }
  }
  return false;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BenchFrame, ANewPlayersFirstBenchmark) {
  // The stock designs the report compares with are known already, so the
  // worker measures this design alone.
  sim::benchmark::learn(bench::fixtures::stand_in_memory());
  AppFrames f;
  TavroselApp& a = *f.app;
  a.bench->worker_program = bench::fixtures::program;
  f.frame();
  ASSERT_EQ(a.editor.design.name, "casemate tank");
  EXPECT_FALSE(a.bench->indicator()) << "nothing to show before a benchmark";

  ASSERT_TRUE(hover_top_bar(f, "Benchmark"));
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  ASSERT_TRUE(a.bench->job) << a.status;
  EXPECT_TRUE(a.bench->job->in_process) << "in a worker process, not on a thread of the game";
  EXPECT_TRUE(a.bench->window_open);
  EXPECT_NE(ImGui::FindWindowByName("Benchmark"), nullptr);

  // The indicator moves while the frames go on, and the report comes in
  // as the shots do.
  std::vector<double> fractions;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (a.bench->job && (fractions.size() < 4 || !a.bench->live_report().second) &&
         std::chrono::steady_clock::now() < give_up) {
    f.frame();
    if (const auto ind = a.bench->indicator(); ind && ind->kind == bench::Indicator::Kind::Running &&
                                              (fractions.empty() || fractions.back() != ind->fraction))
      fractions.push_back(ind->fraction);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(a.bench->job) << "the run ended before its report came in: " << a.bench->status;
  EXPECT_GE(fractions.size(), 4u);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  const std::shared_ptr<const sim::benchmark::TankReport> live = a.bench->live_report().second;
  ASSERT_TRUE(live);
  EXPECT_EQ(live->name, "casemate tank");

  // Every tab draws from the report coming in; the Summary says the stock
  // designs it is rated against come when the run ends (they run last).
  for (const bench::TankTab tab : {bench::TankTab::Summary, bench::TankTab::Rose, bench::TankTab::Table,
                                   bench::TankTab::Mobility, bench::TankTab::Firepower, bench::TankTab::Repair}) {
    a.bench->tank_tab = tab;
    f.frame();
    ASSERT_TRUE(a.bench->job);
    if (tab == bench::TankTab::Summary) {
      const auto glyphs = drawn_text::frame_glyphs();
      EXPECT_TRUE(drawn_text::find_glyphs(glyphs, "nearest its price (quick runs): they come when the run ends."));
      EXPECT_FALSE(drawn_text::find_glyphs(glyphs, "(quick runs): none"));
    }
  }

  // Save report and Copy as text: the same Markdown, beside the designs and
  // on the clipboard. The report coming in is held still while they are
  // compared: the worker is stopped and its last lines given time to be read.
  ASSERT_TRUE(a.bench->job->child);
  a.bench->job->child->kill_and_wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  bench::report::save_shown_report(*a.bench, a.designs_dir);
  const std::filesystem::path saved = a.designs_dir / "casemate-tank-benchmark.md";
  ASSERT_TRUE(std::filesystem::exists(saved)) << a.bench->status;
  EXPECT_EQ(a.bench->status, "Saved " + saved.string());
  bench::report::copy_report(*a.bench, f.shell);
  const std::string text = read_file(saved);
  EXPECT_EQ(f.shell.clipboard(), text);
  EXPECT_EQ(text.rfind("# ", 0), 0u);
  EXPECT_NE(text.find("casemate tank"), std::string::npos);

  a.bench->job.reset();
  f.frame();
  EXPECT_FALSE(a.bench->running());
}

}  // namespace client::bench_frame_test

namespace client::bench_frame_test {

// The top bar's controls after the indicator stay where they are while its
// text changes, so a click meant for Windows lands on Windows.
TEST(BenchFrame, TheIndicatorKeepsOneWidthWhileItChanges) {
  spots::record(true);
  AppFrames f;
  TavroselApp& a = *f.app;
  f.frame();
  bench::BenchState& b = *a.bench;
  const auto windows_at = [&] {
    f.frame();
    const auto indicator = spots::find("Benchmark indicator");
    const auto windows = spots::find("Windows");
    EXPECT_TRUE(indicator && windows);
    return indicator && windows ? std::pair(indicator->max.x - indicator->min.x, windows->min.x)
                                : std::pair(0.0f, 0.0f);
  };
  using K = bench::Indicator::Kind;
  std::vector<std::pair<K, std::pair<float, float>>> seen;
  auto staged = std::make_shared<sim::benchmark::TankReport>();
  staged->name = a.editor.design.name;
  b.staged_report = staged;
  for (const double fraction : {0.01, 0.24, 1.0}) {
    b.staged_fraction = fraction;
    seen.emplace_back(K::Running, windows_at());
  }
  b.staged_report.reset();
  b.report_design = std::make_shared<const sim::Blueprint>(a.editor.design);
  b.tank_report = staged;
  seen.emplace_back(K::UpToDate, windows_at());
  b.auto_forced = true;
  b.design_ok = false;
  seen.emplace_back(K::FixFirst, windows_at());
  ASSERT_EQ(b.indicator()->kind, K::FixFirst);
  spots::record(false);
  for (const auto& [kind, at] : seen) {
    EXPECT_EQ(at.first, seen.front().second.first) << "the indicator's width, kind " << static_cast<int>(kind);
    EXPECT_EQ(at.second, seen.front().second.second) << "where Windows stands, kind " << static_cast<int>(kind);
  }
}

}  // namespace client::bench_frame_test

namespace client::bench_frame_test {

// The status line that announced a run gives way to the run's ending when
// it ends; it no longer says "Benchmarking …" long after.
TEST(BenchFrame, TheStatusLineTellsTheRunHasEnded) {
  sim::benchmark::learn(bench::fixtures::stand_in_memory());
  AppFrames f;
  TavroselApp& a = *f.app;
  a.bench->worker_program = bench::fixtures::program;
  f.frame();
  a.start_tank_benchmark(sim::benchmark::Level::Quick);
  ASSERT_TRUE(a.bench->job);
  EXPECT_EQ(a.status, "Benchmarking casemate tank (quick run)");
  f.frame();
  // Stopped from outside the window: the worker killed after its halt.
  a.bench->job->halt->store(true);
  a.bench->job->child->kill_and_wait();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (a.bench->job && std::chrono::steady_clock::now() < give_up) {
    f.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(a.bench->job);
  EXPECT_FALSE(a.bench->status.empty());
  EXPECT_EQ(a.status, a.bench->status);

  // A line written since the run started stays.
  a.start_tank_benchmark(sim::benchmark::Level::Quick);
  ASSERT_TRUE(a.bench->job);
  a.status = "Saved designs/casemate-tank.json";
  a.bench->job.reset();
  f.frame();
  EXPECT_EQ(a.status, "Saved designs/casemate-tank.json");

  // The ammunition window's round benchmark opens the report window, where
  // its run shows; the status line is not made to announce it.
  a.bench->worker_program = "/nonexistent/tavrosel";
  a.ammo.bench_request.emplace(bench_scenes::scene_round(), sim::Gun::standard(0.075));
  f.frame();
  EXPECT_TRUE(a.bench->window_open);
  EXPECT_TRUE(a.bench->shows_munition);
  EXPECT_EQ(a.status, "Saved designs/casemate-tank.json");
  a.bench->job.reset();
}

}  // namespace client::bench_frame_test

namespace client::bench_frame_test {

// The prepared Summary of a run coming in says the stock designs it is
// rated against come when the run ends, not that there are none.
TEST(BenchFrame, TheComingInScenesSummaryWaitsForTheStockDesigns) {
  AppFrames f(app_test::shown_scene("bench-coming-in"));
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_TRUE(f.app->bench->window_open);
  EXPECT_EQ(f.app->bench->tank_tab, bench::TankTab::Summary);
  const auto glyphs = drawn_text::frame_glyphs();
  EXPECT_TRUE(drawn_text::find_glyphs(glyphs, "nearest its price (quick runs): they come when the run ends."));
  EXPECT_TRUE(drawn_text::find_glyphs(glyphs, "Coming in: "));
}

// The player renames the tank in the top bar's Name field and benchmarks
// it: the report that comes back is of the design as it stands, so the
// window says nothing of a change and the automatic runs, once on, have
// nothing left to do once its full run is in.
TEST(BenchFrame, ARenamedTanksReportIsUpToDate) {
  spots::record(true);
  AppFrames f;
  TavroselApp& a = *f.app;
  a.bench->worker_program = bench::fixtures::program;
  f.frame();
  f.click("Name field");
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text Bastion\n3 down Enter\n4 up Enter\n5 mods\n");
  ASSERT_EQ(a.editor.design.name, "Bastion");

  ASSERT_TRUE(hover_top_bar(f, "Benchmark"));
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  bench::BenchState& b = *a.bench;
  ASSERT_TRUE(b.job) << a.status;
  ASSERT_TRUE(b.job->design);
  EXPECT_EQ(b.job->design->name, "Bastion");
  // Its full report comes in as a finished run's does.
  const std::shared_ptr<const sim::Blueprint> measured = b.job->design;
  const std::uint64_t run = b.job->run;
  b.job.reset();
  sim::benchmark::TankReport report;
  report.name = measured->name;
  report.level = sim::benchmark::Level::Full;
  b.accept(bench::Outcome{bench::Outcome::Tank{std::move(report)}}, measured, false, run);
  b.auto_forced = true;
  b.changed_at = bench::Clock::now() - std::chrono::seconds(3);
  for (int i = 0; i < 3; ++i) f.frame();
  spots::record(false);

  ASSERT_TRUE(b.window_open);
  EXPECT_FALSE(b.job) << "nothing left to run";
  ASSERT_TRUE(b.indicator());
  EXPECT_EQ(b.indicator()->text(), "benchmark: up to date (full)");
  std::string shown;
  for (const drawn_text::Run& r : drawn_text::runs()) shown += r.text + "\n";
  EXPECT_EQ(shown.find("Out of date"), std::string::npos) << shown;
  EXPECT_NE(shown.find("benchmark: up to date (full)"), std::string::npos) << shown;
}

}  // namespace client::bench_frame_test

namespace client::bench_frame_test {

// The casemate benchmarked twice, then the armoured car loaded and
// benchmarked: while its run comes in, the Summary's "Last run" column
// compared it with the casemate's figures ("43 % (worse)") and went back
// to "–" when the run ended. It is the car's first run: "–" all through.
TEST(BenchFrame, ARunOfAnotherDesignIsNotComparedWithTheLast) {
  sim::benchmark::learn(bench::fixtures::stand_in_memory());
  AppFrames f;
  TavroselApp& a = *f.app;
  a.bench->worker_program = bench::fixtures::program;
  f.frame();
  bench::BenchState& b = *a.bench;
  const std::string casemate = a.editor.design.name;
  for (const sim::benchmark::Level level : {sim::benchmark::Level::Quick, sim::benchmark::Level::Full}) {
    sim::benchmark::TankReport r;
    r.name = casemate;
    r.price = 4321.0;
    r.level = level;
    b.accept(bench::Outcome{bench::Outcome::Tank{std::move(r)}}, std::make_shared<const sim::Blueprint>(a.editor.design),
             false, b.last_run + 1);
    b.last_run += 1;
  }
  b.tank_tab = bench::TankTab::Summary;
  // Whether the casemate's price shows in the window: in the Last run
  // column as "4,321 cr (same)" beside its own, or anywhere beside the car's.
  const auto shown = [&](const char* text) {
    for (int i = 0; i < 2; ++i) f.frame();
    EXPECT_TRUE(drawn_text::find("Last run"));
    return drawn_text::find(text).has_value();
  };
  EXPECT_TRUE(shown("4,321 cr (same)")) << "the casemate's second run beside its first";

  a.load_sample(Sample::ArmouredCar);
  f.frame();
  ASSERT_NE(a.editor.design.name, casemate);
  // The tab row, which must not move when the progress bar comes.
  const auto tabs_at = [] {
    const auto tab = drawn_text::find("Resistance rose");
    EXPECT_TRUE(tab);
    return tab ? tab->y0 : 0.0f;
  };
  const float tabs = tabs_at();
  ASSERT_TRUE(hover_top_bar(f, "Benchmark"));
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  f.frame({ButtonEvent{Button::Primary, false, {}}});
  ASSERT_TRUE(b.job) << a.status;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (b.job && !b.live_report().second && std::chrono::steady_clock::now() < give_up) {
    f.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(b.job) << "the run ended before its report came in: " << b.status;
  const std::shared_ptr<const sim::benchmark::TankReport> live = b.live_report().second;
  ASSERT_TRUE(live);
  EXPECT_EQ(live->name, a.editor.design.name);
  EXPECT_FALSE(b.last_run_for(*live));
  EXPECT_FALSE(shown("4,321")) << "the car coming in, beside the casemate's figures";
  ASSERT_TRUE(drawn_text::find("Benchmarking"));
  EXPECT_EQ(tabs_at(), tabs) << "the tabs where they stood before the run";
  b.job.reset();
}

}  // namespace client::bench_frame_test

namespace client::bench_frame_test {

// Figures held of one design, then another design loaded: the indicator
// and the report say the design shown has not been benchmarked, where they
// said "out of date" of a design never run; an edit of the design run is
// out of date, and so is it again once the load is undone.
TEST(BenchFrame, AnotherDesignLoadedIsNotRunWhereAnEditIsOutOfDate) {
  AppFrames f;
  TavroselApp& a = *f.app;
  a.load_sample(Sample::CasemateTank);
  f.frame();
  bench::BenchState& b = *a.bench;
  auto report = std::make_shared<sim::benchmark::TankReport>();
  report->name = a.editor.design.name;
  b.tank_report = report;
  b.report_design = std::make_shared<const sim::Blueprint>(a.editor.design);
  b.report_lineage = a.editor.lineage;
  b.window_open = true;
  const auto shown = [&] {
    f.frame();
    f.frame();
    const std::optional<bench::Indicator> i = b.indicator();
    return i ? i->text() : std::string("none");
  };
  EXPECT_EQ(shown(), "benchmark: up to date");
  sim::Blueprint edited = a.editor.design;
  edited.scrap += 20.0;
  ASSERT_TRUE(a.editor.commit(std::move(edited)));
  EXPECT_EQ(shown(), "benchmark: out of date");
  EXPECT_TRUE(drawn_text::find("Out of date: these figures"));
  a.load_sample(Sample::WedgeTank);
  EXPECT_EQ(shown(), "benchmark: not run for this design");
  EXPECT_FALSE(drawn_text::find("Out of date: these figures"));
  EXPECT_TRUE(drawn_text::find("Not this design's"));
  a.undo();
  EXPECT_EQ(shown(), "benchmark: out of date");
}

}  // namespace client::bench_frame_test
