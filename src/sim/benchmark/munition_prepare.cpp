/*
 * Turns a round design, a gun and a level into the data that the measuring tasks read. The muzzle
 * velocity gives the shell, the shell's speed gives the scatter, and the scatter scales the aiming
 * errors from which the hit chances are counted. Loading, rack and price figures follow, and the
 * level's counts and the shared objects are filled in last. The halt is checked between these
 * stages, and a set halt gives up the whole entry.
 */
#include "sim/benchmark/munition_prepare.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "sim/automation/automation.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"
#include "sim/design/mount.hpp"
#include "sim/vehicle/price.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::benchmark::munition {

namespace {

constexpr std::size_t aiming_error_count = 4000;

// The seconds of a quarter turn are taken at the swing speed of a loaded
// arm: its hand speed over a boom of 1.5 m, written as the class table's
// rounded figures.
constexpr std::array<double, 4> arm_swing_speeds{1.6666666666666667, 1.2, 0.7333333333333334, 0.4};

}  // namespace

// The braces fill the members in their declared order: angles, shots, behind_shots, blast_shots,
// runs, run_shots. Reordering the struct would silently swap the counts.
LevelCounts LevelCounts::of(Level level) {
  if (level == Level::Quick) return LevelCounts{{0.0, 30.0, 45.0, 60.0, 75.0}, 2, 4, 3, 3, 8};
  return LevelCounts{{0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 75.0}, 5, 16, 10, 12, 15};
}

// A shorter barrel or a slower round scatters more, each factor being clamped. A 100 mm gun of 48
// calibres at 750 m/s has both factors at 1 and gets 0.016 / 10 + 0.0012 = 0.0028 rad; at 12
// calibres the barrel factor is 2 and doubles it.
double scatter_of(const Gun& gun, double v) {
  const double calibres = gun.barrel_length / geom::max_num(gun.caliber, 1e-6);
  const double barrel = geom::min_num(2.0, geom::max_num(0.7, std::sqrt(48.0 / geom::max_num(calibres, 1.0))));
  const double velocity = geom::min_num(2.0, geom::max_num(0.8, std::sqrt(750.0 / geom::max_num(v, 1.0))));
  return (0.016 / std::sqrt(geom::max_num(gun.caliber * 1000.0, 1.0)) + 0.0012) * barrel * velocity;
}

std::vector<double> aiming_errors(std::uint64_t seed, double scatter) {
  SplitMix64 first{seed ^ SplitMix64::gamma};
  SplitMix64 draws{first.next()};
  const double root3 = std::sqrt(3.0);
  std::vector<double> out;
  out.reserve(aiming_error_count);
  for (std::size_t i = 0; i < aiming_error_count; ++i) {
    const double u1 = draws.unit(), u2 = draws.unit(), u3 = draws.unit(), u4 = draws.unit();
    // Approximates a normal distribution: four uniform draws from 0 to 1 sum to a mean of 2 and a
    // variance of 1/3, so subtracting 2 and multiplying by root 3 gives a standard deviation of 1
    // before scaling. No error exceeds about 3.46 times the scatter.
    out.push_back((((u1 + u2) + u3) + u4 - 2.0) * root3 * scatter);
  }
  return out;
}

std::vector<HandlingRange> flight_table(const Shell& shell, std::span<const double> errors) {
  std::vector<HandlingRange> out;
  for (double range : handling_ranges) {
    HandlingRange row;
    row.range = range;
    // When there is no flight to this range, time and speed stay absent; the hit chance is still
    // counted, as it rests on the angles alone.
    if (const std::optional<Flown> f = fly(shell, range)) {
      row.time = f->time_to(range);
      row.speed = f->speed;
    }
    std::size_t hits = 0;
    // 1.5 m is half the target's width. At 250 m an error of up to about 0.006 rad hits.
    for (double a : errors)
      if (std::fabs(maths::tan(a) * range) <= 1.5) ++hits;
    row.hit_chance = errors.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(errors.size());
    row.in_reach = range <= battle_reach;
    out.push_back(row);
  }
  return out;
}

