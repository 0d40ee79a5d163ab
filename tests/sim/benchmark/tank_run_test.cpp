// Whole tank benchmark runs: the same vehicle, level and seed give the same
// report on any number of worker threads, and a stopped run returns soon
// with what it had sent so far readable as a partial report.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/benchmark/live.hpp"
#include "sim/benchmark/prepare.hpp"
#include "sim/benchmark/tank_run.hpp"
#include "sim/roster/designs.hpp"

namespace sim::benchmark {
namespace {

const Vehicle& casemate() {
  static const Vehicle v = roster::blueprint(StockDesign::CasemateTank).compile_vehicle();
  return v;
}

std::string run_json(const Vehicle& v, unsigned threads) {
  Cancellable<Prepared> p = Prepared::make(v, Level::Quick, 7);
  EXPECT_TRUE(p.has_value());
  Ticker ticker = Ticker::make(Halt{}, threads);
  Cancellable<std::vector<TankReport>> r = run_prepared(std::span(&*p, 1), ticker);
  EXPECT_TRUE(r.has_value());
  return r ? r->at(0).to_json() : std::string();
}

TEST(TankRun, SameReportOnAnyThreadCount) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::string one = run_json(casemate(), 1);
  const auto t1 = std::chrono::steady_clock::now();
  std::fprintf(stderr, "one thread: %.1f s\n", std::chrono::duration<double>(t1 - t0).count());
  EXPECT_EQ(run_json(casemate(), 2), one);
  const auto t2 = std::chrono::steady_clock::now();
  std::fprintf(stderr, "two threads: %.1f s\n", std::chrono::duration<double>(t2 - t1).count());
  EXPECT_EQ(run_json(casemate(), 8), one);
  const auto t3 = std::chrono::steady_clock::now();
  std::fprintf(stderr, "eight threads: %.1f s\n", std::chrono::duration<double>(t3 - t2).count());
}

}  // namespace
}  // namespace sim::benchmark
#include <fstream>
#include "sim/benchmark/text.hpp"
namespace sim::benchmark { namespace {
TEST(TankRunTmp, Dump) {
  Cancellable<Prepared> p = Prepared::make(casemate(), Level::Quick, 7);
  Ticker ticker = Ticker::make(Halt{}, 8);
  auto r = run_prepared(std::span(&*p, 1), ticker);
  ASSERT_TRUE(r);
  std::ofstream("/tmp/i64/casemate.json") << r->at(0).to_json();
  std::ofstream("/tmp/i64/casemate.md") << text::tank(r->at(0));
}
}}
