/*
 * Times one job in a world of its own, polling the progress function that the damage action
 * returned. The steps end when progress reaches 1, the unit is knocked out, the limit runs out or
 * the halt is set. Scrap and progress are read after the damage and before the first step, because
 * the result and its note are worked out against that start.
 */
#include "sim/benchmark/repair_tests.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/benchmark/drive_tests.hpp"
#include "sim/core/format.hpp"
#include "sim/core/minmax.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark {

namespace {

double scrap_aboard(const Unit& u) {
  double kg = geom::max_num(u.scrap, 0.0);
  for (double bin : u.stores.scrap) kg += bin;
  return kg;
}

std::string note_for(const Unit& u, const RepairJob& job, bool done, double p, double p0, double start_scrap,
                     double limit_s) {
  if (done) return u.stores.burnt_out ? "put out, but the vehicle burnt out" : "";
  if (u.stores.burnt_out) return "the vehicle burnt out";
  const bool crew = u.crew > 0 && std::any_of(u.crew_members.begin(), u.crew_members.end(),
                                              [](const CrewMember& m) { return m.health > 0.0; });
  if (!crew) return "no crew to do it";
  // Reached only with the job unfinished, the vehicle not burnt out and a living crew. Jobs whose
  // text starts with "Fire" are never put down to missing scrap.
  if (u.available_scrap() <= 1e-6 && !job.text.starts_with("Fire"))
    return fmt::format("ran out of scrap ({} kg aboard at the start)", fixed(start_scrap, 0));
  if (std::fabs(p - p0) < 1e-6) return "nobody got to it: the crew cannot reach it, or other work came first";
  return fmt::format("only {} % done after {} s", fixed(geom::clamp_unit(p) * 100.0, 0), fixed(limit_s, 0));
}

}  // namespace

Cancellable<std::optional<Repair>> repair_test(const Vehicle& vehicle, const RepairJob& job, double limit_s,
                                               std::uint64_t seed, const Halt& halt) {
  World w = bare(vehicle, seed, Brain{Brain::Player{}});
  const std::optional<JobProgress> progress = job.damage(w.units[0]);
  if (!progress) return std::optional<Repair>();
  const double start_scrap = scrap_aboard(w.units[0]);
  const double p0 = (*progress)(w.units[0]);

  Repair r;
  r.job = job.text;
  // A step is 1/60 s, so a limit of 300 s allows 18000 steps, and a job finished at step 90 took
  // 1.5 s.
  const auto limit = static_cast<long long>(std::llround(limit_s * 60.0));
  for (long long i = 1; i <= limit; ++i) {
    if (halt.is_set()) return cancelled;
    w.step();
    if ((*progress)(w.units[0]) >= 1.0) {
      r.done = true;
      r.seconds = static_cast<double>(i) / 60.0;
      break;
    }
    if (w.units[0].is_knocked_out()) break;
  }
  const Unit& u = w.units[0];
  // A unit that ends with more scrap than it started with counts as having used none.
  r.scrap = geom::max_num(start_scrap - scrap_aboard(u), 0.0);
  r.note = note_for(u, job, r.done, (*progress)(u), p0, start_scrap, limit_s);
  return std::optional<Repair>(std::move(r));
}

}  // namespace sim::benchmark