std::optional<std::pair<std::string, double>> arm_load(double round_mass) {
  const double m = std::isfinite(round_mass) ? geom::max_num(round_mass, 0.0) : 0.0;
  // Must run from the lightest class up, since the first that lifts the round wins, and in the
  // order of arm_swing_speeds and the class names, which share its index.
  constexpr std::array<ArmClass, 4> classes{ArmClass::light, ArmClass::medium, ArmClass::heavy, ArmClass::crane};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const ArmRating& r = automation::rating(classes[i]);
    if (r.lift_kg < round_mass) continue;
    const double L = r.lift_kg, w = arm_swing_speeds[i], g = r.pick_time;
    // A loaded quarter turn plus two handling steps, both slowed by the load. A round of half the
    // lift makes the turn 1.25 times and the handling 1.5 times as long as with no load.
    const double seconds = (std::numbers::pi / 2.0) * (1.0 + 0.5 * m / L) / w + 2.0 * g * (1.0 + m / L);
    return std::pair<std::string, double>(std::string(names_of(ArmClass{})[i]), seconds);
  }
  return std::nullopt;
}

double hand_load_time(const Shell& shell) {
  const Stowed& s = shell.round.stowed;
  // A stowed mass above 0 marks a round that has stowage numbers; otherwise the time is worked out
  // from the shell's diameter and mass.
  if (s.mass > 0.0) return s.hand_loading_time;
  return mount::loading_time(shell.diameter, shell.mass);
}

Cancellable<Prepared> Prepared::make(const ShellDesign& design, const Gun& gun, Level level, std::uint64_t seed,
                                     std::shared_ptr<const Panel> panel, const Halt& halt) {
  if (halt.is_set()) return cancelled;
  Prepared p;
  // 1. The shell.
  const double v = design.velocity(gun);
  p.shell = design.to_shell_at(v);
  if (halt.is_set()) return cancelled;
  const Shell& s = p.shell;
  const double d = s.diameter, m = s.mass, speed = s.muzzle_velocity;
  const Stowed& stowed = s.round.stowed;

  // 2-4. Scatter and flight.
  Handling& h = p.handling;
  h.scatter = scatter_of(gun, speed);
  // The temporary vector of errors lives until this statement ends, which is long enough for the
  // span that flight_table takes.
  h.ranges = flight_table(s, aiming_errors(seed, h.scatter));
  if (halt.is_set()) return cancelled;

  // 5-9. The round's figures.
  h.muzzle_velocity = speed;
  h.mass = m;
  h.round_mass = stowed.mass > 0.0 ? stowed.mass : geom::max_num(m, 0.0);
  h.muzzle_energy_kj = 0.5 * m * speed * speed / 1000.0;
  h.hand_load = hand_load_time(s);
  h.rounds_per_minute = 60.0 / h.hand_load;
  h.arm_load = arm_load(h.round_mass);
  // Without a stowed length or a diameter there is nothing to fit into the rack, so the count is
  // 0.
  h.per_rack = stowed.length > 0.0 && d > 0.0 ? AmmoRack::capacity_as(0.7, 0.6, stowed.length, d, false) : 0;
  h.price = cost::round_price(design, true).total;
  if (halt.is_set()) return cancelled;

  // 10.
  LevelCounts counts = LevelCounts::of(level);
  // The design and the gun are copied, so the entry does not depend on the caller's objects
  // staying alive.
  p.design = std::make_shared<const ShellDesign>(design);
  p.angles = std::move(counts.angles);
  p.shots = counts.shots;
  p.behind_shots = counts.behind_shots;
  p.blast_shots = counts.blast_shots;
  p.runs = counts.runs;
  p.run_shots = counts.run_shots;
  p.gun = std::make_shared<const Gun>(gun);
  p.panel = std::move(panel);
  p.seed = seed;
  p.level = level;
  return p;
}

}  // namespace sim::benchmark::munition
