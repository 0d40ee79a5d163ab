/*
 * Measures what a round's explosive charge does, starting from the TNT and casing mass worked out
 * of its warhead. Shots at a thick plate give crater and fragments; bursts at a list of distances
 * then show how far off a track breaks, a man in the open is harmed and a thin plate is holed. A
 * distance passes when at least half the tries, or the average chance of harm, reach the mark, and
 * the last passing distance is reported. Each series draws on its own salted seed, and a halt seen
 * by the ticker discards the whole result.
 */
#include "sim/benchmark/blast.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "sim/ballistics/sim.hpp"
#include "sim/benchmark/panel.hpp"
#include "sim/benchmark/plate_shots.hpp"
#include "sim/benchmark/plates.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/rng.hpp"
#include "sim/design/design.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/roster/designs.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/world/world.hpp"

namespace sim::benchmark::munition {

namespace {

// The k values must stay distinct between series: 200, 210 and up, 230 and up, 250, 260 and up.
// With more than twenty distances the track series would run into each other and share seeds.
std::uint64_t blast_salt(std::uint64_t seed, std::uint64_t k) { return seed ^ (k * SplitMix64::gamma); }

// The settings of a burst: a battle shot's, with the seed and a path of at
// most 40 m.
SimConfig burst_settings(std::uint64_t seed) {
  SimConfig c;
  c.seed = seed;
  c.max_range = 40.0;
  return c;
}

// The vehicle whose track the bursts are set off beside: the first of the
// panel with a track, else the stock casemate tank.
Vehicle track_vehicle() {
  for (const PanelVehicle& v : panel_on(1))
    if (!v.vehicle->tracks.empty()) return *v.vehicle;
  return roster::blueprint(StockDesign::CasemateTank).compile_vehicle();
}

// Of the tracks, the one farthest to the vehicle's left (the later on a tie).
std::size_t leftmost_track(const Vehicle& v) {
  // Left is the positive y side, judged by the midpoint of each track's ends. An empty list would
  // also give 0, so the caller must check for tracks first.
  std::size_t best = 0;
  for (std::size_t i = 1; i < v.tracks.size(); ++i) {
    const double y = (v.tracks[i].a.y + v.tracks[i].b.y) / 2.0;
    const double best_y = (v.tracks[best].a.y + v.tracks[best].b.y) / 2.0;
    if (y >= best_y) best = i;
  }
  return best;
}

}  // namespace

std::optional<Charge> charge_of(const Shell& round) {
  double tnt = 0.0;
  double carried = 0.0;
  const auto& w = round.warhead.value;
  if (std::holds_alternative<Warhead::Solid>(w)) return std::nullopt;
  if (const auto* e = std::get_if<Warhead::Explosive>(&w)) {
    tnt = e->filler_kg;
  } else {
    tnt = round.round.own_tnt_kg;
  }
  if (const auto* c = std::get_if<Warhead::Cluster>(&w))
    for (const Submunition& s : c->payload)
      carried += static_cast<double>(s.count) * (s.mirrored ? 2.0 : 1.0) * s.shell.mass;
  tnt = geom::max_num(tnt, 0.0);
  if (!(tnt > 0.0)) return std::nullopt;
  return Charge{tnt, geom::max_num(round.mass - tnt - carried, 0.0)};
}

// Takes the last passing entry even if a nearer one fails: 9, 4 and 5 passes in 10 tries give the
// third distance. Without tries, or with no pass, there is none.
std::optional<double> farthest_passing(std::span<const std::uint32_t> passed, std::uint32_t tries) {
  std::optional<double> out;
  if (tries == 0) return out;
  for (std::size_t k = 0; k < passed.size() && k < blast_distances.size(); ++k)
    if (static_cast<double>(passed[k]) / tries >= 0.5) out = blast_distances[k];
  return out;
}

// Counts the projectiles that pass close enough to p with enough force, each once however many
// segments it has. Each leaves a 0.7 chance of escaping harm, so two give 1 - 0.49 = 0.51.
double harm_chance(const ShotResult& burst, Vec2 p) {
  std::vector<bool> lethal(burst.projectiles, false);
  std::uint32_t m = 0;
  for (const TraceSegment& s : burst.segments) {
    if (s.medium.value != 0) continue;
    if (s.projectile < lethal.size() && lethal[s.projectile]) continue;
    const Vec2 d = s.b - s.a;
    const double length_sq = d.x * d.x + d.y * d.y;
    double u = 0.0;
    // u is the place along the segment nearest to p, held between its ends. A segment of almost no
    // length keeps u at 0, which avoids dividing by zero.
    if (length_sq >= 1e-18) u = std::clamp(((p.x - s.a.x) * d.x + (p.y - s.a.y) * d.y) / length_sq, 0.0, 1.0);
    const Vec2 closest = s.a + d * u;
    if (!(geom::length(p - closest) <= 0.25)) continue;
    const double speed = s.speed0 + (s.speed1 - s.speed0) * u;
    // A jet counts at any speed, anything else only above 80 J at the nearest point: a piece of
    // 0.01 kg needs more than about 126 m/s.
    if (s.kind != ProjectileKind::Jet && !(0.5 * s.mass * speed * speed > 80.0)) continue;
    if (s.projectile >= lethal.size()) lethal.resize(std::size_t{s.projectile} + 1, false);
    lethal[s.projectile] = true;
    ++m;
  }
  return 1.0 - maths::pow(0.7, static_cast<double>(std::min<std::uint32_t>(m, 10000)));
}

Cancellable<std::optional<Blast>> blast(const Shell& at_muzzle, const Shell& at_100, double L, std::uint32_t n,
                                        std::uint64_t seed, Ticker& ticker, std::uint64_t& fired) {
  // 1. The charge.
  const std::optional<Charge> charge = charge_of(at_muzzle);
  // A round without a charge gives an empty result, which is not the same as cancelled, and
  // nothing is announced to the ticker.
  if (!charge) return std::optional<Blast>();
  const double tnt = charge->tnt, casing = charge->casing;
  const std::size_t D = blast_distances.size();

  // 2.
  if (!ticker.begin("explosive effect", 49.0 * n)) return cancelled;
  Blast out;
  out.tnt_kg = tnt;

  // 3. Crater and fragments on a plate half as thick again as its limit.
  {
    // At least 5 cm thick: a limit of 0.02 m would give 0.03 and is raised to 0.05.
    const PlateDescription thick{geom::max_num(1.5 * L, 0.05), 0.0, steel};
    const std::uint64_t salt = blast_salt(seed, 200);
    std::vector<double> craters, fragments;
    for (std::uint32_t j = 0; j < n; ++j) {
      const ShotResult shot = plate_shot(at_100, thick, salted_seed(salt, j));
      ++fired;
      double crater = 0.0, count = 0.0;
      for (const Event& e : shot.events) {
        const auto* d = std::get_if<EventKind::Detonation>(&e.event.value);
        // Only the round's own detonation counts, not those of anything it releases. Should there
        // be several, the largest crater is kept and the fragments are added up.
        if (!d || e.projectile != 0 || e.kind != ProjectileKind::Shell) continue;
        crater = geom::max_num(crater, d->crater_radius);
        count += d->fragments;
      }
      craters.push_back(crater);
      fragments.push_back(count);
      if (!ticker.tick(1.0)) return cancelled;
    }
    out.crater = Stat::of(craters);
    out.fragments = Stat::of(fragments);
  }

  // 4-6. Breaking a track.
  {
    const Vehicle vehicle = track_vehicle();
    if (vehicle.tracks.empty()) {
      // Charges the skipped bursts in one go so that the progress still reaches its total; the
      // track distance stays unset.
      if (!ticker.tick(16.0 * n)) return cancelled;
    } else {
      const Stand stand(vehicle, seed);
      const std::size_t track = leftmost_track(vehicle);
      const Track& t = vehicle.tracks[track];
      std::vector<std::uint32_t> passed(D, 0);
      for (std::size_t k = 0; k < D; ++k) {
        // The distance runs from the track's outer edge, not its middle: 2 m from a track 0.5 m
        // wide puts the burst 2.25 m from the centre line.
        const Vec2 at{(t.a.x + t.b.x) / 2.0, (t.a.y + t.b.y) / 2.0 + t.width / 2.0 + blast_distances[k]};
        const std::uint64_t world_salt = blast_salt(seed, 210 + k), burst_salt = blast_salt(seed, 230 + k);
        for (std::uint32_t j = 0; j < n; ++j) {
          // Every burst gets a fresh copy of the stand's world, so damage does not build up from
          // one try to the next.
          World world = *stand.world;
          world.seed = salted_seed(world_salt, j);
          std::vector<Owner> owners;
          ShotResult result;
          {
            // The targets are gone before apply_damage changes the world they were taken from;
            // owners is copied out because that call still needs it.
            const HitTargets hit = world.targets_among(std::nullopt);
            result = ballistics::explode(hit.targets, hit.wounds, at, tnt, casing,
                                         burst_settings(salted_seed(burst_salt, j)));
            owners = hit.owners;
          }
          ++fired;
          world.apply_damage(result, owners);
          const std::vector<Component>& tracks = world.units.at(0).tracks;
          if (track < tracks.size() && tracks[track].broken) ++passed[k];
          if (!ticker.tick(1.0)) return cancelled;
        }
      }
      out.track = farthest_passing(passed, n);
    }
  }

  // 7. Bursts in the open, for the man in the open at every distance.
  std::vector<ShotResult> open;
  {
    // These bursts meet no targets, so one set of n serves all distances. They are added to fired
    // once, while their ticks are charged distance by distance below.
    const std::uint64_t salt = blast_salt(seed, 250);
    for (std::uint32_t j = 0; j < n; ++j)
      open.push_back(ballistics::explode({}, std::span<const std::vector<Wound>>{}, Vec2{}, tnt, casing,
                                         burst_settings(salted_seed(salt, j))));
    fired += n;
  }

  // 8. The man in the open and the thin plate, distance by distance.
  const double cube_root = maths::cbrt(tnt);
  std::optional<double> crew;
  std::vector<std::uint32_t> holed(D, 0);
  for (std::size_t k = 0; k < D; ++k) {
    const double d = blast_distances[k];
    if (!open.empty()) {
      double sum = 0.0, count = 0.0;
      for (const ShotResult& burst : open)
        for (int i = 0; i < 16; ++i) {
          const double a = i * 22.5 * std::numbers::pi / 180.0;
          // Closer than the cube root of the TNT mass, harm is taken as certain: 2 m for 8 kg.
          // Beyond that the chance is averaged over sixteen directions, 22.5 degrees apart, and
          // all the bursts.
          sum += cube_root > d ? 1.0 : harm_chance(burst, Vec2{d * maths::cos(a), d * maths::sin(a)});
          count += 1.0;
        }
      if (sum / count >= 0.5) crew = d;
    }
    if (!ticker.tick(n)) return cancelled;

    const LaidPlate thin = test_plate(d, 0.006, 0.0, steel, 1.5);
    // The target points at the shape inside thin, which therefore has to outlive the bursts below.
    const Target target{&thin.plate.shape, Pose{thin.plate.centre, thin.plate.angle}};
    const std::uint64_t salt = blast_salt(seed, 260 + k);
    for (std::uint32_t j = 0; j < n; ++j) {
      const ShotResult r = ballistics::explode(std::span(&target, 1), std::span<const std::vector<Wound>>{}, Vec2{},
                                               tnt, casing, burst_settings(salted_seed(salt, j)));
      ++fired;
      bool through = false;
      for (const Event& e : r.events)
        if (e.target == std::size_t{0} && std::holds_alternative<EventKind::Perforation>(e.event.value)) through = true;
      // The plate is 6 mm thick about its own centre, so its back face lies at 0.003. A crater
      // reaching there, to within a micrometre, counts as a hole even without a perforation event.
      for (const Crater& c : r.craters)
        if (c.target == 0 && c.center.x + c.radius >= 0.002999) through = true;
      if (through) ++holed[k];
      if (!ticker.tick(1.0)) return cancelled;
    }
  }
  out.crew = crew;
  out.thin = farthest_passing(holed, n);
  return std::optional<Blast>(std::move(out));
}

}  // namespace sim::benchmark::munition
