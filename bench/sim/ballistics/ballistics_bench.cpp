// The shot simulator: shots per second for each kind of munition against a
// small scene, with the projectiles and segments one shot makes, and one batch
// of mixed shots traced on 1 to 8 threads, whose records must hash the same
// whatever the number of threads.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "sim/core/checksum.hpp"
#include "tests/sim/ballistics/ballistics_fixture.hpp"

namespace {

using sim::testing::ap_shot;
using sim::testing::he_shell;

// Five 20 mm steel plates 0.3 m apart, and a thick wall behind them.
sim::testing::Scene plates() {
  sim::testing::Scene s;
  for (int i = 0; i < 5; ++i) s.wall(5.0 + 0.3 * i, 0.02);
  s.wall(8.0, 0.3, 2);
  return s;
}

sim::Shell heat() {
  sim::Shell s = ap_shot(0.1, 700.0);
  s.name = "HEAT";
  s.mass = 5.0;
  s.warhead.value = sim::Warhead::ShapedCharge{5.0};
  s.fuse.value = sim::Fuse::Impact{};
  return s;
}

// 1000 bomblets, the most a shell may carry, each bursting into fragments:
// together far more than the 20000 projectiles a shot may trace.
sim::Shell cluster() {
  sim::Shell bomblet = he_shell(0.3, sim::Fuse{sim::Fuse::Impact{}});
  bomblet.diameter = 0.04;
  bomblet.mass = 0.5;
  bomblet.muzzle_velocity = 80.0;
  sim::Shell s = he_shell(0.0, sim::Fuse{sim::Fuse::Timed{0.004}});
  s.name = "cluster";
  s.diameter = 0.155;
  s.mass = 45.0;
  s.warhead.value = sim::Warhead::Cluster{{sim::Submunition{500, bomblet, 40.0, 0.0, true}}};
  s.round.casing = sim::Casing{10.0, 24, 300.0};
  return s;
}

void shots(benchmark::State& state, const sim::Shell& shell) {
  const sim::testing::Scene s = plates();
  sim::SimConfig config;
  sim::ShotResult last;
  for (auto _ : state) {
    last = sim::ballistics::fire_from(s.targets, s.wounds, {}, shell, {0.0, 0.0}, {1.0, 0.0}, config);
    benchmark::DoNotOptimize(last);
  }
  state.counters["shots/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["projectiles"] = last.projectiles;
  state.counters["segments"] = static_cast<double>(last.segments.size());
  state.counters["truncated"] = last.truncated ? 1 : 0;
}

void BM_ApThroughPlates(benchmark::State& state) { shots(state, ap_shot(0.075, 1000.0)); }
void BM_HeWithFragments(benchmark::State& state) { shots(state, he_shell(0.7)); }
void BM_ShapedCharge(benchmark::State& state) { shots(state, heat()); }
void BM_ClusterAtCap(benchmark::State& state) { shots(state, cluster()); }

// A batch of 64 mixed shots at varied angles and seeds.
struct Batch {
  std::vector<sim::Shell> shells;
  std::vector<sim::Vec2> directions;
  std::vector<std::uint64_t> seeds;
};

Batch batch() {
  const sim::Shell kinds[] = {ap_shot(0.075, 1000.0), he_shell(0.7),
                              he_shell(0.4, sim::Fuse{sim::Fuse::Delayed{0.002, 0.01}}), heat(),
                              he_shell(0.5, sim::Fuse{sim::Fuse::Proximity{1.5, 2.0, false}})};
  Batch b;
  for (int i = 0; i < 64; ++i) {
    b.shells.push_back(kinds[i % 5]);
    b.directions.push_back({1.0, (i - 32) * 0.004});
    b.seeds.push_back(0x5eed0000u + static_cast<std::uint64_t>(i));
  }
  return b;
}

// Every shot of the batch on `threads` workers; the records' hashes folded in
// shot order.
std::uint64_t run_batch(const sim::testing::Scene& s, const Batch& b, int threads, std::size_t& projectiles) {
  std::vector<std::uint64_t> hashes(b.shells.size());
  std::vector<std::uint32_t> counts(b.shells.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < b.shells.size(); i = next++) {
      sim::SimConfig config;
      config.seed = b.seeds[i];
      const sim::ShotResult r =
          sim::ballistics::fire_from(s.targets, s.wounds, {}, b.shells[i], {0.0, 0.0}, b.directions[i], config);
      hashes[i] = sim::checksum::hash_of(r);
      counts[i] = r.projectiles;
    }
  };
  std::vector<std::jthread> workers;
  for (int t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  workers.clear();
  std::uint64_t all = 0xcbf29ce484222325ULL;
  projectiles = 0;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    all = sim::SplitMix64::mix(all ^ hashes[i]);
    projectiles += counts[i];
  }
  return all;
}

void BM_BatchOnThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const sim::testing::Scene s = plates();
  const Batch b = batch();
  std::size_t projectiles = 0;
  const std::uint64_t reference = run_batch(s, b, 1, projectiles);
  std::uint64_t hash = 0;
  for (auto _ : state) {
    hash = run_batch(s, b, threads, projectiles);
    if (hash != reference) {
      state.SkipWithError("records differ from those traced on one thread");
      break;
    }
  }
  state.counters["shots/s"] = benchmark::Counter(static_cast<double>(state.iterations() * b.shells.size()),
                                                 benchmark::Counter::kIsRate);
  state.counters["projectiles"] = static_cast<double>(projectiles);
  char label[32];
  std::snprintf(label, sizeof label, "hash %016llx", static_cast<unsigned long long>(hash));
  state.SetLabel(label);
}

}  // namespace

BENCHMARK(BM_ApThroughPlates);
BENCHMARK(BM_HeWithFragments);
BENCHMARK(BM_ShapedCharge);
BENCHMARK(BM_ClusterAtCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchOnThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
