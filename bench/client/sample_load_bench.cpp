// The frame that loads a sample of the Samples menu, through the headless
// shell as the game draws it: the load (a replacement, as the menu's item
// does it) and the rest of that frame, then the frames after it until the
// designer has settled (the compile, the layouts and the offers of the
// windows in). The benchmark's time is the load frame's; `after_ms` is the
// worst frame after it, `frames` how many it took to settle. The threads
// run as in the game (no synchronous switch), one repetition loading the
// plate first, untimed, so each load replaces another design.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "client/app/app.hpp"
#include "client/editor/samples.hpp"
#include "client/platform/shell.hpp"
#include "sim/roster/stock_design.hpp"

namespace sample_load {

using namespace ::client;

struct Game {
  HeadlessShell shell{1360, 820};
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavrosel-sample-load-bench";
  std::optional<app::TavroselApp> app;

  Game() {
    ImGui::SetCurrentContext(shell.context());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    app.emplace(std::nullopt, folder);
    // The player closed the tutorial on an earlier run.
    app->tutorial.open = app->tutorial.save_pending = false;
    app->tutorial.progress.introduced = app->tutorial.progress.dismissed = true;
    // As the game's window does as it opens.
    app->build_samples_ahead();
  }
  ~Game() {
    app.reset();
    std::filesystem::remove_all(folder);
  }
  double frame(const std::function<void()>& before = {}) {
    shell.repaint_requested = false;
    const auto p = shell.pass(1.0f / 60.0f, [&](Shell& s) {
      if (before) before();
      app->ui(s);
    });
    shell.picture_requests.clear();
    return p.update_ms;
  }
  // Frames until one asks for no other (what is being worked out has come
  // in); the worst of them and how many.
  // During a drag (`compile_only`) until the compile is in: the price
  // waits for the drag's end, and asks for frame after frame meanwhile.
  std::pair<double, int> settle(bool compile_only = false) {
    double worst = 0;
    int frames = 0;
    do {
      worst = std::max(worst, frame());
      ++frames;
    } while (((shell.repaint_requested && !compile_only) || app->editor.compile_pending()) && frames < 2000);
    return {worst, frames};
  }
};

void BM_LoadSample(benchmark::State& state, Sample sample) {
  Game g;
  (void)g.settle();
  double after = 0, frames = 0;
  for (auto _ : state) {
    (void)g.frame([&] { g.app->load_sample(Sample::Plate); });
    (void)g.settle();
    const double load = g.frame([&] { g.app->load_sample(sample); });
    const auto [worst, n] = g.settle();
    state.SetIterationTime(load / 1000.0);
    after = std::max(after, worst);
    frames += n;
  }
  state.counters["after_ms"] = after;
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
}

// An edit of the Behemoth, a frame each: a step of a rack's drag (the
// rack moved along, `apply_edit` with the interaction open, which never
// waits for its compile), or the same move committed as one step (which
// waits: its turn note reads the compile after it). The time is the frame
// of the edit; `after_ms` the worst frame until the designer settled.
void BM_EditBehemoth(benchmark::State& state) {
  const bool drag = state.range(0) == 1;
  Game g;
  (void)g.frame([&] { g.app->load_sample(sim::StockDesign::Battleship); });
  (void)g.settle();
  EditorState& e = g.app->editor;
  // The drag stays open between its frames, as under a held button.
  g.app->scene_holds_drag = drag;
  double after = 0;
  int step = 0;
  for (auto _ : state) {
    const double load = g.frame([&] {
      sim::Blueprint next = e.design;
      next.racks[0].pos.x += (++step % 2 == 1) ? 0.1 : -0.1;
      if (drag) {
        if (!e.drag_start) e.drag_start = e.design;
        (void)e.apply_edit(std::move(next));
      } else {
        (void)e.commit(std::move(next));
      }
    });
    const auto [worst, n] = g.settle(drag);
    state.SetIterationTime(load / 1000.0);
    after = std::max(after, worst);
  }
  state.counters["after_ms"] = after;
}
BENCHMARK(BM_EditBehemoth)->Arg(1)->Arg(0)->ArgNames({"drag"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

const bool registered = [] {
  for (const Sample s : menu_samples())
    benchmark::RegisterBenchmark(("BM_LoadSample/" + label(s)).c_str(), BM_LoadSample, s)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  return true;
}();

}  // namespace sample_load
