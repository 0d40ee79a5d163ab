// The scene runner: stages prepared scenes one after another in one process,
// each in a window of its own as `--screenshot` would, writes each scene's
// picture into a folder and prints the time each took. One process serves
// many scenes, so what a game builds once (fonts, the stock designs and their
// compiles, the maps, the commanders' roses) is paid once for the whole set.
//
//   scene_runner --out DIR [--budget SECONDS] [--shard K/N] [--list FILE] [--text-report-only]
//                [SCENE [OPTIONS]]...
//
// With no list and no scene it photographs every scene the game knows.
// A line of the list (and each SCENE on the command line) is a scene name
// and the window options that go with it (`--size 1600x1000`, `--hud full`);
// `#` starts a comment. A scene given options is reported and written under
// its name and their values (`design-1024x640.png`), so that one list can
// hold a scene at two sizes. The run fails when a scene is refused, its
// picture is not written, or the whole set takes longer than the budget: a
// set that grows past its time shows in CI rather than pushing the test
// command over.
// Every photographed frame goes through the text-fit check
// (text_fit/text_fit.hpp): a line for each text that is cut, broken inside a
// word or a figure, or lies on another, and a count of each kind at the end.
// A cut or broken text, or two needed labels on each other, fails the run;
// with `--text-report-only` the findings are printed and fail nothing.
// Run on every scene, it names in one line each scene that cannot run here
// (what its staging needs is missing) and
// goes on; only a scene that runs and leaves no picture fails that run.
// `--shard K/N` keeps the K-th of every N scenes (K from 0), so that N
// runners share a set: most of a scene's time is its window's frames and
// its match's waits, which leave the processor idle.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/app/command_line.hpp"
#include "client/scenes/staging.hpp"
#include "client/platform/glfw_shell.hpp"
#include "tests/client/text_fit/text_fit.hpp"

namespace fs = std::filesystem;
using namespace client;

namespace {

struct SceneLine {
  std::string name;
  std::vector<std::string> options;  // window options after the name
};

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool read_list(const fs::path& file, std::vector<SceneLine>& scenes) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    auto w = words(line);
    if (w.empty()) continue;
    scenes.push_back({w.front(), {w.begin() + 1, w.end()}});
  }
  return true;
}

// What became of one scene.
struct SceneOutcome {
  enum class Kind : std::uint8_t { Shot, Refused, Failed };
  Kind kind = Kind::Shot;
  std::string reason;  // why it was refused or failed
  std::vector<text_fit::Finding> texts = {};  // what the text-fit check found in the picture's frame
};

// What a scene is called in the report and its picture: its name, and the
// options it was given ("design-1024x640", "drive-hud-full").
std::string label(const SceneLine& line) {
  std::string name = line.name;
  for (std::size_t i = 0; i < line.options.size(); ++i) {
    const std::string& o = line.options[i];
    if (o == "--size" && i + 1 < line.options.size()) name += "-" + line.options[++i];
    else name += "-" + (o.starts_with("--") ? o.substr(2) : o);
  }
  return name;
}

// One scene: a window, the application on the scene, frames until its
// picture is written. The texts of every frame are recorded; those of the
// frame that was photographed are checked.
SceneOutcome run_scene(const SceneLine& line, const fs::path& out) {
  using K = SceneOutcome::Kind;
  std::vector<std::string> args{"--screenshot", (out / (label(line) + ".png")).string(), "--scene", line.name};
  args.insert(args.end(), line.options.begin(), line.options.end());
  std::error_code ec;
  const auto launch = command_line::read(args, fs::current_path(ec));
  if (const auto* refused = std::get_if<command_line::Refused>(&launch)) return {K::Refused, refused->message};
  const auto* window = std::get_if<command_line::Window>(&launch);
  if (!window || !window->screenshot || !window->screenshot->scene) return {K::Refused, "not a screenshot of a scene"};
  auto shell = GlfwShell::open(command_line::window_values(window->screenshot));
  if (!shell) return {K::Failed, shell.error()};
  // Only the frame that takes the picture is drawn: nobody watches these
  // windows, and Mesa's software renderer drawing all thirty frames was most
  // of the runner's time.
  (*shell)->set_pictures_only(true);
  app::TavroselApp app(window->screenshot, {}, scenes::stage);
  if (app.scene_failure) return {K::Refused, *app.scene_failure};
  SceneOutcome shot;
  bool checked = false;
  for (;;) {
    const bool saved = app.screenshot->saved->load();
    text_fit::start();
    const bool open = (*shell)->frame([&](Shell& s) { app.ui(s); });
    // The picture is read back within the frame that takes it, after the
    // frame is rendered: the draw data is still that frame's.
    if (!saved && app.screenshot->saved->load() && !std::exchange(checked, true))
      shot.texts = text_fit::check(text_fit::capture(text_fit::take()));
    if (!open) break;
  }
  text_fit::stop();
  if (!app.screenshot->saved->load() || app.screenshot->failed->load()) return {K::Failed, "the picture was not written"};
  return shot;
}

