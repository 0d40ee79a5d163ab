// One headless frame of the Design workplace on the casemate tank, as the
// game draws it: the interface pass (keys, shortcuts, the bars, the tool
// strip, the canvas with the grid, the fills, the lines and the mounts, the
// windows pass) and the render step that merges the layers into draw data.
// Nothing changes between frames, so no design is built and none priced.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"

namespace {

using namespace client;

void BM_DesignFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  // A picture run's object (nothing written), in a folder with no settings.
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-app-frame-bench";
  app::TavroselApp a(shot, folder);
  auto frame = [&](Shell& s) {
    a.ui(s);
    // The picture's request and the window commands go nowhere.
    shell.picture_requests.clear();
  };
  for (int i = 0; i < 30; ++i) shell.pass(1.0f / 60.0f, frame);
  const std::uint64_t revision = a.editor.revision, priced = a.price.priced;
  const FrameFigures f = measure_frames(state, shell, frame);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  // Frames without a change: no build, no price.
  state.counters["builds"] = static_cast<double>(a.editor.revision - revision + (a.price.priced - priced));
}
BENCHMARK(BM_DesignFrame)->Unit(benchmark::kMillisecond);

}  // namespace
