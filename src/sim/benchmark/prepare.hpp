#pragma once
// One vehicle made ready for a tank benchmark run: everything the tests need
// and every number that depends on the level, fixed once. A `Prepared` is
// read-only afterwards and shared by every worker thread of the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/benchmark/engine.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/benchmark/tank_report.hpp"
#include "sim/shell/shell.hpp"

namespace sim {
struct Part;
struct Unit;
struct Vehicle;
}  // namespace sim

namespace sim::benchmark {

// A damage-control job's progress on a unit, 0 to 1 (1: done).
using JobProgress = std::function<double(const Unit&)>;
// Inflicts a job's damage on a unit; none when it could not be made (the job
// is then not timed).
using DamageAction = std::function<std::optional<JobProgress>(Unit&)>;

struct RepairJob {
  std::string text;  // "Broken track", "75 mm hole in the side plate", ...
  DamageAction damage;
};

// The values a level sets beyond its sampling settings.
struct LevelValues {
  std::uint32_t bearings = 8;
  Sampling sampling;
  double mount_fire_s = 60.0;
  double repair_limit_s = 300.0;
  std::uint32_t early_tries = 2;
  std::uint32_t runs_batch = 2;
  std::uint32_t shots_per_run = 12;

  static LevelValues of(Level level);
};

struct Prepared {
  std::shared_ptr<const Vehicle> vehicle;  // the stand's: never null
  Stand stand;                    // the vehicle's test stand, with the run's seed
  std::vector<Shell> rounds;      // the panel, in panel order
  std::vector<double> bearings;   // degrees
  std::vector<std::uint32_t> strips;                    // per bearing
  std::vector<std::vector<std::uint32_t>> strip_order;  // per bearing: the order its strips are visited
  std::vector<std::size_t> armed_mounts;                // mounts that carry a gun, in mount order
  std::vector<RepairJob> jobs;
  std::uint64_t seed = 0;
  Sampling sampling;
  double mount_fire_s = 0.0;      // s of fire in each mount test
  double repair_limit_s = 0.0;    // limit of each damage-control job, simulated s
  std::uint32_t early_tries = 0;  // first shots of each cell handed out before everything else
  std::uint32_t runs_batch = 0;   // hits-survived runs handed out at a time
  std::uint32_t shots_per_run = 0;
  Level level = Level::Quick;

  // Prepares the vehicle; the halt is looked at between the steps, so a
  // stopped run does not wait for its preparation to end.
  static Cancellable<Prepared> make(const Vehicle& vehicle, Level level, std::uint64_t seed, const Halt& halt = {});
  // Prepares each (vehicle, level) on up to `threads` threads, in order.
  static Cancellable<std::vector<Prepared>> make_all(std::span<const std::pair<const Vehicle*, Level>> vehicles,
                                                     std::uint64_t seed, unsigned threads, const Halt& halt = {});

 private:
  Prepared(const Vehicle& v, std::uint64_t seed);
};

// The panel rounds fired from a standard gun of their own calibre.
std::vector<Shell> panel_rounds();
// i × 360 / n degrees for i from 0 to n - 1.
std::vector<double> bearings(std::uint32_t n);
// Strips across the vehicle seen from a bearing (degrees).
std::uint32_t strip_count(const Vehicle& v, double bearing_deg, const Sampling& sampling);
// The order of n strips: from the middle one, spread evenly over the side.
std::vector<std::uint32_t> strip_order(std::uint32_t n);
// The damage-control jobs of the vehicle.
std::vector<RepairJob> repair_jobs(const Vehicle& v);
// A 75 mm hole from entry to exit through the part (in its own frame).
DamageAction hole_job(const Part& part, Vec2 entry, Vec2 exit);

}  // namespace sim::benchmark
