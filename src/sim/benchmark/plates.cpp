/*
 * Carries out the plate measurements of one munition entry, one after the other, and collects them
 * in a single Plates result. In the search steps each shot index gets its own seed, runs a whole
 * thickness or angle search with it and adds one value, and most of these lists are then condensed
 * by Stat::of. The first step must stay first: its mean at 100 m is the starting guess or plate
 * size for later ones, which also fire the round as it arrives at 100 m. One ticker runs through
 * all steps, and a cancellation anywhere discards what was measured so far.
 */
#include "sim/benchmark/plates.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "sim/armour/material.hpp"
#include "sim/benchmark/behind_armour.hpp"
#include "sim/benchmark/blast.hpp"
#include "sim/benchmark/munition_prepare.hpp"
#include "sim/benchmark/plate_shots.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"
#include "sim/shell/shell.hpp"

namespace sim::benchmark::munition {

namespace {

// The identifiers of the plate measurements in the shot seeds.
constexpr std::uint64_t range_measure = 10, angle_measure = 30, ricochet_measure = 50, material_measure = 60,
                        spaced_measure = 80;

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// The smallest angle of attack (degrees) at which the round glances off,
// to a quarter degree; none when it does not even at 89°.
std::optional<double> glancing_angle(const Shell& shell, double thickness, std::uint64_t seed, std::uint64_t& fired) {
  const auto glances = [&](double angle) {
    ++fired;
    return glances_off(shell, thickness, seed, angle);
  };
  // Testing both ends first gives the halving its invariant: the round glances off at hi and does
  // not at lo. From 89° it takes nine halvings to get down to 0.17°, so a full search costs eleven
  // shots.
  if (!glances(89.0)) return std::nullopt;
  if (glances(0.0)) return 0.0;
  double lo = 0.0, hi = 89.0;
  while (hi - lo > 0.25) {
    const double mid = (lo + hi) / 2.0;
    if (glances(mid))
      hi = mid;
    else
      lo = mid;
  }
  // Returning hi rather than the middle gives an angle at which the round was seen to glance off.
  return hi;
}

}  // namespace

std::uint64_t salted_seed(std::uint64_t salt, std::uint64_t j) {
  // Adding gamma before mixing is the state step of SplitMix64, and the unsigned products simply
  // wrap modulo 2^64.
  return SplitMix64::mix((salt ^ (j * 0xd1b54a32d192ed03ULL)) + SplitMix64::gamma);
}

std::uint64_t shot_seed(std::uint64_t seed, std::uint64_t k, std::uint64_t j) {
  return salted_seed(seed ^ (k * SplitMix64::gamma), j);
}

double nominal_penetration(const Shell& striking, const Material& material) {
  const double e = material.specific_energy;
  // Written as a negation so that a NaN energy also takes this way out, as zero and negative ones
  // do.
  if (!(e > 0.0)) return std::numeric_limits<double>::infinity();
  const double d = striking.diameter;
  // A jet's depth depends on calibre and material, not on speed: 5 calibres of 0.1 m against a
  // specific energy of 9e9 give 0.5 * 4.5 / 9 = 0.25 m. Other rounds spend their kinetic energy on
  // a channel of their own cross section, so joules over m² times J/m³ leave metres.
  if (const auto* jet = std::get_if<Warhead::ShapedCharge>(&striking.warhead.value))
    return jet->penetration_calibers * d * 4.5e9 / e;
  const double v = striking.muzzle_velocity;
  return (0.5 * striking.mass * v * v) * striking.penetrator_quality / (cross_section(d) * e);
}

Cancellable<Plates> measure_plates(const Prepared& entry, const Halt& halt) {
  Ticker ticker;
  ticker.halt = halt;
  const MaterialTable table = MaterialTable::standard();
  const Material& steel_material = table.materials.at(steel.value);
  const std::uint32_t shots = entry.shots;
  const std::uint64_t seed = entry.seed;
  Plates out;
  // Passes a search's answer on, counting its shot.
  const auto counted = [&out](bool through) {
    ++out.fired;
    return through;
  };

  // 1. Penetration against range.
  if (!ticker.begin("penetration against range", 5.0 * shots)) return cancelled;
  for (std::size_t i = 0; i < handling_ranges.size(); ++i) {
    const double R = handling_ranges[i];
    const std::optional<Shell> striking = arriving(entry.shell, R);
    RangePen row;
    row.range = R;
    if (striking) {
      row.speed = striking->muzzle_velocity;
      row.nominal = nominal_penetration(*striking, steel_material);
    }
    std::vector<double> values;
    for (std::uint32_t j = 0; j < shots; ++j) {
      if (striking) {
        // The seed stays fixed during one search, so its tries differ in thickness alone. The
        // identifier bases leave room for 20 ranges, 20 angles and 20 materials before they run
        // into the next base; longer lists would share seeds with another measurement.
        const std::uint64_t s = shot_seed(seed, range_measure + i, j);
        values.push_back(limit(
            [&](double t) { return counted(through_plates(*striking, PlateDescription{t, 0.0, steel}, s)); }, row.nominal));
      }
      // Ticks count searches, not single shots, and go on when the round does not arrive, so the
      // phase still reaches its announced total.
      if (!ticker.tick(1.0)) return cancelled;
    }
    row.real = Stat::of(values);
    row.in_reach = R <= battle_reach;
    out.range_pen.push_back(std::move(row));
  }

  // 2. The reference penetration and the round at 100 m.
  double pen100 = 0.0;
  // The exact comparison works because the range is copied unchanged from handling_ranges. Without
  // a row at 100 m pen100 stays 0.
  for (const RangePen& r : out.range_pen)
    if (r.range == 100.0) {
      pen100 = r.real.mean;
      break;
    }
  // A round that does not reach 100 m is used as it leaves the muzzle in the steps below.
  const Shell at_100 = arriving(entry.shell, 100.0).value_or(entry.shell);
  out.bare = pen100;

  // 3. Penetration against angle.
  if (!ticker.begin("penetration against angle", static_cast<double>(entry.angles.size()) * shots)) return cancelled;
  for (std::size_t i = 0; i < entry.angles.size(); ++i) {
    const double a = entry.angles[i];
    const double rad = radians(a);
    // Tilting lengthens the path by 1 / cos, so a round that gets through 0.2 m square on is first
    // tried on 0.1 m at 60°. The 5 mm floor keeps a usable start when pen100 is 0.
    const double guess = maths::cos(rad) * geom::max_num(pen100, 0.005);
    std::vector<double> values;
    for (std::uint32_t j = 0; j < shots; ++j) {
      const std::uint64_t s = shot_seed(seed, angle_measure + i, j);
      values.push_back(limit([&](double t) { return counted(through_plates(at_100, PlateDescription{t, rad, steel}, s)); }, guess));
      if (!ticker.tick(1.0)) return cancelled;
    }
    AnglePen row;
    row.angle_deg = a;
    row.real = Stat::of(values);
    row.along_path = row.real.mean / geom::max_num(maths::cos(rad), 1e-6);
    out.angle_pen.push_back(std::move(row));
  }

  // 4. Ricochet.
  if (!ticker.begin("ricochet", shots)) return cancelled;
  // Half the reference penetration, at least 2 mm: 0.2 m gives a 0.1 m plate. A NaN fails the
  // comparison and gives 2 mm too.
  out.ricochet_plate = 0.5 * pen100 > 0.002 ? 0.5 * pen100 : 0.002;
  for (std::uint32_t j = 0; j < shots; ++j) {
    if (const std::optional<double> a = glancing_angle(at_100, out.ricochet_plate, shot_seed(seed, ricochet_measure, j), out.fired))
      out.ricochet.push_back(*a);
    if (!ticker.tick(1.0)) return cancelled;
  }

  // 5. Penetration of each armour material.
  const std::size_t kinds = table.materials.size() > 0 ? table.materials.size() - 1 : 0;
  if (!ticker.begin("penetration of each material", static_cast<double>(kinds) * shots)) return cancelled;
  for (std::size_t i = 0; i < kinds; ++i) {
    const MaterialId id{static_cast<std::uint16_t>(i + 1)};
    const Material& material = table.materials[i + 1];
    MaterialPen row;
    row.material = material.name;
    row.nominal = nominal_penetration(at_100, material);
    std::vector<double> values;
    for (std::uint32_t j = 0; j < shots; ++j) {
      const std::uint64_t s = shot_seed(seed, material_measure + i, j);
      // Capping an infinite nominal at 20 starts the search at its upper end; passed on as
      // infinite, it would start at 1 m.
      values.push_back(limit([&](double t) { return counted(through_plates(at_100, PlateDescription{t, 0.0, id}, s)); },
                             geom::min_num(row.nominal, 20.0)));
      if (!ticker.tick(1.0)) return cancelled;
    }
    row.real = Stat::of(values);
    out.materials.push_back(std::move(row));
  }

  // 6. Spaced armour.
  if (!ticker.begin("spaced armour", shots)) return cancelled;
  {
    std::vector<double> values;
    for (std::uint32_t j = 0; j < shots; ++j) {
      const std::uint64_t s = shot_seed(seed, spaced_measure, j);
      values.push_back(limit([&](double t) { return counted(spaced_through(at_100, s, t)); }, pen100));
      if (!ticker.tick(1.0)) return cancelled;
    }
    out.spaced = Stat::of(values);
  }

  // 8-9. Behind the armour, and the explosive effect.
  Cancellable<std::vector<Behind>> rows = behind(at_100, pen100, entry.behind_shots, seed, ticker, out.fired);
  if (!rows) return cancelled;
  out.behind = std::move(*rows);
  Cancellable<std::optional<Blast>> burst = blast(entry.shell, at_100, pen100, entry.blast_shots, seed, ticker, out.fired);
  if (!burst) return cancelled;
  out.blast = std::move(*burst);
  return out;
}

}  // namespace sim::benchmark::munition
