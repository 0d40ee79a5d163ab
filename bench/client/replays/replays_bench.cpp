// The replay library's costs: verifying a 10-minute match of 16 units (the
// re-simulation with every checksum compared), the worst backward seek of
// that match and the memory of its keyframes, End then Home on the Replays
// screen's playback of it (and of a shorter match under fog), and
// refreshing a library of 200 recordings from nothing and again when
// nothing changed.
//
// The recordings are made once, by real matches played offline into a
// folder of the benchmark's own, before the first benchmark that needs them.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/input.hpp"
#include "client/platform/shell.hpp"
#include "client/replays/library.hpp"
#include "client/replays/playback.hpp"
#include "client/replays/replay_scenes.hpp"
#include "client/replays/replay_ui.hpp"
#include "client/replays/replays_ui.hpp"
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

// Eight computer-driven units a side on Crossroads, recorded once into the
// folder `name` for this many seconds.
fs::path sixteen_bots(const char* name, std::uint32_t seconds, bool fog, std::uint64_t seed) {
  net::MatchSettings s;
  s.mode = net::Mode::Teams;
  s.time_limit_s = seconds;
  s.score_limit = 0;
  s.bots = 0;
  s.fog = fog;
  std::vector<std::pair<std::string, std::uint8_t>> table;
  for (int i = 0; i < 16; ++i) table.emplace_back("Bot " + std::to_string(i + 1), static_cast<std::uint8_t>(i % 2));
  const auto ticks = static_cast<std::uint64_t>(seconds) * 60;
  return client::replay_scenes::record(bench_dir() / name, s, table, seed, ticks).value_or(fs::path());
}

// Ten minutes in the open.
const fs::path& ten_minutes() {
  static const fs::path path = sixteen_bots("match", 600, false, 20261218);
  return path;
}

// Five minutes under fog of war.
const fs::path& five_minutes_fog() {
  static const fs::path path = sixteen_bots("fog", 300, true, 20261219);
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

// End, then Home at once, on the Replays screen's playback of the 10-minute
// match, frame by frame as the window draws it (1360 x 820, the keys fed as
// a window would): the frames End's catch-up takes, and the frame of Home
// and the two after it (the playback back at the start and drawn there).
// Argument 0: Home once End's catch-up has ended; 1: Home five frames into
// the catch-up, while it still steps; 2: as 0 on the five minutes under fog,
// shown as the first team saw it (V), the fog drawn.
void BM_HomeAfterEnd(benchmark::State& state) {
  client::replays::ReplaysUi ui;
  client::Multiplayer mp(client::remembered::Remembered{}, bench_dir() / "settings.json", true);
  ui.show_list(mp.replays_dir());
  const bool fog = state.range(0) == 2;
  ui.watch(fog ? five_minutes_fog() : ten_minutes());
  if (!ui.playback) return state.SkipWithError("the match cannot be watched");
  if (fog) ui.playback->team_view = 0;
  client::HeadlessShell shell(1360, 820);
  double time = 0;
  const auto frame = [&](std::span<const client::InputEvent> events) {
    const auto pass = shell.pass(time, 1.0f / 60.0f, events, [&](client::Shell& s) {
      client::replay_ui::show(s, ui, mp, s.faces());
    });
    time += 1.0 / 60.0;
    return pass.update_ms + pass.tess_ms;
  };
  const auto key = [](client::Key k, bool down) {
    client::KeyEvent e;
    e.key = k;
    e.physical = k;
    e.down = down;
    return client::InputEvent{e};
  };
  for (int i = 0; i < 3; ++i) frame({});
  double end_frames = 0, end_worst = 0, home_ms = 0, after_ms = 0;
  for (auto _ : state) {
    const std::array end{key(client::Key::End, true), key(client::Key::End, false)};
    double worst = frame(end);
    int frames = 1;
    while (ui.playback->seek && (state.range(0) != 1 || frames < 5)) worst = std::max(worst, frame({})), ++frames;
    if (!ui.playback->seek != (state.range(0) != 1)) return state.SkipWithError("the catch-up took another course");
    const std::array home{key(client::Key::Home, true), key(client::Key::Home, false)};
    const double h = frame(home);
    // Home leaves the playback at tick 0; it plays on from there when End's
    // catch-up ended in the frame before, one tick a frame.
    if (ui.playback->seek || ui.playback->tick() > 1) return state.SkipWithError("Home did not go to the start");
    const double a = std::max(frame({}), frame({}));
    state.SetIterationTime((h + a) / 1000.0);
    end_frames += frames, end_worst = std::max(end_worst, worst), home_ms += h, after_ms += a;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["end_frames"] = end_frames / n;
  state.counters["end_worst_frame_ms"] = end_worst;
  state.counters["home_frame_ms"] = home_ms / n;
  state.counters["next_frames_worst_ms"] = after_ms / n;
  state.counters["keyframes"] = static_cast<double>(ui.playback->replayer->keyframes.size());
}
BENCHMARK(BM_HomeAfterEnd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
