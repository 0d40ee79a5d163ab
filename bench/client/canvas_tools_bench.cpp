// The canvas tools' costs on the casemate tank:
// - one step of a part drag through the whole headless frame (the pointer
//   move, the dispatch, writing the part, the edit and its build, the
//   drawing and the render step), median and worst;
// - one step of a resize drag (`resize_move`: up to ten candidate designs
//   built and judged), median and worst;
// - a whole 50-step drag, press to release, through headless frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "client/workplace/view.hpp"
#include "sim/design/samples.hpp"

namespace {

using namespace client;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

void figures(benchmark::State& state, std::vector<double> times) {
  if (times.empty()) return;
  std::ranges::sort(times);
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["worst_ms"] = times.back();
}

// The casemate in the Design workplace with its first fuel tank selected.
struct Workplace {
  HeadlessShell shell{1360, 820};
  std::optional<app::TavroselApp> app;
  sim::Vec2 tank;

  Workplace() {
    ImGui::SetCurrentContext(shell.context());
    app.emplace(std::nullopt, std::filesystem::temp_directory_path() / "tavrosel-canvas-tools-bench");
    // Each step's compile on its frame, as these figures have always been
    // taken (sample_load_bench measures the game's compile off the frame).
    app->compiles.synchronous = true;
    frame({});
    tank = app->editor.design.tanks.at(0).pos;
  }
  void frame(std::vector<InputEvent> events) {
    shell.pass(time, 1.0f / 60.0f, events, [&](Shell& s) { app->ui(s); });
    shell.picture_requests.clear();
    time += 1.0 / 60.0;
  }
  sim::Vec2 screen(sim::Vec2 w) const { return workplace::to_screen(app->view, w); }
  void press_at(sim::Vec2 s) {
    frame({PointerMove{static_cast<float>(s.x), static_cast<float>(s.y)}, ButtonEvent{Button::Primary, true, {}}});
  }
  void move_to(sim::Vec2 s) { frame({PointerMove{static_cast<float>(s.x), static_cast<float>(s.y)}}); }
  void release() {
    frame({ButtonEvent{Button::Primary, false, {}}});
    frame({});
  }
  double time = 0;
};

void BM_DragStepFrame(benchmark::State& state) {
  Workplace w;
  const sim::Vec2 s = w.screen(w.tank);
  w.press_at(s);
  const std::uint64_t revision = w.app->editor.revision;
  std::vector<double> times;
  int k = 0;
  for (auto _ : state) {
    // Back and forth by 10 and 20 points: every step moves the tank.
    const double dx = 10.0 * (1 + (k++ % 2));
    const auto t0 = clock_type::now();
    w.move_to({s.x + dx, s.y});
    times.push_back(ms_since(t0));
  }
  state.counters["builds_per_step"] =
      static_cast<double>(w.app->editor.revision - revision) / static_cast<double>(state.iterations());
  w.release();
  figures(state, std::move(times));
}
BENCHMARK(BM_DragStepFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

// Arg 0: snapped to the grid, as a drag goes; 1: Shift held, every step a
// new size; 2: Shift held and out far past the hull's wall, every step a
// stop found by bisection.
void BM_ResizeMove(benchmark::State& state) {
  EditorState e(sim::samples::casemate_tank());
  e.select_picked(Picked::of(Picked::Kind::Tank, 0));
  const double ppm = 40.0;
  const auto handles = e.size_handles(ppm);
  const auto edge = std::ranges::find_if(handles->handles, [](const auto& h) { return h.first == SizeHandle::box(1, 0); });
  const sim::Vec2 from = edge->second;
  const sim::Vec2 axis = handles->axis_u;
  std::vector<double> times;
  int step = 0, stops = 0;
  bool open = false;
  const DragKeys keys{1.0 / ppm, false, state.range(0) >= 1, false};
  const double stride = state.range(0) == 2 ? 0.1 : 0.015;
  const std::uint64_t revision = e.revision;
  for (auto _ : state) {
    if (!open) {
      state.PauseTiming();
      e.begin_resize(edge->first, from);
      open = true;
      state.ResumeTiming();
    }
    // Out by a grid step and a half a step, 40 steps, then back to the start:
    // every step a state the drag has not judged yet.
    const sim::Vec2 to = from + axis * (stride * (1 + step % 40));
    const auto t0 = clock_type::now();
    benchmark::DoNotOptimize(e.resize_move(to, keys));
    times.push_back(ms_since(t0));
    if (e.resize_drag && e.resize_drag->stop_note) ++stops;
    if (++step % 40 == 0) {
      state.PauseTiming();
      e.cancel_move();
      open = false;
      state.ResumeTiming();
    }
  }
  state.counters["stopped_steps"] = static_cast<double>(stops);
  state.counters["changed_per_step"] =
      static_cast<double>(e.revision - revision) / static_cast<double>(state.iterations());
  figures(state, std::move(times));
}
BENCHMARK(BM_ResizeMove)->Unit(benchmark::kMillisecond)->Iterations(120)->Arg(0)->Arg(1)->Arg(2);

void BM_FiftyStepDrag(benchmark::State& state) {
  Workplace w;
  const sim::Blueprint start = w.app->editor.design;
  for (auto _ : state) {
    const sim::Vec2 s = w.screen(w.tank);
    w.press_at(s);
    for (int i = 1; i <= 50; ++i) w.move_to({s.x + 2.0 * i, s.y + (i % 5)});
    w.release();
    state.PauseTiming();
    w.app->undo();
    w.frame({});
    state.ResumeTiming();
  }
  state.counters["steps"] = 50;
}
BENCHMARK(BM_FiftyStepDrag)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
