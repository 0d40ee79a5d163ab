// The report receiver as a host starts it: the game's program with
// --receive-reports on a loopback port, a player's report sent to it twice
// (the second attempt of one report, as the game retries), stored once; the
// program stops on a termination signal with exit code 0.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "client/app/command_line.hpp"
#include "client/app/receive_reports.hpp"
#include "client/bugreport/bug_report.hpp"
#include "client/bugreport/report_send.hpp"
#include "tests/net/report/report_fixtures.hpp"

// Checks the report receiver in two ways: the option reader and the settings built from it are
// called directly, and the built program runs as a child process that takes a real report over the
// network. The child's standard output comes back through a pipe, and its first line gives the
// address to send to, so that line must be read before anything is sent. The same report folder
// then goes out twice and the store is inspected while the receiver still runs. Stopping comes
// last, because the exit status can be collected just once.
extern char** environ;

namespace client::receive_reports_test {
namespace {

namespace fs = std::filesystem;
namespace cl = command_line;
using namespace std::chrono_literals;
using net::testing::TempDir;

// The game's program with these arguments, its standard output read
// through a pipe.
struct Program {
  // Above zero while a child is running and not yet waited for; -1 before the start and after
  // stop(), which tells the destructor that there is nothing left to kill.
  pid_t pid = -1;
  int out = -1;
  // Keeps all output read so far, so bytes that arrive after the first line end in the same read
  // are not lost.
  std::string seen;

