// Fix all on the worst sample: the Behemoth with every rack loaded with a
// round too big for it, so that every rack needs an offer from a fresh
// editor state. Counters: the changes made, the compiles after repairs and
// the editor states built for rack offers. Then the designer's frames on
// that design with the Problems window open, from a change until the fix
// search's offers have all come.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <imgui.h>

#include "client/app/app.hpp"
#include "client/platform/shell.hpp"

#include "client/editor/editor_state.hpp"
#include "client/editor/rack_fix.hpp"
#include "client/windows/problems.hpp"
#include "sim/design/design.hpp"
#include "sim/roster/designs.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace {

sim::Blueprint overloaded_behemoth() {
  sim::Blueprint d = sim::roster::blueprint(sim::StockDesign::Battleship);
  for (sim::AmmoRack& rack : d.racks) rack.load = {sim::RackLoad("152 mm HE", 2)};
  return d;
}

void FixAllOverloadedBehemoth(benchmark::State& state) {
  const sim::Blueprint design = overloaded_behemoth();
  const std::vector<sim::Issue> problems = design.compile_vehicle().issues;
  client::windows::FixAllReport report;
  for (auto _ : state) {
    sim::Blueprint work = design;
    report = client::windows::fix_all_design(work, problems);
    benchmark::DoNotOptimize(work);
  }
  state.counters["problems"] = static_cast<double>(problems.size());
  state.counters["changes"] = static_cast<double>(report.changes);
  state.counters["compiles"] = static_cast<double>(report.compiles);
  state.counters["editors"] = static_cast<double>(report.editors);
}
BENCHMARK(FixAllOverloadedBehemoth)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the Problems window asks of the editor once per revision: every
// problem's and warning's rack offers, on the Behemoth as it stands (0) and
// overloaded (1).
void RackOffersOfTheBehemoth(benchmark::State& state) {
  const client::EditorState editor(state.range(0) == 0 ? sim::roster::blueprint(sim::StockDesign::Battleship)
                                                       : overloaded_behemoth());
  std::size_t offers = 0;
  for (auto _ : state) {
    const client::EditorState fresh = editor;  // a copy has its own, empty cache
    const auto fixes = fresh.rack_fixes();
    offers = 0;
    for (const auto& list : fixes->problems) offers += list.size();
    for (const auto& list : fixes->warnings) offers += list.size();
  }
  state.counters["problems"] = static_cast<double>(editor.compiled.vehicle.issues.size());
  state.counters["warnings"] = static_cast<double>(editor.compiled.vehicle.warnings.size());
  state.counters["offers"] = static_cast<double>(offers);
}
BENCHMARK(RackOffersOfTheBehemoth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A change of the overloaded Behemoth (its first rack moved 5 cm, there and
// back) made in a headless frame with the Problems window open, then frames
// every 5 ms until the offers have all come and the crew layout is built. The
// time measured is the change's to the last of them; `worst_frame_ms` the
// longest frame of the interface thread among them (the change's own, with
// its compile, included).
void ProblemsFramesAfterAChange(benchmark::State& state) {
  client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  client::app::Screenshot shot;  // a picture run's object, nothing written
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  client::app::TavroselApp a(shot, std::filesystem::temp_directory_path() / "tavrosel-fix-search-bench");
  a.designer.fix_search.synchronous = false;  // as the game runs
  a.designer.layouts.synchronous = false;
  a.replace_design(overloaded_behemoth());
  a.designer.windows.show("problems");
  bool change = false;
  double shift = 0.05;
  auto frame = [&](client::Shell& s) {
    if (std::exchange(change, false)) {
      sim::Blueprint moved = a.editor.design;
      moved.racks.front().pos.x += shift;
      shift = -shift;
      a.editor.commit(std::move(moved));
    }
    a.ui(s);
    shell.picture_requests.clear();
  };
  auto until_offers = [&] {
    double worst = 0.0;
    std::size_t frames = 0;
    do {
      worst = std::max(worst, shell.pass(1.0f / 60.0f, frame).update_ms);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!(a.editor.rack_fixes_known() && a.editor.compiled.vehicle.crew_layout_cache->ready()) && frames < 20000);
    return std::pair(worst, frames);
  };
  until_offers();
  double worst = 0.0, frames = 0.0;
  for (auto _ : state) {
    change = true;
    const auto [w, n] = until_offers();
    worst = std::max(worst, w);
    frames += static_cast<double>(n);
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["problems"] = static_cast<double>(a.editor.compiled.vehicle.issues.size());
}
BENCHMARK(ProblemsFramesAfterAChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
