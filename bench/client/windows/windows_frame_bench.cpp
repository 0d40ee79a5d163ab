// One headless frame of the Design workplace on the Behemoth with the eight
// designer windows of the drawing and the figures open (Inspector, Design summary,
// Problems, Materials and paint, Mounts and guns with its first mount
// picked, Engines and running gear, Grid and view, Cost): the interface
// pass and the render step. Nothing changes between frames, so no design
// is built and none priced; the counters say so.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include <imgui_internal.h>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "sim/roster/designs.hpp"

namespace {

void BM_DesignFrameEveryWindowBehemoth(benchmark::State& state) {
  client::HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  // A picture run's object (nothing written), in a folder with no settings.
  client::app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-windows-frame-bench";
  client::app::TavroselApp a(shot, folder);
  a.replace_design(sim::roster::blueprint(sim::StockDesign::Battleship));
  if (!a.editor.design.mounts.empty()) a.editor.select_picked(client::Picked::of(client::Picked::Kind::Mount, 0));
  for (const char* id : {"inspector", "summary", "problems", "materials", "mounts", "engines", "view", "cost"})
    a.designer.windows.show(id);
  auto frame = [&](client::Shell& s) {
    a.ui(s);
    // The picture's request and the window commands go nowhere.
    shell.picture_requests.clear();
  };
  // Long enough for the layouts, the price and the server check to settle.
  for (int i = 0; i < 60; ++i) shell.pass(1.0f / 60.0f, frame);
  const std::uint64_t revision = a.editor.revision, priced = a.price.priced;
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  // The designer windows the last frame drew.
  int drawn = 0;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->WasActive && std::string_view(w->Name).find("##designer_window_") != std::string_view::npos &&
        std::string_view(w->Name).find('/') == std::string_view::npos)
      ++drawn;
  state.counters["windows"] = drawn;
  state.counters["builds"] = static_cast<double>(a.editor.revision - revision + (a.price.priced - priced));
}
BENCHMARK(BM_DesignFrameEveryWindowBehemoth)->Unit(benchmark::kMillisecond);

}  // namespace
