#pragma once
// The measured loop of the headless frame benchmarks: the interface pass and
// the render step of each frame, averaged, and the vertex count of the last.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "client/platform/shell.hpp"

struct FrameFigures {
  double update_ms = 0, tess_ms = 0;
  std::int64_t vertices = 0;
};

inline FrameFigures measure_frames(benchmark::State& state, client::HeadlessShell& shell,
                                   const std::function<void(client::Shell&)>& frame) {
  FrameFigures f;
  for (auto _ : state) {
    const auto p = shell.pass(1.0f / 60.0f, frame);
    f.update_ms += p.update_ms;
    f.tess_ms += p.tess_ms;
    f.vertices = p.draw_data->TotalVtxCount;
    benchmark::DoNotOptimize(p.draw_data);
  }
  const double n = static_cast<double>(state.iterations());
  f.update_ms /= n;
  f.tess_ms /= n;
  return f;
}
