// The replay library's costs: verifying a 10-minute match of 16 units (the
// re-simulation with every checksum compared), the worst backward seek of
// that match and the memory of its keyframes, and refreshing a library of
// 200 recordings from nothing and again when nothing changed.
//
// The recordings are made once, by real matches played offline into a
// folder of the benchmark's own, before the first benchmark that needs them.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "client/replays/library.hpp"
#include "client/replays/playback.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/verify.hpp"
#include "net/replay/replay.hpp"
#include "sim/world/world.hpp"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder, removed at exit.
struct BenchFolder {
  fs::path dir = fs::temp_directory_path() / ("tavrosel-replays-bench-" + std::to_string(::getpid()));
  BenchFolder() { fs::create_directories(dir); }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const fs::path& bench_dir() {
  static const BenchFolder folder;
  return folder.dir;
}

// Eight computer-driven units a side on Crossroads, ten minutes.
const fs::path& ten_minutes() {
  static const fs::path path = [] {
    net::MatchSettings s;
    s.mode = net::Mode::Teams;
    s.time_limit_s = 600;
    s.score_limit = 0;
    s.bots = 0;
    std::vector<std::pair<std::string, std::uint8_t>> table;
    for (int i = 0; i < 16; ++i) table.emplace_back("Bot " + std::to_string(i + 1), static_cast<std::uint8_t>(i % 2));
    return client::replay_scenes::record(bench_dir() / "match", s, table, 20261218, 36000).value_or(fs::path());
  }();
  return path;
}

void BM_VerifyTenMinutes16Units(benchmark::State& state) {
  const fs::path& path = ten_minutes();
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    std::atomic<std::uint64_t> done{0}, total{0};
    std::atomic<bool> cancel{false};
    const client::replays::Verdict v = client::replays::verify_now(path, done, total, cancel);
    if (const auto* a = std::get_if<client::replays::Verdict::Agrees>(&v.value)) ticks = a->ticks;
    else state.SkipWithError(v.text().c_str());
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["times_real_time"] = benchmark::Counter(static_cast<double>(ticks) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyTenMinutes16Units)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The farthest a seek backward steps: to 1199 ticks past a keyframe.
void BM_WorstBackwardSeek(benchmark::State& state) {
  auto opened = client::replays::Playback::open(ten_minutes());
  if (!opened) return state.SkipWithError(opened.error().c_str());
  client::replays::Playback& p = *opened;
  // The heap the keyframes take: what playing to the end adds, per keyframe
  // taken on the way (the world itself is the same size throughout).
  const std::size_t heap_before = ::mallinfo2().uordblks;
  const std::size_t frames_before = p.replayer->keyframes.size();
  p.seek_to(p.last_tick);
  while (p.seek) p.update(0.0, 1'000'000'000);
  const std::size_t heap_after = ::mallinfo2().uordblks;
  const double per_keyframe = static_cast<double>(heap_after - heap_before) /
                              static_cast<double>(std::max<std::size_t>(p.replayer->keyframes.size() - frames_before, 1));
  for (auto _ : state) {
    p.seek_to(p.last_tick);
    while (p.seek) p.update(0.0, 1'000'000'000);
    const auto start = std::chrono::steady_clock::now();
    p.seek_to(p.last_tick - p.last_tick % 1200 - 1);
    while (p.seek) p.update(0.0, 1'000'000'000);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["keyframes"] = static_cast<double>(p.replayer->keyframes.size());
  state.counters["MiB_per_keyframe"] = per_keyframe / (1 << 20);
}
BENCHMARK(BM_WorstBackwardSeek)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// 200 short recordings, each its own file.
const fs::path& two_hundred() {
  static const fs::path dir = [] {
    const fs::path d = bench_dir() / "library";
    fs::create_directories(d);
    net::MatchSettings s;
    s.mode = net::Mode::Teams;
    s.score_limit = 0;
    const auto one = client::replay_scenes::record(d, s, {{"Bot 1", 0}, {"Bot 2", 1}}, 5, 1800);
    if (!one) return d;
    for (int i = 1; i < 200; ++i) fs::copy_file(*one, d / ("copy-" + std::to_string(i) + ".tvr"));
    return d;
  }();
  return dir;
}

void BM_LibraryRefreshCold(benchmark::State& state) {
  const fs::path& dir = two_hundred();
  for (auto _ : state) {
    client::replays::Library lib(dir);
    lib.refresh();
    benchmark::DoNotOptimize(lib.listings.data());
  }
}
BENCHMARK(BM_LibraryRefreshCold)->Unit(benchmark::kMillisecond);

void BM_LibraryRefreshWarm(benchmark::State& state) {
  client::replays::Library lib(two_hundred());
  lib.refresh();
  for (auto _ : state) {
    lib.refresh();
    benchmark::DoNotOptimize(lib.listings.data());
  }
}
BENCHMARK(BM_LibraryRefreshWarm)->Unit(benchmark::kMillisecond);

}  // namespace
