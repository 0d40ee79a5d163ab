// The benchmark worker as the game starts it (`tavrosel --bench-worker`):
// refused requests, the test failure, a whole run's lines and a run stopped
// by closing its input; and the rate limit of its progress lines.
#include "client/bench/worker.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/bench/protocol.hpp"
#include "sim/core/result.hpp"
#include "sim/roster/designs.hpp"
#include "tests/client/bench/bench_fixtures.hpp"

namespace client::bench {
namespace worker_test {

using fixtures::run_worker;

}  // namespace worker_test

using namespace worker_test;

TEST(Worker, RefusesWhatIsNotARequest) {
  const std::string good = to_json(fixtures::request_of(sim::Blueprint("x")));
  std::string slow = good;
  slow.replace(slow.find("\"Quick\""), 7, "\"Slow\"");
  struct Case {
    std::string input;
    std::string names;  // part of the reader's sentence
  };
  const std::vector<Case> cases{
      {"{}\n", "missing field `subject`"},
      {"", "EOF while parsing"},
      {good + " x\n", "trailing characters"},
      {R"({"subject":"Tank","level":"Quick","seed":1,"threads":1})" "\n", "newtype variant"},
      {R"({"subject":{"Tank":{},"Munition":{}},"level":"Quick","seed":1,"threads":1})" "\n", ""},
      {R"({"subject":{"Boat":{}},"level":"Quick","seed":1,"threads":1})" "\n", "unknown variant `Boat`"},
      {slow + "\n", "unknown variant `Slow`"},
  };
  for (const Case& c : cases) {
    const fixtures::Finish f = run_worker(c.input);
    EXPECT_EQ(f.code, exit_unreadable) << c.input;
    ASSERT_EQ(f.lines.size(), 1u) << c.input;
    EXPECT_TRUE(f.lines[0].starts_with("error could not read the request: ")) << f.lines[0].substr(0, 200);
    EXPECT_NE(f.lines[0].find(c.names), std::string::npos) << f.lines[0].substr(0, 200);
  }
}

TEST(Worker, TestFailureIsOneLine) {
  Request r = fixtures::request_of(sim::roster::blueprint(sim::StockDesign::CasemateTank));
  r.panic = true;
  const fixtures::Finish f = run_worker(to_json(r) + "\n");
  EXPECT_EQ(f.code, exit_failed);
  EXPECT_EQ(f.lines, std::vector<std::string>{"error a test asked this worker to fail"});
}

TEST(Worker, ClosingItsInputEndsTheRun) {
  const Request r = fixtures::request_of(sim::roster::blueprint(sim::StockDesign::CasemateTank));
  sim::Result<Child> child = start_worker(fixtures::program, false);
  ASSERT_TRUE(child) << child.error();
  ASSERT_TRUE(write_all(child->input.get(), to_json(r) + "\n"));
  // Its first lines: the run's skeleton, then the first progress report.
  const std::vector<std::string> first = fixtures::read_lines(
      child->output.get(), [](const std::string& line) { return line.starts_with("progress "); });
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0].starts_with(R"(live {"Begin":)")) << first[0].substr(0, 40);
  EXPECT_TRUE(first[1].starts_with("progress 0.0000 ")) << first[1];
  child->input.reset();
  const std::vector<std::string> rest =
      fixtures::read_lines(child->output.get(), [](const std::string&) { return false; });
  for (const std::string& line : rest) {
    EXPECT_FALSE(line.starts_with("done ")) << line.substr(0, 40);
    EXPECT_FALSE(line.starts_with("error ")) << line;
  }
  EXPECT_EQ(fixtures::exit_code(child->pid()), exit_closed);
}

// A run of a design with nothing to hit, its references standing in the
// memory it is sent: the skeleton first, progress from 0, one "done " line
// last with the report and the memory.
TEST(Worker, WholeRunEndsInItsReport) {
  Request r = fixtures::request_of(sim::Blueprint("Bare"), Level::Quick, 8);
  r.tank_memory = fixtures::stand_in_memory();
  const fixtures::Finish f = run_worker(to_json(r) + "\n");
  ASSERT_EQ(f.code, exit_report);
  ASSERT_GE(f.lines.size(), 3u);
  EXPECT_TRUE(f.lines[0].starts_with(R"(live {"Begin":)")) << f.lines[0].substr(0, 40);
  EXPECT_TRUE(f.lines[1].starts_with("progress 0.0000 ")) << f.lines[1].substr(0, 40);
  std::size_t lives = 0;
  double last = -1.0;
  for (std::size_t i = 0; i + 1 < f.lines.size(); ++i) {
    const std::string& line = f.lines[i];
    if (line.starts_with("live ")) {
      ++lives;
    } else {
      ASSERT_TRUE(line.starts_with("progress ")) << line.substr(0, 40);
      last = std::stod(line.substr(9));
    }
  }
  EXPECT_GT(lives, 1u);
  EXPECT_GT(last, 0.9);
  ASSERT_TRUE(f.lines.back().starts_with("done "));
  sim::Result<Finished> done = finished_from_json(f.lines.back().substr(5));
  ASSERT_TRUE(done) << done.error();
  const TankReport& report = std::get<Outcome::Tank>(done->outcome.value).report;
  EXPECT_EQ(report.name, "Bare");
  EXPECT_FALSE(report.partial);
  ASSERT_EQ(report.references.size(), 2u);  // the two cheapest, the memory's stand-ins
  for (const TankReport& ref : report.references) EXPECT_TRUE(ref.cells.empty()) << ref.name;
  EXPECT_EQ(done->tank_memory.size(), 11u);
}

TEST(Worker, ProgressLinesAreRateLimited) {
  ProgressLines lines;
  struct Step {
    double fraction;
    std::string_view label;
    std::optional<std::string> line;
  };
  const std::vector<Step> steps{
      {0.0, "mobility", "progress 0.0000 mobility"},
      {0.1, "mobility", "progress 0.1000 mobility"},
      {0.101, "mobility", std::nullopt},
      {0.1019, "mobility", std::nullopt},
      {0.103, "mobility", "progress 0.1030 mobility"},
      {0.103, "resistance from every side", "progress 0.1030 resistance from every side"},
      {std::nan(""), "resistance from every side", std::nullopt},
      {0.2, "resistance from every side", "progress 0.2000 resistance from every side"},
  };
  for (const Step& s : steps) EXPECT_EQ(lines.line(s.fraction, s.label), s.line) << s.fraction;
}

TEST(Worker, FailureTexts) {
  const auto text = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return panic_text(std::current_exception());
    }
    return std::string();
  };
  EXPECT_EQ(text([] { sim::panic("a cell"); }), "a cell");
  EXPECT_EQ(text([] { throw std::runtime_error(""); }), "it stopped with an internal error");
  EXPECT_EQ(text([] { throw 3; }), "it stopped with an internal error");
}

}  // namespace client::bench
