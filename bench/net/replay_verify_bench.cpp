// Verification of a recorded full match against the goal of 50 times real
// time: 16 players driving scripted courses and 12 bots (28 units) on
// Crossroads for a minute, recorded to a file, then replayed by the
// replayer with every check compared (what a replay's verification and a
// bug report run), and the same records with the checks taken out (the
// bare world steps and operations beneath it). The match is recorded once,
// before the first benchmark, in the temporary directory.
//
// Run: taskset -c 2 build/rel/bench/net_benches --benchmark_filter=BM_VerifyFullMatch

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/net/bench_folder.hpp"
#include "bench/net/replay_pair.hpp"
#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/replay/recorder.hpp"
#include "net/replay/replay.hpp"
#include "sim/core/checksum.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace net;

constexpr std::uint32_t verify_players = 16;
constexpr std::uint32_t verify_bots = 12;
constexpr std::uint32_t verify_seconds = 60;

const std::filesystem::path& verify_dir() {
  static const BenchFolder dir("tavrosel-verify-bench");
  return dir.path;
}

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const AcceptedDesign& entrant_design(std::uint32_t which) {
  static const std::vector<AcceptedDesign> designs = [] {
    std::vector<AcceptedDesign> out;
    for (const sim::Blueprint& b : {sim::samples::casemate_tank(), sim::samples::light_tank(),
                                    sim::samples::armoured_car(), sim::samples::rail_casemate()})
      out.push_back(*check_design(b.to_json()));
    return out;
  }();
  return designs[which % designs.size()];
}

// The minute of 28 units as the server records it, players' controls
// changing every tick.
std::filesystem::path record_full_match() {
  MatchSettings s;
  s.bots = verify_bots;
  s.time_limit_s = verify_seconds;
  s.score_limit = 0;
  std::vector<Entrant> entrants;
  for (std::uint32_t i = 0; i < verify_players; ++i)
    entrants.push_back(Entrant{entrant_design(i), "Player " + std::to_string(i + 1), i + 1, false,
                               static_cast<std::uint8_t>(i % 2)});
  for (std::uint32_t k = 0; k < verify_bots; ++k)
    entrants.push_back(Entrant{entrant_design(k), "Bot " + std::to_string(k + 1), 100 + k, true,
                               static_cast<std::uint8_t>(k % 2)});
  auto rec = replay::Recorder::create(verify_dir(), "full match", "Bench");
  if (!rec) std::abort();
  auto g = Game::start(s, std::move(entrants), 20261218, std::move(*rec), {});
  if (!g) std::abort();
  while (!g->closed) {
    const std::uint64_t t = g->world->tick;
    for (std::uint32_t i = 0; i < verify_players; ++i) {
      sim::Controls c;
      c.throttle = (t + 97 * i) % 1200 < 700 ? 0.8 : -0.4;
      c.steer = ((t + 53 * i) / 240) % 2 == 0 ? 0.3 : -0.3;
      c.aim = sim::Vec2{i % 2 == 0 ? 60.0 : -60.0, static_cast<double>((t + 31 * i) % 400) / 10.0 - 20.0};
      c.fire = (t + 17 * i) % 240 < 30;
      g->set_controls(i + 1, c);
    }
    g->step();
  }
  const std::filesystem::path path = g->recorder->path();
  if (g->recorder->error()) std::abort();
  g->recorder.reset();
  return path;
}

const std::shared_ptr<const replay::Replay>& full_match(bool with_checks) {
  static const ReplayPair pair = open_replay_pair(record_full_match());
  return with_checks ? pair.full : pair.bare;
}

// Argument: 1 with every check compared, 0 without the checks. The rate is
// of the thread's CPU time, so a loaded machine stretches it less.
void BM_VerifyFullMatch(benchmark::State& state) {
  const bool checks = state.range(0) != 0;
  const auto& replay = full_match(checks);
  std::uint64_t ticks = 0;
  std::size_t units = 0;
  double cpu = 0.0;
  std::uint64_t end_hash = 0;
  for (auto _ : state) {
    const double start = thread_seconds();
    auto p = replay::Replayer::start(replay);
    if (!p) std::abort();
    while (p->step()) {
    }
    cpu += thread_seconds() - start;
    if (p->divergence || !p->ended) std::abort();
    ticks = p->world.tick;
    units = p->world.units.size();
    end_hash = sim::checksum::hash_of(p->world);
  }
  const double played = static_cast<double>(ticks) / 60.0;
  state.counters["units"] = static_cast<double>(units);
  state.counters["match_s"] = played;
  state.counters["x_real_time"] = played * static_cast<double>(state.iterations()) / cpu;
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(end_hash));
  state.SetLabel(hash);
}
BENCHMARK(BM_VerifyFullMatch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
