/*
 * Lays out an empty report for each prepared design, queues its first tests and lets the ticker
 * run them to finished reports. `skeleton` fixes the order of cells and rows; `first_tasks`
 * numbers its shots and runs by that order, and `run_prepared` sets its counts of queued work to
 * match, so the three must change together. Each task returns a `Finished` with the design's index
 * and a key that tells which test it was. Tasks hold references to the prepared designs, which
 * must therefore outlive the run.
 */
#include "sim/benchmark/tank_run.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/benchmark/drive_tests.hpp"
#include "sim/benchmark/fire_tests.hpp"
#include "sim/benchmark/planner.hpp"
#include "sim/benchmark/repair_tests.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {

namespace {

// The two kinds of crew-access problem: a station that cannot be used as
// placed; a part, breech or med bay the crew cannot reach.
bool crew_access(const Issue& issue) { return issue.kind == 23 || issue.kind == 24; }

// Collects from the design's issues, its warnings and the crew layout, in that order. A text that
// turns up in several of them is kept once, at its first place.
std::vector<std::string> unreachable(const Vehicle& v) {
  std::vector<std::string> out;
  const auto add = [&](const Issue& issue) {
    if (crew_access(issue) && std::find(out.begin(), out.end(), issue.text) == out.end()) out.push_back(issue.text);
  };
  for (const Issue& i : v.issues) add(i);
  for (const Issue& i : v.warnings) add(i);
  for (const CrewWarning& w : crew::layout(v).warnings) add(w.issue);
  return out;
}

// Decides both the flag in the report and whether drive tests are queued, so the two agree.
bool drivable(const Vehicle& v) { return !v.engines.empty() && (!v.tracks.empty() || !v.wheels.empty()); }

// The cost serves as the work estimate and sets the order within the priority, longest first. It
// does not limit how long the job runs.
Task<Finished> first_task(std::string_view label, double cost,
                          std::move_only_function<Cancellable<Finished>(const Halt&)> job) {
  Task<Finished> t;
  t.label = label;
  t.cost = cost;
  t.work = cost;
  t.priority = 1;
  t.order = longest_first(cost);
  t.job = std::move(job);
  return t;
}

// The drive, fire and repair tests of a design, then its first resistance
// shots and hits-survived runs.
void first_tasks(const Prepared& p, std::size_t d, std::vector<Task<Finished>>& tasks) {
  // The jobs below run after this function has returned. They capture `p` by reference, as it
  // outlives them, but loop variables and the seed by value.
  const Vehicle& v = *p.vehicle;
  const std::uint64_t seed = p.seed;
  if (drivable(v))
    for (const auto& [test, cost] : {std::pair{DriveTest::Forward, 2400.0}, std::pair{DriveTest::Reverse, 1200.0},
                                     std::pair{DriveTest::Pivot, 1200.0}, std::pair{DriveTest::Crippled, 1200.0}})
      tasks.push_back(first_task(label_mobility, cost, [&p, d, test, seed](const Halt& halt) -> Cancellable<Finished> {
        Cancellable<Mobility> m = drive_test(*p.vehicle, seed, test, halt);
        // An empty result means the test was halted; it is passed on as cancelled, not as a piece
        // with no figures.
        if (!m) return cancelled;
        return Finished{d, live::Key{live::Key::Drive{test}}, live::Piece{live::Piece::Drive{std::move(*m)}}};
      }));
  if (!v.guns.empty()) {
    tasks.push_back(first_task(label_firepower, 1800.0, [&p, d, seed](const Halt& halt) -> Cancellable<Finished> {
      Cancellable<std::optional<double>> s = first_shot_test(*p.vehicle, seed, halt);
      if (!s) return cancelled;
      return Finished{d, live::Key{live::Key::FirstShot{}}, live::Piece{live::Piece::FirstShot{*s}}};
    }));
    for (std::size_t j = 0; j < p.armed_mounts.size(); ++j)
      tasks.push_back(first_task(label_firepower, p.mount_fire_s * 60.0,
                                 [&p, d, j, seed](const Halt& halt) -> Cancellable<Finished> {
                                   auto counts = mount_fire_test(*p.vehicle, p.armed_mounts[j], p.mount_fire_s, seed, halt);
                                   if (!counts) return cancelled;
                                   return Finished{d, live::Key{live::Key::Mount{j}},
                                                   live::Piece{live::Piece::Mount{std::move(*counts)}}};
                                 }));
  }
  for (std::size_t j = 0; j < p.jobs.size(); ++j)
    tasks.push_back(first_task(label_repair, 0.1 * p.repair_limit_s * 60.0,
                               [&p, d, j, seed](const Halt& halt) -> Cancellable<Finished> {
                                 auto r = repair_test(*p.vehicle, p.jobs[j], p.repair_limit_s, seed, halt);
                                 if (!r) return cancelled;
                                 return Finished{d, live::Key{live::Key::Repair{j}},
                                                 live::Piece{live::Piece::Repair{std::move(*r)}}};
                               }));

  const std::uint64_t R = p.rounds.size();
  for (std::uint64_t b = 0; b < p.bearings.size(); ++b)
    for (std::uint64_t g = 0; g < 2; ++g)
      for (std::uint64_t r = 0; r < R; ++r) {
        // Same order as the cells of `skeleton`: bearing, then range, then round. With 3 rounds,
        // bearing 2, range 1 and round 1 give (2 × 2 + 1) × 3 + 1 = 16.
        const std::uint64_t cell = (2 * b + g) * R + r;
        // Each pass takes one shot per strip of the bearing: 2 passes of 12 strips queue tries 0
        // to 23.
        const std::uint64_t tries = static_cast<std::uint64_t>(p.sampling.min_passes) * p.strips[b];
        for (std::uint64_t k = 0; k < tries; ++k) tasks.push_back(shot_task(p, d, cell, static_cast<std::uint32_t>(k)));
      }
  // Three rows a round, one per aspect in the order front, side, rear; row 4 is the side row of
  // round 1.
  for (std::uint64_t row = 0; row < 3 * R; ++row)
    for (std::uint32_t k = 0; k < p.sampling.runs_min; ++k) tasks.push_back(run_task(p, d, row, k));
}

// Puts the live sink back into the ticker however the run ends.
struct SinkBack {
  // Holds references, so it must be declared after the bench whose sink it returns; it is then
  // destroyed first, while that sink still exists.
  Ticker& ticker;
  std::function<void(const live::Event&)>& sink;
  ~SinkBack() { ticker.live_sink = std::move(sink); }
};

}  // namespace

