// The benchmark worker as the game starts it (`tavrosel --bench-worker`):
// refused requests, the test failure, a whole run's lines and a run stopped
// by closing its input; and the rate limit of its progress lines.
#include "client/bench/worker.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "client/bench/messages.hpp"
#include "client/bench/protocol.hpp"
#include "sim/benchmark/munition.hpp"
#include "sim/core/json.hpp"
#include "sim/core/result.hpp"
#include "sim/shell/shell_model.hpp"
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

namespace client::bench {
namespace worker_test {

namespace smun = sim::benchmark::munition;

sim::ShellDesign stock_round(std::string_view name) { return *sim::shell_model::stock_round(name); }

// The memory entries of a round's stock references, each standing in for
// its quick report, so that a run measures the round alone.
std::vector<KeyedReport> references_known(const sim::ShellDesign& round) {
  std::vector<KeyedReport> out;
  for (const sim::ShellDesign& ref : smun::reference_rounds(round))
    out.emplace_back(smun::memory_key(ref, sim::Gun::standard(ref.caliber), Level::Quick, 1),
                     fixtures::stand_in_round(ref.name));
  return out;
}

}  // namespace worker_test

TEST(Protocol, MunitionSubjectAndOutcomeRoundTrip) {
  const sim::ShellDesign round = stock_round("75 mm APHE");
  Request r = fixtures::munition_request(round, sim::Gun::standard(0.075));
  r.munition_memory = references_known(round);
  const std::string text = to_json(r);
  EXPECT_TRUE(text.starts_with(R"({"subject":{"Munition":[{)")) << text.substr(0, 60);
  EXPECT_NE(text.find(R"("tank_memory":[],"munition_memory":[[")"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  sim::Result<Request> back = request_from_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  EXPECT_EQ(subject_name(back->subject), "75 mm APHE");

  MunitionReport report = fixtures::stand_in_round("75 mm APHE");
  report.handling.ranges.push_back({800.0, 1.5, std::nullopt, 0.25, false});
  const Finished f{Outcome{Outcome::Munition{report}}, {}, r.munition_memory};
  sim::Result<Finished> done = finished_from_json(to_json(f));
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, f);

  // A round without its gun, or with more than one, is refused; so is a
  // request without a subject, and memories left out read as empty.
  const std::string gun_json = sim::json::to_string(sim::Gun::standard(0.075));
  const std::string round_json = sim::json::to_string(round);
  for (const std::string& munition : {"[" + round_json + "]", "[" + round_json + "," + gun_json + "," + gun_json + "]",
                                      round_json})
    EXPECT_FALSE(request_from_json(R"({"subject":{"Munition":)" + munition + R"(},"level":"Quick","seed":1,"threads":1})"))
        << munition.substr(0, 30);
  sim::Result<Request> bare = request_from_json(R"({"subject":{"Munition":[)" + round_json + "," + gun_json +
                                                R"(]},"level":"Full","seed":1,"threads":2})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_TRUE(bare->munition_memory.empty());
  EXPECT_EQ(bare->level, Level::Full);
}

// A round whose report and references the game already holds: the answer
// comes from the memory, with no "live " line, and the memory comes back.
TEST(Worker, MunitionRunAnsweredFromTheMemory) {
  const sim::ShellDesign round = stock_round("75 mm APHE");
  const sim::Gun gun = sim::Gun::standard(0.075);
  Request r = fixtures::munition_request(round, gun);
  r.munition_memory = references_known(round);
  r.munition_memory.emplace_back(smun::memory_key(round, smun::chosen_gun(round, gun), Level::Quick, 1),
                                 fixtures::stand_in_round("75 mm APHE"));
  const fixtures::Finish f = run_worker(to_json(r) + "\n");
  ASSERT_EQ(f.code, exit_report);
  ASSERT_FALSE(f.lines.empty());
  for (const std::string& line : f.lines) EXPECT_FALSE(line.starts_with("live ")) << line.substr(0, 40);
  ASSERT_TRUE(f.lines.back().starts_with("done "));
  sim::Result<Finished> done = finished_from_json(f.lines.back().substr(5));
  ASSERT_TRUE(done) << done.error();
  const MunitionReport& report = std::get<Outcome::Munition>(done->outcome.value).report;
  EXPECT_EQ(report.round, "75 mm APHE");
  EXPECT_EQ(report.references.size(), r.munition_memory.size() - 1);
  EXPECT_EQ(report.reference_note, "the stock 75 mm rounds, fired from the same gun, quick level");
  EXPECT_EQ(done->munition_memory, r.munition_memory);
}

// A worker whose answer cannot be written, its standard output a full disk
// or a pipe nobody reads: the run is no success, whatever reached the game.
TEST(Worker, AnAnswerThatCannotBeWrittenIsAFailure) {
  const sim::ShellDesign round = stock_round("75 mm APHE");
  const sim::Gun gun = sim::Gun::standard(0.075);
  Request r = fixtures::munition_request(round, gun);
  r.munition_memory = references_known(round);
  r.munition_memory.emplace_back(smun::memory_key(round, smun::chosen_gun(round, gun), Level::Quick, 1),
                                 fixtures::stand_in_round("75 mm APHE"));
  const std::string request = to_json(r) + "\n";
  for (const bool full_disk : {true, false}) {
    int input[2], output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    const int out = full_disk ? ::open("/dev/full", O_WRONLY) : output[1];
    ASSERT_GE(out, 0);
    ::close(output[0]);  // nobody reads the pipe
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(out, STDOUT_FILENO);
      ::execl(fixtures::program.c_str(), fixtures::program.c_str(), "--bench-worker", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    if (full_disk) ::close(out);
    ::close(output[1]);
    EXPECT_TRUE(write_all(input[1], request));
    EXPECT_EQ(fixtures::exit_code(pid), exit_failed) << (full_disk ? "a full disk" : "a closed pipe");
    ::close(input[1]);
  }
}

// A whole Quick run of a small round with no stock round to compare with:
// progress from 0 through both phases, no "live " line, one "done " line
// with its report and the memory holding it.
TEST(Worker, WholeMunitionRunEndsInItsReport) {
  const sim::ShellDesign round = stock_round("37 mm AP");
  const fixtures::Finish f = run_worker(to_json(fixtures::munition_request(round, sim::Gun::standard(0.037))) + "\n");
  ASSERT_EQ(f.code, exit_report) << (f.lines.empty() ? "" : f.lines.back().substr(0, 200));
  ASSERT_GE(f.lines.size(), 3u);
  EXPECT_EQ(f.lines[0], "progress 0.0000 plates, behind the armour and blast");
  bool panel = false;
  double last = -1.0;
  for (std::size_t i = 0; i + 1 < f.lines.size(); ++i) {
    ASSERT_TRUE(f.lines[i].starts_with("progress ")) << f.lines[i].substr(0, 40);
    const double fraction = std::stod(f.lines[i].substr(9));
    EXPECT_GE(fraction, last);
    last = fraction;
    panel = panel || f.lines[i].ends_with("against the panel of vehicles");
  }
  EXPECT_TRUE(panel);
  ASSERT_TRUE(f.lines.back().starts_with("done "));
  sim::Result<Finished> done = finished_from_json(f.lines.back().substr(5));
  ASSERT_TRUE(done) << done.error();
  const MunitionReport& report = std::get<Outcome::Munition>(done->outcome.value).report;
  EXPECT_EQ(report.round, "37 mm AP");
  EXPECT_EQ(report.gun, "37 mm L/48, hand-loaded");
  EXPECT_EQ(report.range_pen.size(), 5u);
  EXPECT_EQ(report.targets.size(), 30u);
  EXPECT_GT(report.range_pen.front().real.mean, 0.0);
  // The memory holds the measured report, before the note on its references.
  ASSERT_EQ(done->munition_memory.size(), 1u);
  EXPECT_EQ(done->munition_memory[0].second.round, "37 mm AP");
  EXPECT_EQ(done->munition_memory[0].second.targets, report.targets);
  EXPECT_EQ(done->munition_memory[0].second.range_pen, report.range_pen);
}

}  // namespace client::bench
