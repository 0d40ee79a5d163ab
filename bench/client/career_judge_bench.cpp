// Judging the designs a career may bring, as the missions page does when it
// is shown or the game's window comes back into focus: the three starters,
// the designer's design and a folder of saved designs. Unchanged: every file
// as it was at the last judging (each is looked at, none read). Changed: one
// file rewritten since, read and judged again. First: nothing judged yet.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "client/career/career_state.hpp"
#include "client/editor/services.hpp"
#include "sim/career/career.hpp"
#include "sim/career/starter.hpp"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  std::vector<client::editor::DesignEntry> saved;
  std::string designer;

  explicit Folder(int designs) {
    std::string pattern = (fs::temp_directory_path() / "tavrosel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
    fs::create_directories(path / "designs");
    designer = sim::starter::recruit().to_json();
    for (int i = 0; i < designs; ++i) write(i);
    saved = client::editor::list_designs(path / "designs");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(int i) const {
    std::ofstream out(path / "designs" / fmt::format("design {:03}.json", i), std::ios::binary);
    out << designer;
  }
};

client::CareerState judged_state(const Folder& f) {
  client::CareerState s(f.path / "careers");
  s.use_career(sim::Career::make("Bench").value());
  s.judge_designs(f.path / "designs", f.designer, f.saved);
  return s;
}

void BM_JudgeUnchanged(benchmark::State& state) {
  const Folder f(static_cast<int>(state.range(0)));
  client::CareerState s = judged_state(f);
  for (auto _ : state) {
    s.judge_designs(f.path / "designs", f.designer, f.saved);
    benchmark::DoNotOptimize(s.choices.data());
  }
}
BENCHMARK(BM_JudgeUnchanged)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_JudgeOneChanged(benchmark::State& state) {
  const Folder f(static_cast<int>(state.range(0)));
  client::CareerState s = judged_state(f);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A rewrite the size and time test sees: a different length each time.
    {
      std::ofstream out(f.path / "designs" / "design 000.json", std::ios::binary);
      out << f.designer << std::string(static_cast<std::size_t>(++n % 64), ' ');
    }
    state.ResumeTiming();
    s.judge_designs(f.path / "designs", f.designer, f.saved);
    benchmark::DoNotOptimize(s.choices.data());
  }
}
BENCHMARK(BM_JudgeOneChanged)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_JudgeFirst(benchmark::State& state) {
  const Folder f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    client::CareerState s = judged_state(f);
    benchmark::DoNotOptimize(s.choices.data());
  }
}
BENCHMARK(BM_JudgeFirst)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
