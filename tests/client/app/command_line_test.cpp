// The command line read without a window: modes, window options in pairs,
// sizes, refusals and the usage text.
#include "client/app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

namespace cl = client::command_line;
using Args = std::vector<std::string>;

namespace {

// A relative screenshot name is resolved against this folder, so "shot.png" becomes
// /start/here/shot.png; an absolute name and an empty one come back as given.
const std::filesystem::path start = "/start/here";

// get_if gives null for every other outcome, so a reading that is not refused yields "(accepted)".
// That equals no expected message, and a row wrongly let through shows as such in the failure.
std::string refusal(const Args& args) {
  auto launch = cl::read(args, start);
  const auto* r = std::get_if<cl::Refused>(&launch);
  return r ? r->message : std::string("(accepted)");
}

// ADD_FAILURE is used because ASSERT_ macros return nothing and cannot stand in a function with a
// result; the caller goes on with a default record after the failure is noted.
client::app::Screenshot accepted(const Args& args) {
  auto launch = cl::read(args, start);
  const auto* w = std::get_if<cl::Window>(&launch);
  if (!w) ADD_FAILURE() << "refused: " << refusal(args);
  // A refused reading lands here as well, so it records two failures: the refusal's message, then
  // the lack of a screenshot.
  if (!w || !w->screenshot) {
    ADD_FAILURE() << "no screenshot";
    return {};
  }
  return *w->screenshot;
}

}  // namespace

TEST(CommandLine, UsageTextIsExact) {
  const auto usage = cl::usage_text();
  EXPECT_EQ(usage.size(), 1604u);  // with the report receiver's entry
  EXPECT_TRUE(usage.starts_with("tavrosel - designer, firing range and drive mode\n\nUSAGE:\n  tavrosel\n"));
  EXPECT_TRUE(usage.ends_with("      compact, whatever the settings file says)\n"));
  // The mode is accepted as a first argument, yet the usage text must not mention it.
  EXPECT_EQ(usage.find("--bench-worker"), std::string_view::npos);
}

TEST(CommandLine, HelpIsAnUnknownArgument) {
  EXPECT_EQ(refusal({"--help"}), "unknown argument '--help'");
  const std::string out = cl::refusal_output(refusal({"--help"}));
  // The sum of the parts: "error: " is 7, the message 25, the blank line's two newlines 2, the
  // usage text 1604 and one closing newline 1, which makes 1639. A change to the usage text's
  // length moves this number and the 1604 together.
  EXPECT_EQ(out.size(), 1639u);
  EXPECT_TRUE(out.starts_with("error: unknown argument '--help'\n\ntavrosel - "));
  EXPECT_TRUE(out.ends_with("says)\n\n"));
  EXPECT_EQ(cl::exit_refused, 2);
}

TEST(CommandLine, ModesCountOnlyAsTheFirstArgument) {
  EXPECT_TRUE(std::holds_alternative<cl::BenchWorker>(cl::read(Args{"--bench-worker"}, start)));
  auto ft = cl::read(Args{"--frame-times", "hud-full", "--frames", "10"}, start);
  ASSERT_TRUE(std::holds_alternative<cl::FrameTimes>(ft));
  // What follows the mode word is handed on untouched and in order, without the word itself;
  // "--frames" is not judged here as a window option.
  EXPECT_EQ(std::get<cl::FrameTimes>(ft).args, (Args{"hud-full", "--frames", "10"}));
  EXPECT_EQ(refusal({"--screenshot", "a.png", "--frame-times"}), "unknown argument '--frame-times'");
  // The "x" gives the word something that could pass for its value, and the refusal is still about
  // the name.
  EXPECT_EQ(refusal({"--screenshot", "a.png", "--bench-worker", "x"}), "unknown argument '--bench-worker'");
  auto none = cl::read(Args{}, start);
  ASSERT_TRUE(std::holds_alternative<cl::Window>(none));
  EXPECT_FALSE(std::get<cl::Window>(none).screenshot);
}

