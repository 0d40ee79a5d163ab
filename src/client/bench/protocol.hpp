#pragma once
// What crosses the boundary between the game and a benchmark worker process:
// the one request line the game writes to the worker's standard input, the
// lines the worker writes back ("progress ", "live ", "done ", "error ") and
// its exit codes. Every JSON text on the wire is compact, so one value is
// one line; both ends are this program, so each reads what the other writes.
// The records the lines carry are messages.hpp's: they hold whole designs,
// rounds and reports, which the files that only start a run, read its lines
// or name its subject need not parse.

#include <string>
#include <string_view>

#include "sim/benchmark/engine.hpp"
#include "sim/core/result.hpp"

namespace sim::benchmark {
struct MunitionReport;
struct TankReport;
}  // namespace sim::benchmark

namespace client::bench {

using sim::benchmark::Level;
using sim::benchmark::MunitionReport;
using sim::benchmark::TankReport;

// messages.hpp
struct Subject;
struct Outcome;
struct Request;
struct Finished;

// The worker's exit codes.
inline constexpr int exit_report = 0;      // the "done " line was written
inline constexpr int exit_failed = 1;      // an "error " line: the run failed
inline constexpr int exit_unreadable = 2;  // the request could not be read
inline constexpr int exit_closed = 3;      // standard input closed, or no report

// The one argument a worker is started with.
inline constexpr std::string_view worker_argument = "--bench-worker";

// The compact JSON texts, and their readers (nothing but white space may
// follow the value; the error is the reader's sentence).
std::string to_json(const Request& request);
sim::Result<Request> request_from_json(std::string_view text);
std::string to_json(const Finished& finished);
sim::Result<Finished> finished_from_json(std::string_view text);

// "progress {:.4} {}": the fraction with four decimals, the phase label.
std::string progress_line(double fraction, std::string_view label);

// The name of the design or round a subject measures.
std::string subject_name(const Subject& subject);

// "quick", "full" or "thorough".
std::string_view level_word(Level level);

}  // namespace client::bench
