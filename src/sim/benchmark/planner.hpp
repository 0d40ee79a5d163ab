#pragma once
// The tank benchmark's planner: after the first batch of resistance shots
// and hits-survived runs, which the driver queues, it judges a cell or row
// as soon as all its outstanding work is back, and either hands out one
// more batch or declares it settled; so shots go where the outcome is still
// uncertain, within the caps of the level.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/live.hpp"
#include "sim/benchmark/prepare.hpp"

namespace sim::benchmark {

// What a task of a tank run returns: the design it measured and its piece.
struct Finished {
  std::size_t design = 0;
  live::Key key;
  live::Piece piece;
};

// One design of a run: its live record and the planner's counts.
struct DesignRun {
  live::Live live;
  std::vector<std::uint32_t> tries_out;   // per cell: tries handed out
  std::vector<std::uint32_t> tries_back;  // per cell: tries come back
  std::vector<std::uint32_t> runs_out;    // per row
  std::vector<std::uint32_t> runs_back;
  const Prepared* prepared = nullptr;     // outlives the run
};

class Bench final : public Planner<Finished> {
 public:
  std::vector<DesignRun> designs;                  // the requested design first
  std::function<void(const live::Event&)> sink;    // the first design's events

  void take(Finished item, std::vector<Task<Finished>>& more) override;
  double to_come() const override;

 private:
  void apply(std::size_t d, const live::Event& e);
  void judge_row(std::size_t d, std::uint64_t row, std::vector<Task<Finished>>& more);
  void judge_cell(std::size_t d, std::uint64_t cell, std::vector<Task<Finished>>& more);
};

// The phase labels of a tank run.
inline constexpr std::string_view label_mobility = "mobility";
inline constexpr std::string_view label_firepower = "firepower";
inline constexpr std::string_view label_repair = "repair";
inline constexpr std::string_view label_resistance = "resistance from every side";
inline constexpr std::string_view label_survive = "hits survived";

// Try k of a cell and run k of a row of a design, as tasks.
Task<Finished> shot_task(const Prepared& p, std::size_t design, std::uint64_t cell, std::uint32_t k);
Task<Finished> run_task(const Prepared& p, std::size_t design, std::uint64_t row, std::uint32_t k);

// The order key of a task of priority 1: minus its cost as a whole number.
std::int64_t longest_first(double cost);

}  // namespace sim::benchmark
