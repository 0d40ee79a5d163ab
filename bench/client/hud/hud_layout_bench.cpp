// The heads-up display's layout of a crowded frame: forty wants spread over
// the anchors, each offering three forms, on a 1280 × 760 view, so that the
// shrinking passes run; and one whole drive view's pieces built and painted
// into a recording painter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/hud/hud_layout.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace client::hud_layout;

std::vector<Want> forty_wants() {
  std::vector<Want> wants;
  for (int i = 0; i < 40; ++i) {
    Want w;
    w.name = "piece " + std::to_string(i);
    w.anchor = static_cast<Anchor>(i % 8);
    w.priority = static_cast<std::uint8_t>(20 + (i * 37) % 200);
    const float s = 1.0f + static_cast<float>(i % 5) * 0.25f;
    w.offer(Form::Full, {220 * s, 120 * s});
    w.offer(Form::Medium, {180 * s, 60 * s});
    w.offer(Form::Small, {120 * s, 23});
    wants.push_back(std::move(w));
  }
  return wants;
}

void BM_LayoutFortyWants(benchmark::State& state) {
  const std::vector<Want> wants = forty_wants();
  const Rect screen{0, 0, 1280, 760};
  for (auto _ : state) benchmark::DoNotOptimize(layout(screen, wants));
}
BENCHMARK(BM_LayoutFortyWants);

void BM_DriveViewPieces(benchmark::State& state) {
  const sim::Vehicle vehicle = sim::samples::casemate_tank().compile_vehicle();
  client::DriveState drive = client::DriveState::test_drive(vehicle, std::nullopt);
  drive.stage_damage();
  client::painter::RecordingPainter painter;
  const Rect screen{0, 0, 1280, 760};
  for (auto _ : state) {
    painter.clear();
    benchmark::DoNotOptimize(client::hud::draw_hud_with(painter, screen, drive, {std::nullopt, Density::Full}));
  }
}
BENCHMARK(BM_DriveViewPieces);

}  // namespace
