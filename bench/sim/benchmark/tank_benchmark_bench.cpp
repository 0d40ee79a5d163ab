// The tank benchmark's hot paths: one reported shot at the casemate tank
// (armour-piercing and high-explosive, with the aftermath followed and
// without), a whole Quick run of the casemate tank on 1, 2, 4 and 8 worker
// threads, the engine's own cost per task (100,000 tasks that do nothing)
// and how long a threaded run takes to stop once halted.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/reported_shot.hpp"
#include "sim/benchmark/resist_tests.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace {

// Not `using namespace sim`: its `benchmark` would hide Google Benchmark's.
using namespace sim::benchmark;
using sim::Shell;
using sim::StockDesign;
using sim::Vehicle;
using sim::World;

const Vehicle& casemate() {
  static const Vehicle v = sim::roster::blueprint(StockDesign::CasemateTank).compile_vehicle();
  return v;
}

const Prepared& prepared() {
  static const Prepared p = *Prepared::make(casemate(), Level::Quick, 7);
  return p;
}

// One shot from 100 m off the left side (where a quarter of the hits set
// something alight): 75 mm AP (0) or 152 mm HE (1); the aftermath followed
// up to 60 s or not at all.
void BM_ShootReported(benchmark::State& state) {
  const Prepared& p = prepared();
  const Shell& round = p.rounds.at(state.range(0) == 0 ? 2 : 6);
  const double aftermath = state.range(1) != 0 ? 60.0 : 0.0;
  std::uint64_t rng = 99;
  std::uint64_t hits = 0, followed = 0;
  for (auto _ : state) {
    World world = *p.stand.world;
    Cancellable<Reported> r =
        shoot_reported(world, p.stand.reach, round, {0.0, 100.0}, {0.0, 0.0}, panel_spread(round), rng, aftermath, {});
    hits += r->struck.hit ? 1 : 0;
    followed += r->struck.aftermath ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(round.name + (aftermath > 0 ? ", aftermath" : ", no aftermath") + ": " +
                 std::to_string(hits * 100 / std::max<std::uint64_t>(state.iterations(), 1)) + " % hits, " +
                 std::to_string(followed * 100 / std::max<std::uint64_t>(state.iterations(), 1)) + " % left burning");
}
BENCHMARK(BM_ShootReported)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The whole run, and its idle tail: from the start of the last task to the
// end of the run, while fewer tasks than workers are left (a sampler thread
// watches the engine's count of started tasks every millisecond).
void BM_QuickCasemateRun(benchmark::State& state) {
  const Prepared& p = prepared();
  std::size_t shots = 0;
  double tail = 0.0;
  std::uint64_t tasks = 0;
  for (auto _ : state) {
    Ticker ticker = Ticker::make(Halt{}, static_cast<unsigned>(state.range(0)));
    ticker.counters = std::make_shared<Counters>();
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point last_start = std::chrono::steady_clock::now();
    std::thread sampler([&] {
      std::uint64_t seen = 0;
      while (!done.load()) {
        const std::uint64_t now = ticker.counters->started.load();
        if (now != seen) {
          seen = now;
          last_start = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    Cancellable<std::vector<TankReport>> r = run_prepared(std::span(&p, 1), ticker);
    const auto end = std::chrono::steady_clock::now();
    done.store(true);
    sampler.join();
    tail = std::chrono::duration<double>(end - last_start).count();
    tasks = ticker.counters->started.load();
    shots = 0;
    for (const ResistCell& c : r->front().cells) shots += c.hits.n;
    benchmark::DoNotOptimize(r);
  }
  state.counters["idle_tail_s"] = tail;
  state.SetLabel(std::to_string(tasks) + " tasks, " + std::to_string(shots) + " resistance shots");
}
BENCHMARK(BM_QuickCasemateRun)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

class Count final : public Planner<int> {
 public:
  std::uint64_t seen = 0;
  void take(int, std::vector<Task<int>>&) override { ++seen; }
  double to_come() const override { return 0.0; }
};

void BM_EmptyTasks(benchmark::State& state) {
  constexpr int n = 100'000;
  for (auto _ : state) {
    std::vector<Task<int>> tasks(n);
    for (int i = 0; i < n; ++i) {
      tasks[i].label = "nothing";
      tasks[i].cost = 1.0;
      tasks[i].order = i;
      tasks[i].job = [i](const Halt&) -> Cancellable<int> { return i; };
    }
    Ticker ticker = Ticker::make(Halt{}, static_cast<unsigned>(state.range(0)));
    Count count;
    benchmark::DoNotOptimize(ticker.run_planned(count, std::move(tasks)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_EmptyTasks)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// From setting the halt to the return of a run whose 8 workers run jobs
// that stop at their next step (1 ms apart).
void BM_HaltLatency(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    Ticker ticker = Ticker::make(Halt{flag}, 8);
    std::vector<Task<int>> tasks(64);
    for (Task<int>& t : tasks) {
      t.label = "waiting";
      t.job = [](const Halt& halt) -> Cancellable<int> {
        while (!halt.is_set()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return cancelled;
      };
    }
    std::chrono::steady_clock::time_point set_at;
    // Halts at different points of the coordinator's 15 ms wait.
    const auto delay = std::chrono::microseconds(30'000 + 750 * (round++ % 20));
    std::thread stopper([&] {
      std::this_thread::sleep_for(delay);
      set_at = std::chrono::steady_clock::now();
      flag->store(true);
    });
    Count count;
    const Cancellable<void> r = ticker.run_planned(count, std::move(tasks));
    const auto end = std::chrono::steady_clock::now();
    stopper.join();
    benchmark::DoNotOptimize(r);
    state.SetIterationTime(std::chrono::duration<double>(end - set_at).count());
  }
}
BENCHMARK(BM_HaltLatency)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
