// One step of a selection drag on a sketched, painted lattice of 20 by 10
// cells (430 lines, 200 faces, every line kept horizontal or vertical),
// its left half selected: `Plan::apply` (the drawing moved and its paint
// carried over), `transfer_paint` alone, `settle_in` of the moved design,
// and the whole step through `drag_move` with `apply_edit` and the rebuild;
// the time of every step, its median and its worst.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "client/editor/editor_state.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "sim/design/design.hpp"

namespace {

using client::EditorState;
using sim::Vec2;

struct Times {
  std::vector<double> ms;
  std::chrono::steady_clock::time_point start;
  void begin() { start = std::chrono::steady_clock::now(); }
  void end() { ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()); }
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
  }
};

constexpr int across = 20, up = 10;
constexpr double cell = 0.25;

// The lattice: every cell side a line of its own, every cell painted, one
// material in two, every line held horizontal or vertical.
sim::Blueprint lattice() {
  sim::Blueprint d("lattice");
  std::uint32_t id = 1;
  const auto at = [](int i, int j) { return Vec2{(i - across / 2) * cell, (j - up / 2) * cell}; };
  for (int j = 0; j <= up; ++j)
    for (int i = 0; i < across; ++i) {
      d.lines.push_back({at(i, j), at(i + 1, j), id});
      d.sketch.constraints.push_back({sim::Constraint::Horizontal{sim::PointRef::start(id), sim::PointRef::end(id)}});
      ++id;
    }
  for (int i = 0; i <= across; ++i)
    for (int j = 0; j < up; ++j) {
      d.lines.push_back({at(i, j), at(i, j + 1), id});
      d.sketch.constraints.push_back({sim::Constraint::Vertical{sim::PointRef::start(id), sim::PointRef::end(id)}});
      ++id;
    }
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < up; ++j)
      d.paints.push_back({at(i, j) + Vec2{cell / 2, cell / 2}, sim::MaterialId{static_cast<std::uint16_t>(1 + (i + j) % 2)}});
  return d;
}

// The left half selected, as a box would take it.
EditorState selected() {
  EditorState e(lattice());
  e.select_in_rect({-across * cell / 2 - 0.01, -up * cell / 2 - 0.01}, {-0.01, up * cell / 2 + 0.01}, false);
  return e;
}

// The motion of step k: there and back by up to 12 cm, a new one each step.
client::Affine motion(int k) {
  const double dx = 0.005 * ((k % 48) < 24 ? (k % 24) + 1 : 24 - (k % 24));
  return client::Affine::translation({dx, 0.0});
}

void BM_PlanApply(benchmark::State& state) {
  EditorState e = selected();
  const auto plan = e.selection_plan(true);
  const sim::Blueprint start = e.design;
  Times t;
  int k = 0;
  for (auto _ : state) {
    t.begin();
    sim::Blueprint next = plan->apply(start, motion(k++));
    t.end();
    benchmark::DoNotOptimize(next);
  }
  state.counters["lines"] = static_cast<double>(start.lines.size());
  state.counters["selected"] = static_cast<double>(e.selection.lines.size());
  state.counters["regions"] = static_cast<double>(plan->regions.size());
  t.report(state);
}
BENCHMARK(BM_PlanApply)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_TransferPaint(benchmark::State& state) {
  EditorState e = selected();
  const auto plan = e.selection_plan(true);
  const sim::Blueprint start = e.design;
  // The moved drawing, and the faces as Plan::apply hands them over.
  Times t;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const client::Affine m = motion(k++);
    sim::Blueprint next = plan->apply(start, m);
    std::vector<client::select::Source> sources;
    for (const client::Region& r : plan->regions) {
      client::select::Source s{r.quads, r.material, static_cast<std::uint8_t>(r.motion == client::Motion::Stays ? 0 : 1)};
      if (r.motion != client::Motion::Stays)
        for (sim::Quad& q : s.quads)
          for (Vec2& c : q) c = m.apply(c);
      sources.push_back(std::move(s));
    }
    std::vector<sim::PaintMark> marks;
    for (const auto& [mark, mo] : plan->paints) marks.push_back({mo == client::Motion::Stays ? mark.at : m.apply(mark.at), mark.material});
    state.ResumeTiming();
    t.begin();
    auto painted = client::select::transfer_paint(sources, next.lines, next.arcs, marks);
    t.end();
    benchmark::DoNotOptimize(painted);
  }
  t.report(state);
}
BENCHMARK(BM_TransferPaint)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_SettleIn(benchmark::State& state) {
  EditorState e = selected();
  const auto plan = e.selection_plan(true);
  const sim::Blueprint start = e.design;
  Times t;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim::Blueprint next = plan->apply(start, motion(k++));
    state.ResumeTiming();
    t.begin();
    const auto settled = client::sketching::settle_in(next, client::Scope::hull(), start, &e.design);
    t.end();
    if (!settled) state.SkipWithError("the lattice did not settle");
  }
  state.counters["constraints"] = static_cast<double>(start.sketch.constraints.size());
  t.report(state);
}
BENCHMARK(BM_SettleIn)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
  EditorState e = selected();
  const Vec2 grab = e.design.lines[0].a;
  if (!e.grab_selection(grab)) {
    state.SkipWithError("nothing grabbed");
    return;
  }
  Times t;
  int k = 0;
  for (auto _ : state) {
    const client::Affine m = motion(k++);
    t.begin();
    e.drag_move(grab + m.offset, false);
    t.end();
  }
  e.end_move();
  state.counters["undo_steps"] = static_cast<double>(e.undo_stack.size());
  t.report(state);
}
BENCHMARK(BM_DragStep)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
