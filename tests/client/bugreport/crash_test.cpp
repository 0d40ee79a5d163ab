/*
 * Makes crashes and reads the folders they leave. Where the process itself must be hit, a forked
 * child installs the hook and fails, and the parent waits for its end before it looks in the
 * temporary folder they share; the other tests call crash::write_crash directly. The context given
 * to crash::set_context is held for the process and outlasts a test, so tests that write here set
 * it first and clear it afterwards. A folder's name ends in "-crash" until a CrashGuard's end
 * turns that into "-panic", after which crash_notice passes it over.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "client/bugreport/crash.hpp"
#include "net/platform/thread.hpp"
#include "net/report/report.hpp"
#include "sim/benchmark/engine.hpp"
#include "tests/net/report/report_fixtures.hpp"

namespace client::crash_test {
namespace {

namespace fs = std::filesystem;
using net::testing::TempDir;

// A missing file reads as an empty string, so the comparison that follows fails instead of the
// reading.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With the error code, a base folder that does not exist gives an empty list and no exception. The
// order is the file system's, so callers check the count before they take an element.
std::vector<fs::path> folders_ending(const fs::path& base, std::string_view end) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base, ec))
    if (e.path().filename().string().ends_with(end)) out.push_back(e.path());
  return out;
}

TEST(CrashHook, ASegmentationFaultInADriveLeavesACrashFolder) {
  TempDir tmp;
  const fs::path base = tmp / "bug-reports";
  // No real recording is needed: the test compares bytes, to see that replay.tvr is a copy.
  net::testing::write_file(tmp / "drive.tvr", "recorded bytes");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child: no sanitizer handler before the hook, so the signal's own
    // end follows the report.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGSEGV, &dfl, nullptr);
    // Installed after the default action is set; the other way round, the sigaction call would
    // take the hook's handler away again.
    crash::install(base);
    // In order: mode, map, recording, seed, tick and design. The checks below find them again in
    // the folder's facts and files.
    crash::set_context({"test drive", "proving ground", tmp / "drive.tvr", 7, 3127,
                        std::make_shared<const std::string>(R"({"name":"casemate tank"})")});
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The hook must let the signal end the process after the report. Had it swallowed the signal,
  // the child would have reached _exit(0) and counted as a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const auto folders = folders_ending(base, "-crash");
  ASSERT_EQ(folders.size(), 1u);
  const std::string text = slurp(folders[0] / "crash.txt");
  EXPECT_TRUE(text.starts_with("message: fatal signal 11 (SIGSEGV)\n")) << text;
  EXPECT_NE(text.find("\nbacktrace:\n"), std::string::npos);
  EXPECT_EQ(slurp(folders[0] / "replay.tvr"), "recorded bytes");
  EXPECT_EQ(slurp(folders[0] / "design.json"), R"({"name":"casemate tank"})");
  auto opened = net::ReportFolder::open(folders[0]);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  const net::ReportFacts& f = opened->facts;
  EXPECT_EQ(f.mode, "crash (test drive)");
  EXPECT_EQ(f.description, "The game stopped with an error: fatal signal 11 (SIGSEGV)");
  EXPECT_EQ(f.tick, 3127u);
  EXPECT_EQ(f.upload.choice, net::UploadChoice::Ask);
  // The length of a UTC time to the second, such as 2026-01-01T00:00:00Z.
  EXPECT_EQ(f.reported_utc.size(), 20u);
  EXPECT_NE(f.reproduce.find(folders[0].filename().string()), std::string::npos) << f.reproduce;
  // The order counts too. This folder has no journal.txt or log.txt, unlike the one write_crash
  // makes in the test of the held context.
  EXPECT_EQ(f.files, (std::vector<std::string>{"crash.txt", "replay.tvr", "design.json", "report.md", "report.json"}));

  // The next start notices it once.
  const auto notice = crash::crash_notice(base);
  ASSERT_EQ(notice.size(), 1u);
  // The marker file is left by the call above, and the second call, finding nothing new, returns
  // an empty list.
  EXPECT_TRUE(fs::exists(notice[0] / ".noticed"));
  EXPECT_TRUE(crash::crash_notice(base).empty());
}

TEST(CrashHook, APanicOnANamedThreadGivesItsPlace) {
  // The place of a stop: a panic's call, nothing for anything else.
  std::exception_ptr panicked;
  int line = 0;
  try {
    // The panic has to stay on the very next line, as its place is compared with this number.
    line = __LINE__ + 1;
    sim::panic("a broken invariant");
  } catch (...) {
    panicked = std::current_exception();
  }
  const std::string place = crash::place_of(panicked);
  EXPECT_NE(place.find(fmt::format("crash_test.cpp:{}:", line)), std::string::npos) << place;
  EXPECT_NE(place.back(), ':') << place;  // and a column
  // Other exceptions, a Panic built by hand and a null pointer have no place to give, and get the
  // same placeholder in place of an error.
  EXPECT_EQ(crash::place_of(std::make_exception_ptr(std::runtime_error("x"))), "unknown:0:0");
  EXPECT_EQ(crash::place_of(std::make_exception_ptr(sim::Panic("thrown without a place"))), "unknown:0:0");
  EXPECT_EQ(crash::place_of(nullptr), "unknown:0:0");

  // A network thread's panic, through the hook, in a child process of its own.
  TempDir tmp;
  const fs::path base = tmp / "bug-reports";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Installed in the child, so the hook does not stay behind in the test process.
    crash::install(base);
    int at = 0;
    net::spawn("tavrosel-test", [&] {
      // Set on the thread just before the panic and read after the join, so the two threads do not
      // touch it at once.
      at = __LINE__ + 1;
      sim::panic("no unit 7");
    }).join();
    // The child's memory is its own after the fork, so the line number reaches the parent through
    // a file.
    std::FILE* out = std::fopen((tmp / "line").c_str(), "w");
    if (out) std::fprintf(out, "%d", at), std::fclose(out);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Unlike the signal, a panic on a spawned thread ends that thread alone: the join returns and
  // the child leaves through _exit.
  ASSERT_TRUE(WIFEXITED(status));
  const auto folders = folders_ending(base, "-crash");
  ASSERT_EQ(folders.size(), 1u);
  const std::string text = slurp(folders[0] / "crash.txt");
  EXPECT_TRUE(text.starts_with("message: no unit 7\nlocation: ")) << text;
  EXPECT_NE(text.find(fmt::format("crash_test.cpp:{}:", slurp(tmp / "line"))), std::string::npos) << text;
  EXPECT_NE(text.find("\nthread: tavrosel-test\n"), std::string::npos) << text;
}

TEST(WriteCrash, ContextHeldAndTheGuardsRename) {
  TempDir tmp;
  const fs::path base = tmp / "bug-reports";
  crash::set_context({});
  std::optional<fs::path> folder;
  {
    auto first = crash::write_crash(base, "(no message)", "a.cpp:1:2", "(backtrace)");
    ASSERT_TRUE(first.has_value()) << first.error();
    folder = *first;
  }
  auto opened = net::ReportFolder::open(*folder);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->facts.mode, "crash (unknown mode)");
  EXPECT_EQ(opened->facts.files,
            (std::vector<std::string>{"crash.txt", "journal.txt", "log.txt", "report.md", "report.json"}));
  EXPECT_TRUE(opened->facts.reproduce.empty());
  EXPECT_EQ(slurp(*folder / "crash.txt"),
            "message: (no message)\nlocation: a.cpp:1:2\nthread: main\n\nbacktrace:\n(backtrace)\n");
  // Another thread's stop while the context is held elsewhere: no waiting.
  crash::set_context({"designer", "", std::nullopt, 0, 0, nullptr});
  std::optional<fs::path> second;
  std::thread([&] { second = crash::write_crash(base, "boom", "b.cpp:3:4", "(bt)").value(); }).join();
  EXPECT_EQ(net::ReportFolder::open(*second)->facts.mode, "crash (designer)");
  // A plain std::thread has been given no name, which the report says in words; the test's own
  // thread was "main" above.
  EXPECT_NE(slurp(*second / "crash.txt").find("thread: unnamed\n"), std::string::npos);
  // A third with a session recording: its reproduce command names it.
  {
    // The braces close the stream, so the bytes are on disk before write_crash copies the file.
    std::ofstream(tmp / "session.tvr", std::ios::binary) << "recording";
  }
  crash::set_context({"drive", "", tmp / "session.tvr", 0, 0, nullptr});
  const fs::path third = crash::write_crash(base, "boom", "c.cpp:5:6", "(bt)").value();
  crash::set_context({});
  const std::string third_name = third.filename().string();
  // The command names the folder relative to bug-reports, not by its place in the temporary
  // folder.
  EXPECT_EQ(net::ReportFolder::open(third)->facts.reproduce,
            net::ReportFacts::command_for(fs::path("bug-reports") / third_name));
  // A run that ends normally renames its crash folders, and the reproduce
  // command follows the new name.
  { crash::CrashGuard guard; }
  EXPECT_TRUE(folders_ending(base, "-crash").empty());
  // One guard renames all three folders, the one written from another thread included.
  EXPECT_EQ(folders_ending(base, "-panic").size(), 3u);
  // "-crash" is six characters long; they are cut off and the new ending put in their place.
  const std::string renamed = third_name.substr(0, third_name.size() - 6) + "-panic";
  const auto moved = net::ReportFolder::open(base / renamed);
  ASSERT_TRUE(moved.has_value()) << moved.error();
  EXPECT_EQ(moved->facts.reproduce, net::ReportFacts::command_for(fs::path("bug-reports") / renamed));
  EXPECT_NE(slurp(base / renamed / "report.md").find(renamed), std::string::npos);
  // The old name must be gone from the text as well, or the report would point at a folder that no
  // longer exists.
  EXPECT_EQ(slurp(base / renamed / "report.md").find(third_name), std::string::npos);
  EXPECT_TRUE(crash::crash_notice(base).empty());
}

// A context written without a mode keeps the rest of what it says: the
// map, seed and tick, the recording and the design.
TEST(WriteCrash, AContextWithoutAModeKeepsTheRest) {
  TempDir tmp;
  const fs::path base = tmp / "bug-reports";
  {
    std::ofstream(tmp / "session.tvr", std::ios::binary) << "recording";
  }
  crash::set_context({"", "Crossroads", tmp / "session.tvr", 11, 600, std::make_shared<const std::string>("{}")});
  const fs::path folder = crash::write_crash(base, "boom", "d.cpp:7:8", "(bt)").value();
  // Cleared before the assertions: a failed ASSERT leaves the test at once and would hand this
  // context on to the next one.
  crash::set_context({});
  const auto opened = net::ReportFolder::open(folder);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_EQ(opened->facts.mode, "crash (unknown mode)");
  EXPECT_EQ(opened->facts.map, "Crossroads");
  EXPECT_EQ(opened->facts.seed, 11u);
  EXPECT_EQ(opened->facts.tick, 600u);
  EXPECT_EQ(slurp(folder / "replay.tvr"), "recording");
  EXPECT_EQ(slurp(folder / "design.json"), "{}");
  { crash::CrashGuard guard; }  // renamed, so that no later test's notice finds it
}

// A crash on one of the benchmark's worker threads names that worker in
// full: the workers keep their whole names where the crash hook reads them.
TEST(WriteCrash, ABenchmarkWorkerIsNamedInFull) {
  TempDir tmp;
  const fs::path base = tmp / "bug-reports";
  crash::set_context({});
  // Two workers for one task: either may take it, so the check at the end accepts both names.
  sim::benchmark::Ticker ticker = sim::benchmark::Ticker::make(sim::benchmark::Halt{}, 2);
  std::vector<sim::benchmark::Task<std::string>> tasks(1);
  tasks[0].label = "crash";
  tasks[0].job = [&](const sim::benchmark::Halt&) -> sim::benchmark::Cancellable<std::string> {
    const auto folder = crash::write_crash(base, "boom", "d.cpp:7:8", "(bt)");
    // The text goes back as the task's result, so the checks run on the test's own thread. If the
    // write fails, its error text comes back and is shown by the failing check.
    return folder ? slurp(*folder / "crash.txt") : folder.error();
  };
  const auto written = ticker.run_tasks(std::move(tasks));
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 1u);
  const std::string& text = written->front();
  // The line feeds on both sides make it a match of the whole name. At 18 characters it is longer
  // than the 15 that Linux keeps for a thread, so a name read from the system would be cut short
  // and fail.
  EXPECT_TRUE(text.find("\nthread: benchmark worker 1\n") != std::string::npos ||
              text.find("\nthread: benchmark worker 2\n") != std::string::npos)
      << text;
}

}  // namespace
}  // namespace client::crash_test