// Fills in what is known without any test and adds every cell and row as unsettled, so that later
// results have a place to go.
live::Skeleton skeleton(const Prepared& p) {
  const Vehicle& v = *p.vehicle;
  live::Skeleton sk;
  TankReport& r = sk.report;
  r.name = v.name;
  double price = 0.0;
  for (const cost::PriceItem& item : v.price().items) price += item.price;
  r.price = price;
  r.level = p.level;
  r.seed = p.seed;
  r.outline = v.outline;

  Mobility& m = r.mobility;
  const double mass = v.full_mass.mass;
  double power = 0.0;
  for (const Engine& e : v.engines) power += e.power;
  m.mass_t = mass / 1000.0;
  m.power_kw = power / 1000.0;
  // Watts over kilograms, taken before the scaling to kW and tonnes: 500 kW and 25 t give 500000 /
  // 25000 = 20.
  m.power_to_weight = mass > 0.0 ? power / mass : 0.0;
  const double pressure = v.ground_pressure();
  if (std::isfinite(pressure)) m.ground_pressure_kpa = pressure / 1000.0;
  m.drivable = drivable(v);
  m.wheels_only = v.tracks.empty() && !v.wheels.empty();
  // Tracks come first: a design with both tracks and wheels names its track. With neither, the
  // text stays empty.
  if (!v.tracks.empty())
    m.lost = "track 1";
  else if (!v.wheels.empty())
    m.lost = fmt::format("the {}", v.wheel_name(0));

  r.unreachable = unreachable(v);
  for (const Shell& s : p.rounds) r.rounds.push_back(s.name);
  r.bearings = p.bearings;
  // The loops over two ranges here, in `first_tasks` and in the bearing calculation of
  // `run_prepared` rely on this list having two entries.
  r.ranges = {100.0, 300.0};
  r.sampling = p.sampling;
  r.strips = p.strips;
  // Members without health left at the start are not counted.
  for (const CrewMember& member : p.stand.world->units.at(0).crew_members)
    if (member.health > 0.0) ++r.crew;

  const std::uint64_t R = p.rounds.size();
  for (std::size_t b = 0; b < p.bearings.size(); ++b)
    for (std::size_t g = 0; g < 2; ++g)
      for (std::uint64_t round = 0; round < R; ++round) {
        ResistCell c;
        c.bearing = p.bearings[b];
        c.range = r.ranges[g];
        c.round = round;
        c.settled = false;
        r.cells.push_back(std::move(c));
      }
  // `hits_survived` looks for "front" by this text, and the row numbers depend on the order.
  static constexpr std::array<std::string_view, 3> aspects{"front", "side", "rear"};
  for (std::uint64_t round = 0; round < R; ++round)
    for (std::string_view aspect : aspects) {
      Survive row;
      row.round = round;
      row.aspect = aspect;
      row.cap = p.shots_per_run;
      row.settled = false;
      r.survive.push_back(std::move(row));
    }

  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    // Position of the gun's mount among the armed ones; guns on one mount share it. A mount not in
    // the list gives the list's size, one past the last valid index.
    const auto at = std::find(p.armed_mounts.begin(), p.armed_mounts.end(), v.guns[g].mount);
    sk.guns.emplace_back(v.gun_name(g), v.guns[g].main, static_cast<std::uint64_t>(at - p.armed_mounts.begin()));
  }
  sk.mounts = p.armed_mounts.size();
  sk.jobs = p.jobs.size();
  sk.fire_seconds = p.mount_fire_s;
  sk.drivable = m.drivable;
  r.keep_finite();
  return sk;
}

