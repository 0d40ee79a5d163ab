#pragma once
// The records that cross the boundary between the game and a benchmark
// worker process (protocol.hpp gives the lines they travel in): the request,
// with the subject it measures, and the body of the "done " line, with the
// outcome. A subject and an outcome are enumerations with data, one variant
// per kind of benchmark: a design through the tank benchmark, a round fired
// from a gun through the munition benchmark. Each kind has its memory of
// reports, which travels with the request and comes back with the result.

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/bench/protocol.hpp"
#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/memory.hpp"
#include "sim/benchmark/munition_report.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/core/describe.hpp"
#include "sim/design/design.hpp"
#include "sim/shell/shell_model.hpp"

namespace client::bench {

using sim::benchmark::KeyedReport;

// What a benchmark measures: {"Tank": design} with the design in its file
// form, or {"Munition": [round, gun]}.
struct Subject {
  struct Tank {
    sim::Blueprint design;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Tank";
    template <class J = sim::json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &Tank::design));
    }
    bool operator==(const Tank&) const = default;
  };
  struct Munition {
    std::pair<sim::ShellDesign, sim::Gun> fired;  // the round and the gun it is fired from
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Munition";
    template <class J = sim::json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &Munition::fired));
    }
    bool operator==(const Munition&) const = default;
  };
  std::variant<Tank, Munition> value;

  static constexpr std::string_view type_name = "Subject";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();
  bool operator==(const Subject&) const = default;
};

// What a benchmark gives: {"Tank": report} or {"Munition": report}.
struct Outcome {
  struct Tank {
    TankReport report;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Tank";
    template <class J = sim::json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &Tank::report));
    }
    bool operator==(const Tank&) const = default;
  };
  struct Munition {
    MunitionReport report;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Munition";
    template <class J = sim::json::Describe> static constexpr auto fields() {
      return J::list(J::field("0", &Munition::report));
    }
    bool operator==(const Munition&) const = default;
  };
  std::variant<Tank, Munition> value;

  static constexpr std::string_view type_name = "Outcome";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();
  bool operator==(const Outcome&) const = default;
};

// The request line. The game always writes seed 1 and no test failure.
struct Request {
  Subject subject;
  Level level = Level::Quick;
  std::uint64_t seed = 1;     // read and checked, passed to nothing
  std::uint64_t threads = 0;  // the worker clamps it to 1..32
  std::vector<sim::benchmark::Remembered> tank_memory;  // the reports the game remembers
  std::vector<KeyedReport> munition_memory;
  bool panic = false;         // a test switch: fail before measuring anything

  static constexpr std::string_view type_name = "Request";
  template <class J = sim::json::Describe> static constexpr auto fields() {
    return J::list(J::field("subject", &Request::subject), J::field("level", &Request::level),
                   J::field("seed", &Request::seed), J::field("threads", &Request::threads),
                   J::field("tank_memory", &Request::tank_memory).default_(),
                   J::field("munition_memory", &Request::munition_memory).default_(),
                   J::field("panic", &Request::panic).default_());
  }
  bool operator==(const Request&) const = default;
};

// The body of the "done " line: the report and the worker's whole memory
// after the run (what it was given and what it measured).
struct Finished {
  Outcome outcome;
  std::vector<sim::benchmark::Remembered> tank_memory;
  std::vector<KeyedReport> munition_memory;

  static constexpr std::string_view type_name = "Finished";
  template <class J = sim::json::Describe> static constexpr auto fields() {
    return J::list(J::field("outcome", &Finished::outcome), J::field("tank_memory", &Finished::tank_memory),
                   J::field("munition_memory", &Finished::munition_memory));
  }
  bool operator==(const Finished&) const = default;
};

}  // namespace client::bench

namespace sim {
TAVROSEL_JSON_DECLARE(client::bench::Subject);
TAVROSEL_JSON_DECLARE(client::bench::Outcome);
TAVROSEL_JSON_DECLARE(client::bench::Request);
TAVROSEL_JSON_DECLARE(client::bench::Finished);
}  // namespace sim
