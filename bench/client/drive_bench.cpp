// The drive's costs:
// - the fog of war of 16 viewers of one team on Crossroads, every one of
//   them 1.5 m further on each frame (so that every view is computed again
//   and the mask made again), at 1 and at 32 points a metre on a canvas of
//   1070 by 740 points;
// - a test drive of the casemate tank in the proving ground for 60 s of
//   battle time, driving ahead with its gun laid on the enemy casemate and
//   the fire held, the enemy's gun answering: ticks a second of the whole
//   drive step (the player's controls, the world's step, the recording with
//   its checksums), and the same without the recording.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "client/drive/drive_state.hpp"
#include "client/drive/fog_ui.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/recordings/drive_tape.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace client;

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

// Sixteen viewers of team 0 on a ring of 60 m round the middle of Crossroads.
DriveState viewers() {
  sim::World w = sim::World::from_map(sim::maps::crossroads(), 1);
  w.units.clear();
  for (int i = 0; i < 16; ++i) {
    const double a = 2.0 * M_PI * i / 16.0;
    w.add_unit(sim::Unit("viewer", 0, sim::Brain{sim::Brain::Dummy{}}, casemate(),
                         sim::Pose{{60.0 * std::cos(a), 60.0 * std::sin(a)}, a}));
  }
  w.vision = sim::Vision{};
  return DriveState::remote(std::move(w), 0);
}

void BM_FogSixteenMovingViewers(benchmark::State& state) {
  const double ppm = static_cast<double>(state.range(0));
  DriveState d = viewers();
  if (d.world->obstacles.empty()) state.SkipWithError("no obstacles");
  fog_ui::reset_cache();
  painter::RecordingPainter p;
  const drive_ui::ScreenRect screen{290, 40, 1360, 780};
  const drive_ui::WorldToScreen view{{825, 410}, ppm};
  double step = 1.5;
  std::size_t computed = 0, frames = 0;
  for (auto _ : state) {
    for (sim::Unit& u : d.world->units) u.pose.pos.x += step;
    step = -step;
    p.clear();
    fog_ui::draw_fog(p, screen, view, d);
    computed += fog_ui::last_report().computed;
    ++frames;
    benchmark::DoNotOptimize(p.primitives.data());
  }
  const fog_ui::Report& r = fog_ui::last_report();
  state.counters["views_a_frame"] = static_cast<double>(computed) / static_cast<double>(frames ? frames : 1);
  state.counters["cell_m"] = r.cell;
  state.counters["cells"] = static_cast<double>(r.width) * r.height;
  fog_ui::reset_cache();
}
BENCHMARK(BM_FogSixteenMovingViewers)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

void drive_60s(benchmark::State& state, bool recorded) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrosel-drive-bench";
  std::uint64_t ticks = 0, shots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::optional<TapeSetup> tape;
    if (recorded)
      tape = TapeSetup{dir, remembered::Retention::all(), "casemate tank", sim::samples::casemate_tank().to_json()};
    std::optional<DriveState> d;
    d.emplace(DriveState::test_drive(casemate(), std::move(tape)));
    if (recorded && !d->tape) state.SkipWithError("no recording");
    std::optional<std::size_t> enemy;
    for (std::size_t i = 0; i < d->world->units.size(); ++i)
      if (d->world->units[i].name == "Enemy casemate") enemy = i;
    if (!enemy) state.SkipWithError("no enemy casemate");
    d->forward = true;
    d->fire = true;
    state.ResumeTiming();
    for (int t = 0; t < 3600; ++t) {
      if (enemy) d->aim = d->world->units[*enemy].pose.pos;
      d->tick();
    }
    state.PauseTiming();
    ticks += d->world->tick;
    shots += d->world->shots_fired;
    d.reset();  // the recording is finished here, untimed
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["shots"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
}
void BM_DriveCasemateSixtySeconds(benchmark::State& state) { drive_60s(state, true); }
void BM_DriveCasemateSixtySecondsUnrecorded(benchmark::State& state) { drive_60s(state, false); }
BENCHMARK(BM_DriveCasemateSixtySeconds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveCasemateSixtySecondsUnrecorded)->Unit(benchmark::kMillisecond);

}  // namespace