TEST(CommandLine, RefusalsTable) {
  const std::string only = "--scene, --size and --hud only make sense with --screenshot";
  // Sizes sit one step outside the limits (319, 239 and 8001 against 320, 240 and 8000), and
  // 4294967296 is 2^32, one more than 32 bits hold. A bad value is reported before a missing
  // --screenshot: "--hud big" without one gets the display's message, "--hud full" the general
  // one.
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{"--size", "1024x640"}, only},  // a window option without --screenshot
      {{"--hud", "full"}, only},
      {{"--screenshot"}, "--screenshot needs a file name"},
      {{"--screenshot", "a.png", "--hud"}, "--hud needs compact, full or off"},
      {{"--screenshot", "a.png", "--scene"}, "--scene needs a name"},
      {{"--screenshot", "a.png", "--size"}, "--size needs a size such as 1024x640"},
      {{"--screenshot", "a.png", "--hud", "Full"}, "bad display 'Full': use compact, full or off"},
      {{"--screenshot", "a.png", "--size", "319x240"}, "bad size '319x240': use a size such as 1024x640"},
      {{"--screenshot", "a.png", "--size", "320x239"}, "bad size '320x239': use a size such as 1024x640"},
      {{"--screenshot", "a.png", "--size", "8001x600"}, "bad size '8001x600': use a size such as 1024x640"},
      {{"--screenshot", "a.png", "--size", "1024"}, "bad size '1024': use a size such as 1024x640"},
      {{"--screenshot", "a.png", "--size", "infxnan"}, "bad size 'infxnan': use a size such as 1024x640"},
      // the first refusal ends the reading, even when good pairs follow
      {{"--scene", "nowhere", "--screenshot", "a.png"}, "unknown scene 'nowhere'"},
      {{"--hud", "big", "--bogus"}, "bad display 'big': use compact, full or off"},
      // a value is taken as it stands: a scene named --size
      {{"--screenshot", "a.png", "--scene", "--size"}, "unknown scene '--size'"},
      {{"design"}, "unknown argument 'design'"},
      // the firing range's hold: 32 bits of milliseconds, digits only
      {{"--screenshot", "a.png", "--scene", "range@3"}, "unknown scene 'range@3'"},
      {{"--screenshot", "a.png", "--scene", "range@4294967296"}, "unknown scene 'range@4294967296'"},
      {{"--screenshot", "a.png", "--scene", "range@"}, "unknown scene 'range@'"},
      {{"--screenshot", "a.png", "--scene", "range@-1"}, "unknown scene 'range@-1'"},
      // names match whole and exactly: no case folding, no trimming, and a
      // designer window or fuse scene needs its full name
      {{"--screenshot", "x.png", "--scene", "Design"}, "unknown scene 'Design'"},
      {{"--screenshot", "x.png", "--scene", "design "}, "unknown scene 'design '"},
      {{"--screenshot", "x.png", "--scene", "--design"}, "unknown scene '--design'"},
      {{"--screenshot", "x.png", "--scene", "window-"}, "unknown scene 'window-'"},
      {{"--screenshot", "x.png", "--scene", "window-Crew"}, "unknown scene 'window-Crew'"},
      {{"--screenshot", "x.png", "--scene", "shell-draw-fuse"}, "unknown scene 'shell-draw-fuse'"},
  };
  // Many rows begin with "--screenshot", so the trace alone may not single out a row; the two
  // messages printed on a mismatch do.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.args), c.message) << c.args.front();
}

TEST(CommandLine, SizesAccepted) {
  const struct {
    std::string text;
    float w, h;
  } cases[] = {
      {"320x240", 320, 240},     // both lower ends included
      {"8000X8000", 8000, 8000}, // capital X, both upper ends
      {" 1024 x 640 ", 1024, 640},
      {"1.28e3x7.2e2", 1280, 720},
  };
  // The floats are compared exactly, which holds because each expected size is a whole number a
  // float represents without rounding: 1.28e3 is 1280 and 7.2e2 is 720.
  for (const auto& c : cases) {
    const auto s = cl::read_size(c.text);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->first, c.w);
    EXPECT_EQ(s->second, c.h);
  }
}

