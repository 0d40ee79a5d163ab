// Taking up a career as the player does, in headless frames of the whole
// game: the Careers page shown, the career's Play, and the frames until its
// Missions page lists the judged designs and the mission's enemy. The
// counters are the longest of those frames and their number: a frame longer
// than the display's is a stall the player sees. The stock vehicles' prices
// the enemy is drawn from are made once for the program, so the first
// iteration is the player's first career of the run, the others later ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/app/app.hpp"
#include "client/platform/shell.hpp"
#include "sim/career/career.hpp"

namespace {

namespace fs = std::filesystem;
using namespace client;

void BM_TakeUpACareer(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tavrosel-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  const fs::path folder = pattern;
  fs::create_directories(folder / "careers");
  {
    std::ofstream out(folder / "careers" / "Bench.json", std::ios::binary);
    out << sim::Career::make("Bench").value().to_json();
  }
  HeadlessShell shell(1360, 820);
  ImGui::SetCurrentContext(shell.context());
  double longest = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A picture run's object: it writes nothing of the player's.
    app::Screenshot shot;
    shot.file = folder / "unused.png";
    auto a = std::make_unique<app::TavroselApp>(shot, folder);
    a->career.price_synchronously = false;  // as the game does: not on the frame
    auto frame = [&](Shell& s) {
      a->ui(s);
      shell.picture_requests.clear();
    };
    a->open_career_screen();
    for (int i = 0; i < 3; ++i) shell.pass(1.0f / 60.0f, frame);
    state.ResumeTiming();
    a->career.pick("Bench");
    int n = 0;
    double most = 0;
    const auto shown = [&] {
      return !a->career.choices.empty() && a->career.selected && a->career.enemy_texts.contains(*a->career.selected);
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!shown() && std::chrono::steady_clock::now() < give_up) {
      most = std::max(most, shell.pass(1.0f / 60.0f, frame).update_ms);
      ++n;
    }
    state.PauseTiming();
    longest = std::max(longest, most);
    frames = std::max(frames, static_cast<double>(n));
    a.reset();
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["most_frames"] = frames;
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_TakeUpACareer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