int usage() {
  std::fputs(
      "usage: scene_runner --out DIR [--budget SECONDS] [--shard K/N] [--list FILE] [--text-report-only] "
      "[SCENE [OPTIONS]]...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path out;
  double budget = 0;  // seconds; none when 0
  std::size_t shard = 0, shards = 1;
  bool text_report_only = false;
  std::vector<SceneLine> scenes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--out" && has_value) {
      out = args[++i];
    } else if (a == "--budget" && has_value) {
      budget = std::atof(args[++i].c_str());
    } else if (a == "--shard" && has_value) {
      const std::string& v = args[++i];
      const std::size_t slash = v.find('/');
      char* end = nullptr;
      shard = slash == std::string::npos ? 0 : std::strtoul(v.c_str(), &end, 10);
      const bool k_read = slash != std::string::npos && end == v.c_str() + slash;
      shards = k_read ? std::strtoul(v.c_str() + slash + 1, &end, 10) : 0;
      if (!k_read || *end != '\0' || shards == 0 || shard >= shards) {
        std::fprintf(stderr, "scene_runner: --shard takes K/N with K below N, not %s\n", v.c_str());
        return 2;
      }
    } else if (a == "--text-report-only") {
      text_report_only = true;
    } else if (a == "--list" && has_value) {
      if (!read_list(args[++i], scenes)) {
        std::fprintf(stderr, "scene_runner: cannot read the list %s\n", args[i].c_str());
        return 2;
      }
    } else if (a.starts_with("--") && !scenes.empty()) {
      // A window option of the scene before it, with its value.
      scenes.back().options.push_back(a);
      if (has_value) scenes.back().options.push_back(args[++i]);
    } else if (!a.starts_with("--")) {
      scenes.push_back({a, {}});
    } else {
      return usage();
    }
  }
  if (out.empty()) return usage();
  // Every scene, when none was named.
  const bool every = scenes.empty();
  if (every)
    for (std::string& name : app::scene_names()) scenes.push_back({std::move(name), {}});
  if (shards > 1) {
    std::vector<SceneLine> mine;
    for (std::size_t i = shard; i < scenes.size(); i += shards) mine.push_back(std::move(scenes[i]));
    scenes = std::move(mine);
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  out = fs::absolute(out, ec);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int failed = 0, refused = 0;
  // The text-fit check's findings of each kind, and the scenes with any.
  std::array<int, text_fit::kind_count> texts{}, texts_scenes{};
  for (const SceneLine& line : scenes) {
    const auto began = Clock::now();
    const SceneOutcome outcome = run_scene(line, out);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const std::string shown = label(line);
    switch (outcome.kind) {
      case SceneOutcome::Kind::Shot: {
        std::printf("scene %s: %.2f s\n", shown.c_str(), seconds);
        std::array<bool, text_fit::kind_count> seen{};
        for (const text_fit::Finding& f : outcome.texts) {
          std::printf("%s\n", text_fit::describe(shown, f).c_str());
          const auto k = static_cast<std::size_t>(f.kind);
          ++texts[k];
          if (!std::exchange(seen[k], true)) ++texts_scenes[k];
        }
        break;
      }
      case SceneOutcome::Kind::Refused:
        ++refused;
        std::printf("scene %s: cannot run here: %s\n", shown.c_str(), outcome.reason.c_str());
        break;
      case SceneOutcome::Kind::Failed:
        ++failed;
        std::printf("scene %s: FAILED after %.2f s: %s\n", shown.c_str(), seconds, outcome.reason.c_str());
        break;
    }
    std::fflush(stdout);
  }
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("scenes: %zu in %.1f s, %d failed, %d cannot run here; pictures in %s\n", scenes.size(), total, failed,
              refused, out.c_str());
  std::string counts;
  int text_failures = 0;
  for (int k = 0; k < text_fit::kind_count; ++k) {
    const auto kind = static_cast<text_fit::Kind>(k);
    counts += fmt::format("{}{} {} in {} scenes", k ? ", " : "", texts[k], text_fit::kind_name(kind), texts_scenes[k]);
    if (text_fit::fails(kind)) text_failures += texts[k];
  }
  std::printf("text-fit: %s%s\n", counts.c_str(),
              text_failures && text_report_only ? " (reported only)" : "");
  // A named list must run whole; the run of every scene only reports those
  // that cannot run yet.
  if (!every) failed += refused;
  if (text_failures && !text_report_only) {
    std::printf("scenes: %d texts do not fit\n", text_failures);
    ++failed;
  }
  if (budget > 0 && total > budget) {
    std::printf("scenes: the set took %.1f s, over its budget of %.0f s\n", total, budget);
    return 1;
  }
  return failed ? 1 : 0;
}