// Returns the reports in the order of the prepared designs, or cancelled with no reports at all.
Cancellable<std::vector<TankReport>> run_prepared(std::span<const Prepared> prepared, Ticker& ticker) {
  Bench bench;
  bench.sink = std::move(ticker.live_sink);
  // A moved-from `std::function` has an unspecified value, so the ticker's sink is cleared
  // explicitly.
  ticker.live_sink = nullptr;
  const SinkBack back{ticker, bench.sink};

  // 1-2. One record per vehicle, begun with its skeleton.
  bench.designs.resize(prepared.size());
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    const Prepared& p = prepared[i];
    DesignRun& D = bench.designs[i];
    D.prepared = &p;
    const live::Event begin{live::Event::Begin{skeleton(p)}};
    // Must come before the sizes are read below, as the event creates the cells and runs. The sink
    // receives this event for the first design alone.
    D.live.apply(begin);
    if (i == 0 && bench.sink) bench.sink(begin);
    const std::size_t cells = D.live.cells.size(), rows = D.live.runs.size();
    D.tries_out.assign(cells, 0);
    for (std::size_t c = 0; c < cells; ++c) {
      // Inverts the cell number: with 3 rounds, cell 16 belongs to bearing 16 / 6 = 2. The test
      // for no rounds avoids a division by zero.
      const std::size_t b = p.rounds.empty() ? 0 : c / (2 * p.rounds.size());
      D.tries_out[c] = p.sampling.min_passes * (b < p.strips.size() ? p.strips[b] : 1);
    }
    D.tries_back.assign(cells, 0);
    // The first runs count as out already, though they are queued only after this loop.
    D.runs_out.assign(rows, p.sampling.runs_min);
    D.runs_back.assign(rows, 0);
  }

  // 3. The first tasks, vehicle after vehicle.
  std::vector<Task<Finished>> tasks;
  // The index passed on is the design's place in `bench.designs`, by which a finished test finds
  // its record.
  for (std::size_t i = 0; i < prepared.size(); ++i) first_tasks(prepared[i], i, tasks);

  // 4-5.
  if (!ticker.run_planned(bench, std::move(tasks))) return cancelled;
  std::vector<TankReport> reports;
  reports.reserve(bench.designs.size());
  for (const DesignRun& D : bench.designs) reports.push_back(*D.live.report());
  return reports;
}

}  // namespace sim::benchmark