  explicit Program(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe. The parent closes its own
    // copy after the spawn, since a write end left open here would keep the pipe from ever
    // reporting its end.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<std::string> all{TAVROSEL_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings held by "all", so that vector must not change or go away
    // before the spawn call returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int r = posix_spawn(&pid, TAVROSEL_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    out = pipe_fds[0];
    if (r != 0) throw std::runtime_error("cannot start the program");
  }
  ~Program() {
    // The guard matters: kill with -1 would signal every process this user may signal. A test that
    // returns early on a failed ASSERT still ends its child here, and the wait leaves no zombie.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (out >= 0) ::close(out);
  }
  // The output up to the first line end (at most 20 s).
  std::string first_line() {
    // The steady clock keeps the limit right when the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (seen.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{out, POLLIN, 0};
      // Waiting in slices of 100 ms lets the loop look at the deadline again even if the program
      // prints nothing; a timeout and an interrupted poll both just go round again.
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(out, buf, sizeof buf);
      // Zero means the program closed its output, for instance by exiting early. What came so far
      // is then returned, so the caller's failure message can show it.
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen.substr(0, seen.find('\n'));
  }
  // Sends the signal and waits for the end: the exit status.
  int stop(int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The process is reaped, so its number may be given to another process; clearing it keeps the
    // destructor from signalling that one.
    pid = -1;
    return status;
  }
};

TEST(ReceiveReports, OptionsDefaultToThisComputerOnly) {
  const fs::path start = "/start/here";
  const auto plain = cl::read(std::vector<std::string>{"--receive-reports"}, start);
  ASSERT_TRUE(std::holds_alternative<cl::ReceiveReports>(plain));
  const net::ReceiverConfig config = app::receiver_config(std::get<cl::ReceiveReports>(plain));
  EXPECT_EQ(config.bind, "127.0.0.1:7778");
  EXPECT_EQ(config.dir, start / "reports");
  EXPECT_TRUE(config.print);

  // An address without a port takes 7778, and an absolute folder is used as given instead of being
  // put under the start folder.
  const auto named = cl::read(std::vector<std::string>{"--receive-reports", "--folder", "/srv/r", "--listen", "0.0.0.0"}, start);
  ASSERT_TRUE(std::holds_alternative<cl::ReceiveReports>(named));
  const net::ReceiverConfig open = app::receiver_config(std::get<cl::ReceiveReports>(named));
  EXPECT_EQ(open.bind, "0.0.0.0:7778");
  EXPECT_EQ(open.dir, "/srv/r");
  // An IPv6 address gets brackets before the port is added, because "::1:7778" could not be told
  // apart from a longer address.
  EXPECT_EQ(app::receiver_config(cl::ReceiveReports{"::1", "r"}).bind, "[::1]:7778");
  EXPECT_EQ(app::receiver_config(cl::ReceiveReports{"127.0.0.1:9000", "r"}).bind, "127.0.0.1:9000");

  // Gives the refusal's text, or "(accepted)" when the arguments were taken, so a wrongly accepted
  // line fails with a readable difference.
  const auto refusal = [&](std::vector<std::string> args) {
    const auto launch = cl::read(args, start);
    const auto* r = std::get_if<cl::Refused>(&launch);
    return r ? r->message : std::string("(accepted)");
  };
  EXPECT_EQ(refusal({"--receive-reports", "--listen"}), "--listen needs an address such as 0.0.0.0:7778");
  EXPECT_EQ(refusal({"--receive-reports", "--listen", "  "}), "--listen needs an address such as 0.0.0.0:7778");
  EXPECT_EQ(refusal({"--receive-reports", "--folder"}), "--folder needs a folder for the reports");
  EXPECT_EQ(refusal({"--receive-reports", "--port", "7778"}), "unknown argument '--port'");
  // Only as the first argument.
  EXPECT_EQ(refusal({"--screenshot", "a.png", "--receive-reports"}), "unknown argument '--receive-reports'");
  EXPECT_NE(cl::usage_text().find("tavrosel --receive-reports [--listen <address[:port]>] [--folder <folder>]"),
            std::string_view::npos);
}

TEST(ReceiveReports, AReportSentOverLoopbackIsStoredOnce) {
  // Declared before the receiver and so destroyed after it: the program has ended before its
  // folder's owner goes, also when an ASSERT returns early.
  TempDir tmp;
  const fs::path store = tmp / "reports";
  // Port 0 makes the system pick a free port, so runs side by side do not collide; the port really
  // bound is known only from the printed line.
  Program receiver({"--receive-reports", "--listen", "127.0.0.1:0", "--folder", store.string()});
  const std::string line = receiver.first_line();
  const std::string lead = "Receiving bug reports on 127.0.0.1:";
  ASSERT_TRUE(line.starts_with(lead)) << line;
  const std::size_t from = line.find("127.0.0.1:");
  const std::string address = line.substr(from, line.find(' ', from) - from);
  EXPECT_NE(line.find(" into " + store.string() + ";"), std::string::npos) << line;

  auto folder = bug_report::write_report_full(tmp / "bug-reports", bug_report::Capture{}, "the tank fell through",
                                              std::nullopt, bug_report::Annotations{{}, true});
  ASSERT_TRUE(folder);
  auto first = report_send::send_now(*folder, address, 5s, 20s);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(first->known);
  auto again = report_send::send_now(*folder, address, 5s, 20s);
  ASSERT_TRUE(again.has_value()) << again.error();
  // The receiver recognises the second attempt and answers with the id it gave the first, so a
  // retry counts as success and not as an error.
  EXPECT_TRUE(again->known);
  EXPECT_EQ(again->id, first->id);

  std::vector<fs::path> stored;
  for (const fs::directory_entry& e : fs::directory_iterator(store)) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].filename().string().ends_with("-" + first->id)) << stored[0];
  EXPECT_TRUE(fs::exists(stored[0] / "received.json"));
  EXPECT_TRUE(fs::exists(stored[0] / "report.json"));
  // Nothing was written beside the store but the player's own report.
  std::set<std::string> beside;
  for (const fs::directory_entry& e : fs::directory_iterator(tmp.path())) beside.insert(e.path().filename().string());
  EXPECT_EQ(beside, (std::set<std::string>{"bug-reports", "reports"}));

  const int status = receiver.stop(SIGTERM);
  // A program that does not handle SIGTERM is killed by it and has no exit code, so this must hold
  // before WEXITSTATUS means anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace client::receive_reports_test
