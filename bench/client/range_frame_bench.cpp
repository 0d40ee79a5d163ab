// The firing range while a large shot plays back, and the hit preview
// taking a burst of hits.
//
// BM_RangeClusterFrame: one headless frame of the Range workplace on the
// casemate tank, as the game draws it, during the play-back of a
// cluster shot of 20,000 projectiles (each a burst fragment with two trace
// segments and an end event, fanned out from a burst 4 m in front of the
// hull), at 12.5 ms, with the fragments in flight: the panels, the timeline bar, the Last shot log of 20,000 lines
// (clipped), the canvas with the design and the traces drawn up to the
// playhead, and the render step. The playhead is put back every frame so
// that each frame draws the same moment.
//
// BM_HitPreviewUpdate24: `HitPreview::update` on a world whose reports hold
// 24 new hits of the player on one enemy, 0.1 s apart: one picture of 24
// hits with their timelines and the enemy's geometry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench/client/frame_bench.hpp"
#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "client/range/hit_preview.hpp"
#include "client/range/range.hpp"
#include "tests/sim/world/world_fixtures.hpp"
#include "sim/core/angles.hpp"

namespace {

using namespace client;

sim::ShotResult cluster_shot(std::uint32_t fragments) {
  sim::ShotResult r;
  const sim::Vec2 burst{4.0, 0.0};
  // The carrier's own flight from the gun to the burst.
  sim::TraceSegment carrier;
  carrier.projectile = 0;
  carrier.a = {12.0, 0.0};
  carrier.b = burst;
  carrier.t0 = 0.0;
  carrier.t1 = 0.01;
  carrier.speed0 = carrier.speed1 = 800.0;
  carrier.mass = 6.8;
  r.segments.push_back(carrier);
  sim::Event burst_event;
  burst_event.time = 0.01;
  burst_event.pos = burst;
  burst_event.event = sim::EventKind{sim::EventKind::Spent{}};
  r.events.push_back(burst_event);
  for (std::uint32_t i = 1; i <= fragments; ++i) {
    const double angle = sim::two_pi * i / fragments;
    const sim::Vec2 dir{std::cos(angle), std::sin(angle)};
    const double reach = 1.5 + 2.5 * ((i * 2654435761u) % 1000) / 1000.0;
    const double speed = 900.0 + (i % 300);
    sim::Vec2 p = burst;
    double t = 0.01;
    for (int k = 0; k < 2; ++k) {
      sim::TraceSegment s;
      s.projectile = i;
      s.kind = sim::ProjectileKind::Fragment;
      s.generation = 1;
      s.a = p;
      s.b = {p.x + dir.x * reach / 2, p.y + dir.y * reach / 2};
      s.t0 = t;
      s.t1 = t + reach / 2 / speed;
      s.speed0 = speed * (1.0 - 0.2 * k);
      s.speed1 = speed * (0.8 - 0.2 * k);
      s.mass = 0.01;
      if (k == 1) s.medium = sim::MaterialId{1};
      r.segments.push_back(s);
      p = s.b;
      t = s.t1;
    }
    sim::Event e;
    e.time = t;
    e.pos = p;
    e.projectile = i;
    e.kind = sim::ProjectileKind::Fragment;
    e.generation = 1;
    e.event = sim::EventKind{sim::EventKind::Spent{}};
    r.events.push_back(e);
  }
  r.projectiles = fragments + 1;
  return r;
}

void BM_RangeClusterFrame(benchmark::State& state) {
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  app::Screenshot shot;
  shot.file = std::filesystem::temp_directory_path() / "tavrosel-bench-unused.png";
  const auto folder = std::filesystem::temp_directory_path() / "tavrosel-range-frame-bench";
  app::TavroselApp a(shot, folder);
  auto frame = [&](Shell& s) {
    a.ui(s);
    shell.picture_requests.clear();
  };
  for (int i = 0; i < 5; ++i) shell.pass(1.0f / 60.0f, frame);
  a.mode = app::Mode::Range;
  a.range.shots.emplace_back("cluster", cluster_shot(20000), std::vector<sim::Pose>{},
                             a.editor.compiled.vehicle.hull.table.materials, 1);
  // Between the burst (0.01 s) and the fragments' ends (0.0117 to 0.0144 s).
  const double middle = 0.0125;
  auto playing = [&](Shell& s) {
    a.range.time = middle;
    a.range.playing = true;
    frame(s);
  };
  for (int i = 0; i < 5; ++i) shell.pass(1.0f / 60.0f, playing);
  const FrameFigures f = measure_frames(state, shell, playing);
  state.counters["update_ms"] = f.update_ms;
  state.counters["tess_ms"] = f.tess_ms;
  state.counters["vertices"] = static_cast<double>(f.vertices);
  state.counters["segments"] = static_cast<double>(a.range.shots.back().result.segments.size());
}
BENCHMARK(BM_RangeClusterFrame)->Unit(benchmark::kMillisecond);

void BM_HitPreviewUpdate24(benchmark::State& state) {
  sim::World w = sim::test::square();
  w.add_unit(sim::test::manned("player", 0, sim::Brain{sim::Brain::Player{}}, sim::test::light_tank(),
                               sim::Pose{{0, 0}, 0}));
  w.add_unit(sim::test::manned("enemy", 1, sim::Brain{sim::Brain::Hunter{}}, sim::test::casemate(),
                               sim::Pose{{30, 0}, 0}));
  namespace hr = sim::hit_report;
  for (int k = 0; k < 24; ++k) {
    sim::HitReport r;
    r.tick = static_cast<std::uint64_t>(k + 1);
    r.time = 10.0 + 0.1 * k;
    r.shooter = 0;
    r.target = 1;
    r.design = w.units[1].vehicle.name;
    r.shell = "75 mm APHE";
    r.mount_angles.assign(w.units[1].vehicle.mounts.size(), 0.0);
    hr::HitPath path;
    path.name = r.shell;
    path.outcome = hr::Outcome::Penetrated;
    const double y = -1.0 + 0.08 * k;
    path.pieces = {{{27.0, y}, {28.5, y}, false}, {{28.5, y}, {28.6, y}, true}, {{28.6, y}, {30.5, y}, false}};
    path.times = {{0.0, 0.002}, {0.002, 0.0021}, {0.0021, 0.004}};
    hr::Stage stage;
    stage.part = sim::Part{sim::Part::Hull{}};
    stage.material = "steel";
    stage.cut = stage.thickness = 0.05;
    stage.could_pierce.m = 0.1;
    stage.result = hr::StageResult{hr::StageResult::Pierced{}};
    stage.time = 0.002;
    path.stages = {stage};
    r.paths = {path};
    r.parts = {{sim::Part{sim::Part::Hull{}}, "the hull", 0.05, false, 0.002}};
    r.outcome = hr::Outcome::Penetrated;
    w.reports.push_back(std::move(r));
  }
  w.time = 12.5;
  hit_preview::Sight sight;
  sight.world = &w;
  sight.viewer = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    hit_preview::HitPreview preview;
    preview.update(sight);
    hits = preview.current ? preview.current->hits.size() : 0;
    benchmark::DoNotOptimize(preview.current);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_HitPreviewUpdate24)->Unit(benchmark::kMicrosecond);

}  // namespace
