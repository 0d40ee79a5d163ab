// One headless Design frame of the rail-fed casemate with the Automation
// window open on its first rail (and its first gun's chains unfolded), the
// Crew and the Fuel and ammunition windows beside it: the interface pass,
// with the window's lists, the rail's stop labels, every gun's supply rows,
// the crew's stations and the racks' loadouts, and the render step. Nothing
// changes between frames, so the windows read the layout the frame copied
// once.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"

namespace {

using namespace client;

void BM_AutomationWindowFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-automation-frame-bench";
  app::TavroselApp a(shot, folder);
  a.load_sample(Sample::RailCasemate);
  if (!a.editor.design.rails.empty()) a.editor.select_picked(Picked::of(Picked::Kind::Rail, 0));
  a.designer.automation_panel.shown_chains = {0};
  a.designer.windows.show("automation");
  a.designer.windows.show("crew");
  a.designer.windows.show("stores");
  auto frame = [&](Shell& s) {
    a.ui(s);
    shell.picture_requests.clear();
  };
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, frame);
  const std::uint64_t revision = a.editor.revision;
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  state.counters["builds"] = static_cast<double>(a.editor.revision - revision);
  state.counters["windows_open"] =
      static_cast<double>(a.designer.windows.is_open("automation") + a.designer.windows.is_open("crew") + a.designer.windows.is_open("stores"));
}
BENCHMARK(BM_AutomationWindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
