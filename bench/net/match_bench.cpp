// The match server's and the replay's hot paths: one step of a full match
// (16 players and 12 bots) with and without its recording; a recorded
// 2-minute match of 8 units verified by the replayer, beside the same
// records replayed without their checks; the admission of each sample design
// and of the worst designs a peer may send; and reading a 10-minute
// recording.
//
// The recordings are made once, by real matches written to files in the
// temporary directory, before the first benchmark that needs them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/net/bench_folder.hpp"
#include "bench/net/replay_pair.hpp"
#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/json.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"
#include "tests/sim/design/admission_designs.hpp"

namespace {

using namespace net;

const std::filesystem::path& temp_dir() {
  static const BenchFolder dir("tavrosel-match-bench");
  return dir.path;
}

const AcceptedDesign& sample(int which) {
  static const std::vector<AcceptedDesign> designs = [] {
    std::vector<AcceptedDesign> out;
    for (const sim::Blueprint& b : {sim::samples::casemate_tank(), sim::samples::light_tank(),
                                    sim::samples::armoured_car(), sim::samples::rail_casemate()})
      out.push_back(*check_design(b.to_json()));
    return out;
  }();
  return designs[static_cast<std::size_t>(which) % designs.size()];
}

// A Teams match on Crossroads with `humans` players driving scripted
// courses and `bots` bots; no limit ends it early unless `seconds` is set.
Game match(std::uint32_t humans, std::uint32_t bots, std::uint32_t seconds, std::optional<replay::Recorder> rec) {
  MatchSettings s;
  s.bots = bots;
  s.time_limit_s = seconds;
  s.score_limit = 0;
  std::vector<Entrant> entrants;
  for (std::uint32_t i = 0; i < humans; ++i)
    entrants.push_back(Entrant{sample(static_cast<int>(i)), "Player " + std::to_string(i + 1), i + 1, false,
                               static_cast<std::uint8_t>(i % 2)});
  for (std::uint32_t k = 0; k < bots; ++k)
    entrants.push_back(Entrant{sample(static_cast<int>(k)), "Bot " + std::to_string(k + 1), 100 + k, true,
                               static_cast<std::uint8_t>(k % 2)});
  auto g = Game::start(s, std::move(entrants), 20261217, std::move(rec), {});
  if (!g) std::abort();
  return std::move(*g);
}

// The players' scripted controls of this tick, changed every `every` ticks
// (every tick: each player's aim moves all the time, 16 controls lines a tick).
void drive(Game& g, std::uint32_t humans, std::uint64_t every = 1) {
  const std::uint64_t t = g.world->tick / every * every;
  for (std::uint32_t i = 0; i < humans; ++i) {
    sim::Controls c;
    c.throttle = (t + 97 * i) % 1200 < 700 ? 0.8 : -0.4;
    c.steer = ((t + 53 * i) / 240) % 2 == 0 ? 0.3 : -0.3;
    c.aim = sim::Vec2{i % 2 == 0 ? 60.0 : -60.0, static_cast<double>((t + 31 * i) % 400) / 10.0 - 20.0};
    c.fire = (t + 17 * i) % 240 < 30;
    g.set_controls(i + 1, c);
  }
}

// One step of 16 players and 12 bots, two matches from the same start side
// by side, one of them recorded to a file: each iteration steps both (in
// turn first), so that a machine whose load changes weighs on both alike.
// The players' controls change every tick (each player's aim moves all the
// time: 16 controls lines a tick) or 10 times a second.
void BM_GameStepRecordedBeside(benchmark::State& state) {
  const auto every = static_cast<std::uint64_t>(state.range(0));
  Game bare = match(16, 12, 0, std::nullopt);
  Game recorded = match(16, 12, 0, *replay::Recorder::create(temp_dir(), "step", "Bench"));
  using Clock = std::chrono::steady_clock;
  double bare_s = 0.0, recorded_s = 0.0;
  bool bare_first = true;
  for (auto _ : state) {
    auto run = [&](Game& g, double& total) {
      const auto t0 = Clock::now();
      drive(g, 16, every);
      g.step();
      total += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const double before = bare_s + recorded_s;
    if (bare_first) {
      run(bare, bare_s);
      run(recorded, recorded_s);
    } else {
      run(recorded, recorded_s);
      run(bare, bare_s);
    }
    bare_first = !bare_first;
    state.SetIterationTime(bare_s + recorded_s - before);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["units"] = static_cast<double>(bare.world->units.size());
  state.counters["bare_ms"] = bare_s / n * 1e3;
  state.counters["recorded_ms"] = recorded_s / n * 1e3;
  state.counters["extra_pct"] = (recorded_s / bare_s - 1.0) * 100.0;
  state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(recorded.recorder->path())) / 1024.0;
}
BENCHMARK(BM_GameStepRecordedBeside)
    ->Arg(1)
    ->Arg(6)
    ->Iterations(1800)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A recorded match of 8 units (2 players, 6 bots), `seconds` long.
std::filesystem::path record_match(std::uint32_t seconds) {
  auto rec = replay::Recorder::create(temp_dir(), "match " + std::to_string(seconds), "Bench");
  Game g = match(2, 6, seconds, std::move(*rec));
  while (!g.closed) {
    drive(g, 2);
    g.step();
  }
  const std::filesystem::path path = g.recorder->path();
  if (g.recorder->error()) std::abort();
  g.recorder.reset();
  return path;
}

const std::shared_ptr<const replay::Replay>& two_minutes(bool with_checks) {
  static const ReplayPair pair = open_replay_pair(record_match(120));
  return with_checks ? pair.full : pair.bare;
}

// Replays the 2-minute match: with every check compared (the verification
// a replay and a bug report run), and with the checks taken out (the bare
// steps and operations, the floor the verification is measured against).
void BM_ReplayTwoMinuteMatch(benchmark::State& state) {
  const bool checks = state.range(0) != 0;
  const auto& replay = two_minutes(checks);
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    auto p = replay::Replayer::start(replay);
    if (!p) std::abort();
    while (p->step()) {
    }
    if (p->divergence || !p->ended) std::abort();
    ticks = p->world.tick;
    benchmark::DoNotOptimize(p->checks);
  }
  const double played = static_cast<double>(ticks) / 60.0;
  state.counters["match_s"] = played;
  state.counters["x_real_time"] =
      benchmark::Counter(played * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayTwoMinuteMatch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Admission of a design as a peer sends it. A refusal costs as much as an
// acceptance (the design is compiled and checked whole either way), so the
// worst designs at the limits count whichever way they end.
void admit(benchmark::State& state, const std::string& text) {
  bool accepted = false;
  for (auto _ : state) {
    accepted = check_design(text).has_value();
    benchmark::DoNotOptimize(accepted);
  }
  state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["accepted"] = accepted ? 1 : 0;
}
void BM_CheckDesignCasemate(benchmark::State& s) { admit(s, sim::samples::casemate_tank().to_json()); }
void BM_CheckDesignRailCasemate(benchmark::State& s) { admit(s, sim::samples::rail_casemate().to_json()); }
void BM_CheckDesignLightTank(benchmark::State& s) { admit(s, sim::samples::light_tank().to_json()); }
void BM_CheckDesignArmouredCar(benchmark::State& s) { admit(s, sim::samples::armoured_car().to_json()); }
void BM_CheckDesignTwinGunCarrier(benchmark::State& s) { admit(s, sim::samples::twin_gun_carrier().to_json()); }
// Every part at its limit at once (32 mounts of 2 guns, 128 of every other
// part, 32 rails of 16 points), the same guns on 4 mounts of 16, and the
// most lines that may cross.
void BM_CheckDesignEveryPartAtItsLimit(benchmark::State& s) {
  admit(s, sim::admission_designs::every_part(32, 2, 128, 32, 16).to_compact_json());
}
void BM_CheckDesignFourMountsOfSixteenGuns(benchmark::State& s) {
  admit(s, sim::admission_designs::every_part(4, 16, 128, 32, 16).to_compact_json());
}
void BM_CheckDesignCrossingLines(benchmark::State& s) {
  admit(s, sim::admission_designs::crossing_lines(90).to_compact_json());
}
BENCHMARK(BM_CheckDesignCasemate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignRailCasemate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignLightTank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignArmouredCar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignTwinGunCarrier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignEveryPartAtItsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignFourMountsOfSixteenGuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckDesignCrossingLines)->Unit(benchmark::kMillisecond);

// Reading a recorded 10-minute match of 8 units from its file: the file's
// bytes and the text unpacked from them, per second.
void BM_OpenTenMinuteRecording(benchmark::State& state) {
  static const std::filesystem::path path = record_match(600);
  std::size_t records = 0;
  std::uint64_t text = 0;
  {
    auto r = replay::Replay::open(path);
    if (!r) std::abort();
    for (const auto& rec : r->records) text += sim::json::to_string(rec).size() + 1;
  }
  for (auto _ : state) {
    auto r = replay::Replay::open(path);
    records = r->records.size();
    benchmark::DoNotOptimize(r->records.data());
  }
  const auto file = std::filesystem::file_size(path);
  state.counters["file_MB"] = static_cast<double>(file) / 1e6;
  state.counters["text_MB"] = static_cast<double>(text) / 1e6;
  state.counters["records"] = static_cast<double>(records);
  state.counters["file_MB_per_s"] =
      benchmark::Counter(static_cast<double>(file) / 1e6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(text) * state.iterations());
}
BENCHMARK(BM_OpenTenMinuteRecording)->Unit(benchmark::kMillisecond);

}  // namespace