TEST(CommandLine, ScreenshotRecord) {
  // --size after or before --screenshot; later pairs replace earlier ones.
  auto a = accepted({"--size", "1280x720", "--screenshot", "shot.png", "--scene", "hud-compact", "--scene",
                     "hud-full", "--hud", "off", "--hud", "full"});
  EXPECT_EQ(a.file, start / "shot.png");
  ASSERT_TRUE(a.scene);
  EXPECT_EQ(*a.scene, *client::scenes::Scene::parse("hud-full"));
  EXPECT_EQ(a.size, (std::pair{1280.0f, 720.0f}));
  EXPECT_EQ(a.hud, client::hud_layout::Density::Full);
  // The fields that track the taking of the picture start out clear: no frames counted, nothing
  // requested, nothing saved.
  EXPECT_EQ(a.frames, 0u);
  EXPECT_FALSE(a.requested);
  EXPECT_FALSE(a.saved->load());

  auto empty = accepted({"--screenshot", ""});  // kept empty: it cannot be made absolute
  EXPECT_TRUE(empty.file.empty());
  EXPECT_FALSE(empty.scene);
  EXPECT_EQ(accepted({"--screenshot", "/abs/p.bmp"}).file, "/abs/p.bmp");
}

TEST(CommandLine, WindowValues) {
  auto plain = cl::window_values(std::nullopt);
  EXPECT_EQ(plain.title, "Tavrosel 0.4.0");
  EXPECT_EQ(plain.width, 1360);
  EXPECT_EQ(plain.height, 820);
  EXPECT_EQ(plain.min_width, 900);
  EXPECT_EQ(plain.min_height, 560);
  auto big = cl::window_values(accepted({"--screenshot", "a.png", "--size", "1280x720"}));
  EXPECT_EQ(big.width, 1280);
  EXPECT_EQ(big.min_width, 900);
  EXPECT_EQ(big.min_height, 560);
  // A minimum gives way only where the screenshot is smaller: 640 is under 900 and 480 under 560,
  // so both drop, while 1280x720 above leaves 900x560 standing.
  auto small = cl::window_values(accepted({"--screenshot", "a.png", "--size", "640x480"}));
  EXPECT_EQ(small.min_width, 640);
  EXPECT_EQ(small.min_height, 480);
}

TEST(CommandLine, WorkingFolderFollowsADesignsFolderBesideTheExecutable) {
  namespace fs = std::filesystem;
  // The working folder belongs to the whole process, so it is kept here and put back at the end
  // for the tests that run after this one.
  const fs::path before = fs::current_path();
  const fs::path root = fs::temp_directory_path() / ("tavrosel-cl-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // The seed can be the same from one run to the next, so a tree left behind by an earlier run is
  // cleared first.
  fs::remove_all(root);
  fs::create_directories(root / "with" / "designs");
  fs::create_directories(root / "without");
  // No executable is ever created: only the folder holding the given path matters, and whether
  // "designs" stands in it.
  EXPECT_FALSE(cl::settle_working_folder(root / "without" / "tavrosel"));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(cl::settle_working_folder(std::nullopt));
  EXPECT_FALSE(cl::settle_working_folder(fs::path("tavrosel")));  // no parent folder
  EXPECT_TRUE(cl::settle_working_folder(root / "with" / "tavrosel"));
  // The temporary folder may be reached through a symbolic link, while the system reports the
  // resolved path; canonical brings both to one form.
  EXPECT_EQ(fs::current_path(), fs::canonical(root / "with"));
  // Leave the folder before deleting it, or the process would be left standing in a folder that no
  // longer exists.
  fs::current_path(before);
  fs::remove_all(root);
}

// The program itself refuses a name that is not a scene before any window
// opens: the error line, the usage text and the exit code 2.
TEST(CommandLine, TheProgramRefusesAnUnknownSceneWithTheUsage) {
  // The process id keeps test programs running side by side from writing to one another's file.
  const std::filesystem::path err =
      std::filesystem::temp_directory_path() / ("tavrosel-scene-refusal-" + std::to_string(::getpid()) + ".txt");
  for (const std::string name : {"Design", "design ", "window-", "window-Crew", "shell-draw-fuse"}) {
    // The single quotes carry "design " through the shell with its trailing space. The redirection
    // empties the file on each run, so it holds the current name's output alone.
    const std::string command =
        fmt::format("'{}' --screenshot x.png --scene '{}' 2>'{}'", TAVROSEL_PROGRAM, name, err.string());
    const int status = std::system(command.c_str());
    // std::system returns a wait status rather than the exit code, and WEXITSTATUS means something
    // only once WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), cl::exit_refused) << name;
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole error stream is compared, so one extra line logged there before the refusal fails
    // the test too.
    EXPECT_EQ(text, cl::refusal_output("unknown scene '" + name + "'")) << name;
  }
  std::filesystem::remove(err);
}
