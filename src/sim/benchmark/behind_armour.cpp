/*
 * Fires a series of shots at each of three steel plates, scaled to the round's limit, with a steel
 * block 1 m thick standing behind. Each shot's trace is read back into the energies and angles of
 * the pieces in the gap and the depth reached in the block. These readings are then gathered into
 * one row of statistics per plate. The ticker is asked after every shot, and a halt drops the rows
 * finished so far.
 */
#include "sim/benchmark/behind_armour.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sim/benchmark/plate_shots.hpp"
#include "sim/benchmark/plates.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"

namespace sim::benchmark::munition {

namespace {

struct BehindPlate {
  std::string_view label;
  double factor;  // of the limit
  double least;   // m
};

constexpr std::array<BehindPlate, 3> behind_plates{{
    {"thin", 0.1, 0.005},
    {"half its limit", 0.5, 0.002},
    {"near its limit", 0.9, 0.001},
}};

bool is_piece(ProjectileKind k) { return k == ProjectileKind::Fragment || k == ProjectileKind::Spall; }

}  // namespace

BehindShot read_behind(const ShotResult& shot, double t) {
  BehindShot out;
  // The shot simulator leaves a plate up to some 50 µm either side of its
  // back face, so the gap starts a millimetre inside it, as it ends a
  // millimetre short of the block: a piece starting in the plate's last
  // micrometre only would be missed nearly always.
  const double gap_from = t - 0.001, gap_to = t + 1.5 - 0.001;
  // Each piece once, with its first air segment starting in the gap.
  std::vector<bool> seen(shot.projectiles, false);
  for (const TraceSegment& s : shot.segments) {
    if (!is_piece(s.kind) || s.medium.value != 0) continue;
    if (!(s.a.x >= gap_from && s.a.x <= gap_to)) continue;
    // A projectile number may lie beyond the shot's own count, so the list grows before it is
    // indexed.
    if (s.projectile >= seen.size()) seen.resize(std::size_t{s.projectile} + 1, false);
    if (seen[s.projectile]) continue;
    seen[s.projectile] = true;
    // Kinetic energy at the start of the segment, in kJ: 0.01 kg at 1000 m/s gives 5.
    out.energies.push_back(s.mass * 0.5 * s.speed0 * s.speed0 / 1000.0);
    out.angles.push_back(std::fabs(maths::atan2(s.b.y - s.a.y, s.b.x - s.a.x)) * 180.0 / std::numbers::pi);
  }
  std::vector<std::uint32_t> struck_block;
  // The depth follows the round or its jet, not the pieces, and the deepest one counts. A stop
  // counts only if the same projectile struck the block earlier in the event list, so a round
  // stopped in the front plate leaves the depth at 0.
  for (const Event& e : shot.events) {
    if (is_piece(e.kind)) continue;
    if (std::holds_alternative<EventKind::Impact>(e.event.value) && e.target == std::size_t{1}) {
      struck_block.push_back(e.projectile);
    } else if (std::holds_alternative<EventKind::Perforation>(e.event.value) && e.target == std::size_t{1}) {
      out.depth = geom::max_num(out.depth, 1.0);
    } else if (const auto* stop = std::get_if<EventKind::Stopped>(&e.event.value)) {
      if (std::find(struck_block.begin(), struck_block.end(), e.projectile) != struck_block.end())
        out.depth = geom::max_num(out.depth, stop->depth);
    }
  }
  return out;
}

std::optional<double> cone_of(std::vector<double> angles) {
  if (angles.empty()) return std::nullopt;
  std::sort(angles.begin(), angles.end());
  // ⌈0.9 n⌉ counted from 1, in whole numbers.
  const std::size_t at = (9 * angles.size() + 9) / 10;
  // Ten angles give the 9th smallest and eleven the 10th; a single angle gives itself, so the
  // index never falls below zero.
  return angles[at - 1];
}

Cancellable<std::vector<Behind>> behind(const Shell& at_100, double L, std::uint32_t n, std::uint64_t seed,
                                        Ticker& ticker, std::uint64_t& fired) {
  if (!ticker.begin("behind the armour", 3.0 * n)) return cancelled;
  std::vector<Behind> rows;
  for (std::size_t k = 0; k < behind_plates.size(); ++k) {
    const BehindPlate& kind = behind_plates[k];
    const double t = geom::max_num(kind.factor * L, kind.least);
    // Each plate gets its own salt, so the three series of shots do not repeat one another.
    const std::uint64_t salt = seed ^ ((100 + k) * SplitMix64::gamma);
    const std::array<LaidPlate, 2> plates{test_plate(0.0, t, 0.0, steel, 8.0),
                                          test_plate(t + 1.5, 1.0, 0.0, steel, 8.0)};
    std::vector<double> fragments, energies, cones, depths;
    std::uint32_t through = 0;
    for (std::uint32_t j = 0; j < n; ++j) {
      const ShotResult shot = fire_at(at_100, plates, salted_seed(salt, j));
      ++fired;
      if (got_through(shot, plates[0], 0)) ++through;
      const BehindShot b = read_behind(shot, t);
      fragments.push_back(static_cast<double>(b.energies.size()));
      double energy = 0.0;
      for (double e : b.energies) energy += e;
      energies.push_back(energy);
      // A shot that throws no pieces still adds zeros to the fragments and energies but nothing to
      // the cones, so cone_deg can rest on fewer than n shots.
      if (const std::optional<double> cone = cone_of(b.angles)) cones.push_back(*cone);
      depths.push_back(b.depth);
      if (!ticker.tick(1.0)) return cancelled;
    }
    Behind row;
    row.label = kind.label;
    row.plate = t;
    row.perforated = Share{through, n};
    row.fragments = Stat::of(fragments);
    row.energy_kj = Stat::of(energies);
    row.cone_deg = Stat::of(cones);
    row.depth = Stat::of(depths);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sim::benchmark::munition
