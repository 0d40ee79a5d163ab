#pragma once
// What the benchmark runner's tests share: the game's own program (which
// the runner starts as its worker), a worker run with its lines and exit
// code, and requests the tests send.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "client/bench/messages.hpp"
#include "client/bench/process.hpp"
#include "client/bench/protocol.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/roster/designs.hpp"
#include "sim/roster/table.hpp"

namespace client::bench::fixtures {

#ifndef TAVROSEL_PROGRAM
#error "the tests need the game's program as TAVROSEL_PROGRAM"
#endif
inline const std::filesystem::path program{TAVROSEL_PROGRAM};

// A worker's output up to its end, split into lines, and how it exited.
struct Finish {
  std::vector<std::string> lines;
  int code = -1;  // the exit code; -1 when it did not exit normally
};

// Reads lines from the worker until `stop` says so for a line (or the end).
template <class Stop>
std::vector<std::string> read_lines(int fd, Stop stop) {
  std::vector<std::string> lines;
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      lines.push_back(pending.substr(0, lf));
      pending.erase(0, lf + 1);
      if (stop(lines.back())) return lines;
    }
  }
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

// The exit code of the child, waited for.
inline int exit_code(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The worker given `input`, to its end. Its standard input stays open
// while it runs (closing it stops a run), unless the input is empty.
inline Finish run_worker(const std::string& input) {
  sim::Result<Child> child = start_worker(program, false);
  if (!child) {
    ADD_FAILURE() << child.error();
    return {};
  }
  EXPECT_TRUE(write_all(child->input.get(), input));
  if (input.empty()) child->input.reset();
  Finish f;
  f.lines = read_lines(child->output.get(), [](const std::string&) { return false; });
  const pid_t pid = child->pid();
  // The handle would kill it: take the exit code first.
  f.code = exit_code(pid);
  return f;
}

// A request of the design at the level.
inline Request request_of(sim::Blueprint design, Level level = Level::Quick, std::uint64_t threads = 4) {
  Request r;
  r.subject = Subject{Subject::Tank{std::move(design)}};
  r.level = level;
  r.threads = threads;
  return r;
}

// A request of the round fired from the gun at the level.
inline Request munition_request(sim::ShellDesign round, sim::Gun gun, Level level = Level::Quick,
                                std::uint64_t threads = 8) {
  Request r;
  r.subject = Subject{Subject::Munition{{std::move(round), std::move(gun)}}};
  r.level = level;
  r.threads = threads;
  return r;
}

// A munition report standing in for a measured one: only its round's name.
inline sim::benchmark::MunitionReport stand_in_round(std::string round) {
  sim::benchmark::MunitionReport r;
  r.round = std::move(round);
  return r;
}

// A remembered report for every stock design, so that a run measures only
// its own design: each named as the stock design, priced at 0.
inline std::vector<sim::benchmark::Remembered> stand_in_memory() {
  std::vector<sim::benchmark::Remembered> out;
  for (const sim::StockDesign d : {sim::StockDesign::ScoutCar, sim::StockDesign::LightTank,
                                   sim::StockDesign::GunCarrier, sim::StockDesign::Jackal,
                                   sim::StockDesign::CasemateTank, sim::StockDesign::AssaultGun,
                                   sim::StockDesign::MediumTank, sim::StockDesign::MultiTurret,
                                   sim::StockDesign::HeavyTank, sim::StockDesign::Tavrosel,
                                   sim::StockDesign::Battleship}) {
    TankReport r;
    r.name = std::string(sim::roster::entry(d).name);
    out.emplace_back(d, 1, std::move(r));
  }
  return out;
}

}  // namespace client::bench::fixtures
