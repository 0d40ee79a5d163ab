// The heads-up display's layout of a crowded frame: forty wants spread over
// the anchors, each offering three forms, on a 1280 × 760 view, so that the
// shrinking passes run; and one whole drive view's pieces built and painted
// into a recording painter, without and with the hit preview showing a
// picture of three hits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <numbers>

#include "client/hud/hit_scenes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/ui/hud_layout.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/hud/hit_piece.hpp"
#include "client/range/hit_preview.hpp"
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

// Three rounds into the hulk, which turns broadside 22 m ahead; the picture
// held after its play, as the hit scenes hold it.
client::DriveState hit_drive(const sim::Vehicle& vehicle) {
  client::DriveState drive = client::DriveState::test_drive(vehicle, std::nullopt);
  drive.quieten();
  drive.world->units[drive.shown_unit()].pose = {{0, 0}, 0};
  for (sim::Unit& u : drive.world->units)
    if (u.name == "Target hulk") u.pose = {{22, 0}, std::numbers::pi / 2 + 0.15};
  for (const double y : {0.3, -0.6, 0.8}) client::hit_scenes::fire_until_hit(drive, "75 mm AP", y);
  drive.paused = true;
  client::hit_preview::PLAYHEAD = 1'000'000.0;
  client::hit_preview::INPUT = client::hit_preview::PanelInput{};
  return drive;
}

// Argument 1: the preview shows its picture; 0: the same drive with the
// preview turned off, for the difference.
void BM_DriveViewWithHitPreview(benchmark::State& state) {
  namespace hp = client::hit_preview;
  const sim::Vehicle vehicle = sim::samples::casemate_tank().compile_vehicle();
  client::DriveState drive = hit_drive(vehicle);
  const hp::HitPreviewMode mode = hp::MODE;
  if (state.range(0) == 0) hp::MODE = hp::HitPreviewMode::Off;
  client::painter::RecordingPainter painter;
  const Rect screen{0, 0, 1280, 760};
  for (auto _ : state) {
    painter.clear();
    benchmark::DoNotOptimize(client::hud::draw_hud_with(painter, screen, drive, {std::nullopt, Density::Full}));
  }
  state.counters["hits"] = drive.preview->current ? static_cast<double>(drive.preview->current->hits.size()) : 0.0;
  hp::MODE = mode;
}
BENCHMARK(BM_DriveViewWithHitPreview)->Arg(0)->Arg(1);

// The preview's part of every frame once the hits are taken in.
void BM_HitPreviewUpdate(benchmark::State& state) {
  const sim::Vehicle vehicle = sim::samples::casemate_tank().compile_vehicle();
  client::DriveState drive = hit_drive(vehicle);
  for (auto _ : state) client::hit_preview::update(drive);
}
BENCHMARK(BM_HitPreviewUpdate);

}  // namespace
